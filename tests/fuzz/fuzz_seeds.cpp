/*
 * Builds named seed inputs for the fuzz targets: each group function returns a vector of FuzzSeed
 * name and byte pairs, made by the fixture builders (DZT, SEG-Y, DT1 with HD text, RAMAC) or
 * written literally as text. Some seeds come from the survey writers, which write real files into
 * the work folder; these are read back and deleted through FileBytes. Data files that travel with
 * a text companion carry it after kFuzzHdMarker, the separator the targets split on. FuzzSeedsFor
 * maps a target name to its group, and unknown names go on to FuzzPathSeedsFor.
 */
#include "fuzz_seeds.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"
#include "ramac_builder.h"
#include "fuzz_support.h"
#include "radarfile.h"
#include "reel_header_fixture.h"
#include "survey_file.h"
#include "testsupport.h"

namespace {

// Copies the byte vector into a std::string, the form a seed's bytes take.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Reads the whole file, then removes it so that no seed file stays in the work folder; the result
// of std::remove is not checked.
std::string FileBytes(const std::string& path) {
  std::string s = Bytes(ReadFileBytes(path));
  std::remove(path.c_str());
  return s;
}

// A small generated survey written by `write` to `file` in the work folder;
// empty when the writer refuses.  With an HD companion (DT1) the HD text
// follows after the marker.
using SurveyWriter = int (*)(const char*, const SurveyFileOptions&, std::string*);
// The model is given the trace and sample counts and tick_every = 5. The writer's text error is
// collected but dropped; a nonzero return gives an empty seed.
std::string SurveyBytes(SurveyWriter write, const std::string& file, int64_t traces, int samples,
                        bool with_hd = false) {
  SurveyFileOptions opt;
  opt.model.traces = traces;
  opt.model.samples = samples;
  opt.model.tick_every = 5;
  std::string error;
  const std::string path = FuzzWorkDir() + "/" + file;
  // A refused write may still leave a partial file at the path; only a zero return goes on to read
  // it.
  if (write(path.c_str(), opt, &error) != 0) return {};
  std::string bytes = FileBytes(path);
  // The HD companion is found by swapping the extension for ".HD", and it is deleted after it is
  // read, like the data file.
  if (with_hd) bytes += std::string(kFuzzHdMarker) + FileBytes(ReplaceExtension(path, ".HD"));
  return bytes;
}

// ---------------------------------------------------------------- DZT
std::vector<FuzzSeed> DztSeeds() {
  std::vector<FuzzSeed> seeds;
  auto add = [&](const char* name, const DztFixture& s) { seeds.push_back({name, Bytes(MakeDztFile(s))}); };
  DztFixture plain;
  add("dzt16", plain);
  DztFixture eight;
  eight.bits = 8;
  eight.samples = 32;
  eight.channels = 2;
  add("dzt8_two_channels", eight);
  DztFixture old;
  old.header_bytes = 512;
  old.traces = 3;
  add("dzt_512_header", old);
  DztFixture wide;
  wide.bits = 32;
  wide.samples = 16;
  add("dzt32", wide);
  DztFixture odd;
  odd.samples = 50;  // not a power of two: a modified DZT
  odd.traces = 2;
  add("dzt_odd_samples", odd);
  DztFixture rich;
  rich.text = "Line 7 over the old road\nsecond line";
  rich.antname = "3101D";
  rich.range_gain = {-20.0f, 0.0f, 12.5f, 30.0f};
  rich.proc_hist = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x20, 0x30};
  add("dzt_text_gain_history", rich);
  DztFixture four;
  four.channels = 4;
  four.samples = 16;
  four.traces = 2;
  add("dzt_four_channels", four);
  // Twelve traces of 64 samples from the survey writer, with no HD part.
  seeds.push_back({"survey_dzt", SurveyBytes(&WriteDztSurvey, "seed_survey.dzt", 12, 64)});
  // Ranges no int holds once reached the HD and SEG-Y headers unchecked.
  DztFixture long_range;
  // 3e9 is above INT_MAX (2147483647), so any conversion of this range to int overflows.
  long_range.range_ns = 3e9f;
  add("dzt_range_3e9", long_range);
  DztFixture endless;
  // INFINITY comes from <cmath> and is kept as a float, so the header holds an infinite range.
  endless.range_ns = float(INFINITY);
  add("dzt_range_infinite", endless);
  return seeds;
}

