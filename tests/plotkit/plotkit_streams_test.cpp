// HP-GL and EPS streams, byte for byte: headers, trailers, pens, line
// types, pen codes and clipped segments; opening and committing the files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotkit_fixture.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// The ASCII escape character, which starts each printer control sequence wrapped around a rotated
// HP-GL page.
const std::string kEsc = "\x1b";

// Sends each drawing to a file in its own temporary folder. `path` keeps the last target, so a
// test can read it again or close again after Run returns.
class PlotkitStreams : public PlotkitTest {
 protected:
  TempDir dir;
  std::string path;

  // Opens a file on mode `mode`, runs `draw`, closes, returns the file.
  template <class F>
  std::string Run(const char* name, int mode, bool eps, F draw) {
    path = dir.File(name);
    // pk_postscript must be set before init_graphics because the opening reads it: 1 writes EPS
    // and 0 writes HP-GL. Closing resets it, so Run sets it on every call.
    pk_postscript = eps ? 1 : 0;
    init_graphics(mode, path.c_str());
    draw();
    close_graphics();
    // The file is read only after close_graphics, because until then the output is not yet under
    // `path`.
    return ReadFileText(path);
  }
};

// The header for the default page and a single copy. SquarePage replaces the bounding box with 0 0
// 100 100, and a copy count above one inserts extra DSC lines.
const std::string kEpsHeader =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 72 423 468 720\n"
    "%%Creator: PLOTKIT 9.3\n"
    "%%EndComments\n"
    "gsave\n"
    " 0 setlinewidth\n";
// Every finished EPS stream must end with these bytes. Tests that take a substring compare the
// last kEpsTrailer.size() bytes to check that the stream was closed properly.
const std::string kEpsTrailer = "\ngrestore\nshowpage\ngrestore\n\x04\n";
// Pen 1 of the default palette through 6-bit registers, and line type 0.
const std::string kEpsDefaults = "0.000000 0.000000 0.658824 setrgbcolor\n[] 0 setdash\n";

// With an empty drawing, the output is the opening commands plus the closing PU;PG; and a newline.
// This is the baseline that the other HP-GL strings build on.
TEST_F(PlotkitStreams, HpglDefaultHeaderOnA1024By768Mode) {
  const std::string out = Run("page.plt", 261, false, [] {});
  EXPECT_EQ(out, "IN;IP280,320,9880,7520;SC;PA;IP280,320,9880,7520;SP1;LT;PU;PG;\n");
}

TEST_F(PlotkitStreams, HpglRotatedForAPclPrinter) {
  // Rotation puts escape sequences before and after the HP-GL and inserts RO90 directly after IN.
  pk_rotate = 1;
  const std::string out = Run("page.plt", 261, false, [] {});
  EXPECT_EQ(out, kEsc + "%0B\nIN;RO90;IP280,320,9880,7520;SC;PA;IP280,320,9880,7520;SP1;LT;PU;PG;\n" + kEsc +
                     "%0A\n" + kEsc + "&l0H\n");
  EXPECT_EQ(pk_rotate, 0);  // closing clears it
}

TEST_F(PlotkitStreams, EpsDefaultHeaderAndTrailer) {
  const std::string out = Run("page.eps", 18, true, [] {});
  EXPECT_EQ(out, kEpsHeader + kEpsDefaults + kEpsTrailer);
  // Closing resets pk_postscript to 0, so each EPS opening needs it set again.
  EXPECT_EQ(pk_postscript, 0);
}

TEST_F(PlotkitStreams, EpsWithTwoCopies) {
  // Two copies add page, requirements, prolog and setup lines between the creator line and gsave.
  // The rest matches kEpsHeader.
  pk_copies = 2;
  const std::string out = Run("page.eps", 18, true, [] {});
  EXPECT_EQ(out,
            "%!PS-Adobe-3.0 EPSF-3.0\n"
            "%%BoundingBox: 72 423 468 720\n"
            "%%Creator: PLOTKIT 9.3\n"
            "%%Pages: 1\n"
            "%%Requirements: numcopies(2) collate\n"
            "%%EndComments\n"
            "%%EndProlog\n"
            "%%BeginSetup\n"
            "/#copies 2 def\n"
            "%%EndSetup\n"
            "gsave\n"
            " 0 setlinewidth\n" +
                kEpsDefaults + kEpsTrailer);
}

