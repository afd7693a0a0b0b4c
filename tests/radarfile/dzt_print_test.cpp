/*
 * Checks the DZT header listing and the antenna and time-zero helpers beside it. DecodeProcHist
 * turns processing-history codes into tab-led text lines. Tables of named cases drive
 * parameterised suites whose test names are the case names. Listing tests build a header from a
 * DztFixture with MakeDztHeader, edit it and have PrintOneDztHeader write it into a temporary
 * folder. Each CR LF is then turned back into LF, and the whole text, or only the lines with a
 * given prefix, is compared. The antenna tests require the model-code lookup, the frequency stated
 * in a name and the text the listing shows to give one answer, and a field-data test is skipped
 * when that data is absent.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Runs DecodeProcHist over the whole vector unless a size is given; any negative size means the
// vector's length. The text starts out holding "left over", and no expectation contains those
// words, so every case also shows that the call replaces the text rather than appending to it.
std::string Decode(unsigned max_len, const std::vector<uint8_t>& coded, int size = -1) {
  std::string text = "left over";
  return DecodeProcHist(max_len, text, size < 0 ? int(coded.size()) : size, coded.data());
}

// One named history byte string and the exact text it must decode to; PrintTo below makes gtest
// show the name instead of the bytes.
struct DecodeCase {
  std::string name;
  std::vector<uint8_t> coded;
  std::string text;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeProcHistTable : public ::testing::TestWithParam<DecodeCase> {};

// A limit of 1024 is far above any case's output, so only the codes themselves end these walks.
TEST_P(DecodeProcHistTable, Decodes) { EXPECT_EQ(Decode(1024, GetParam().coded), GetParam().text); }

// Each entry is a code followed by its operands. Code 1 takes a count byte and a four-byte float
// (N=4 F=0.5), and code 5 takes a single signed byte, so 0xFD prints N=-3. Codes 21 and 22 each
// take five bytes and print nothing, leaving code 18 as the only line. Codes 23 and 52 both print
// static stacking. Codes 30, 0 and 24 end the walk. Code 1 with only three of its five operand
// bytes left is dropped.
const DecodeCase kDecodeCases[] = {
    {"NumberAndFloat", {1, 4, 0x00, 0x00, 0x00, 0x3F}, "\tVert. IIR low pass  N=4 F=0.5\n"},
    {"TimeConstant", {13, 9, 0x00, 0x00, 0x20, 0x40}, "\tHoriz. IIR stacking TC=2.5\n"},
    {"SignedNumber", {5, 0xFD}, "\tVert. boxcar low pass    N=-3\n"},
    {"SilentEntriesAreSteppedOver", {21, 1, 2, 3, 4, 5, 22, 0, 0, 0, 0, 0, 18, 7},
     "\tHoriz. triangle background removal N=7\n"},
    {"StaticStackingHasTwoCodes", {23, 2, 52, 3}, "\tStatic stacking N=2\n\tStatic stacking N=3\n"},
    {"EveryCodeInOrder",
     {2, 1, 0, 0, 0x80, 0x3F, 3, 0, 0, 0, 0, 0x40, 4, 0, 0, 0, 0x40, 0x40, 6, 2, 7, 3, 8, 4,
      9, 5, 0, 0, 0x80, 0x3F, 10, 6, 0, 0, 0x80, 0x3F, 11, 7, 0, 0, 0x80, 0x3F, 12, 8, 0, 0, 0x80, 0x3F,
      14, 0, 0, 0, 0x80, 0x3F, 15, 9, 16, 10, 17, 11, 19, 12, 0, 0, 0x80, 0x3F, 20, 13, 0, 0, 0x80, 0x3F},
     "\tVert. IIR high pass N=1 F=1\n\tVert. low pass  TC=2\n\tVert. high pass TC=3\n"
     "\tVert. boxcar high pass   N=2\n\tVert. triangle low pass  N=3\n\tVert. triangle high pass N=4\n"
     "\tVert. FIR low pass  N=5 F=1\n\tVert. FIR high pass N=6 F=1\n\tHoriz. IIR low pass  N=7 F=1\n"
     "\tHoriz. IIR high pass N=8 F=1\n\tHoriz. IIR background removal TC=1\n"
     "\tHoriz. boxcar stacking   N=9\n\tHoriz. boxcar background removal N=10\n"
     "\tHoriz. triangle stacking N=11\n\tHoriz. FIR low pass  N=12 F=1\n\tHoriz. FIR high pass N=13 F=1\n"},
    {"UnknownCodeEndsAtOnce", {30, 5, 5, 1}, ""},
    {"CodeZeroEnds", {5, 1, 0, 5, 2}, "\tVert. boxcar low pass    N=1\n"},
    {"Code24Ends", {5, 1, 24, 5, 2}, "\tVert. boxcar low pass    N=1\n"},
    {"CutEntryAtTheEndIsDropped", {5, 1, 1, 4, 0, 0}, "\tVert. boxcar low pass    N=1\n"},
    {"Empty", {}, ""},
};

// Test names come from each case's name field, so those names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Entries, DecodeProcHistTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return info.param.name; });

TEST(DecodeProcHist, StopsAfterTheLineThatCrossesTheLimit) {
  // Each line is 30 characters; the test adds the new line's length to the
  // whole text, so 60 lets two lines through and 59 only one.
  std::vector<uint8_t> coded = {5, 1, 5, 2, 5, 3, 5, 4};
  std::string line1 = "\tVert. boxcar low pass    N=1\n", line2 = "\tVert. boxcar low pass    N=2\n";
  ASSERT_EQ(line1.size(), 30u);
  EXPECT_EQ(Decode(59, coded), line1);
  EXPECT_EQ(Decode(60, coded), line1 + line2);
  // With room to spare, all four 30-character lines come out: 4 × 30 = 120 characters.
  EXPECT_EQ(Decode(1024, coded).size(), 120u);
}

// Size limits how many bytes are read. A size of 2 covers exactly the first entry. A size of 3
// leaves one byte of the second entry, which is dropped like any cut entry. A size of 0 or less
// gives an empty result, even when the text passed in was not empty.
TEST(DecodeProcHist, SizeBoundsTheWalk) {
  std::vector<uint8_t> coded = {5, 1, 5, 2, 5, 3};
  EXPECT_EQ(Decode(1024, coded, 2), "\tVert. boxcar low pass    N=1\n");
  EXPECT_EQ(Decode(1024, coded, 3), "\tVert. boxcar low pass    N=1\n");
  EXPECT_EQ(Decode(1024, coded, 0), "");
  std::string text = "x";
  EXPECT_EQ(DecodeProcHist(1024, text, -5, coded.data()), "");
}

// ---------------------------------------------------------------- listing
std::string ListToFile(const DztHdr& h, int header_bytes = 1024, int traces = 0) {
  // Lists header h for a file called LINE.DZT into list.txt in a fresh temporary folder, expects
  // status 0, and returns the listing with its line ends turned into plain LF.
  TempDir d;
  EXPECT_EQ(PrintOneDztHeader(header_bytes, traces, d.File("list.txt").c_str(), "LINE.DZT", h), 0);
  std::string crlf = ReadFileText(d.File("list.txt")), text;
  // Drops each CR that is directly followed by LF; a lone CR stays in the text.
  for (size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) text += crlf[i];
  // The number of characters dropped equals the number of LF left only when every line ended in CR
  // LF.
  EXPECT_EQ(crlf.size() - text.size(), size_t(std::count(text.begin(), text.end(), '\n')))
      << "every line of the file ends in CR LF";
  return text;
}

TEST(PrintOneDztHeader, GoldenListing) {
  DztFixture s;
  s.samples = 512;
  s.text = "Line 1\nGain 2";
  s.antname = "5103 ant";
  s.range_gain = {0.0f, 10.5f, 20.25f};
  s.proc_hist = {1, 4, 0x00, 0x00, 0x00, 0x3F, 5, 0xFD};
  // The fixture gives three gain points, two text lines, an antenna name and an eight-byte history
  // holding the code 1 and code 5 entries from the decode table.
  DztHdr h = MakeDztHeader(s, 0);
  // The checksum lines are built from the header's own stored sum, printed once in decimal and
  // once as four hex digits. Stored and calculated sums agree, so the listing says the header is
  // not corrupted.
  char sum[160];
  std::snprintf(sum, sizeof sum,
                "checksum for header  = %u (0x%04X)\ncalculated checksum  = %u (0x%04X) [header is not corrupted]\n",
                unsigned(h.rh_chksum()), unsigned(h.rh_chksum()), unsigned(h.rh_chksum()), unsigned(h.rh_chksum()));
  // The block offsets chain together. Range gain at 128 takes 14 bytes, a two-byte count and three
  // four-byte values, so the text starts at 142. The text takes 14 bytes, so the history starts at
  // 156 and holds 8 bytes. The three gain points sit at samples 0, 255 and 510 of the 512, and the
  // history ends with an extra empty line.
  std::string expected = std::string() +
      "SIR-10A header for file LINE.DZT:\n"
      "number of headers    = 1\n"
      "file header size     = 1024\n"
      "number of GPR traces = 1040\n"
      "SIR-10A header ID    = 0x00ff\n"
      "offset to data       = 1024\n"
      "samples per scan     = 512\n"
      "bits per data word   = 16\n"
      "binary offset        = -32768 (0x8000)\n"
      "scans per second     = 32.000000\n"
      "scans per meter      = 20.000000\n"
      "meters per mark      = 1.000000\n"
      "position (ns)        = 0.000000\n"
      "range (ns)           = 48.000000\n"
      "scans per pass       = 0\n"
      "create date          = Jun 24, 2001 (10:30:30)\n"
      "modification date    = Jul 1, 2001 (12:00:00)\n"
      "offset to range gain = 128\n"
      "size of range gain   = 14\n"
      "offset to text       = 142\n"
      "size of text         = 14\n"
      "offset to proc.hist. = 156\n"
      "size of proc.hist.   = 8\n"
      "number of channels   = 1\n"
      "ave. diel. constant  = 9.000000\n"
      "top pos. in meters   = 0.000000\n"
      "range in meters      = 0.000000\n"
      "reserved             = \n"
      "antenna name         = 5103 ant (400 MHz)\n"
      "active channels mask = 0x0801\n"
      "this file name       = FIXTURE\n" +
      sum +
      "number of rg breaks  = 3\n"
      "range gain: scan sample     db\n"
      "                 0         0.000\n"
      "               255        10.500\n"
      "               510        20.250\n"
      "comments =\nLine 1\nGain 2\n"
      "Processing History:\n"
      "\tVert. IIR low pass  N=4 F=0.5\n\tVert. boxcar low pass    N=-3\n\n";
  // The traces argument of 1040, not the fixture, supplies the listed number of GPR traces.
  EXPECT_EQ(ListToFile(h, 1024, 1040), expected);
}

// The lines of a listing that start with `prefix`.
std::string LinesStarting(const std::string& text, const std::string& prefix) {
  // Returns each line that begins with prefix, each closed with LF, including a last line that had
  // none. rfind with position 0 works as a starts-with test, and an empty prefix keeps every line.
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

struct ListingCase {
  std::string name;
  std::function<void(DztHdr&)> edit;  // applied to a plain 512-sample header
  std::string prefix;                 // the lines looked at
  std::string lines;
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ListingLines : public ::testing::TestWithParam<ListingCase> {};

// Starts from a 512-sample fixture header, lets the case edit it, then compares only the listing
// lines that begin with the case's prefix. A case whose expected lines are empty therefore checks
// that no such line appears.
TEST_P(ListingLines, Print) {
  DztFixture s;
  s.samples = 512;
  DztHdr h = MakeDztHeader(s, 0);
  GetParam().edit(h);
  EXPECT_EQ(LinesStarting(ListToFile(h), GetParam().prefix), GetParam().lines);
}

// "3101/3102" lists 500 MHz, as "ANT 3102" does below, not the 900 of 3101, so the model table's
// order picks the code, not the name's. A gain count of 500 at offset 1010 is cut to three points,
// because only 1024 − 1012 = 12 bytes remain. Offset 1023 leaves no room even for the count, and
// offset 0 drops the whole gain block. A stored checksum of 0 hides both checksum lines. In
// WrongChecksum the word at 1000 is set so that the calculated sum comes to 0x7000.
const ListingCase kListingCases[] = {
    {"FirstModelInSearchOrderWins", [](DztHdr& h) { h.set_rh_antname("3101/3102"); }, "antenna",
     "antenna name         = 3101/3102 (500 MHz)\n"},
    {"UnknownAntennaHasNoFrequency", [](DztHdr& h) { h.set_rh_antname("9999"); }, "antenna",
     "antenna name         = 9999\n"},
    {"UnterminatedAntennaNameStopsAtItsWidth",
     [](DztHdr& h) { h.set_rh_antname("ABCDEFGHIJKLMN"), h.set_rh_chanmask(0x4241); }, "antenna",
     "antenna name         = ABCDEFGHIJKLMN\n"},
    {"ModificationMonth14", [](DztHdr& h) { h.set_rh_modif(DztDateStruct{1, 5, 6, 7, 14, 3}); }, "modif",
     "modification date    = error 7, 1983 (6:05:02)\n"},
    {"NoCreationDate", [](DztHdr& h) { h.set_rh_create_packed(0x001F001Fu); }, "create",
     "create date          = no date\n"},
    {"OneGainPointSitsAtSampleZero", [](DztHdr& h) { h.SetU16At(128, 1), h.SetF32At(130, 3.0f); }, " ",
     "                 0         3.000\n"},
    {"NoGainPoints", [](DztHdr& h) { h.SetU16At(128, 0); }, "number of rg", "number of rg breaks  = 0\n"},
    {"GainCountPastTheHeaderIsClamped", [](DztHdr& h) { h.set_rh_rgain(1010), h.SetU16At(1010, 500); },
     "               ", "                 0         0.000\n                 1         0.000\n"
                        "                 2         0.000\n"},
    {"GainOffsetAtTheLastByteListsNothing", [](DztHdr& h) { h.set_rh_rgain(1023); }, "number of rg", ""},
    {"NoGainBlock", [](DztHdr& h) { h.set_rh_rgain(0); }, "range gain", ""},
    {"StoredChecksumZeroIsNotListed", [](DztHdr& h) { h.set_rh_chksum(0); }, "c", "create date          = Jun 24, 2001 (10:30:30)\ncomments =\n"},
    {"WrongChecksum", [](DztHdr& h) { h.set_rh_chksum(1), h.SetU16At(1000, uint16_t(0x7000 - DztHdrChecksum(h))); },
     "c", "create date          = Jun 24, 2001 (10:30:30)\nchecksum for header  = 1 (0x0001)\n"
     "calculated checksum  = 28672 (0x7000) [header is corrupted]\ncomments =\n"},
    {"DtypeListed", [](DztHdr& h) { h.set_rh_dtype(DZT_DTYPE_F64); }, "data element",
     "data element type    = 64-bit float (HALVERN)\n"},
    {"UnknownDtype", [](DztHdr& h) { h.set_rh_dtype(0x33); }, "data element", "data element type    = unknown (0x33)\n"},
    {"EightBitsWithoutDtype", [](DztHdr& h) { h.set_rh_bits(8); }, "data element",
     "data element type    = unsigned 8-bit int\n"},
    {"NoText", [](DztHdr& h) { h.set_rh_text(0); }, "no comments", "no comments\n"},
    {"TextOffsetPastTheHeader", [](DztHdr& h) { h.set_rh_text(4000); }, "comments", "comments =\n"},
    {"TextRunningToTheLastByte",
     [](DztHdr& h) { h.set_rh_text(1020), h.bytes[1020] = 'a', h.bytes[1021] = 'b', h.bytes[1022] = 'c', h.bytes[1023] = 'd'; },
     "abcd", "abcd\n"},
    {"NoHistory", [](DztHdr&) {}, "no processing", "no processing history\n"},
    {"HistoryOfUnknownCode", [](DztHdr& h) { h.set_rh_proc(200), h.set_rh_nproc(2), h.bytes[200] = 30; }, "\t",
     "\tnone\n"},
    {"HistoryCrossingTheHeaderEnd",
     [](DztHdr& h) { h.set_rh_proc(1020), h.set_rh_nproc(100), h.bytes[1020] = 5, h.bytes[1021] = 1, h.bytes[1022] = 1; },
     "\t", "\tVert. boxcar low pass    N=1\n"},
    {"HistoryOffsetPastTheHeader", [](DztHdr& h) { h.set_rh_proc(5000), h.set_rh_nproc(10); }, "\t", "\tnone\n"},
};

// An out-of-range month prints as "error". A 14-character antenna name followed by a nonzero mask
// field is still cut at the name's width. Text reaching the last header byte is listed whole. In
// the history cases, an unknown code lists as "\tnone", and so does an offset past the header. A
// history at 1020 claiming 100 bytes is read only to the header's end, so code 1 at 1022 loses its
// operands.
INSTANTIATE_TEST_SUITE_P(Headers, ListingLines, ::testing::ValuesIn(kListingCases),
                         [](const auto& info) { return info.param.name; });

// Batch mode is on only around the capture and is switched off again before the checks. With the
// output name "my_stdout.txt" the listing goes to standard output instead of a file. That output
// keeps its "Press a key to continue ..." line after the history size and uses bare LF. An output
// path inside a missing folder returns 1, with the message in PrintOneDztHeaderMsg[1].
TEST(PrintOneDztHeader, ConsoleOutputsAndFailure) {
  DztHdr h = MakeDztHeader(DztFixture{}, 0);
  SetBatchMode(true);
  ::testing::internal::CaptureStdout();
  int status = PrintOneDztHeader(1024, 0, "my_stdout.txt", "F.DZT", h);
  std::string out = ::testing::internal::GetCapturedStdout();
  SetBatchMode(false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.rfind("SIR-10A header for file F.DZT:\nnumber of headers    = 1\nfile header size     = 1024\n"
                      "SIR-10A header ID",
                      0),
            0u);
  EXPECT_NE(out.find("size of proc.hist.   = 0\nPress a key to continue ...\nnumber of channels"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 0);
  TempDir d;
  EXPECT_EQ(PrintOneDztHeader(1024, 0, d.File("no/such/folder/x.txt").c_str(), "F.DZT", h), 1);
  EXPECT_STREQ(PrintOneDztHeaderMsg[1], "PrintOneDztHeader(): ERROR: Unable to assign/open output stream.");
}

// Lists a real header read with ReadOneDztHeader, using the header size and trace count it
// reports. The test is skipped with FieldDataAbsent's message when no field-data folder is set.
TEST(FieldData, DztHeaderListing) {
  std::string dir = FieldDataDir();
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  int nh, nt, hb;
  DztHdr h;
  ReadOneDztHeader((dir + "/FILE____032.DZT").c_str(), &nh, &nt, 0, &hb, &h);
  std::string text = ListToFile(h, hb, nt);
  EXPECT_NE(text.find("samples per scan     = 512\nbits per data word   = 16\n"), std::string::npos);
  EXPECT_NE(text.find("number of GPR traces = 1040\n"), std::string::npos);
  EXPECT_NE(text.find("range (ns)           = 48.000000\n"), std::string::npos);
}

}  // namespace

namespace {

// The antenna frequency in the file facts (and so in FORMSWAP's NOMINAL
// FREQUENCY) and the one the header listing shows come from one rule: the
// first model code the antenna name contains.  Short names such as "5" hold
// no code (they once matched every code that contains the digit).
struct AntennaCase {
  const char* name;
  int mhz;
};
class AntennaFrequency : public ::testing::TestWithParam<AntennaCase> {};
// A name with no model must give 0 MHz and a null or "unknown" text. Otherwise the text's leading
// number, times 1000 when the text contains "GHz", plus 0.5 and truncated, must equal the MHz
// value; a text starting "2.5" that contains "GHz" passes for 2500.
TEST_P(AntennaFrequency, AgreesWithTheListing) {
  const AntennaCase& c = GetParam();
  EXPECT_EQ(DztAntennaFrequencyMHz(c.name), c.mhz);
  const char* text = DztAntennaFrequencyText(c.name);
  if (c.mhz == 0) {
    EXPECT_TRUE(text == nullptr || std::string(text) == "unknown") << text;
  } else {
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(int(std::strtod(text, nullptr) * (std::string(text).find("GHz") != std::string::npos ? 1000 : 1) + 0.5),
              c.mhz);
  }
}
// Single digits, "31", an empty name and "0000" hold no model code. Test names are "N" plus the
// antenna name with every non-alphanumeric character made '_', so "" becomes "N" and "3101 (900)"
// becomes "N3101__900_".
INSTANTIATE_TEST_SUITE_P(Names, AntennaFrequency,
                         ::testing::Values(AntennaCase{"5", 0}, AntennaCase{"1", 0}, AntennaCase{"2", 0},
                                           AntennaCase{"31", 0}, AntennaCase{"", 0}, AntennaCase{"0000", 0},
                                           AntennaCase{"5103", 400}, AntennaCase{"ANT 3102", 500},
                                           AntennaCase{"4205x", 2500}, AntennaCase{"3101 (900)", 900}),
                         [](const ::testing::TestParamInfo<AntennaCase>& i) {
                           std::string n = std::string("N") + i.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Known codes map straight to megahertz, from 15 for "3224" to 2500 for "4205", and a code
// followed by letters or words still matches.
TEST(DztAntennaFrequencyTest, ModelTableGivesMegahertz) {
  const std::pair<const char*, int> cases[] = {
      {"3101D", 900}, {"4205", 2500}, {"4208", 1000}, {"3224", 15}, {"5103 ant", 400}, {"0000", 0}};
  for (const auto& [name, mhz] : cases) EXPECT_EQ(DztAntennaFrequencyMHz(name), mhz) << name;
}

// Where the model table gives nothing, the frequency the name states: a
// current unit names its antenna "400MHz", which holds no model code.  A
// model the name holds still comes first.
struct NamedFrequencyCase {
  const char* label;
  const char* name;
  int mhz;
};
void PrintTo(const NamedFrequencyCase& c, std::ostream* os) { *os << c.label; }
class AntennaNamedFrequency : public ::testing::TestWithParam<NamedFrequencyCase> {};
TEST_P(AntennaNamedFrequency, IsTheTablesOrElseTheNames) {
  const NamedFrequencyCase& c = GetParam();
  EXPECT_EQ(DztAntennaFrequencyMHz(c.name), c.mhz) << c.name;
}
// The stated frequency is the first number followed, with or without a blank, by MHz or GHz in any
// letter case. "250.5MHz" rounds to 251, "1.5GHz" gives 1500, and "ANT.400MHz" reads 400 because
// the dot before the digits is not taken as a fraction. "MHz 900MHz" skips the bare unit, and
// "400Hz" gives 0. A model code the table knows comes first, so "3101 400MHz" gives 900, while the
// unknown "0000" lets "350MHz" through.
INSTANTIATE_TEST_SUITE_P(
    Names, AntennaNamedFrequency,
    ::testing::Values(NamedFrequencyCase{"UnitName", "400MHz", 400},
                      NamedFrequencyCase{"BlankBeforeUnit", "400 MHz", 400},
                      NamedFrequencyCase{"Gigahertz", "1.5GHz", 1500},
                      NamedFrequencyCase{"GigahertzBlankLowerCase", "2.6 ghz", 2600},
                      NamedFrequencyCase{"AfterWords", "GSSI 270MHz", 270},
                      NamedFrequencyCase{"FractionRounded", "250.5MHz", 251},
                      NamedFrequencyCase{"DotIsNoFraction", "ANT.400MHz", 400},
                      NamedFrequencyCase{"FirstStatedWins", "100MHz/400MHz", 100},
                      NamedFrequencyCase{"UnitWithoutNumberSkipped", "MHz 900MHz", 900},
                      NamedFrequencyCase{"NoFrequency", "SYNTH", 0},
                      NamedFrequencyCase{"Empty", "", 0},
                      NamedFrequencyCase{"HertzAlone", "400Hz", 0},
                      NamedFrequencyCase{"Model", "5103", 400},
                      NamedFrequencyCase{"ModelBeforeName", "3101 400MHz", 900},
                      NamedFrequencyCase{"UnknownModelThenName", "0000 350MHz", 350},
                      NamedFrequencyCase{"ModelWithGigahertzText", "4205", 2500}),
    [](const ::testing::TestParamInfo<NamedFrequencyCase>& i) { return std::string(i.param.label); });

// A frequency goes into a DZT antenna name as the code of the first model
// that has it, and comes back out of that name unchanged.
TEST(DztAntennaModelOfFrequency, NamesTheFirstModelOfTheFrequency) {
  // 50 MHz has no model, and zero or negative frequencies give none. Any returned code must map
  // back to the same frequency through DztAntennaFrequencyMHz.
  const std::pair<int, const char*> cases[] = {{100, "3207"}, {120, "3020"}, {300, "3105"}, {400, "5103"},
                                               {1000, "3100"}, {2500, "4205"}, {15, "3224"}, {50, nullptr},
                                               {0, nullptr},   {-100, nullptr}};
  for (const auto& [mhz, code] : cases) {
    const char* got = DztAntennaModelOfFrequency(mhz);
    // Both sides become strings, with null shown as "none", so a missing code and an expected one
    // compare in one check.
    EXPECT_EQ(got == nullptr ? std::string("none") : std::string(got), code == nullptr ? "none" : code) << mhz;
    if (got != nullptr) {
      EXPECT_EQ(DztAntennaFrequencyMHz(got), mhz);
    }
  }
}

// Time zero from a header's position and range: truncated to a sample, but a
// whole sample written through the 32-bit float fields comes back whole.
TEST(DztTimezeroSample, TruncatesButKeepsAWholeSampleThroughTheFloatFields) {
  struct Case {
    int samples;
    double window;
    int timezero;  // written as rh_position = -timezero x window / (samples - 1)
  };
  // A 1500-sample 1200 ns line raised to 2048 samples at its interval, and others.
  const Case whole[] = {{2048, 1200.0 / 1499 * 2047, 3}, {2048, 1200.0 / 1499 * 2047, 7}, {512, 511.0, 20},
                        {1024, 50.0, 1}, {4096, 1638.6925, 4093}, {128, 127.0, 0}};
  // The range goes through float, and the position is computed from that float range and then
  // stored as float, as a header would hold them. For 512 samples over 511 ns, time zero 20 gives
  // a position of −20.0, and the sample must come back as exactly 20 despite float rounding.
  for (const Case& c : whole) {
    const float range = float(c.window);
    const float position = float(-c.timezero * double(range) / (c.samples - 1));
    EXPECT_EQ(DztTimezeroSample(position, range, c.samples), c.timezero) << c.samples << " " << c.window;
  }
  // Between samples the value is truncated, as before.
  EXPECT_EQ(DztTimezeroSample(-2.0, 50.0, 512), 20);   // 20.44
  EXPECT_EQ(DztTimezeroSample(-10.0, 100.0, 512), 51);  // 51.1
  EXPECT_EQ(DztTimezeroSample(-0.999, 511.0, 512), 0);  // 0.999
  // A zero range or a zero sample count gives sample 0 rather than a division result.
  EXPECT_EQ(DztTimezeroSample(-2.0, 0.0, 512), 0);
  EXPECT_EQ(DztTimezeroSample(-2.0, 50.0, 0), 0);
}

}  // namespace
