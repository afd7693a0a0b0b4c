// DEPTHCUT's outputs: slice names, the line orders of TXT and PCX slices
// along each axis, the T3D and SLD volume orders, the palette and the report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "depthcut.h"
#include "depthcut_fixture.h"

namespace {

// A 2 x 3 x 4 volume whose value at (column i, row j, layer k) is `Code`.
SliceInfo CodedVolume(int direction) {
  // Columns span 0 to 2 in two cells, rows 10 to 13 in three and layers 0 to 40 in four. The TXT
  // expectations below use the resulting centres: 0.5 and 1.5, 10.5 to 12.5, and 5 to 35.
  SliceInfo in = DcVolume({0, 2, 2}, {10, 13, 3}, {0, 40, 4}, direction);
  // Each value is 256 * code + 255. Dividing by 256 gives back the code, which is what the PCX
  // pixels and T3D bytes hold; dividing by 8 gives 32 * code + 31, which is what the TXT lines
  // hold. For example, cell (1, 2, 3) has code 123 and stores 31743.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) in.volume[in.VolumeIndex(i, j, k)] = uint16_t(256 * (100 * i + 10 * j + k) + 255);
  return in;
}

// ---------------------------------------------------------------- names
struct NameCase {
  const char* templ;
  int slice;
  const char* ext;
  const char* name;
};
class SliceNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(SliceNames, AreTheTemplateAndTwoOrMoreDigits) {
  const NameCase& c = GetParam();
  EXPECT_EQ(SliceFileName(c.templ, c.slice, c.ext), c.name);
}
// The slice number is padded to at least two digits and grows past 99 without truncation. The
// template and extension come out upper-cased, while a directory part before the slash keeps its
// case.
INSTANTIATE_TEST_SUITE_P(Names, SliceNames,
                         ::testing::Values(NameCase{"slice", 1, ".TXT", "SLICE01.TXT"},
                                           NameCase{"slice", 99, ".PCX", "SLICE99.PCX"},
                                           NameCase{"slice", 100, ".TXT", "SLICE100.TXT"},
                                           NameCase{"zcut6x", 7, ".PCX", "ZCUT6X07.PCX"},
                                           NameCase{"out/sl", 3, ".TXT", "out/SL03.TXT"}));

// The INF report comes first, then the SLD volume, then one TXT name per slice along the slice
// axis. A Y cut of three rows gives S01 to S03, and every name carries out_directory.
TEST(SliceNames, EveryOutputIsListedForTheOverwriteCheck) {
  SliceInfo in = CodedVolume(kSliceY);
  in.out_directory = "dest";
  in.inf_outfilename = "r.INF";
  in.txt_outfilename = "s";
  in.sld_outfilename = "v.SLD";
  EXPECT_EQ(OutputFileNames(in),
            (std::vector<std::string>{"dest/r.INF", "dest/v.SLD", "dest/S01.TXT", "dest/S02.TXT", "dest/S03.TXT"}));
}

// ---------------------------------------------------------------- TXT
// The (first coordinate, second coordinate, code) of every line after the
// empty first line.
struct TxtLine {
  double a, b;
  int v;
};
// Reading stops at the first triple that fails to parse. A malformed line therefore only shortens
// the list, which the count check in the caller then reports.
std::vector<TxtLine> ParseTxt(const std::string& text) {
  EXPECT_EQ(text.substr(0, 1), "\n");
  std::istringstream in(text.substr(1));
  std::vector<TxtLine> lines;
  TxtLine l;
  while (in >> l.a >> l.b >> l.v) lines.push_back(l);
  return lines;
}

TEST(SliceText, LinesFollowEachAxisOrder) {
  struct Expect {
    int direction, slice;
    std::vector<TxtLine> first;  // the first lines
    size_t count;
  };
  // Values v / 8 = 32 * code + 31.
  const Expect cases[] = {
      // X slice of column 1: layers outer, rows inner; Z centre, Y centre.
      {kSliceX, 1, {{5, 10.5, 32 * 100 + 31}, {5, 11.5, 32 * 110 + 31}, {5, 12.5, 32 * 120 + 31}, {15, 10.5, 32 * 101 + 31}}, 12},
      // Y slice of row 2: layers outer, columns inner; Z centre, X centre.
      {kSliceY, 2, {{5, 0.5, 32 * 20 + 31}, {5, 1.5, 32 * 120 + 31}, {15, 0.5, 32 * 21 + 31}}, 8},
      // Z slice of layer 3: rows outer, columns inner; X centre, Y centre.
      {kSliceZ, 3, {{0.5, 10.5, 32 * 3 + 31}, {1.5, 10.5, 32 * 103 + 31}, {0.5, 11.5, 32 * 13 + 31}}, 6},
  };
  for (const Expect& e : cases) {
    const SliceInfo in = CodedVolume(e.direction);
    const auto lines = ParseTxt(SliceText(in, e.slice));
    // ASSERT ends this test on a wrong count, so the loop below never indexes past the parsed
    // lines.
    ASSERT_EQ(lines.size(), e.count) << "direction " << e.direction;
    for (size_t i = 0; i < e.first.size(); ++i) {
      EXPECT_DOUBLE_EQ(lines[i].a, e.first[i].a) << "direction " << e.direction << " line " << i;
      EXPECT_DOUBLE_EQ(lines[i].b, e.first[i].b) << "direction " << e.direction << " line " << i;
      EXPECT_EQ(lines[i].v, e.first[i].v) << "direction " << e.direction << " line " << i;
    }
  }
}

// One Z slice of a 2 x 2 layer with rows outer and columns inner. Coordinates are written as
// 12-wide fields with four decimals, and values as 7-wide fields holding value / 8 truncated:
// 65535 gives 8191, while 8 and 15 both give 1.
TEST(SliceText, LineLayoutAndTopValue) {
  SliceInfo in = DcVolume({0, 2, 2}, {0, 2, 2}, {0, 2, 1}, kSliceZ);
  in.volume[in.VolumeIndex(0, 0, 0)] = 65535;
  in.volume[in.VolumeIndex(1, 0, 0)] = 8;
  in.volume[in.VolumeIndex(0, 1, 0)] = 0;
  in.volume[in.VolumeIndex(1, 1, 0)] = 15;
  EXPECT_EQ(SliceText(in, 0),
            "\n      0.5000      0.5000   8191\n      1.5000      0.5000      1\n"
            "      0.5000      1.5000      0\n      1.5000      1.5000      1\n");
}

// A coordinate too wide for the usual line is written whole, and nothing
// after it but the line's own text.
TEST(SliceText, WideCoordinatesAreWrittenWhole) {
  // An X origin of -1e308 makes the centre of column 0 a number that "%11.4f" prints with hundreds
  // of digits.
  SliceInfo in = DcVolume({-1e308, 0, 2}, {0, 2, 2}, {0, 2, 1}, kSliceZ);
  const std::string text = SliceText(in, 0);
  const std::string wide = FormatText("%11.4f", in.x.Centre(0));
  ASSERT_GT(wide.size(), 300u);
  // The wide X field is followed by the usual Y and value fields; only the X field changes width.
  const std::string first = "\n " + wide + "      0.5000      0\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  // Only digits, signs, points, spaces and newlines may appear, so nothing is written after the
  // wide number except the line's own fields.
  for (char c : text) EXPECT_TRUE(c == '\n' || c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9')) << int(c);
}

// ---------------------------------------------------------------- PCX
struct DecodedPcx {
  int width = 0, height = 0;
  std::vector<std::vector<int>> rows;  // codes, the file's first line first
  std::vector<uint8_t> palette;
};

DecodedPcx DecodePcx(const std::vector<uint8_t>& file) {
  DecodedPcx d;
  // The smallest possible file is the header, one byte of image data, and the palette.
  EXPECT_GE(file.size(), kPcxHeaderSize + 1 + kPcxPaletteSize);
  // PCX stores the last pixel index on each axis, so one is added to get the width and height.
  d.width = (file[8] | (file[9] << 8)) + 1;
  // The height is decoded the same way as the width, from the header's last row index.
  d.height = (file[10] | (file[11] << 8)) + 1;
  // Bytes 66 and 67 hold the bytes per line. With one 8-bit plane this must equal the width.
  EXPECT_EQ(file[66] | (file[67] << 8), d.width);
  std::istringstream in(std::string(file.begin() + kPcxHeaderSize, file.end()));
  // The run state is reset before the first row so this decode does not start with a pending run.
  PcxResetRun();
  std::vector<uint8_t> row(static_cast<size_t>(d.width));
  for (int r = 0; r < d.height; ++r) {
    // Each call must yield exactly one full row of width bytes.
    EXPECT_EQ(PcxReadRun(row.data(), d.width, in), d.width);
    d.rows.emplace_back(row.begin(), row.end());
  }
  // After the last row, the palette mark byte must be followed by the whole palette and then the
  // end of the file.
  EXPECT_EQ(in.get(), kPcxPaletteMark);
  d.palette.resize(kPcxPaletteSize);
  in.read(reinterpret_cast<char*>(d.palette.data()), kPcxPaletteSize);
  EXPECT_EQ(in.gcount(), std::streamsize(kPcxPaletteSize));
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  return d;
}

struct PcxOrderCase {
  const char* name;
  int direction, slice, width, height;
  std::vector<int> first_row, last_row;
};
class SlicePcxOrder : public ::testing::TestWithParam<PcxOrderCase> {};

TEST_P(SlicePcxOrder, LinesFollowEachAxisOrder) {
  const PcxOrderCase& c = GetParam();
  const DecodedPcx d = DecodePcx(SlicePcx(CodedVolume(c.direction), c.slice));
  ASSERT_EQ(d.width, c.width);
  ASSERT_EQ(d.height, c.height);
  EXPECT_EQ(d.rows.front(), c.first_row);
  EXPECT_EQ(d.rows.back(), c.last_row);
}

// The X and Y cases put layer 0 on the first line. The Z case is stored bottom-up, so its first
// line is row 2 (codes 23 and 123) and its last line is row 0.
INSTANTIATE_TEST_SUITE_P(
    Axes, SlicePcxOrder,
    ::testing::Values(
        // X: rows across, layers down from layer 0.
        PcxOrderCase{"X", kSliceX, 1, 3, 4, {100, 110, 120}, {103, 113, 123}},
        // Y: columns across, layers down from layer 0.
        PcxOrderCase{"Y", kSliceY, 2, 2, 4, {20, 120}, {23, 123}},
        // Z: columns across, the last row on top.
        PcxOrderCase{"Z", kSliceZ, 3, 2, 3, {23, 123}, {3, 103}}),
    [](const ::testing::TestParamInfo<PcxOrderCase>& i) { return std::string(i.param.name); });

// Pixels are value / 256 truncated. In the bottom row 0 and 255 give 0, 256 gives 1 and 65535
// gives 255. In the top row 32767 gives 127, 32768 gives 128, 65279 gives 254 and 65280 gives 255.
TEST(SlicePcx, PixelsAreValuesOver256AndThePaletteFollows) {
  SliceInfo in = DcVolume({0, 4, 4}, {0, 2, 2}, {0, 1, 1}, kSliceZ);
  const uint16_t bottom[4] = {0, 255, 256, 65535}, top[4] = {32767, 32768, 65279, 65280};
  for (int i = 0; i < 4; ++i) {
    in.volume[in.VolumeIndex(i, 0, 0)] = bottom[i];
    in.volume[in.VolumeIndex(i, 1, 0)] = top[i];
  }
  const DecodedPcx d = DecodePcx(SlicePcx(in, 0));
  EXPECT_EQ(d.rows[0], (std::vector<int>{127, 128, 254, 255}));  // row 1 on top
  EXPECT_EQ(d.rows[1], (std::vector<int>{0, 0, 1, 255}));
  const auto palette = MakeSlicePalette();
  EXPECT_EQ(d.palette, std::vector<uint8_t>(palette.begin(), palette.end()));
}

struct PaletteCase {
  int index, r, g, b;
};
class SlicePalette : public ::testing::TestWithParam<PaletteCase> {};
TEST_P(SlicePalette, RunsFromRedThroughGreenToBlueWithBlackOnTop) {
  const auto p = MakeSlicePalette();
  const PaletteCase& c = GetParam();
  EXPECT_EQ(p[size_t(c.index) * 3], c.r);
  EXPECT_EQ(p[size_t(c.index) * 3 + 1], c.g);
  EXPECT_EQ(p[size_t(c.index) * 3 + 2], c.b);
}
// For index i up to 128 the entry is (255 - 2i, 2i, 0); from 128 to 254 it is (0, 255 - 2(i -
// 128), 2(i - 128)). Index 255 is black.
INSTANTIATE_TEST_SUITE_P(Entries, SlicePalette,
                         ::testing::Values(PaletteCase{0, 255, 0, 0}, PaletteCase{1, 253, 2, 0},
                                           PaletteCase{127, 1, 254, 0}, PaletteCase{128, 0, 255, 0},
                                           PaletteCase{129, 0, 253, 2}, PaletteCase{254, 0, 3, 252},
                                           PaletteCase{255, 0, 0, 0}));

// ---------------------------------------------------------------- T3D and SLD
std::vector<uint8_t> Collect(bool (*write)(const SliceInfo&, const ByteSink&), const SliceInfo& in) {
  // Each piece the writer hands to the sink is appended and accepted. The writer itself must also
  // report success.
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(write(in, [&](const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return true;
  }));
  return bytes;
}

// T3D holds one byte per cell, which is the cell's code, giving 2 * 3 * 4 = 24 bytes. Layers run
// from 0 upward, while rows and columns each run from their last index down to 0.
TEST(VolumeFiles, T3dRunsLayersUpRowsAndColumnsDown) {
  const SliceInfo in = CodedVolume(kSliceZ);
  const std::vector<uint8_t> t3d = Collect(&VolumeT3d, in);
  ASSERT_EQ(t3d.size(), 24u);
  size_t at = 0;
  for (int k = 0; k < 4; ++k)
    for (int j = 2; j >= 0; --j)
      for (int i = 1; i >= 0; --i) EXPECT_EQ(t3d[at++], 100 * i + 10 * j + k) << i << "," << j << "," << k;
}

// SLD holds the full 16-bit value of each cell, little-endian, giving 48 bytes. Layers run from
// the last down to 0, while rows and columns run upward.
TEST(VolumeFiles, SldRunsLayersDownRowsAndColumnsUp) {
  const SliceInfo in = CodedVolume(kSliceZ);
  const std::vector<uint8_t> sld = Collect(&VolumeSld, in);
  ASSERT_EQ(sld.size(), 48u);
  size_t at = 0;
  for (int k = 3; k >= 0; --k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 2; ++i, at += 2)
        EXPECT_EQ(sld[at] | (sld[at + 1] << 8), 256 * (100 * i + 10 * j + k) + 255) << i << "," << j << "," << k;
}

TEST(VolumeFiles, ARefusedPieceStopsTheWriter) {
  const SliceInfo in = CodedVolume(kSliceZ);
  int pieces = 0;
  // The sink accepts the first piece and refuses the second. The writer must then return false and
  // make no third call.
  EXPECT_FALSE(VolumeSld(in, [&](const uint8_t*, size_t) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2);
}

// ---------------------------------------------------------------- report
TEST(DepthCutInfo, ListsOverlappingSliceWindowsAndEmptyCells) {
  // The layers are 10 ns cells centred at 5, 15 and 25.
  SliceInfo in = DcVolume({0, 2, 2}, {0, 2, 2}, {0, 30, 3}, kSliceZ);
  // A 20 ns box gives each slice a window of its centre plus or minus 10, so neighbouring windows
  // overlap, as the expected table shows.
  in.z.box = 20.0;  // wider than the 10 ns cells
  in.cmd_filename = "job.cmd";
  in.num_input_files = 1;
  in.dat_infilename = {"l1.dzt"};
  in.out_directory = "out";
  in.inf_outfilename = "l1.INF";
  in.txt_outfilename = "s";
  for (auto& c : in.cells) c = {1.0f, 100.0f};
  in.cells[in.VolumeIndex(1, 0, 2)] = {};
  in.cells[in.VolumeIndex(0, 1, 0)] = {};
  in.empty_cells = 2;
  in.volume_min = 100;
  in.volume_max = 100;
  const std::string text = DepthCutInfoText(in);
  // Input and output file names appear upper-cased in the report.
  EXPECT_NE(text.find("cmd_filename = JOB.CMD\n"), std::string::npos);
  EXPECT_NE(text.find("         L1.DZT\n"), std::string::npos);
  EXPECT_NE(text.find("inf_outfilename          = L1.INF\n"), std::string::npos);
  EXPECT_NE(text.find("\nZ Slice:     FROM          TO\n"
                      "    1     -5.0000     15.0000\n"
                      "    2      5.0000     25.0000\n"
                      "    3     15.0000     35.0000\n"),
            std::string::npos)
      << text;
  // Empty cells are listed with 1-based indices: cell (0, 1, 0) appears as 1 2 1 and cell (1, 0,
  // 2) as 2 1 3.
  EXPECT_NE(text.find("\n2 volume cells were empty:\nColumn(X)   Row(Y) Layer(Z)\n"
                      "       1         2         1\n"
                      "       2         1         3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("NOTE: amplitude values for text file have been divided by 8."), std::string::npos);
  // No T3D output is named here, so the report must not mention one.
  EXPECT_EQ(text.find("T3D binary file"), std::string::npos);
}

TEST(DepthCutInfo, TheEmptyCellListWrittenInPiecesEqualsTheWholeList) {
  // 40,000 empty cells: about 1.3 MB of list.
  SliceInfo in = DcVolume({0, 200, 200}, {0, 200, 200}, {0, 1, 1}, kSliceZ);
  // Every cell of the 200 x 200 x 1 volume is taken as empty.
  in.empty_cells = 40000;
  std::string whole;
  ASSERT_TRUE(AppendEmptyCellList(in, whole, "\r\n"));
  std::string pieces, rest;
  int calls = 0;
  // The callback takes each full piece and clears it to show it was consumed. Whatever is left at
  // the end stays in rest, so pieces followed by rest must rebuild the whole list.
  ASSERT_TRUE(AppendEmptyCellList(in, rest, "\r\n", [&](std::string& piece) {
    pieces += piece;
    piece.clear();
    ++calls;
    return true;
  }));
  EXPECT_GE(calls, 1);
  EXPECT_EQ(pieces + rest, whole);
  // The last line is column 200, row 200, layer 1: fields of 8, 10 and 10 characters plus CRLF
  // make 30.
  EXPECT_EQ(whole.substr(whole.size() - 30), "     200       200         1\r\n");
  // A refused piece stops the list.
  std::string stopped;
  EXPECT_FALSE(AppendEmptyCellList(in, stopped, "\n", [](std::string&) { return false; }));
}

}  // namespace