// A square plotting area and box: 100 plotter units and 1 point per user unit.
void SquarePage() {
  // P1/P2 span 0..10000 plotter units and the box spans 0..100 points. With a 0..100 window, user
  // x 10 therefore becomes PU1000 in HP-GL and 10.000 in EPS.
  pk_p1p2[0] = 0, pk_p1p2[1] = 0, pk_p1p2[2] = 10000, pk_p1p2[3] = 10000;
  pk_bbox[0] = 0, pk_bbox[1] = 0, pk_bbox[2] = 100, pk_bbox[3] = 100;
}

// Pen codes, pens (also out of range) and line types.
void PenDrawing() {
  // The viewport equals the window, so the mapping is the identity. Each expected coordinate is
  // the user value times 100 in HP-GL and unchanged in EPS.
  viewport(0, 100, 0, 100);
  window(0, 100, 0, 100);
  pen(2);
  plot(10, 10, -2);  // move
  plot(20, 30, -1);  // draw
  linetype(3);
  plot(40, 40, 0);   // still down
  plot(50, 50, 2);   // draw, then lift
  plot(60, 60, 0);   // move
  // An out-of-range pen: HP-GL writes SP-3 as given, while pk_color is folded into the mode's
  // colour count.
  pen(-3);
  plot(70, 70, 1);   // move, then lower
  plot(80, 90, 0);   // draw
}

TEST_F(PlotkitStreams, HpglDrawingWithPensAndPenCodes) {
  SquarePage();
  // The IP0,0,13333,10000 belongs to the header for this mode. The IP0,0,10000,10000 after SP1;LT;
  // is written by the drawing's viewport call.
  const std::string out = Run("pens.plt", 18, false, PenDrawing);
  EXPECT_EQ(out,
            "IN;IP0,0,10000,10000;SC;PA;IP0,0,13333,10000;SP1;LT;"
            "IP0,0,10000,10000;SP2;PU1000,1000;PD2000,3000;LT3;PD4000,4000;PD5000,5000;PU6000,6000;"
            "SP-3;PU7000,7000;PD8000,9000;PU;PG;\n");
  EXPECT_EQ(pk_color, 13);  // -3 in 16 colours
}

TEST_F(PlotkitStreams, EpsDrawingWithPensAndPenCodes) {
  SquarePage();
  // A 256-colour mode: every shadow entry comes from the default palette.
  const std::string out = Run("pens.eps", 261, true, PenDrawing);
  // In EPS a line-type change or a move ends the path with stroke. After a dash change the path
  // restarts with a moveto at the last point, here 20,30.
  const std::string header =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%Creator: PLOTKIT 9.3\n%%EndComments\n"
      "gsave\n 0 setlinewidth\n";
  EXPECT_EQ(out, header + kEpsDefaults +
                     "0.000000 0.658824 0.000000 setrgbcolor\n"
                     "10.000 10.000 moveto\n20.000 30.000 lineto\n"
                     "stroke\n[12 4] 0 setdash\n"
                     "20.000 30.000 moveto\n40.000 40.000 lineto\n50.000 50.000 lineto\n"
                     "stroke\n60.000 60.000 moveto\n"
                     // pen -3 takes shadow entry 253 of the colour cube: (244, 244, 148)
                     "0.956863 0.956863 0.580392 setrgbcolor\n"
                     "70.000 70.000 moveto\n80.000 90.000 lineto\n"
                     "stroke\n" +
                     kEpsTrailer);
}

