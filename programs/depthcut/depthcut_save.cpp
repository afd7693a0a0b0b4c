// DEPTHCUT's outputs: slices as text grids and PCX images, the whole volume
// as T3D bytes and SLD words, and the INF report.  Every file is written
// under a temporary name and takes its name only when complete.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "depthcut.h"
#include "radarfile.h"

// Writes the outputs of a depth-cut run from a SliceInfo volume. SaveDepthCutData writes a TXT and
// a PCX file per slice, then the T3D and SLD volume files; SaveDepthCutInfo writes the INF report.
// Text and PCX slices share one traversal, SliceWalk, which maps each (line, cell) position to a
// volume column, row and layer. Each file goes through RunOutput and EndOutput: when `in.pending`
// is set, the file joins that set and is only finished, to be committed later with the others;
// otherwise it is committed at once. The returned status codes index the two message tables below.
const char* const SaveDepthCutDataMsg[13] = {
    "SaveDepthCutData(): No errors.",
    "SaveDepthCutData() ERROR: Unable to open output TXT file.",
    "SaveDepthCutData() ERROR: Unable to open output BIN file.",
    "SaveDepthCutData() ERROR: Unable to open output PCX file.",
    "SaveDepthCutData() ERROR: Problem saving TXT data.",
    "SaveDepthCutData() ERROR: Problem saving BIN data.",
    "SaveDepthCutData() ERROR: Problem saving PCX header.",
    "SaveDepthCutData() ERROR: Problem allocating buffer for row of PCX data.",
    "SaveDepthCutData() ERROR: Problem saving PCX data.",
    "SaveDepthCutData() ERROR: Problem saving PCX palette.",
    "SaveDepthCutData() ERROR: DISK I/O error (may be full).",
    "SaveDepthCutData() ERROR: Unable to open output T3D file.",
    "SaveDepthCutData() ERROR: Problem saving T3D data.",
};

const char* const SaveDepthCutInfoMsg[3] = {
    "SaveDepthCutInfo(): No errors.",
    "SaveDepthCutInfo() ERROR: Unable to open output TXT file.",
    "SaveDepthCutInfo() ERROR: Problem saving INF data.",
};

namespace {

// Scales a 16-bit amplitude to a byte by dividing by 256: 65535 gives 255 and 511 gives 1. The cap
// at 255 is never exceeded for any uint16_t.
uint8_t Byte256(uint16_t v) { return uint8_t(std::min(v / 256, 255)); }

// Upper-cases the last component of a name (its folder is kept as written).
std::string UpperLastComponent(const std::string& name) {
  // Either separator counts, so "out\slc01.txt" and "out/slc01.txt" both keep "out" as written and
  // give "SLC01.TXT".
  const size_t slash = name.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, start) + UpperCopy(name.substr(start));
}

// Runs the text through AppendDosText once, starting with no carriage return pending. The reserve
// adds one eighth plus 16 bytes, so the converted text usually fits without reallocating.
std::string DosText(std::string_view text) {
  std::string dos;
  dos.reserve(text.size() + text.size() / 8 + 16);
  bool cr = false;
  AppendDosText(dos, text, cr);
  return dos;
}

// The slice's cells in the order of the slice files: `outer` lines of
// `inner` cells, each giving its volume value.
struct SliceWalk {
  // `outer` is the number of lines and `inner` is the number of cells per line.
  int outer = 0, inner = 0;
  // Column, row, layer of cell (o, i).
  std::array<int, 3> (*cell)(const SliceInfo&, int s, int o, int i) = nullptr;
};

// The slice index s fixes one axis. For an X slice, lines run over Z and cells over Y. For a Y
// slice, lines run over Z and cells over X. For a Z slice, lines run over Y and cells over X. For
// example, Z slice s=2 with o=0 and i=3 gives column 3, row 0, layer 2.
SliceWalk TextWalk(const SliceInfo& in) {
  switch (in.slice_direction) {
    case kSliceX: return {in.z.n, in.y.n, [](const SliceInfo&, int s, int o, int i) { return std::array<int, 3>{s, i, o}; }};
    case kSliceY: return {in.z.n, in.x.n, [](const SliceInfo&, int s, int o, int i) { return std::array<int, 3>{i, s, o}; }};
    default: return {in.y.n, in.x.n, [](const SliceInfo&, int s, int o, int i) { return std::array<int, 3>{i, o, s}; }};
  }
}

