// PROBEFILE: reports how a radar file is stored (its storage format and the
// layout a reader needs), from the library's format recognition.
#include <cstdio>
#include <string>

#include "radarfile.h"

namespace {

const char* const kVersion = "1.08.08.01";
const char* const kRevisionDate = "August 8, 2001";
const char* const kRevisionTime = "15:44:05";
// A usage line padded with blanks to 79 characters.
std::string Padded(const std::string& text) {
  return text.size() >= 79 ? text : text + std::string(79 - text.size(), ' ');
}

void PrintUsage() {
  PrintUsageBox({Padded(""), Padded(UsageRule()), Padded("   Usage: PROBEFILE gpr_filename"),
                 kSuiteCreditLine,
                 Padded("   This program inspects a ground penetrating radar (GPR) file to determine"),
                 Padded("   the storage format type and essential information for reading the file."),
                 Padded(""), Padded("   Required command line arguments:"),
                 Padded("     gpr_filename - name of the GPR file."), Padded(""),
                 UsageVersionLine(kVersion, kRevisionDate, kRevisionTime), Padded(UsageRule())});
}

const char* StorageFormatText(int format) {
  const char* name = StorageFormatName(format, GprNameStyle::kReport);
  return name != nullptr ? name : "Unknown or invalid";
}

const char* ElementTypeText(int type) {
  const char* name = DataElementTypeName(type, GprNameStyle::kReport);
  return name != nullptr ? name : "invalid or unrecognized type";
}

// One report line: the label padded to 30 characters, then the value;
// label yellow and value cyan on a colour console.
void PrintField(const char* label, const std::string& value) {
  ConsoleColour(kColourYellow);
  std::printf("%-30s", label);
  ConsoleColour(kColourCyan);
  std::printf("%s\n", value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  bool ansi = AnsiDriverPresent() != 0;
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsage, 1)) return *end;
  if (argc < 2) {
    PrintUsage();
    return 1;
  }
  const char* name = argv[1];
  // One look at the file: the layout recognition finds is the report, the
  // facts add where the scans of a DZT file start.
  GprFileFacts facts;
  const int facts_status = GetGprFileFacts(name, 0, nullptr, &facts);
  // A file named as DT1 data that its HD does not describe: what disagrees.
  const std::string why = facts.disagreement.empty() ? std::string() : "\n" + facts.disagreement;
  if (facts.type_status != 0) {
    const std::string unopened = facts.unopened.empty() ? std::string() : "\n" + UnopenedFileLine(facts.unopened);
    PrintErrorText((MsgText(GetGprFileTypeMsg, facts.type_status) + unopened + why).c_str());
    return 2;
  }
  // A layout the file cannot hold is no layout to report.
  if (facts_status == 7) {
    PrintErrorText((MsgText(GetGprFileFactsMsg, facts_status) + why).c_str());
    return 2;
  }
  // A DZT file that ends before its header and one scan can be read (cut
  // inside a recent unit's extended header) has no layout to report.
  if (facts_status == 3 && facts.dzt_first_status == 3) {
    PrintErrorText((MsgText(GetGprFileFactsMsg, facts_status) + std::string("\n") +
                    MsgText(ReadOneDztHeaderMsg, facts.dzt_first_status))
                       .c_str());
    return 2;
  }
  const GprFileLayout& layout = facts.layout;
  const int format = layout.format;

  // The title names the revision date on a colour console and, as it always
  // has, the compile date's fixed text elsewhere.
  ConsoleColour(kColourGreen);
  std::printf("\nPROBEFILE (Lastest Program Compile Date = %s at %s):\n\n", ansi ? kRevisionDate : "Aug  9 19:1",
              kRevisionTime);
  // Names as given: they are this system's names, letter case included.
  std::string shown = name;
  if (format == DT1) {
    std::string hd = CompanionHdName(name);
    shown += " (" + (hd.empty() ? ReplaceExtension(name, ".HD") : hd) + ")";
  }
  PrintField("Filename:", shown);
  PrintField("Storage format:", StorageFormatText(format));
  PrintField("File header bytes:", std::to_string(layout.header_bytes));
  PrintField("Number of file headers:", std::to_string(layout.num_hdrs));
  // A DZT file of a recent unit keeps its scans after an extended header;
  // where they start is shown only then.
  if (IsDztFormat(format) && facts.data_offset != int64_t(layout.header_bytes) * layout.num_hdrs)
    PrintField("Data offset (bytes):", std::to_string(facts.data_offset));
  PrintField("Trace header bytes:", std::to_string(layout.trace_header_bytes));
  PrintField("Samples per trace:", std::to_string(layout.samples));
  PrintField("Number of channels:", std::to_string(layout.channels));
  PrintField("Number of traces per channel:", std::to_string(long(layout.num_traces)));
  PrintField("Data element type:", ElementTypeText(layout.data_type));
  PrintField("Total time (nanoseconds):", std::to_string(layout.time_window));
  ConsoleResetColour();
  if (!why.empty()) PrintErrorText(why.c_str());
  return 0;
}