// ---------------------------------------------------------------- SEG-Y
std::vector<FuzzSeed> SegySeeds() {
  std::vector<FuzzSeed> seeds;
  auto add = [&](const char* name, const SegyFixture& s) { seeds.push_back({name, Bytes(MakeSegyFile(s))}); };
  SegyFixture plain;
  add("segy_float", plain);
  SegyFixture big;
  big.big_endian = true;
  // In SEG-Y, format code 3 is a two-byte integer sample; big_endian stores the header words in
  // the standard's byte order.
  big.format = 3;
  big.samples = 32;
  add("segy_big_endian_int16", big);
  SegyFixture int32;
  // Format code 2 is a four-byte integer sample.
  int32.format = 2;
  int32.samples = 16;
  int32.traces = 2;
  add("segy_int32", int32);

  // Reel headers with the suite's text cards, then two traces.
  ReelHeaderFixture cards;
  cards.hist = "Processed by WAVEWORK\nStatic stacking N=4\n";
  cards.text = "first line\nsecond line";
  cards.gain = {-10.0, 0.0, 6.0, 12.0};
  cards.tps = 32.0;
  cards.mpm = 1.0;
  // The file begins with the reel header's kSegyReelHdrBytes bytes, and each trace header and its
  // samples follow.
  SegyReelHdr reel = BuildReelHeader(cards);
  std::string file(reinterpret_cast<const char*>(reel.b), kSegyReelHdrBytes);
  // Each trace is a header followed by 256 two-byte samples (512 bytes) filled with the byte t +
  // 1: all 0x01 for trace 0 and all 0x02 for trace 1.
  for (int t = 0; t < 2; ++t) {
    SegyTraceHdr th;
    SetSgyTraceHeader(t, 0.3, 0.0, 0.1 * t, 12, 256, 390, &th);
    file.append(reinterpret_cast<const char*>(th.b), kSegyTraceHdrBytes);
    file.append(std::string(256 * 2, char(t + 1)));
  }
  seeds.push_back({"segy_reel_cards", file});
  // The card lines go into the reel header as the text the readers parse, among them a trace
  // count, time window, frequency and gain points.
  SegyReelHdr plain_cards = CardsReelHeader({"JOB 9", "TITLE", "01/02/03", "NUMBER OF TRACES = 5",
                                             "TOTAL TIME WINDOW = 100", "NOMINAL FREQUENCY = 450",
                                             "NUMBER OF GAIN PTS = 3", "GAIN POINTS = 1 2 3", "SURVEY MODE = ref",
                                             "history line"},
                                            false);
  // With 8 samples of format 3 (two bytes each), one trace is a 240-byte header and 16 data bytes,
  // which is the 240 + 16 zero bytes appended below.
  plain_cards.SetI16(kSgySamplesPerTrace, 8);
  plain_cards.SetI16(kSgyFormatCode, 3);
  plain_cards.SetI16(kSgySampleInterval, 100);
  seeds.push_back({"segy_plain_cards", std::string(reinterpret_cast<const char*>(plain_cards.b), kSegyReelHdrBytes) +
                                           std::string(240 + 16, '\0')});
  // Card numbers beyond any integer.
  SegyReelHdr big_numbers = CardsReelHeader({"NUMBER OF TRACES = 99999999999999999999",
                                             "TOTAL TIME WINDOW = 1e10", "NOMINAL FREQUENCY = 1e23"});
  big_numbers.SetI16(kSgySamplesPerTrace, 8);
  big_numbers.SetI16(kSgyFormatCode, 3);
  seeds.push_back({"segy_cards_beyond_int",
                   std::string(reinterpret_cast<const char*>(big_numbers.b), kSegyReelHdrBytes) +
                       std::string(240 + 16, '\0')});
  // Six traces of 32 samples from the SEG-Y survey writer.
  seeds.push_back({"survey_segy", SurveyBytes(&WriteSegySurvey, "seed_survey.sgy", 6, 32)});
  return seeds;
}