TEST_F(PlotkitStreams, LineTypesZeroToNine) {
  SquarePage();
  // Writes types 0 to 9 in order. HP-GL writes type 0 as a bare LT, and EPS gives types 0, 8 and 9
  // an empty dash array.
  auto types = [] {
    for (int n = 0; n <= 9; ++n) linetype(n);
  };
  EXPECT_EQ(Run("types.plt", 18, false, types),
            "IN;IP0,0,10000,10000;SC;PA;IP0,0,13333,10000;SP1;LT;"
            "LT;LT1;LT2;LT3;LT4;LT5;LT6;LT7;LT8;LT9;PU;PG;\n");
  const std::string eps = Run("types.eps", 18, true, types);
  // Drops everything up to and including the default colour and dash lines, so only the drawing's
  // output and the trailer are compared.
  const std::string body = eps.substr(eps.find(kEpsDefaults) + kEpsDefaults.size());
  EXPECT_EQ(body,
            "[] 0 setdash\n[1 15] 0 setdash\n[4 4] 0 setdash\n[12 4] 0 setdash\n[11 2 1 2] 0 setdash\n"
            "[12 1 2 1] 0 setdash\n[7 2 3 1 3] 0 setdash\n[6 1 4 1 4] 0 setdash\n[] 0 setdash\n[] 0 setdash\n" +
                kEpsTrailer);
}

// Segments entering, leaving, crossing and missing the clip rectangle
// (viewport 20..80 of a 0..100 window).
void ClippedDrawing() {
  // The 0..100 window maps onto 20..80, so user x becomes 20 + 0.6x. For example, -50 maps to -10
  // and 150 maps to 110, which HP-GL writes as PU-1000 and PU11000.
  viewport(20, 80, 20, 80);
  window(0, 100, 0, 100);
  // clip() limits drawing to the current viewport, 20..80 on both axes, until unclip().
  clip();
  plot(-50, 50, -2);
  plot(50, 50, -1);   // enters at the left edge
  plot(50, 150, -1);  // leaves at the top
  plot(-50, 20, -2);
  plot(150, 80, -1);  // crosses from left to right
  plot(-50, 90, -2);
  plot(50, 150, -1);  // passes the top left corner outside
  plot(-50, -50, -2);
  plot(150, -10, -1);  // below all along
  unclip();
  plot(-50, 50, -1);  // not clipped
}

TEST_F(PlotkitStreams, HpglClipsSegmentsAgainstTheViewport) {
  SquarePage();
  // The crossing segment maps to (-10,32)→(110,68). It meets x=20 a quarter of the way along at
  // y=41 and x=80 three quarters along at y=59, which gives PU2000,4100;PD8000,5900. Segments
  // lying wholly outside produce only pen-up moves.
  EXPECT_EQ(Run("clip.plt", 18, false, ClippedDrawing),
            "IN;IP0,0,10000,10000;SC;PA;IP0,0,13333,10000;SP1;LT;IP2000,2000,8000,8000;"
            "PU-1000,5000;PU2000,5000;PD5000,5000;PD5000,8000;"
            "PU-1000,3200;PU2000,4100;PD8000,5900;"
            "PU-1000,7400;PU-1000,-1000;PU11000,1400;PD-1000,5000;PU;PG;\n");
}

TEST_F(PlotkitStreams, EpsClipsSegmentsAgainstTheViewport) {
  SquarePage();
  const std::string eps = Run("clip.eps", 18, true, ClippedDrawing);
  const std::string body = eps.substr(eps.find(kEpsDefaults) + kEpsDefaults.size());
  // These are the same clipped points as in HP-GL at one point per unit. A clipped entry becomes a
  // second moveto, and each break in the path ends with stroke.
  EXPECT_EQ(body,
            "-10.000 50.000 moveto\n20.000 50.000 moveto\n50.000 50.000 lineto\n50.000 80.000 lineto\n"
            "stroke\n-10.000 32.000 moveto\n20.000 41.000 moveto\n80.000 59.000 lineto\n"
            "stroke\n-10.000 74.000 moveto\n-10.000 -10.000 moveto\n"
            "110.000 14.000 moveto\n-10.000 50.000 lineto\n"
            "stroke\n" +
                kEpsTrailer);
}