// PCX lines: as the text lines, except that a Z slice shows its last row on
// top.
SliceWalk PcxWalk(const SliceInfo& in) {
  if (in.slice_direction != kSliceZ) return TextWalk(in);
  // The row is reversed: with y.n=10, line o=0 reads row 9 and line o=9 reads row 0.
  return {in.y.n, in.x.n, [](const SliceInfo& v, int s, int o, int i) { return std::array<int, 3>{i, v.y.n - 1 - o, s}; }};
}

// An output of the run: one of the set left pending, or `own`.
OutputFile& RunOutput(const SliceInfo& in, OutputFile& own) {
  // Returns the element just appended to the pending set, or the caller's own file when there is
  // no set.
  return in.pending != nullptr ? in.pending->emplace_back() : own;
}

// Ends an output once written: closed and kept for the set's commit when
// the set is pending, else put in place.
bool EndOutput(const SliceInfo& in, OutputFile& out) { return in.pending != nullptr ? out.Finish() : out.Commit(); }

// Writes a whole file; the status of the failing step, or 0.
int WriteWhole(const SliceInfo& in, const std::string& path, std::string_view bytes, int open_failed,
               int write_failed, int commit_failed) {
  // `own` is only used when no set is pending, and it must outlive `out`, which may refer to it.
  OutputFile own;
  OutputFile& out = RunOutput(in, own);
  // The caller passes one status per step, so each failure is reported under the caller's own
  // code.
  if (!out.Open(path)) return open_failed;
  if (!out.Write(bytes.data(), bytes.size())) return write_failed;
  if (!EndOutput(in, out)) return commit_failed;
  return 0;
}