// ---------------------------------------------------------------- HD texts
std::vector<FuzzSeed> HdSeeds() {
  std::vector<FuzzSeed> seeds;
  Dt1Fixture plain;
  seeds.push_back({"hd_plain", MakeHdText(plain)});
  Dt1Fixture crlf;
  crlf.crlf = true;
  seeds.push_back({"hd_crlf", MakeHdText(crlf)});
  Dt1Fixture custom;
  // Blank lines sit between the header lines, giving the double-spaced form.
  custom.hd_lines = {"8000", "", "JOB 12", "", "Line over the field", "", "12/05/97",
                     "NUMBER OF TRACES   = 10 ", "NUMBER OF PTS/TRC  = 200 ",
                     "TOTAL TIME WINDOW  = 100 ", "NOMINAL FREQUENCY  = 100.000000 ",
                     "SURVEY MODE        = Reflection ", "history one", "history two"};
  seeds.push_back({"hd_double_spaced", MakeHdText(custom)});
  Dt1Fixture beyond;
  // 2147483647 is INT_MAX itself, so adding any header words to this count overflows an int.
  beyond.hd_lines = {"NUMBER OF TRACES = 99999999999999999999", "NUMBER OF PTS/TRC = 2147483647",
                     "TOTAL TIME WINDOW = 1e10", "NOMINAL FREQUENCY = 1e23", "SURVEY MODE = x"};
  seeds.push_back({"hd_values_beyond_int", MakeHdText(beyond)});
  // One saved file per layout: three tries, each added only when the save succeeds.
  const SsHdLayout layouts[] = {SsHdLayout::kLabelled, SsHdLayout::kCompact, SsHdLayout::kDoubleSpaced};
  GprHeaderValues v = MakeHeaderValues();
  v.source_filename = "LINE1.DT1";
  // The comma operator joins two assignments in one statement.
  v.traces_per_sec = 16.0, v.meters_per_mark = 1.0;
  v.gain_pts = {-3.0, 0.0, 6.0};
  // k counts only the saves that worked, so the names stay consecutive (hd_saved_0, hd_saved_1,
  // ...) even when a layout is refused.
  int k = 0;
  for (SsHdLayout layout : layouts) {
    // The same path is used on every pass, and FileBytes deletes it after reading, so each save
    // starts from no file.
    std::string path = FuzzWorkDir() + "/seed.hd";
    if (SaveSsHdFile(v, path.c_str(), layout) == 0)
      seeds.push_back({"hd_saved_" + std::to_string(k++), FileBytes(path)});
  }
  return seeds;
}

// DT1 files with their HD text after the marker.
std::vector<FuzzSeed> Dt1Seeds() {
  std::vector<FuzzSeed> seeds;
  // Recognition reads a DZT header's worth first: the files are larger.
  Dt1Fixture plain;
  seeds.push_back({"dt1_plain", Bytes(MakeDt1File(plain)) + std::string(kFuzzHdMarker) + MakeHdText(plain)});
  Dt1Fixture recent;
  recent.traces = 6;
  recent.samples = 100;
  // Without the auxiliary trace number, the trace count and sizes have to come from the HD text.
  recent.aux_trace_num = false;
  recent.crlf = true;
  seeds.push_back({"dt1_recent", Bytes(MakeDt1File(recent)) + std::string(kFuzzHdMarker) + MakeHdText(recent)});
  // HD values no int holds: the points per trace with the header words
  // added, and the frequency.
  Dt1Fixture huge = plain;
  std::string hd = MakeHdText(huge);
  // Finds the key, then the first '=' after it, and replaces everything up to the next '\n' with a
  // space and the value. For example "KEY = 12\n" becomes "KEY = 2147483647\n". This relies on the
  // key occurring in the text and its line ending in a newline.
  auto with = [&](const std::string& key, const std::string& value) {
    std::string t = hd;
    const size_t at = t.find(key);
    const size_t eq = t.find('=', at) + 1;
    t.replace(eq, t.find('\n', eq) - eq, " " + value);
    return Bytes(MakeDt1File(huge)) + std::string(kFuzzHdMarker) + t;
  };
  seeds.push_back({"dt1_points_int_max", with("NUMBER OF PTS/TRC", "2147483647")});
  // 4294967296 is 2^32, one past the largest 32-bit unsigned value.
  seeds.push_back({"dt1_frequency_2e32", with("NOMINAL FREQUENCY", "4294967296")});
  // with_hd is set, so the writer's .HD companion follows the marker.
  seeds.push_back({"survey_dt1", SurveyBytes(&WriteDt1Survey, "seed_survey.DT1", 8, 64, true)});
  return seeds;
}