TEST_F(PlotkitStreams, FileIsWrittenUnderATemporaryNameUntilClosed) {
  // Opens without Run so the file's existence can be checked while the stream is still open.
  path = dir.File("late.plt");
  init_graphics(18, path.c_str());
  ASSERT_NE(pk_fp, nullptr);
  plot(10, 10, -1);
  EXPECT_FALSE(PathExists(path));
  close_graphics();
  EXPECT_TRUE(PathExists(path));
  EXPECT_EQ(pk_fp, nullptr);
  // rfind equal to size minus 7 means the file ends with the seven characters "PU;PG;\n".
  EXPECT_EQ(ReadFileText(path).rfind("PU;PG;\n"), ReadFileText(path).size() - 7);
}

TEST_F(PlotkitStreams, ReopeningFinishesTheOpenStreamWithItsOwnTrailer) {
  const std::string first = dir.File("first.plt"), second = dir.File("second.eps");
  init_graphics(18, first.c_str());
  pk_postscript = 1;
  // Opening again while a stream is open finishes the first file with its own HP-GL trailer, even
  // though pk_postscript now asks for EPS for the new file.
  init_graphics(18, second.c_str());
  EXPECT_EQ(ReadFileText(first), "IN;IP280,320,9880,7520;SC;PA;IP280,320,9880,7520;SP1;LT;PU;PG;\n");
  close_graphics();
  const std::string eps = ReadFileText(second);
  EXPECT_EQ(eps.substr(eps.size() - kEpsTrailer.size()), kEpsTrailer);
}

TEST_F(PlotkitStreams, UnopenableFileDrawsOnTheScreenOnly) {
  const std::string bad = dir.File("no/such/folder/page.eps");
  pk_postscript = 1;
  // An unopenable target is not an error for the caller. The mode is still returned, pk_postscript
  // becomes -1, pk_fp stays null and drawing continues on the screen.
  EXPECT_EQ(init_graphics(18, bad.c_str()), 18);
  EXPECT_EQ(pk_postscript, -1);
  EXPECT_EQ(pk_fp, nullptr);
  plot(0, 0, -2);
  plot(100, 0, -1);
  EXPECT_EQ(ScreenAt(50, 0), 1);
  close_graphics();
  // Nothing appears under the bad name, and closing resets pk_postscript from -1 to 0.
  EXPECT_FALSE(PathExists(bad));
  EXPECT_EQ(pk_postscript, 0);
}

TEST_F(PlotkitStreams, ClosingTwiceWritesNothingTheSecondTime) {
  const std::string out = Run("twice.plt", 18, false, [] {});
  close_graphics();
  EXPECT_EQ(ReadFileText(path), out);
}

TEST_F(PlotkitStreams, CloseStreamReportsWhetherTheFileWasWritten) {
  // pk_close_stream returns 1 only when an open stream was written and committed under its name.
  // It returns 0 when nothing is open or the commit fails, and it leaves pk_fp null in every case
  // shown.
  EXPECT_EQ(pk_close_stream(), 0);  // nothing open
  path = dir.File("kept.plt");
  init_graphics(18, path.c_str());
  ASSERT_NE(pk_fp, nullptr);
  EXPECT_EQ(pk_close_stream(), 1);
  EXPECT_EQ(pk_fp, nullptr);
  EXPECT_EQ(ReadFileText(path), "IN;IP280,320,9880,7520;SC;PA;IP280,320,9880,7520;SP1;LT;PU;PG;\n");
  EXPECT_EQ(pk_close_stream(), 0);  // already closed
  close_graphics();
}

