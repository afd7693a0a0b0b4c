// The input and output file lists of the keyword programs: the record, its
// keywords, and the checks made on the names before any file is read.
//
// The shared keywords of every program's table: `debug`, `batch` and the
// file lists.
//
// A program's record starts with CmdFileLists, so `num_input_files`,
// `dat_infilename` and `dat_outfilename` are fields of the program's own
// record, and its keyword table takes the three list keywords from here:
//   CmdInputCountKeyword<Info>(), CmdInputListKeyword<Info>(), CmdOutputListKeyword<Info>()
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmd_reader.h"
#include "platform.h"

struct CmdFileLists {
  int num_input_files = 0;
  std::vector<std::string> dat_infilename;
  std::vector<std::string> dat_outfilename;
  // Reading state: each list was read in full with the count then in force.
  bool input_list_complete = false;
  bool output_list_complete = false;
  // A list was refused for naming another number of files than the count:
  // that refusal is the run's message, not a missing list.
  bool count_disagreed = false;
};

// num_input_files: a count of at least CmdProgram::least_input_files is
// taken; a smaller one leaves the count as it was.
void ReadCmdInputCount(CmdReader& reader, CmdFileLists& lists, const std::string& value);
// input_filelist[] / output_filelist[]: num_input_files names over one or
// more lines.  Read before a count, the list is ignored; a list of another
// length than the count empties the list, sets the count back to 0 (and
// says so in the log) and is a refused setting naming both numbers.  A list
// holding a name with a NUL byte (RefuseCmdNameWithNul) leaves the list as
// it was.
void ReadCmdFileList(CmdReader& reader, CmdFileLists& lists, const std::string& value, bool input);
// A quoted file name of at most `max_len` characters.  A longer name is
// never cut (a cut name is another file, perhaps in another folder): the
// setting keeps its value and the name is a refused setting.  So is a name
// holding a NUL byte (RefuseCmdNameWithNul).  The setting
// is traced under `keyword` in debug mode when `trace` is on.
void SetCmdFileName(const CmdReader& reader, std::string_view value, std::string& setting, size_t max_len,
                    const char* keyword, bool trace = true);
// A name holding a NUL byte names no file: the system reads a name up to
// its first NUL, so the name would open or replace the file its text before
// the NUL names (`OTHER.TXT<NUL>.DZT` is OTHER.TXT).  True when `name` holds
// one: the setting at `line` is then refused, naming the keyword (and
// `item`, the name's place in a list, when above 0) and the text before the
// NUL; the NUL and what follows it are not repeated.
bool RefuseCmdNameWithNul(const CmdReader& reader, std::string_view name, const char* keyword, int line,
                          int item = 0);
// The same for the setting being read (the reader's current line).
inline bool RefuseCmdNameWithNul(const CmdReader& reader, std::string_view name, const char* keyword) {
  return RefuseCmdNameWithNul(reader, name, keyword, reader.line_number);
}
// A list is whole when it was read in full with the count in force at the end.
bool CmdFileListComplete(const CmdFileLists& lists, bool input);
// A list is missing when it is not whole and no list was refused for a
// count that disagreed with it (the refused setting then says what is wrong,
// and "not specified" would not be true).
bool CmdFileListMissing(const CmdFileLists& lists, bool input);

// The `debug` and `batch` keywords, the same in every program.
void ReadCmdDebug(const CmdReader& reader, const std::string& value);
void ReadCmdBatch(const CmdReader& reader, const std::string& value);
template <class Record>
constexpr CmdKeyword<Record> CmdDebugKeyword() {
  return {"debug", [](CmdReader& rd, Record&, std::string& v) { ReadCmdDebug(rd, v); }, CmdValueKind::kBool};
}
template <class Record>
constexpr CmdKeyword<Record> CmdBatchKeyword() {
  return {"batch", [](CmdReader& rd, Record&, std::string& v) { ReadCmdBatch(rd, v); }, CmdValueKind::kBool};
}

template <class Record>
constexpr CmdKeyword<Record> CmdInputCountKeyword() {
  return {"num_input_files",
          [](CmdReader& rd, Record& r, std::string& v) { ReadCmdInputCount(rd, r, v); },
          CmdValueKind::kInt};
}
template <class Record>
constexpr CmdKeyword<Record> CmdInputListKeyword() {
  return {"input_filelist[]",
          [](CmdReader& rd, Record& r, std::string& v) { ReadCmdFileList(rd, r, v, true); }};
}
template <class Record>
constexpr CmdKeyword<Record> CmdOutputListKeyword() {
  return {"output_filelist[]",
          [](CmdReader& rd, Record& r, std::string& v) { ReadCmdFileList(rd, r, v, false); }};
}

// What the name checks found first.
enum class CmdNameClash {
  kNone,
  kInputInOutputs,   // an output (or the HD file beside it) is an input or an input's HD file
  kInputRepeated,    // two inputs are one file (only when asked for)
  kOutputRepeated,   // two outputs (or their HD files) are one file
  kOutputIsJobFile,  // an output (or its HD file) is the command file or the log
};

// Where a name's keys come from; a test seam (counts the resolutions).
using CmdFileKeysFn = SameFileKeys (*)(std::string_view name, PathLookupCache* cache);

// The same-file checks, in this order: outputs against inputs, inputs
// against each other (when `inputs_must_differ`), outputs against each
// other, outputs against the job's own files (`job_files`: the command file
// and the log).  Names are compared as SameFileIgnoringCase does, a DT1
// name together with its HD companion; each name is resolved once, so the
// checks take time in proportion to the number of names.
CmdNameClash CheckCmdFileNames(const CmdFileLists& lists, bool inputs_must_differ,
                               const std::vector<std::string>& job_files,
                               CmdFileKeysFn keys_of = SameFileKeysOf);

// The sample type code of a raw layout (`input_datatype`, `output_datatype`):
// 1, -1, 2, -2, 3, -3 (signed and unsigned 8, 16 and 32 bits), -5, -6 (12
// and 24 bits), 4 and 8 (floats), or 0 for none.  Any other number reads as
// 0 with a warning naming the codes.
int ReadCmdSampleType(const CmdReader& reader, std::string_view value);