// The DZT, SEG-Y and DT1 groups, in that order; each group's temporary vector is moved from, seed
// by seed. HdSeeds is not part of it.
std::vector<FuzzSeed> RadarFileSeeds() {
  std::vector<FuzzSeed> seeds;
  for (auto* group : {&DztSeeds, &SegySeeds, &Dt1Seeds})
    for (FuzzSeed& s : group()) seeds.push_back(std::move(s));
  return seeds;
}

// ---------------------------------------------------------------- side files
std::vector<FuzzSeed> MrkSeeds() {
  // A count line, then one position per line; the variants add a comment after ';', CRLF endings,
  // and a 0x1A end-of-file byte followed by trailing junk.
  return {{"mrk_plain", "3 ; number of markers found\n10\n250\n\n"},
          {"mrk_crlf", "2\r\n0\r\n17\r\n"},
          {"mrk_eof_mark", "4\n1\n2\n3\n4\n\x1a junk"}};
}

// A point count, then x y z per line; the second seed puts blank CRLF lines between the points.
std::vector<FuzzSeed> XyzSeeds() {
  return {{"xyz_plain", "3\n0.0 0.0 10.5\n1.5 2.25 10.0\n3.0 4.5 9.75\n"},
          {"xyz_blank_lines", "2\r\n\r\n-1e3 2 3\r\n\r\n4 5 6\r\n"}};
}

// ---------------------------------------------------------------- PCX runs
// The first byte is the decoder's buffer size less one.
std::vector<FuzzSeed> PcxRunSeeds() {
  std::string rows;
  rows += std::string(1, char(3));                     // buffers of 4
  rows += "\xCA";                                      // a run of 10 zeros
  rows += std::string(1, '\0');
  rows += "\x05\xC1\x41\xFF\xFF\xE5\xFF";             // singles, runs of 63 and 37
  // The length 4 is given because these strings hold a zero byte, which the C-string constructor
  // would stop at. In PCX a byte with the top two bits set is a run whose count is the low six
  // bits. "\x07" asks for buffers of 8 and ends on the run byte 0xC5 with no value after it;
  // "\x00" asks for buffers of 1, and 0xC0 is a run of count zero.
  return {{"pcx_rows", rows},
          {"pcx_truncated_count", std::string("\x07\x01\x02\xC5", 4)},
          {"pcx_zero_count", std::string("\x00\xC0\x55\x06", 4)}};
}

// ---------------------------------------------------------------- label files
std::vector<FuzzSeed> RadscopeLabelSeeds() {
  // The first seed uses each PLOTKIT command with ';' and newline separators and one CRLF line.
  // The second has a capitalised command, a ';' inside quotes, a short argument list, and an
  // unclosed "frame(" run into 200 letters.
  return {{"label_commands",
           "window(0,10,0,10); pen(2); label(1,2,\"Text\"); /* a comment */\n"
           "viewport(10,90,10,90); frame(); clip(); plot(0,0,-2); plot(10,10,-1); unclip()\n"
           "ldir(1.57); csize(2); lorg(5); pk_select_font(\"pk\"); linetype(3)\r\n"
           "fill(); circle(5,5,2,0.3); arc(5,5,3,0,3,0.2); wedge(5,5,3,1,2,0.1); unfill()\n"
           "ellipse(5,5,3,1,0.5,0.2); rectangle(1,1,2,3)\n"},
          {"label_malformed", "Pen(2); label(1,2,\"a;b\"); plot(1,2); frame(\n" + std::string(200, 'x') + "pen(3)\n"}};
}