TEST_F(PlotkitStreams, CloseStreamThatCannotCommitReportsFailureAndLeavesNothing) {
  path = dir.File("lost.plt");
  init_graphics(18, path.c_str());
  ASSERT_NE(pk_fp, nullptr);
  plot(10, 10, -1);
  // The name is taken by a folder meanwhile: the rename cannot succeed.
  ASSERT_TRUE(std::filesystem::create_directory(path));
  EXPECT_EQ(pk_close_stream(), 0);
  EXPECT_EQ(pk_fp, nullptr);
  // Counts the folder's entries. Only the directory created at the target name may remain, which
  // shows the temporary file was removed when the rename failed.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // the folder only: the temporary is gone
  close_graphics();
}

TEST_F(PlotkitStreams, CloseStreamLeavesTheEpsTrailerToACallerThatClearedPostscript) {
  path = dir.File("own.eps");
  pk_postscript = 1;
  init_graphics(18, path.c_str());
  ASSERT_NE(pk_fp, nullptr);
  // Writes straight to the open FILE, so this line follows the header and default pen lines.
  std::fputs("%%Trailer\n", pk_fp);  // the caller's own page end
  // With pk_postscript cleared, pk_close_stream writes no EPS trailer and leaves ending the page
  // to the caller.
  pk_postscript = 0;
  EXPECT_EQ(pk_close_stream(), 1);
  EXPECT_EQ(ReadFileText(path), kEpsHeader + kEpsDefaults + "%%Trailer\n");
  // With pk_postscript still 1 the device writes its own.
  pk_postscript = 1;
  init_graphics(18, path.c_str());
  EXPECT_EQ(pk_close_stream(), 1);
  EXPECT_EQ(ReadFileText(path), kEpsHeader + kEpsDefaults + kEpsTrailer);
  close_graphics();
}

TEST_F(PlotkitStreams, PrinterIsTheFileGprPrinterNames) {
  const std::string prn = dir.File("prn.out");
  // PRINTER and PLOTTER both open the file named by GPR_PRINTER. Each opening overwrites it, so
  // the second read sees only the EPS page.
  setenv("GPR_PRINTER", prn.c_str(), 1);
  init_graphics(261, "PRINTER");
  close_graphics();
  EXPECT_EQ(ReadFileText(prn), "IN;IP280,320,9880,7520;SC;PA;IP280,320,9880,7520;SP1;LT;PU;PG;\n");
  pk_postscript = 1;
  init_graphics(18, "PLOTTER");
  close_graphics();
  EXPECT_EQ(ReadFileText(prn), kEpsHeader + kEpsDefaults + kEpsTrailer);
  unsetenv("GPR_PRINTER");
  // Without GPR_PRINTER the printer cannot be opened and behaves like an unopenable file: pk_fp is
  // null and pk_postscript is -1.
  init_graphics(18, "PRINTER");
  EXPECT_EQ(pk_fp, nullptr);
  EXPECT_EQ(pk_postscript, -1);
}

}  // namespace