// Appends v (0 or more) right-aligned in `width` characters, as "%*d".
void AppendRight(std::string& s, int v, int width) {
  char digits[12];
  int n = 0;
  // Digits are collected least significant first and emitted in reverse. Twelve places hold any
  // 32-bit value. For example, v=42 with width 6 gives "    42".
  unsigned u = unsigned(v);
  do {
    digits[n++] = char('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (width > n) s.append(size_t(width - n), ' ');
  while (n > 0) s.push_back(digits[--n]);
}

}  // namespace

int SliceCount(const SliceInfo& in) {
  // Any direction other than X or Y counts as Z, as in TextWalk.
  return in.slice_direction == kSliceX ? in.x.n : (in.slice_direction == kSliceY ? in.y.n : in.z.n);
}

std::string SliceFileName(const std::string& templ, int slice, const char* ext) {
  // The slice number takes at least two digits. For example, templ "out/slc", slice 3 and ".TXT"
  // give "out/SLC03.TXT"; slice 120 gives "SLC120".
  return UpperLastComponent(templ + FormatText("%02d", slice) + ext);
}

void VisitOutputNames(const SliceInfo& in, const std::function<bool(const std::string&)>& visit) {
  // The order is INF, T3D and SLD, then, for each 1-based slice, TXT before PCX. Empty names are
  // skipped, and the walk stops as soon as `visit` returns false.
  for (const std::string* n : {&in.inf_outfilename, &in.t3d_outfilename, &in.sld_outfilename})
    if (!n->empty() && !visit(OutPath(in, *n))) return;
  for (int s = 1; s <= SliceCount(in); ++s) {
    if (!in.txt_outfilename.empty() && !visit(OutPath(in, SliceFileName(in.txt_outfilename, s, ".TXT")))) return;
    if (!in.pcx_outfilename.empty() && !visit(OutPath(in, SliceFileName(in.pcx_outfilename, s, ".PCX")))) return;
  }
}

std::vector<std::string> OutputFileNames(const SliceInfo& in) {
  std::vector<std::string> names;
  VisitOutputNames(in, [&](const std::string& n) {
    names.push_back(n);
    return true;
  });
  return names;
}

std::string OutputClashingWithInput(const SliceInfo& in, const std::vector<std::string>& job_files) {
  // Each name is resolved once: the inputs' identities in a set, then each
  // output's looked up.
  std::unordered_set<std::string> inputs;
  // The cache is shared by every lookup below and freed before returning. The "e" and "u" prefixes
  // keep exact and upper-case keys apart in the one set.
  PathLookupCache* cache = NewPathLookupCache();
  auto add = [&](const std::string& name) {
    const SameFileKeys k = SameFileKeysOf(name, cache);
    if (!k.exact.empty()) inputs.insert("e" + k.exact);
    if (!k.upper.empty()) inputs.insert("u" + k.upper);
  };
  for (const std::string& name : job_files) add(name);
  // Each data file also brings in its .MRK and .XYZ side files and, when one is named, its
  // companion HD file, so no output may overwrite any of them.
  for (const std::string& name : in.dat_infilename) {
    add(name);
    add(SideFileName(name, ".MRK"));
    add(SideFileName(name, ".XYZ"));
    const std::string hd = CompanionHdName(name);
    if (!hd.empty()) add(hd);
  }
  std::string clash;
  // Returning false after the first match stops the walk, so the first clashing output in visiting
  // order is returned, or "" when there is none.
  VisitOutputNames(in, [&](const std::string& out) {
    const SameFileKeys k = SameFileKeysOf(out, cache);
    if ((!k.exact.empty() && inputs.count("e" + k.exact)) || (!k.upper.empty() && inputs.count("u" + k.upper)))
      clash = out;
    return clash.empty();
  });
  DeletePathLookupCache(cache);
  return clash;
}

// Indices 0 to 127 fade from red to green, so 0 gives (255,0,0) and 127 gives (1,254,0). Indices
// 128 to 254 fade from green to blue, so 128 gives (0,255,0) and 254 gives (0,3,252). Index 255
// keeps the zero fill and is black.
std::array<uint8_t, kPcxPaletteSize> MakeSlicePalette() {
  std::array<uint8_t, kPcxPaletteSize> p{};
  for (int i = 0; i < 256; ++i) {
    uint8_t* e = &p[size_t(i) * 3];
    if (i < 128) {
      e[0] = uint8_t(255 - 2 * i);
      e[1] = uint8_t(2 * i);
      e[2] = 0;
    } else if (i < 255) {
      e[0] = 0;
      e[1] = uint8_t(255 - 2 * (i - 128));
      e[2] = uint8_t(2 * (i - 128));
    }
  }
  return p;
}

std::string SliceText(const SliceInfo& in, int s) {
  const SliceWalk w = TextWalk(in);
  // For vertical slices the first coordinate is Z and the second is the axis along the cells: Y
  // for an X slice, X for a Y slice. A Z slice lists X, then Y.
  const SliceAxis* first = in.slice_direction == kSliceZ ? &in.x : &in.z;
  const SliceAxis* second = in.slice_direction == kSliceX ? &in.y : (in.slice_direction == kSliceY ? &in.x : &in.y);
  std::string text = "\n";
  // A usual line is 32 characters (12 + 12 + 7 + newline), so 33 per cell reserves slightly more
  // than needed.
  text.reserve(size_t(w.outer) * size_t(w.inner) * 33 + 1);
  char line[96];
  for (int o = 0; o < w.outer; ++o)
    for (int i = 0; i < w.inner; ++i) {
      const auto c = w.cell(in, s, o, i);
      // Z slices list X then Y; vertical slices list Z then the other axis.
      const double a = in.slice_direction == kSliceZ ? first->Centre(i) : first->Centre(o);
      const double b = in.slice_direction == kSliceZ ? second->Centre(o) : second->Centre(i);
      // Dividing by 8 gives text values from 0 to 8191 for 16-bit amplitudes, as the INF report
      // notes.
      const int v = in.Vol(c[0], c[1], c[2]) / 8;
      const int n = std::snprintf(line, sizeof line, " %11.4f %11.4f %6d\n", a, b, v);
      // A formatting error drops that cell's line rather than the whole slice.
      if (n < 0) continue;
      if (size_t(n) < sizeof line) {
        text.append(line, size_t(n));
      } else {
        // Wider than the usual line: formatted again at its own length.
        std::string wide(size_t(n) + 1, '\0');
        std::snprintf(wide.data(), wide.size(), " %11.4f %11.4f %6d\n", a, b, v);
        text.append(wide.data(), size_t(n));
      }
    }
  return text;
}

std::vector<uint8_t> SlicePcx(const SliceInfo& in, int s) {
  const SliceWalk w = PcxWalk(in);
  const int width = w.inner, height = w.outer;
  PcxHdr h;
  // The header describes an 8-bit image whose window runs from (0,0) to (width-1, height-1). Its
  // bytes start the file, and encoded lines follow.
  SetPcxHeader(8, 0, 0, width - 1, height - 1, width, height, 1, width, 1, width, height, &h);
  std::vector<uint8_t> file(h.bytes.begin(), h.bytes.end());
  std::vector<uint8_t> line(static_cast<size_t>(width));
  for (int o = 0; o < height; ++o) {
    for (int i = 0; i < width; ++i) {
      const auto c = w.cell(in, s, o, i);
      line[size_t(i)] = Byte256(in.Vol(c[0], c[1], c[2]));
    }
    // Each line is filled one byte per cell and then encoded onto the end of `file`, top line
    // first as ordered by PcxWalk.
    PcxEncodeLine(line.data(), file, line.size());
  }
  // The marker byte must come directly before the palette that follows the last line.
  file.push_back(kPcxPaletteMark);
  const auto palette = MakeSlicePalette();
  file.insert(file.end(), palette.begin(), palette.end());
  return file;
}

bool VolumeT3d(const SliceInfo& in, const ByteSink& sink) {
  // Writes one byte per cell, one layer at a time, with Z ascending. Within a layer, rows and
  // columns both run from last to first: with x.n=y.n=2 the order is (1,1), (0,1), (1,0), (0,0).
  // It stops at the first write that fails.
  std::vector<uint8_t> layer(size_t(in.x.n) * size_t(in.y.n));
  for (int k = 0; k < in.z.n; ++k) {
    size_t at = 0;
    for (int j = in.y.n - 1; j >= 0; --j)
      for (int i = in.x.n - 1; i >= 0; --i) layer[at++] = Byte256(in.Vol(i, j, k));
    if (!sink(layer.data(), layer.size())) return false;
  }
  return true;
}

bool VolumeSld(const SliceInfo& in, const ByteSink& sink) {
  // Writes two bytes per cell, low byte first, so 0x1234 is written as 0x34 0x12. Layers run from
  // the last Z down to 0, and rows and columns run in ascending order.
  std::vector<uint8_t> layer(size_t(in.x.n) * size_t(in.y.n) * 2);
  for (int k = in.z.n - 1; k >= 0; --k) {
    size_t at = 0;
    for (int j = 0; j < in.y.n; ++j)
      for (int i = 0; i < in.x.n; ++i) {
        const uint16_t v = in.Vol(i, j, k);
        layer[at++] = uint8_t(v & 0xFF);
        layer[at++] = uint8_t(v >> 8);
      }
    if (!sink(layer.data(), layer.size())) return false;
  }
  return true;
}

int SaveDepthCutData(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  CmdFrame& f = ProgramFrame();
  // Blanks 61 characters of the console line and returns the cursor to its start before the
  // progress lines.
  std::printf("\r%61s\r", "");
  const int slices = SliceCount(in);
  auto progress = [&](int s, const std::string& name) {
    FrameEraseProgress(f);
    FrameProgress(f, "Writing slice %d to file %s ...", s, name.c_str());
  };
  for (int s = 0; s < slices; ++s) {
    if (!in.txt_outfilename.empty()) {
      // File names and progress use 1-based slice numbers, while SliceText and SlicePcx take the
      // 0-based s.
      const std::string path = OutPath(in, SliceFileName(in.txt_outfilename, s + 1, ".TXT"));
      progress(s + 1, path);
      // Statuses 1, 4 and 10 select the TXT open, TXT data and disk I/O messages.
      const int st = WriteWhole(in, path, DosText(SliceText(in, s)), 1, 4, 10);
      if (st == 1) FrameLog(f, "Problem opening file %s\n", path.c_str());
      if (st == 4) FrameLog(f, "ERROR encountered saving TXT data\n");
      if (st != 0) return st;
    }
    if (!in.pcx_outfilename.empty()) {
      const std::string path = OutPath(in, SliceFileName(in.pcx_outfilename, s + 1, ".PCX"));
      progress(s + 1, path);
      const SliceWalk w = PcxWalk(in);
      // PCX header sizes are 16-bit fields, so oversized slices are rejected with status 6 before
      // any image is built.
      if (w.inner > 65535 || w.outer > 65535) {
        FrameLog(f, "ERROR encountered saving PCX header\n");
        return 6;
      }
      const std::vector<uint8_t> bytes = SlicePcx(in, s);
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const int st = WriteWhole(in, path, view, 3, 8, 10);
      if (st == 8) FrameLog(f, "ERROR encountered saving PCX image\n");
      if (st != 0) return st;
    }
  }
  FrameEraseProgress(f);
  // Pass 0 writes T3D and pass 1 writes SLD. Both use statuses 11 and 12.
  for (int which = 0; which < 2; ++which) {
    const std::string& name = which == 0 ? in.t3d_outfilename : in.sld_outfilename;
    if (name.empty()) continue;
    OutputFile own;
    OutputFile& out = RunOutput(in, own);
    if (!out.Open(OutPath(in, name))) return 11;
    auto sink = [&](const uint8_t* b, size_t n) { return out.Write(b, n); };
    const bool written = which == 0 ? VolumeT3d(in, sink) : VolumeSld(in, sink);
    // EndOutput runs only after the whole volume has been written.
    if (!written || !EndOutput(in, out)) return 12;
  }
  return 0;
}

std::string DepthCutInfoText(const SliceInfo& in) {
  // Builds the whole report in memory with "\n" endings; no flush is given, so the empty-cell list
  // is never cut into pieces.
  std::string s = DepthCutInfoHead(in);
  AppendEmptyCellList(in, s, "\n");
  return s;
}

std::string DepthCutInfoHead(const SliceInfo& in) {
  std::string s;
  auto add = [&s](const char* fmt, auto... args) { s += FormatText(fmt, args...); };
  const LocalTime t = CurrentLocalTime();
  add("\nDEPTHCUT v. %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kDepthcutProgram.version, t.hour, t.minute,
      t.second, MonthName(t.month), t.day, t.year);
  add("%s\n", kDepthcutProgram.credit);
  add("cmd_filename = %s\n", UpperCopy(in.cmd_filename).c_str());
  add("input data files [%d]:\n", in.num_input_files);
  for (size_t i = 0; i < in.dat_infilename.size(); ++i) {
    add("%15s", UpperCopy(in.dat_infilename[i]).c_str());
    // Names are printed 15 characters wide, with a line break after every fifth (i = 4, 9, ...).
    if (i > 0 && (i + 1) % 5 == 0) s += "\n";
  }
  s += "\n";
  add("out_directory            = %s\n", UpperCopy(in.out_directory).c_str());
  for (const NamedOutput& o : NamedOutputs(in))
    if (!o.name->empty()) add("%-25s= %s\n", o.label, UpperCopy(*o.name).c_str());
  add("Overwrite protection of output files is %s\n", in.overwrite_protect ? "ON" : "OFF");
  s += "\nTRANSFORMING PARAMETERS:\n";
  add("   X_first = %11.4f    Y_first = %11.4f     Z_first = %11.4f\n", in.x.first, in.y.first, in.z.first);
  add("    X_last = %11.4f     Y_last = %11.4f      Z_last = %11.4f\n", in.x.last, in.y.last, in.z.last);
  add(" X_columns = %6d          Y_rows = %6d         Z_layers = %6d\n", in.x.n, in.y.n, in.z.n);
  add("cell_Xsize = %11.4f cell_Ysize = %11.4f  cell_Zsize = %11.4f\n", in.x.cell, in.y.cell, in.z.cell);
  add(" box_Xsize = %11.4f  box_Ysize = %11.4f   box_Zsize = %11.4f\n", in.x.box, in.y.box, in.z.box);
  s += "Method for converting stacked trace in search box:\n";
  s += TwarpMethodText(in.twarp_method);
  add("Start time of first sample is %g ns\n", in.start_time);
  s += in.envelope ? "Values from ENVELOPE connecting positive peaks was saved.\n" : "No envelope was used.\n";
  s += SliceOrientationText(in.slice_direction);
  static const char* const kAxis[3] = {"X", "Y", "Z"};
  const int dir = in.slice_direction;
  if (dir == kSliceX) {
    add("Number of slices (X direction)                = %d\n", in.x.n);
    add("Number of rows (Z direction) in each slice    = %d\n", in.z.n);
    add("Number of columns (Y direction) in each slice = %d\n", in.y.n);
  } else if (dir == kSliceY) {
    add("Number of slices (Y direction)                = %d\n", in.y.n);
    add("Number of rows (Z direction) in each slice    = %d\n", in.z.n);
    add("Number of columns (X direction) in each slice = %d\n", in.x.n);
  } else {
    add("Number of slices (Z direction)                = %d\n", in.z.n);
    add("Number of rows (Y direction) in each slice    = %d\n", in.y.n);
    add("Number of columns (X direction) in each slice = %d\n", in.x.n);
  }
  add("Original minimum amplitude value = %g\nOriginal maximum amplitude value = %g\n", in.volume_min, in.volume_max);
  if (in.expand) s += "NOTE: amplitude values above were expanded to range from 0 to 65535\n";
  if (in.multiply > 0.0 && in.multiply != 1.0) add("NOTE: amplitude values above were multiplied by %g\n", in.multiply);
  if (!in.txt_outfilename.empty())
    s += "NOTE: amplitude values for text file have been divided by 8. Range can be 0 to 8191.\n";
  if (!in.t3d_outfilename.empty())
    s += "NOTE: amplitude values for T3D binary file have been divided by 256. Range can be 0 to 255.\n";
  if (!in.sld_outfilename.empty()) s += "NOTE: amplitude values for SLD binary file can be 0 to 65535.\n";
  add("\n%s Slice:     FROM          TO\n", kAxis[dir]);
  const SliceAxis& a = dir == kSliceX ? in.x : (dir == kSliceY ? in.y : in.z);
  // Lists each slice, numbered from 1, with the low and high bounds of its box along the slice
  // axis.
  for (int k = 0; k < a.n; ++k) add(" %4d %11.4f %11.4f\n", k + 1, a.BoxLow(k), a.BoxHigh(k));
  return s;
}

bool AppendEmptyCellList(const SliceInfo& in, std::string& s, const char* eol,
                         const std::function<bool(std::string&)>& flush) {
  // With no empty cells counted, or no cell array, nothing is added and the call succeeds.
  if (in.empty_cells <= 0 || in.cells.empty()) return true;
  s += FormatText("%s%d volume cells were empty:%sColumn(X)   Row(Y) Layer(Z)%s", eol, in.empty_cells, eol, eol);
  // When `flush` is given, the text is handed over each time it reaches 1 MiB before the next cell
  // is added. A failed flush returns false. What remains in `s` is left for the caller to write.
  constexpr size_t kPiece = 1 << 20;
  for (int i = 0; i < in.x.n; ++i)
    for (int j = 0; j < in.y.n; ++j)
      for (int k = 0; k < in.z.n; ++k)
        if (!(in.cells[in.VolumeIndex(i, j, k)].weight > 0.0f)) {
          if (flush && s.size() >= kPiece && !flush(s)) return false;
          // "  %6d    %6d    %6d", without a format call per cell: the
          // list may hold millions of cells.
          s += "  ";
          AppendRight(s, i + 1, 6);
          s += "    ";
          AppendRight(s, j + 1, 6);
          s += "    ";
          AppendRight(s, k + 1, 6);
          s += eol;
        }
  return true;
}

// The header goes through DosText. The cell list is appended with "\r\n" endings directly, so it
// skips that conversion. Status 1 means the open failed; 2 means a write or the final EndOutput
// failed.
int SaveDepthCutInfo(SliceInfo* InfoPtr) {
  OutputFile own;
  OutputFile& out = RunOutput(*InfoPtr, own);
  if (!out.Open(OutPath(*InfoPtr, InfoPtr->inf_outfilename))) return 1;
  std::string text = DosText(DepthCutInfoHead(*InfoPtr));
  auto flush = [&out](std::string& piece) {
    const bool written = out.Write(piece.data(), piece.size());
    piece.clear();
    return written;
  };
  // The last flush writes the tail of the list, or the whole text when it never reached 1 MiB.
  if (!AppendEmptyCellList(*InfoPtr, text, "\r\n", flush) || !flush(text) || !EndOutput(*InfoPtr, out)) return 2;
  return 0;
}