// ---------------------------------------------------------------- command files
std::vector<FuzzSeed> WaveworkCmdSeeds() {
  // The three lists lines are shared by the first two seeds, so both name two inputs and two
  // outputs.
  const std::string lists =
      "num_input_files = 2\n"
      "input_filelist[] = A.DZT B.DT1\n"
      "output_filelist[] = C.DZT D.DT1\n";
  // gain_on[] holds its two values across two lines, with the second indented; amp_adjust holds a
  // quoted word where a number is expected, and a ';' comment trails batch.
  return {{"wavework_queue", lists +
                                 "channel = 1\nvsmooth = 4\nhsmooth = 2\nlow_freq_cutoff = 10\n"
                                 "high_freq_cutoff = 100\namp_adjust = 3.5\namp_scale = 2\nstack = 3\n"
                                 "glob_bckgrnd_rem = 1\nwind_bckgrnd_rem = 5\nspatial_median = 3\n"
                                 "temporal_median = 3\nsamp_slide = -2\ntrace_equalize = -2\ninst_amp = 0\n"
                                 "inst_pow = 0\nwind_forgrnd_rem = 3\nglob_forgrnd_rem = 0\n"},
          {"wavework_gains", lists +
                                 "num_gain_off = 3\ngain_off[] = 0 6 12\nnum_gain_on = 2\ngain_on[] = 1.5\n  2.5\n"
                                 "amp_adjust = \"INVALID_VALUE\"\nbatch = 1 ; comment\n"},
          {"wavework_quoted", "num_input_files = 1\ninput_filelist[] = \"a b.dzt\"\n"
                              "output_filelist[] = out.dzt\ninst_amp = \"TRUE\"\n"}};
}

// Both seeds share one input and one output file; the second adds the whole raw-layout and header
// key set.
std::vector<FuzzSeed> FormswapCmdSeeds() {
  const std::string lists =
      "num_input_files = 1\n"
      "input_filelist[] = LINE1.DZT\n"
      "output_filelist[] = LINE1.DT1\n";
  return {{"formswap_dzt", lists + "channel = 1\nnominal_frequency = 400\nuse_mark_file = 1\n"
                                   "use_xyz_file = 1\nsurvey_mode = \"Reflection\"\n"},
          {"formswap_raw", lists +
                               "other_format = TRUE\ninput_datatype = -2\nfile_header_bytes = 128\n"
                               "trace_header_bytes = 16\nin_samps_per_trace = 512\nin_time_window = 100.5\n"
                               "output_datatype = 2\ntimezero_sample = 4\ntraces_per_sec = 32\n"
                               "number_of_stacks = 8\npulser_voltage = 400\nantenna_separation = 1\n"
                               "antenna_name = \"3101D\"\ntraces_per_meter = 20\nmeters_per_mark = 1\n"
                               "starting_position = 0\nfinal_position = 10\nposition_step_size = 0.05\n"
                               "position_units = \"m\"\nyear_created = 1997\nmonth_created = 5\n"
                               "day_created = 12\nhour_created = 10\nminute_created = 30\n"
                               "num_gain_pts = 3\ngain_pts[] = -10 0 10\ntext = \"a comment\"\n"
                               "nominal_rdp = 9\nproc_hist = \"step one\"\n"}};
}

// Every seed but the raw one starts from the same data_infilename line.
std::vector<FuzzSeed> RadscopeCmdSeeds() {
  const std::string data = "data_infilename = \"LINE1.DZT\"\n";
  // The list values continue on indented lines (bad_traces, and the caption in the page seed), and
  // horiz_stop holds a word where a number is expected.
  return {{"radscope_view", data + "next_cmd_filename = \"NEXT\"\nfirst_trace = 2\nlast_trace = 40\nskip_traces = 1\n"
                                   "coord_mode = 4\nhoriz_mode = \"X\"\nhoriz_start = 1\nhoriz_stop = \"INVALID_VALUE\"\n"
                                   "num_bad = 2\nbad_traces[] = 3\n  9\nrange = 0\nepc_gain = 1.5\nstretch = 150\n"
                                   "num_gain_on = 3\ngain_on[] = 0 6 12\nchange_gain = \"TRUE\"\n"
                                   "num_wiggles = 2\nwiggle_traceval[] = 4 8\nbatch = \"TRUE\"\n"},
          {"radscope_depth", data + "coord_mode = 2\nnum_layers = 3\nlayer_rdp[] = 4 9 16\n"
                                    "layer_mode[] = \"D\" \"e\" 3\nlayer_val[] = 1.5 -2\nvert_exag = 2\n"},
          {"radscope_page", data + "caption = \"first\"\n \"second; part\"\nlaxis_title = \"Time (ns)\"\n"
                                   "pagenum = \"7\"\ntitle = \"Line 1\"\nportrait = \"TRUE\"\nvx1 = 5\nvx2 = 70\n"
                                   "add_hlines = \"TRUE\"\nhline_int = -2\nuse_designjet750 = 1\nhp_x = 50\n"
                                   "laxis_max = 3\nlaxis_min = 3\nraxis_tick_int = 0\nbaxis_ano_left = 9\n"
                                   "eps_outfilename = \"page.eps\"\npcx_outfilename = \"page.pcx\"\n"},
          {"radscope_raw", "data_infilename = \"line.raw\"\nother_format = \"TRUE\"\ninput_datatype = 4\n"
                           "samples_per_trace = 64\nfile_header_bytes = 32\nrow_by_row = 1\nmax_data_val = 1\n"}};
}