namespace {

// Points are written exactly as printf's "%.3f" writes them, ties and
// large values included.
TEST_F(PlotkitStreams, EpsPointsAreWrittenAsPrintfWritesThem) {
  SquarePage();
  // The values are checked against snprintf's own output. They cover ties, values just off a tie
  // in binary, magnitudes up to 1e15, and -1e-300, which printf writes as -0.000.
  const double values[] = {0.0625, 1e15,      1.0005,      -0.0004,   2.675,
                           999999.9995, 1000000.5, -123456.7895, 1e7 + 0.0625, 1e15, -3.9999996,
                           0.1,      12.3456789, 99.9995,     -99.9995,    -1e-300};
  std::string expected;
  for (double v : values) {
    // 800 bytes comfortably holds two %.3f numbers of magnitude 1e15.
    char line[800];
    std::snprintf(line, sizeof line, "%.3f %.3f moveto\n", v, -v);
    expected += line;
  }
  const std::string eps = Run("points.eps", 18, true, [&] {
    viewport(0, 100, 0, 100);
    window(0, 100, 0, 100);  // one point per unit, no offset
    // Pen code -2 only moves, so each value yields exactly one moveto line and no stroke.
    for (double v : values) plot(v, -v, -2);
  });
  const std::string body = eps.substr(eps.find(kEpsDefaults) + kEpsDefaults.size());
  EXPECT_EQ(body, expected + kEpsTrailer);
}

TEST_F(PlotkitStreams, PenBeyondSixteenColoursTakesTheShadowEntryInEps) {
  init_graphics(261, "CRT");  // loads all 256 shadow entries; a 16-colour opening keeps 16-255
  // Mode 18 folds pen 17 to pk_color 1, but the EPS colour comes from the shadow entry that the
  // earlier 261 opening loaded for pen 17.
  const std::string eps = Run("pen17.eps", 18, true, [] { pen(17); });
  EXPECT_EQ(pk_color, 1);
  EXPECT_NE(eps.find("[] 0 setdash\n0.031373 0.031373 0.031373 setrgbcolor\n"), std::string::npos) << eps;
}

TEST_F(PlotkitStreams, FailedWritesStayVisibleOnTheStream) {
  // /dev/full accepts the open but fails every write, so the error shows up only once buffered
  // output is flushed.
  setenv("GPR_PRINTER", "/dev/full", 1);
  init_graphics(18, "PRINTER");
  unsetenv("GPR_PRINTER");
  ASSERT_NE(pk_fp, nullptr);
  // Enough draws to overflow the stdio buffer, so writes reach the device and fail before the
  // explicit flush.
  for (int i = 0; i < 1000; ++i) plot(i % 600, i % 400, -1);
  std::fflush(pk_fp);
  plot(1, 1, -1);  // drawing on does not clear the error
  EXPECT_NE(std::ferror(pk_fp), 0);
  close_graphics();
}

TEST_F(PlotkitStreams, FileThatCannotTakeItsNameLeavesNoTemporaryBehind) {
  path = dir.File("taken.plt");
  ASSERT_TRUE(std::filesystem::create_directory(path));  // the name is a folder: it cannot be written
  // The opening fails because the name is a directory. Afterwards the directory must be the only
  // entry.
  init_graphics(18, path.c_str());
  EXPECT_EQ(pk_fp, nullptr);
  close_graphics();
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // only the folder itself
}

TEST_F(PlotkitStreams, FileNamedLikeTheTemporaryIsNeverTouched) {
  path = dir.File("page.eps");
  // A pre-existing file with the name a temporary could take must keep its contents after the real
  // file is committed.
  const std::string bystander = dir.File(".page.eps.part~");
  {
    std::FILE* fp = std::fopen(bystander.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fputs("keep me", fp);
    std::fclose(fp);
  }
  pk_postscript = 1;
  init_graphics(18, path.c_str());
  ASSERT_NE(pk_fp, nullptr);
  plot(10, 10, -2);
  plot(50, 50, -1);
  close_graphics();
  EXPECT_TRUE(PathExists(path));
  std::FILE* fp = std::fopen(bystander.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  char text[16] = {};
  const size_t n = std::fread(text, 1, sizeof text, fp);
  std::fclose(fp);
  EXPECT_EQ(std::string(text, n), "keep me");
}

TEST_F(PlotkitStreams, EpsCoordinatesStayFinite) {
  SquarePage();
  const std::string eps = Run("far.eps", 18, true, [] {
    // Infinite and huge inputs must come out as finite numbers. The expected line shows both
    // magnitudes limited to 1e15.
    plot(1e300, -HUGE_VAL, -2);
    plot(HUGE_VAL, 0, -1);
  });
  EXPECT_NE(eps.find("1000000000000000.000 -1000000000000000.000 moveto\n"), std::string::npos) << eps;
  EXPECT_EQ(eps.find("inf"), std::string::npos);
}

}  // namespace
