// Seed inputs of the targets that run a whole program path: command files
// for the work folders those targets lay out, and radar files from the test
// fixture builders with the choices the targets read from their first bytes.
#include <string>
#include <vector>

#include "fixtures.h"
#include "fuzz_seeds.h"
#include "fuzz_support.h"
#include "le.h"

namespace {

// Seeds are strings, so each fixture builder's byte vector is copied byte for byte into one.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// Puts the DT1 bytes, then the marker, then the HD text, so that FuzzSplit hands the targets the
// DT1 as data and the text as its HD.
std::string WithHd(const Dt1Fixture& d) { return Bytes(MakeDt1File(d)) + std::string(kFuzzHdMarker) + MakeHdText(d); }

// A 16-bit DZT line whose scans 2 and 5 carry tick marks.
std::string MarkedDzt(int traces) {
  DztFixture d;
  d.traces = traces;
  d.samples = 32;
  std::vector<uint8_t> bytes = MakeDztFile(d);
  // With 32 samples of 2 bytes, each scan takes 64 bytes after the first 1024; the value goes into
  // the second word of the scan, so scan 5 gets it at byte 1024 + 320 + 2 = 1346.
  for (size_t scan : {2, 5}) PutLeU16(&bytes[1024 + scan * 64 + 2], 0xE800);
  return Bytes(bytes);
}

// Each seed names the two lines the depthcut_volume target lays out beside the command file. The
// grid is 8 by 4 by 5, which is 160 cells and 5 layers, well inside the target's cell and slice
// limits.
std::vector<FuzzSeed> DepthcutVolumeSeeds() {
  const std::string site = "batch = 1\nnum_input_files = 2\ninput_filelist[] = site1.dzt site2.dzt\n";
  const std::string grid = "x_first = 0.25\nx_last = 3.75\nx_columns = 8\ny_first = 0.25\ny_last = 1.75\ny_rows = 4\n"
                           "z_first = 2\nz_last = 38\nz_layers = 5\n";
  // The seeds differ in several ways: z slices with every output type, X slices with a report and
  // a relative out_directory the guard lets through, and Y slices with the direction and method
  // given as numbers.
  return {{"depthcut_z_all_outputs", site + grid +
                                         "txt_outfilename = \"slice\"\npcx_outfilename = \"pic\"\n"
                                         "t3d_outfilename = \"vol\"\nsld_outfilename = \"vol\"\nbox_xsize = 0.6\n"
                                         "box_ysize = 0.6\nexpand = 1\n"},
          {"depthcut_x_envelope", site + grid +
                                      "slice_direction = \"X\"\ntwarp_method = \"INST\"\nenvelope = 1\n"
                                      "background = 1\ntxt_outfilename = \"xs\"\npcx_outfilename = \"xs\"\n"
                                      "inf_outfilename = \"report\"\nout_directory = \"made\"\n"},
          {"depthcut_y_power", site + grid +
                                   "slice_direction = 1\ntwarp_method = 4\nmultiply = 2.5\nstart_time = -3\n"
                                   "pcx_outfilename = \"ys\"\nbox_zsize = 10\n"}};
}

std::vector<FuzzSeed> RadscopeAxesSeeds() {
  std::string axes;
  // Every side gets the same three keys; for the left side this makes laxis_tick_show,
  // laxis_tick_ano and laxis_title = "laxis_".
  for (const char* side : {"laxis_", "raxis_", "taxis_", "baxis_"}) {
    const std::string s = side;
    axes += s + "tick_show = \"TRUE\"\n" + s + "tick_ano = \"TRUE\"\n" + s + "title = \"" + s + "\"\n";
  }
  // All three seeds start from the same four-sided axes text. The second seed adds skips, tick
  // counts and a negative show_markers value, and the third adds sizes, limits and portrait mode.
  return {{"radscope_axes_all_sides", axes + "title = \"Line\"\nshow_markers = 6\nshow_marker_width = 2\n"},
          {"radscope_axes_skips", axes +
                                      "laxis_tick_skip = 2\nlaxis_tick_mid_skip = 1\nbaxis_tick_num = 20\n"
                                      "baxis_tick_int = 5\nbaxis_tick_start = 1\nraxis_tick_abs_min = 2\n"
                                      "raxis_tick_abs_max = 30\ntaxis_ano_left = 3\ntaxis_ano_right = 2\n"
                                      "show_markers = -12\nvx1 = 20\nvx2 = 100\nvy1 = 15\nvy2 = 80\n"},
          {"radscope_axes_sizes", axes +
                                      "laxis_title_size = 2\nlaxis_title_offset = 1.5\nlaxis_ano_size = 1.2\n"
                                      "baxis_max = 100\nbaxis_min = -100\nportrait = \"TRUE\"\n"}};
}

// First byte: program (bits 0-1), extension (bits 2-3), TRACEMIX adds (bit 4);
// then START + 2, END + 2 and the group or skip count.
std::vector<FuzzSeed> TraceutilsSeeds() {
  DztFixture dzt;
  dzt.traces = 12;
  dzt.samples = 32;
  DztFixture two;
  two.channels = 2;
  two.traces = 6;
  two.samples = 16;
  Dt1Fixture dt1;
  dt1.traces = 6;
  dt1.samples = 32;
  SegyFixture segy;
  segy.format = 3;
  segy.samples = 32;
  segy.traces = 5;
  const std::string dzt_bytes = Bytes(MakeDztFile(dzt));
  const std::string segy_bytes = Bytes(MakeSegyFile(segy));
  std::vector<FuzzSeed> seeds;
  const char* const programs[4] = {"tracemix", "tracepack", "flipline", "thinout"};
  for (int p = 0; p < 4; ++p) {
    const std::string name = programs[p];
    const std::string range = std::string("\x03\x0a\x02", 3);  // traces 1 to 8, two at a time
    // A first byte of p alone keeps extension bits 2-3 at zero for the DZT. For the SEG-Y, p | 4
    // sets bit 2, so tracepack (p = 1) gets byte 5. The DT1 keeps byte p because its HD marker
    // decides the form.
    seeds.push_back({name + "_dzt", std::string(1, char(p)) + range + dzt_bytes});
    seeds.push_back({name + "_segy", std::string(1, char(p | 4)) + range + segy_bytes});
    seeds.push_back({name + "_dt1", std::string(1, char(p)) + range + WithHd(dt1)});
  }
  // 0x10 is program 0 (tracemix) with bit 4 set for adding. Bytes 1 and 1 give START and END of
  // -1, and the count is 0.
  seeds.push_back({"tracemix_add_two_channels", std::string("\x10\x01\x01\x00", 4) + Bytes(MakeDztFile(two))});
  return seeds;
}

std::vector<FuzzSeed> TraceutilsMarkSeeds() {
  std::vector<FuzzSeed> seeds;
  const int bits[] = {8, 16, 32};
  // The same 9-trace line is built at each of the three sample widths. Thinout seeds begin with
  // byte 1 and tracepack seeds with byte 0.
  for (int b : bits) {
    DztFixture dzt;
    dzt.bits = b;
    dzt.traces = 9;
    dzt.samples = 16;
    const std::string bytes = Bytes(MakeDztFile(dzt));
    seeds.push_back({"thinout_dzt" + std::to_string(b), std::string("\x01\x02", 2) + bytes});
    seeds.push_back({"tracepack_dzt" + std::to_string(b), std::string("\x00\x03", 2) + bytes});
  }
  DztFixture shortest;
  // Two samples per scan is the smallest scan length these seeds give room for the mark words.
  shortest.samples = 2;
  shortest.traces = 6;
  seeds.push_back({"thinout_two_samples", std::string("\x01\x01", 2) + Bytes(MakeDztFile(shortest))});
  // Scans of one sample: no room for the mark words.
  DztFixture one;
  one.samples = 1;
  one.traces = 16;
  seeds.push_back({"thinout_one_sample", std::string("\x01\x02", 2) + Bytes(MakeDztFile(one))});
  seeds.push_back({"tracepack_one_sample", std::string("\x00\x02", 2) + Bytes(MakeDztFile(one))});
  return seeds;
}

std::vector<FuzzSeed> MarkfindSeeds() {
  // The markfind target passes the first byte minus one as the tick count. 0x0b allows 10, which
  // covers both marked scans (2 and 5), while 0x02 allows only 1.
  return {{"markfind_two_marks", "\x0b" + MarkedDzt(8)}, {"markfind_stops_at_one", "\x02" + MarkedDzt(8)}};
}

std::vector<FuzzSeed> HeadshowSeeds() {
  Dt1Fixture dt1;
  dt1.traces = 4;
  dt1.samples = 32;
  SegyFixture segy;
  segy.big_endian = true;
  segy.traces = 4;
  segy.samples = 16;
  DztFixture two;
  two.channels = 2;
  two.samples = 16;
  // The scan target writes the file as kNames[byte % 4]: byte 0 gives in.dzt and byte 1 gives
  // in.sgy. The DT1 seed carries the HD marker, so it goes through FuzzWriteRadarFile and its byte
  // does not pick the name.
  return {{"headshow_dzt", std::string(1, '\0') + MarkedDzt(12)},
          {"headshow_dzt_two_channels", std::string(1, '\0') + Bytes(MakeDztFile(two))},
          {"headshow_dt1", std::string(1, '\2') + WithHd(dt1)},
          {"headshow_segy", std::string(1, '\1') + Bytes(MakeSegyFile(segy))}};
}

// First byte even: field (byte / 2 mod 13 of 0, 2, 3, 5-10, 19-22) and its
// value; odd: the keys of the dialogue.  Then a line end and the file.
std::vector<FuzzSeed> HeadeditSeeds() {
  DztFixture d;
  d.traces = 3;
  d.text = "old text";
  d.range_gain = {0.0f, 6.0f};
  const std::string file = Bytes(MakeDztFile(d));
  // The byte halved and taken mod 13 indexes the field list: 6 gives index 3 (field 5), 12 gives
  // index 6 (field 8), and 24 gives index 12 (field 22). Its value -1e400 is beyond the range of a
  // double.
  return {{"headedit_field_samples", std::string(1, char(2 * 3)) + "256\n" + file},
          {"headedit_field_range", std::string(1, char(2 * 6)) + "75.5\n" + file},
          {"headedit_field_refused", std::string(1, char(2 * 12)) + "-1e400\n" + file},
          {"headedit_dialogue", std::string(1, '\1') + "5\r12\r\x1by\r\n" + file}};
}

// The file, the marker, then the keys of the layout menu.
std::vector<FuzzSeed> ScanlookRawSeeds() {
  std::string ramp;
  // The char conversion keeps only the low byte, so i = 37 gives 259, stored as 3.
  for (int i = 0; i < 4096; ++i) ramp.push_back(char(i * 7));
  SegyFixture segy;
  segy.format = 3;
  segy.samples = 64;
  segy.traces = 6;
  const std::string marker(kFuzzHdMarker);
  // Everything after the marker is the keys typed into the layout menu, one seed with the defaults
  // and two with answers filled in.
  return {{"raw_defaults", ramp + marker + "y\n\r "},
          {"raw_8bit_unsigned", ramp + marker + "y\na8\nbc100\nd16\ne4\nf25.5\ngtoday\nh400\n\r "},
          {"raw_segy_layout", Bytes(MakeSegyFile(segy)) + marker + "y\nc64\nd3600\ne240\n\r q\x1b"}};
}

// First byte: the program, in the target's order.
std::vector<FuzzSeed> KeywordParamsSeeds() {
  // Byte n picks the nth entry of the target's stage table, in the order 0 to 7. Every name these
  // files use lies in the survey folder, which has both line.mrk and line.MRK.
  return {{"wavework", std::string(1, '\0') +
                           "batch = 1\nnum_input_files = 2\ninput_filelist[] = line.dzt line.DT1\n"
                           "output_filelist[] = o1.dzt o2.DT1\nvsmooth = 4\nlow_freq_cutoff = 10\n"
                           "high_freq_cutoff = 100\nstack = 3\nnum_gain_off = 2\ngain_off[] = 0 6\n"},
          {"formswap", std::string(1, '\1') +
                           "batch = 1\nnum_input_files = 1\ninput_filelist[] = line.sgy\n"
                           "output_filelist[] = out.dzt\nuse_mark_file = 1\n"},
          {"gridfill", std::string(1, '\2') +
                           "xyz_infilename = \"pts.xyz\"\nxyz_outfilename = \"out.xyz\"\nindep_value = 1\n"
                           "num_out = 4\nout_start = 0\nout_stop = 60\n"},
          {"tracewarp", std::string(1, '\3') +
                            "batch = 1\ndat_infilename = \"line.dzt\"\ndat_outfilename = \"out.dzt\"\n"
                            "mrk_infilename = \"line.mrk\"\nxyz_infilename = \"line.xyz\"\nspatial_start = 0.2\n"
                            "spatial_stop = 3.8\nspatial_step = 0.1\n"},
          {"speedfit", std::string(1, '\4') +
                           "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\npos_step = 0.05\n"
                           "vel_start = 0.08\nvel_step = 0.02\nvel_num = 3\n"},
          {"midgather", std::string(1, '\5') +
                            "num_input_files = 3\ninput_filelist[] = cmp.dzt off1.dzt off2.dzt\n"
                            "dzt_outfilename = \"out\"\npos_step = 0.1\nvelocity = 0.1\noffset_first = 0.5\n"
                            "offset_incr = 0.25\n"},
          {"depthcut", std::string(1, '\6') +
                           "num_input_files = 1\ninput_filelist[] = line.dzt\ntxt_outfilename = \"s\"\n"
                           "x_first = 0\nx_last = 4\nx_columns = 8\ny_first = 0\ny_last = 1\ny_rows = 2\n"
                           "z_first = 0\nz_last = 40\nz_layers = 4\n"},
          {"radscope", std::string(1, '\7') +
                           "data_infilename = \"line.dzt\"\nshow_markers = 4\nlaxis_tick_show = \"TRUE\"\n"
                           "baxis_tick_skip = 1\n"}};
}

}  // namespace

// Maps a target name to its seeds; any name not listed gets an empty list.
std::vector<FuzzSeed> FuzzPathSeedsFor(std::string_view target) {
  if (target == "depthcut_volume") return DepthcutVolumeSeeds();
  if (target == "radscope_axes") return RadscopeAxesSeeds();
  if (target == "traceutils_load") return TraceutilsSeeds();
  if (target == "traceutils_marks") return TraceutilsMarkSeeds();
  if (target == "markfind_scan") return MarkfindSeeds();
  if (target == "headshow_list") return HeadshowSeeds();
  if (target == "headedit_rewrite") return HeadeditSeeds();
  if (target == "scanlook_raw") return ScanlookRawSeeds();
  if (target == "keyword_params") return KeywordParamsSeeds();
  return {};
}