// The .mrk and .xyz file names are shared by three of the four seeds; the DT1 seed names none.
std::vector<FuzzSeed> TracewarpCmdSeeds() {
  const std::string ticks = "mrk_infilename = \"tw.mrk\"\nxyz_infilename = \"tw.xyz\"\n";
  return {{"tracewarp_dzt", "batch = 1\ndat_infilename = \"tw.dzt\"\ndat_outfilename = \"out.dzt\"\n" + ticks +
                                "spatial_start = 0.2\nspatial_stop = 1.8\nspatial_step = 0.1\nbin_size = 0.15\n"},
          {"tracewarp_falling", "dat_infilename = \"tw.dzt\"\ndat_outfilename = \"out\"\n" + ticks +
                                    "spatial_dir = 1\nspatial_start = \"INVALID_VALUE\"\nspatial_step = 0.05\n"},
          {"tracewarp_dt1", "dat_infilename = \"tw.dt1\"\ndat_outfilename = \"out.dt1\"\nspatial_start = 2\n"
                            "spatial_stop = 20\nspatial_step = 1.5\nshow_stats = \"FALSE\"\n"},
          {"tracewarp_raw", "dat_infilename = \"tw.dzt\"\ndat_outfilename = \"out.raw\"\n" + ticks +
                                "other_format = 1\ninput_datatype = -2\nfile_header_bytes = 1024\n"
                                "trace_header_bytes = 4\nsamples_per_trace = 14\ntotal_time = 10\n"
                                "spatial_start = 0\nspatial_stop = 1.9\nspatial_step = 0.1\n"}};
}

// The first byte chooses SPEEDFIT (even) or MIDGATHER (odd).
std::vector<FuzzSeed> VelocityCmdSeeds() {
  // The selector byte is built with std::string(1, ...) because a "\0" literal would add nothing
  // when concatenated.
  return {{"speedfit", std::string(1, '\0') +
                           "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\npos_step = 0.05\n"
                           "vel_start = 0.08\nvel_step = 0.02\nvel_num = 3\nrg_num_on = 2\nrg_on[0] = 6\n"
                           "rg_on[1] = 12\nmute = 50\n"},
          {"midgather", std::string(1, '\1') +
                            "num_input_files = 3\ninput_filelist[] = cmp.dzt off1.dzt off2.dzt\n"
                            "dzt_outfilename = \"out\"\npos_step = 0.1\nvelocity = 0.1\noffset_first = 0.5\n"
                            "offset_incr = 0.25\n"}};
}

// The second seed lists its three out_indep values across two lines.
std::vector<FuzzSeed> GridfillCmdSeeds() {
  return {{"gridfill_x", "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"out.xyz\"\nindep_value = 1\n"
                         "num_out = 4\nout_start = 0\nout_stop = 60\n"},
          {"gridfill_list", "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"out.xyz\"\nindep_value = 5\n"
                            "interp_method = 2\nnum_out = 3\nout_indep[] = 1 2.5\n 4\n"}};
}

