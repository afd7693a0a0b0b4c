// RADSCOPE's command-file reader: keyword values, their checks, lists,
// captions, switches that only go on, and the run's once-flags.
#include <gtest/gtest.h>

#include <functional>

#include "cmd_frame.h"
#include "radscope_input_fixture.h"
#include "radscope_params.h"

namespace {

struct ReadCase {
  const char* name;
  std::string text;
  std::function<void(const InfoStruct&)> check;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RadscopeReadTest : public testing::TestWithParam<ReadCase> {};

// Each case gets a data_infilename line in front of its own text, because a file without one makes
// Read return 3 instead of 0, as the status test below shows.
TEST_P(RadscopeReadTest, StoresWhatTheFileSays) {
  const ReadCase& c = GetParam();
  ScopeFolder folder;
  folder.Cmd("view.cmd", "data_infilename = \"line.dzt\"\n" + c.text);
  InfoStruct in;
  // ASSERT rather than EXPECT, so that a failed read stops the case before its check runs on a
  // half-filled InfoStruct.
  ASSERT_EQ(folder.Read(in, "view.cmd"), 0);
  c.check(in);
}

const ReadCase kReadCases[] = {
    {"ShortBadTraceListIsDroppedAndTheNextLineRead", "num_bad = 3\nbad_traces[] = 4 7\nrange = 100\n",
     [](const InfoStruct& in) {
       // The count of 3 is met by only two numbers, so the count drops to 0 and the list is
       // emptied. The reader then goes on with the next line, and range still gets 100.
       EXPECT_EQ(in.num_bad, 0);
       EXPECT_TRUE(in.bad_traces.empty());
       EXPECT_EQ(in.range, 100);
     }},
    {"BadTraceListOverTwoLines", "num_bad = 3\nbad_traces[] = 4\n 7 9\n",
     [](const InfoStruct& in) {
       // A list may carry on over later lines until the declared count of 3 is reached.
       EXPECT_EQ(in.num_bad, 3);
       EXPECT_EQ(in.bad_traces, (std::vector<long>{4, 7, 9}));
     }},
    {"LayerModesFromQuotedWordsAndNumbers", "num_layers = 3\nlayer_mode[] = \"D\" \"e\" 3\n",
     [](const InfoStruct& in) {
       // Quoted words are read by their letter, in either case: "D" gives 1 and "e" gives 2. A
       // bare number is taken as it is. layer_val is sized to match the layers, and an unset entry
       // holds INVALID_VALUE.
       EXPECT_EQ(in.layer_mode, (std::vector<int>{1, 2, 3}));
       ASSERT_EQ(in.layer_val.size(), 3u);
       EXPECT_EQ(in.layer_val[0], INVALID_VALUE);
     }},
    {"LayerModeWordWithoutALetterIsSkipped", "num_layers = 2\nlayer_mode[] = \"x\" \"inf\" \"depth\"\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.layer_mode, (std::vector<int>{3, 1})); }},
    {"ShortLayerListLeavesNoModel", "num_layers = 2\nlayer_rdp[] = 4\ncoord_mode = 2\n",
     [](const InfoStruct& in) {
       // Two layers are declared but only one depth is given, so the whole layer model is dropped.
       // The following coord_mode line is still read.
       EXPECT_EQ(in.num_layers, 0);
       EXPECT_TRUE(in.layer_rdp.empty());
       EXPECT_EQ(in.coord_mode, 2);
     }},
    {"LayerValuesNeedOneLessThanTheLayers", "num_layers = 2\nlayer_rdp[] = 4 9\nlayer_val[] = 1.5\n",
     [](const InfoStruct& in) {
       // layer_val needs num_layers - 1 = 1 value here. The second slot keeps INVALID_VALUE.
       EXPECT_EQ(in.layer_rdp, (std::vector<double>{4, 9}));
       EXPECT_EQ(in.layer_val[0], 1.5);
       EXPECT_EQ(in.layer_val[1], INVALID_VALUE);
     }},
    {"TooManyLayersIgnored", "num_layers = 11\n", [](const InfoStruct& in) { EXPECT_EQ(in.num_layers, 0); }},
    {"InstPowAfterInstAmpStaysOff", "inst_amp = \"TRUE\"\ninst_pow = \"TRUE\"\n",
     [](const InfoStruct& in) {
       // Once inst_amp is on, a later inst_pow line does not switch inst_pow on.
       EXPECT_EQ(in.inst_amp, 1);
       EXPECT_EQ(in.inst_pow, 0);
     }},
    {"StretchIsClampedBrightnessOutOfRangeIgnored", "stretch = 150\nbrightness = 200\n",
     [](const InfoStruct& in) {
       // stretch 150 is cut down to 99. brightness 200 is outside its range and is ignored, so the
       // default 0 stays.
       EXPECT_EQ(in.stretch, 99);
       EXPECT_EQ(in.brightness, 0);
     }},
    {"SemicolonInsideQuotesIsKept", "title = \"depth; m\" ; a comment\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.title, "depth; m"); }},
    {"OnOnlySwitchesStayOn",
     "change_gain = \"TRUE\"\nchange_gain = \"FALSE\"\nrow_by_row = 1\nrow_by_row = 0\nadd_hlines = \"TRUE\"\n"
     "add_hlines = \"FALSE\"\nbackground = \"TRUE\"\nbackground = \"FALSE\"\n",
     [](const InfoStruct& in) {
       // For change_gain, row_by_row and add_hlines a later FALSE or 0 does not switch them off.
       // background is different and follows its last line.
       EXPECT_EQ(in.change_gain, 1);
       EXPECT_EQ(in.row_by_row, 1);
       EXPECT_EQ(in.add_hlines, 1);
       EXPECT_EQ(in.background, 0);
     }},
    {"OtherFormatSetsUserDefined", "other_format = \"TRUE\"\nother_format = \"FALSE\"\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.input_format, 4); }},
    {"QuotedInvalidValueSetsNotGiven", "left = 5\nleft = \"INVALID_VALUE\"\nright = 7\nright = \"seven\"\n",
     [](const InfoStruct& in) {
       // A quoted "INVALID_VALUE" marks left as not given. "seven" is not a number, so right keeps
       // the earlier 7.
       EXPECT_EQ(in.left, INVALID_VALUE);
       EXPECT_EQ(in.right, 7.0);
     }},
    {"NonFiniteValuesFailTheirCheck", "vx1 = 1e999\nlocal_change = -1e400\nhoriz_start = 1e999\n",
     [](const InfoStruct& in) {
       // 1e999 and -1e400 read as infinities, which fail each field's check. Each field keeps its
       // default: 10, 0 and INVALID_VALUE.
       EXPECT_EQ(in.vx1, 10.0);
       EXPECT_EQ(in.local_change, 0.0);
       EXPECT_EQ(in.horiz_start, INVALID_VALUE);
     }},
    {"CaptionOverThreeLinesEndedByAKeyword",
     "caption = \"first line\"\n  \"second; line\"\nplain words without quotes\n  \"x = 1\" and more\n"
     "laxis_title = \"Time (ns)\"\n",
     [](const InfoStruct& in) {
       // Only quoted text on the lines after caption is added, each piece ending in a newline. The
       // unquoted line adds nothing, and the line with a keyword ends the caption.
       EXPECT_EQ(in.captions, "first line\nsecond; line\nx = 1\n");
       EXPECT_EQ(in.laxis.title, "Time (ns)");
     }},
    {"EmptyCaptionIsNoCaption", "caption = \"\"\n  \"text\"\n", [](const InfoStruct& in) { EXPECT_EQ(in.captions, ""); }},
    {"CaptionIsBoundedTo2000Characters",
     "caption = \"" + std::string(1500, 'a') + "\"\n\"" + std::string(1500, 'b') + "\"\n",
     [](const InfoStruct& in) {
       // 1500 a's, a newline and 499 b's make 2000 characters. The characters at 1499 to 1501 are
       // the last a, the newline and the first b.
       EXPECT_EQ(in.captions.size(), 2000u);
       EXPECT_EQ(in.captions.substr(1499, 3), "a\nb");
     }},
    {"PageNumberAndTitleAreBounded",
     "pagenum = \"" + std::string(200, 'p') + "\"\ntitle = \"" + std::string(150, 't') + "\"\ntitle = \"\"\n",
     [](const InfoStruct& in) {
       // pagenum is cut to 140 characters and title to 99. The later empty title does not clear
       // the earlier one.
       EXPECT_EQ(in.pagenum, std::string(140, 'p'));
       EXPECT_EQ(in.title, std::string(99, 't'));
     }},
    {"AxisDigitsAreLimited", "laxis_ano_left = 9\nlaxis_ano_right = -5\nbaxis_ano_right = 7\ntaxis_ano_left = -8\n",
     [](const InfoStruct& in) {
       // The left digit counts are held to at most 6 either way, so 9 becomes 6 and -8 becomes -6.
       // laxis keeps a right count of -5, while baxis, given 7, ends with 3.
       EXPECT_EQ(in.laxis.ano_left, 6);
       EXPECT_EQ(in.laxis.ano_right, -5);
       EXPECT_EQ(in.baxis.ano_right, 3);
       EXPECT_EQ(in.taxis.ano_left, -6);
     }},
    {"EachAxisHasItsOwnBlock", "raxis_tick_int = 2.5\ntaxis_title = \"Distance\"\nbaxis_tick_skip = -1\n",
     [](const InfoStruct& in) {
       // Each axis has its own defaults and values. Setting raxis leaves laxis at INVALID_VALUE,
       // and a negative tick_skip leaves 0.
       EXPECT_EQ(in.raxis.tick_int, 2.5);
       EXPECT_EQ(in.laxis.tick_int, INVALID_VALUE);
       EXPECT_EQ(in.taxis.title, "Distance");
       EXPECT_EQ(in.baxis.tick_skip, 0);
       EXPECT_EQ(in.taxis.title_size, 1.1);
       EXPECT_EQ(in.baxis.title_size, 0.85);
     }},
    {"NamesAreKeptAsWritten", "mrk_infilename = \"Marks/Line1.mrk\"\neps_outfilename = \"page.eps\"\n",
     [](const InfoStruct& in) {
       // Names keep their letter case and folders. Giving an EPS name turns save_eps on and leaves
       // save_pcx off.
       EXPECT_EQ(in.mrk_infilename, "Marks/Line1.mrk");
       EXPECT_EQ(in.eps_outfilename, "page.eps");
       EXPECT_EQ(in.save_eps, 1);
       EXPECT_EQ(in.save_pcx, 0);
     }},
    {"Dt1DataNamesItsCompanionHd", "data_infilename = \"survey.v2.dt1\"\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.inf_infilename, "survey.v2.hd"); }},
    {"LaterDataNameDropsTheHdName", "data_infilename = \"a.dt1\"\ndata_infilename = \"b.dzt\"\n",
     [](const InfoStruct& in) {
       // A later data name replaces the earlier one and clears the companion .hd name that the
       // .dt1 name had set.
       EXPECT_EQ(in.dat_infilename, "b.dzt");
       EXPECT_EQ(in.inf_infilename, "");
     }},
    {"ValueChecksLeaveTheDefaults",
     "channel = 0\nepc_threshold = 300\nhyp_vel = 0.5\nwiggle_width = 500\nwiggle_color = 300\n"
     "num_gain_on = 1\nhline_style = 9\nvideo_mode = -3\npk_select_font = \"SIMPLEXFONTNAME\"\n",
     [](const InfoStruct& in) {
       // Every value here fails its check, so each field keeps its default. The font name shown is
       // what the word is stored as.
       EXPECT_EQ(in.channel, 0);
       EXPECT_EQ(in.epc_threshold, 5);
       EXPECT_EQ(in.hyp_vel, 0.0);
       EXPECT_EQ(in.wiggle_width, 100.0);
       EXPECT_EQ(in.wiggle_color, -1);
       EXPECT_EQ(in.num_gain_on, 0);
       EXPECT_EQ(in.hline_style, 0);
       EXPECT_EQ(in.video_mode, 0);
       EXPECT_EQ(in.pk_select_font, "simplexfont");
     }},
    {"HorizModeByWord", "horiz_mode = \"y coordinate\"\nepc_sign = -4\nchannel = 2\n",
     [](const InfoStruct& in) {
       // The words "y coordinate" select kHorizY. epc_sign -4 is stored as -1, and channel 2 ends
       // as 1.
       EXPECT_EQ(in.horiz_mode, kHorizY);
       EXPECT_EQ(in.epc_sign, -1);
       EXPECT_EQ(in.channel, 1);
     }},
    {"GainListsNeedTheirCounts", "num_gain_off = 2\ngain_off[] = 0 6\ngain_on[] = 1 2 3\n",
     [](const InfoStruct& in) {
       // gain_off has its count and is kept. gain_on has no count given, so its list stays empty.
       EXPECT_EQ(in.gain_off, (std::vector<double>{0, 6}));
       EXPECT_TRUE(in.gain_on.empty());
     }},
    // Tick skips and marker bars beyond what a page can draw would overflow
    // their arithmetic or loop for billions of pixels: they are not taken.
    {"TickSkipsAndMarkersBeyondAPageKeepTheirValues",
     "baxis_tick_skip = 2147483647\nlaxis_tick_mid_skip = 2147483647\ntaxis_tick_num = -2147483648\n"
     "show_markers = -2147483648\nraxis_tick_skip = 3\n",
     [](const InfoStruct& in) {
       // Only raxis, given 3, takes its value. The other fields keep 0, -1, 9 and 0.
       EXPECT_EQ(in.baxis.tick_skip, 0);
       EXPECT_EQ(in.laxis.tick_mid_skip, -1);
       EXPECT_EQ(in.taxis.tick_num, 9);
       EXPECT_EQ(in.show_markers, 0);
       EXPECT_EQ(in.raxis.tick_skip, 3);
     }},
    {"MarkerBarsUpToTheLimit", "show_markers = -10000\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.show_markers, -10000); }},
    {"MarkerBarsBeyondTheLimit", "show_markers = 2147483647\n",
     [](const InfoStruct& in) { EXPECT_EQ(in.show_markers, 0); }},
};
// Each instance is named after its case, so a failure names the keyword rule that broke.
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyword table's size is pinned, so adding or removing a keyword must update this number.
TEST(RadscopeReadTest, TableHoldsEveryKeyword) { EXPECT_EQ(RadscopeKeywordCount(), 189u); }

// Values read before the missing data name is noticed are still stored. A file that cannot be
// found gives 2.
TEST(RadscopeReadTest, FileWithoutDataNameIsStatus3AndMissingFile2) {
  ScopeFolder folder;
  folder.Cmd("empty.cmd", "range = 5\n");
  InfoStruct in;
  EXPECT_EQ(folder.Read(in, "empty.cmd"), 3);
  EXPECT_EQ(in.range, 5);
  EXPECT_EQ(folder.Read(in, "absent.cmd"), 2);
}

// A name with no extension or a different one still finds view.cmd.
TEST(RadscopeReadTest, NamesWithoutTheExtensionFindTheCmdFile) {
  ScopeFolder folder;
  folder.Cmd("view.cmd", "data_infilename = \"a.dzt\"\n");
  InfoStruct in;
  EXPECT_EQ(folder.Read(in, "view"), 0);
  EXPECT_EQ(folder.Read(in, "view.txt"), 0);
  EXPECT_EQ(in.dat_infilename, "a.dzt");
}

// debug keeps the first value any file of the first viewport gives; batch
// the last; a file that leaves debug on switches batch off.
struct OnceCase {
  // own is the viewport's file and override_text is the override file. debug and batch are the
  // expected states after both are read.
  const char* name;
  std::string own, override_text;
  bool debug, batch;
};
void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }
class RadscopeOnceFlagTest : public testing::TestWithParam<OnceCase> {};

// The run's flags are process-wide, so batch is reset first to keep one case from leaking into the
// next.
TEST_P(RadscopeOnceFlagTest, FirstViewportFixesDebugAndBatch) {
  const OnceCase& c = GetParam();
  ScopeFolder folder;
  SetBatchMode(false);
  folder.Cmd("own.cmd", "data_infilename = \"a.dzt\"\n" + c.own);
  folder.Cmd("over.cmd", c.override_text);
  InfoStruct in;
  // The own file is read first and the override second, the same order a viewport uses.
  in.cmd_filename = folder.dir.File("own.cmd");
  ASSERT_EQ(GetCmdFileArgs(&in), 0);
  in.cmd_filename = folder.dir.File("over.cmd");
  GetCmdFileArgs(&in);
  EXPECT_EQ(DebugMode(), c.debug);
  EXPECT_EQ(BatchMode(), c.batch);
}

const OnceCase kOnceCases[] = {
    {"OverrideDebugCountsWithoutOwnDebugLine", "", "debug = \"TRUE\"\n", true, false},
    {"OwnDebugOffWinsOverOverride", "debug = \"FALSE\"\n", "debug = \"TRUE\"\n", false, false},
    {"FirstDebugLineOfAFileWins", "debug = \"TRUE\"\ndebug = \"FALSE\"\n", "", true, false},
    {"BatchTakesTheLastValue", "batch = \"TRUE\"\n", "batch = \"FALSE\"\n", false, false},
    {"BatchOnFromTheOverride", "batch = \"FALSE\"\n", "batch = \"TRUE\"\n", false, true},
    {"DebugSwitchesBatchOff", "debug = \"TRUE\"\nbatch = \"TRUE\"\n", "", true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeOnceFlagTest, testing::ValuesIn(kOnceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeOnceFlagTest, LaterViewportsCannotChangeDebugOrBatch) {
  ScopeFolder folder;
  // Marking both flags fixed stands for a later viewport. Neither keyword line in the file may
  // then change debug or batch.
  RadscopeRunState().debug_fixed = RadscopeRunState().batch_fixed = true;
  folder.Cmd("later.cmd", "data_infilename = \"a.dzt\"\ndebug = \"TRUE\"\nbatch = \"FALSE\"\n");
  InfoStruct in;
  ASSERT_EQ(folder.Read(in, "later.cmd"), 0);
  EXPECT_FALSE(DebugMode());
  EXPECT_TRUE(BatchMode());
}

}  // namespace