// In the grid block y_first holds a word where a number is expected.
std::vector<FuzzSeed> DepthcutCmdSeeds() {
  const std::string grid =
      "x_first = 0\nx_last = 10\nx_columns = 20\ny_first = \"INVALID_VALUE\"\ny_last = 5\ny_rows = 10\n"
      "z_first = 0\nz_last = 50\nz_layers = 25\n";
  // The second seed sets x_columns = 1 and then the grid sets x_columns = 20, so that key appears
  // twice.
  return {{"depthcut_z", "num_input_files = 2\ninput_filelist[] = L1.DZT\n  L2.DT1\ntxt_outfilename = \"slice\"\n"
                         "pcx_outfilename = \"slice.pcx\"\ntwarp_method = \"INSTANTANEOUS POWER\"\nenvelope = 1\n"
                         "box_xsize = 0.5\nstart_time = -3\nexpand = 1\nmultiply = 2.5\n" + grid},
          {"depthcut_x", "num_input_files = 1\ninput_filelist[] = a.sgy\nsld_outfilename = \"v\"\n"
                         "t3d_outfilename = \"v\"\nslice_direction = \"x\"\nx_columns = 1\nbackground = 1\n"
                         "out_directory = \"out/a\"\ninf_outfilename = \"r.inf\"\nbin_outfilename = \"b\"\n" + grid}};
}

}  // namespace

// ---------------------------------------------------------------- SCANLOOK
// DT1 files with their HD text, RAMAC samples with their .rad text, and
// image inputs: a layout choice in eight bytes before a file.
std::vector<FuzzSeed> ScanlookDt1HdSeeds() {
  // Two small DT1 files with their HD texts; the second uses CRLF and odd lines.
  std::vector<FuzzSeed> seeds;
  Dt1Fixture plain;
  plain.traces = 4;
  seeds.push_back({"dt1hd_plain", Bytes(MakeDt1File(plain)) + std::string(kFuzzHdMarker) + MakeHdText(plain)});
  Dt1Fixture crlf;
  crlf.traces = 3;
  crlf.crlf = true;
  crlf.hd_lines = {"1234", "", "Line", " ", "  note", "/* x", "24/06/21", "NUMBER OF PTS/TRC  = 200\r",
                   "TOTAL TIME WINDOW  = 100", "NUMBER OF TRACES = 99999999999999999999", "TIMEZERO AT POINT = 1e30"};
  seeds.push_back({"dt1hd_crlf", Bytes(MakeDt1File(crlf)) + std::string(kFuzzHdMarker) + MakeHdText(crlf)});
  return seeds;
}

// DT1 files of recent units (no second trace number: the HD must describe
// the file) with HD texts of every line form.
std::vector<FuzzSeed> Dt1DescribeSeeds() {
  // Starts from the SCANLOOK DT1 seeds and adds texts whose line forms differ.
  std::vector<FuzzSeed> seeds = ScanlookDt1HdSeeds();
  Dt1Fixture recent;
  recent.traces = 5;
  recent.samples = 40;
  recent.aux_trace_num = false;
  // All three new seeds reuse these trace bytes and the marker, and differ only in the text after
  // it.
  const std::string traces = Bytes(MakeDt1File(recent)) + std::string(kFuzzHdMarker);
  std::string bare_cr;
  // Each line ends " \r\r", bare carriage returns with no line feed; a single "\n" closes the
  // whole text.
  for (const std::string& line : {std::string("1234"), std::string("2017-04-10"), std::string("NUMBER OF TRACES = 5"),
                                  std::string("NUMBER OF PTS/TRC = 40"), std::string("TOTAL TIME WINDOW = 80"),
                                  std::string("SURVEY MODE = Reflection"), std::string("ODOMETER CAL (t/m) = 980.25")})
    bare_cr += line + " \r\r";
  seeds.push_back({"dt1hd_bare_cr", traces + bare_cr + "\n"});
  // The added line is 79 'x' characters followed by the 22-character key line, 101 characters in
  // all.
  seeds.push_back({"dt1hd_long_line", traces + MakeHdText(recent) + std::string(79, 'x') + "NUMBER OF PTS/TRC = 17\n"});
  // 70 spaces sit between the key and its '='.
  seeds.push_back({"dt1hd_padded_key", traces + "NUMBER OF TRACES" + std::string(70, ' ') + "= 5\r\n" +
                                           "NUMBER OF PTS/TRC = 40\r\nTOTAL TIME WINDOW = 80\r\n"});
  return seeds;
}

// Each seed is an .rd3 sample file, the marker, then MakeRadText's .rad text for the same fixture.
std::vector<FuzzSeed> ScanlookRadSeeds() {
  std::vector<FuzzSeed> seeds;
  RamacFixture plain;
  plain.traces = 3;
  plain.comment = "note";
  seeds.push_back({"rad_plain", Bytes(MakeRd3File(plain)) + std::string(kFuzzHdMarker) + MakeRadText(plain)});
  RamacFixture ghz;
  ghz.traces = 2;
  ghz.antennas = "1.6 GHz";
  ghz.time_window = 0.04;
  ghz.time_flag = 1;
  ghz.distance_flag = 0;
  seeds.push_back({"rad_ghz", Bytes(MakeRd3File(ghz)) + std::string(kFuzzHdMarker) + MakeRadText(ghz)});
  return seeds;
}

// Each seed opens with the eight layout bytes that fuzz_scanlook_image reads, followed by the file
// itself.
std::vector<FuzzSeed> ScanlookImageSeeds() {
  std::vector<FuzzSeed> seeds;
  DztFixture dzt;
  dzt.samples = 64;
  dzt.traces = 6;
  std::vector<uint8_t> bytes = MakeDztFile(dzt);
  // With 64 two-byte samples a scan is 128 bytes, so scan 1 begins at 1024 + 128, and the mark
  // word is the second word of that scan.
  PutLeU16(&bytes[1024 + 128 + 2], 0xE800);  // scan 1 carries a mark
  // DZT layout: 16 bits, unsigned, 64 samples, no trace header, one channel.
  seeds.push_back({"image_dzt", std::string("\x00\x02\x00\x40\x00\x00\x00\x00", 8) + Bytes(bytes)});
  Dt1Fixture dt1;
  dt1.traces = 4;
  dt1.samples = 100;
  std::vector<uint8_t> traces = MakeDt1File(dt1);
  // Each DT1 trace is a 128-byte header plus 100 two-byte samples, 328 bytes, so 328 is where
  // trace 1's header starts, and 84 is an offset within that header.
  PutLeF32(&traces[328 + 84], 1.0f);  // scan 1 is a marker trace
  // DT1 layout: 16 bits, signed, 100 samples, 128-byte trace headers.
  seeds.push_back({"image_dt1", std::string("\x01\x02\x01\x64\x00\x04\x00\x00", 8) + Bytes(traces)});
  // Byte 0 is 4, the User format (index 4 of five), and byte 1 is 0, 8-bit samples. Bytes 5 to 7
  // give 32 header bytes, 2 channels and channel 1. The file is 3000 bytes of 0x80.
  seeds.push_back({"image_raw8", std::string("\x04\x00\x01\x20\x00\x01\x01\x01", 8) + std::string(3000, '\x80')});
  return seeds;
}

// The first match wins; several targets share a group (scanlook_dzt, dzt_header and dzt_channel
// all get DztSeeds), and a name not matched here goes to FuzzPathSeedsFor.
std::vector<FuzzSeed> FuzzSeedsFor(std::string_view target) {
  if (target == "scanlook_dzt") return DztSeeds();
  if (target == "scanlook_dt1hd") return ScanlookDt1HdSeeds();
  if (target == "dt1_describe") return Dt1DescribeSeeds();
  if (target == "scanlook_rad") return ScanlookRadSeeds();
  if (target == "scanlook_segy") return SegySeeds();
  if (target == "scanlook_image") return ScanlookImageSeeds();
  if (target == "file_type" || target == "wavework_grid" || target == "formswap_info" ||
      target == "radscope_image")
    return RadarFileSeeds();
  if (target == "dzt_header" || target == "dzt_channel") return DztSeeds();
  if (target == "segy_reel" || target == "segy_trace") return SegySeeds();
  if (target == "ss_hd") return HdSeeds();
  if (target == "mrk_data") return MrkSeeds();
  if (target == "xyz_data") return XyzSeeds();
  if (target == "wavework_params") return WaveworkCmdSeeds();
  if (target == "formswap_params") return FormswapCmdSeeds();
  if (target == "radscope_params") return RadscopeCmdSeeds();
  if (target == "pcx_run") return PcxRunSeeds();
  if (target == "radscope_label") return RadscopeLabelSeeds();
  if (target == "tracewarp_params") return TracewarpCmdSeeds();
  if (target == "depthcut_params") return DepthcutCmdSeeds();
  if (target == "velocity_params") return VelocityCmdSeeds();
  if (target == "gridfill_params") return GridfillCmdSeeds();
  return FuzzPathSeedsFor(target);
}
