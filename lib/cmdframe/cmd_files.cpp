// The keyword programs' file lists and the checks on their names.
#include "cmd_files.h"

#include <climits>
#include <cstdio>
#include <cstddef>
#include <unordered_map>

#include "cmd_frame.h"

void ReadCmdDebug(const CmdReader& reader, const std::string& value) {
  // The mode is set before the test below, so the test sees the value just read. When the program
  // supplies debug_on_trace, that text is printed only when debug turns on; otherwise the value is
  // traced under "debug".
  FrameSetDebug(ParseCmdBool(value));
  const char* on_text = reader.program != nullptr ? reader.program->debug_on_trace : nullptr;
  if (on_text == nullptr)
    CmdTraceInt(reader.program, "debug", DebugMode());
  else if (DebugMode())
    std::printf("%s\n", on_text);
}

void ReadCmdBatch(const CmdReader& reader, const std::string& value) {
  FrameSetBatch(ParseCmdBool(value));
  CmdTraceInt(reader.program, "batch", BatchMode());
}

void ReadCmdInputCount(CmdReader& reader, CmdFileLists& lists, const std::string& value) {
  // Without a program record the least count is 0. A refused value keeps the earlier count, and
  // the trace shows whichever count is in force.
  int least = reader.program != nullptr ? reader.program->least_input_files : 0;
  int n = ParseCmdInt(value);
  if (n >= least) lists.num_input_files = n;
  else WarnCmdRefused(reader, value, CmdValueKind::kInt, CmdIntRange(least, INT_MAX), "num_input_files");
  CmdTraceInt(reader.program, "num_input_files", lists.num_input_files);
}

void ReadCmdFileList(CmdReader& reader, CmdFileLists& lists, const std::string& value, bool input) {
  // A list read before any positive count is ignored, and so is a list read after a refusal set
  // the count back to 0.
  if (lists.num_input_files <= 0) return;
  std::vector<std::string>& list = input ? lists.dat_infilename : lists.dat_outfilename;
  bool& complete = input ? lists.input_list_complete : lists.output_list_complete;
  std::vector<std::string> items;
  std::vector<int> lines;
  const int count = lists.num_input_files;
  const int list_line = reader.line_number;
  const char* keyword = input ? "input_filelist[]" : "output_filelist[]";
  int listed = 0;
  // Reads up to `count` names, possibly over several lines. `full` tells whether the reading
  // finished, `listed` how many names were given, and `lines` the line each name came from, for
  // refusals.
  bool full = ReadCmdList(reader, value, count, items, &listed, &lines);
  if (DebugMode())
    for (size_t i = 0; i < items.size(); ++i) std::printf("file_found=%d =%s\n", int(i + 1), items[i].c_str());
  // A name with a NUL byte refuses the list; the list stays as it was.
  for (size_t i = 0; i < items.size(); ++i)
    if (RefuseCmdNameWithNul(reader, items[i], keyword, lines[i], int(i + 1))) return;
  // A count that disagrees with the list would drop names or read past it.
  if (listed != count) lists.count_disagreed = true;
  // Example: num_input_files = 3 with a list naming 2 records "num_input_files = 3, but
  // input_filelist[] names 2 files". The frame keeps only the first refusal of the run.
  if (listed != count && reader.frame != nullptr)
    FrameRefuseSetting(*reader.frame, reader.name, list_line,
                       FormatText("num_input_files = %d, but %s names %d file%s", count, keyword, listed,
                                  listed == 1 ? "" : "s"));
  // On any mismatch the list is emptied and the count is reset to 0, so a later list is ignored at
  // the top of this function. A disagreeing but fully read list returns quietly, since its refusal
  // is already recorded; an unfinished read also logs the shortfall.
  if (!full || listed != count) {
    list.clear();
    complete = false;
    lists.num_input_files = 0;
    if (full) return;
    if (DebugMode()) std::printf("\nfile_found < num_input_files\n");
    if (reader.frame != nullptr) FrameLog(*reader.frame, "GetCmdFileArgs(): files found < num_input_files\n");
    return;
  }
  // Items are moved in only after every check has passed, so a refused list never leaves part of
  // itself behind.
  list = std::move(items);
  complete = true;
  if (DebugMode())
    for (size_t i = 0; i < list.size(); ++i) std::printf("File %3d: %s\n", int(i), list[i].c_str());
}

// The setting changes only when the value parses, holds no NUL and fits in max_len. The trace
// shows the value actually kept.
void SetCmdFileName(const CmdReader& reader, std::string_view value, std::string& setting, size_t max_len,
                    const char* keyword, bool trace) {
  std::string name;
  if (ParseCmdString(value, name, false) && !RefuseCmdNameWithNul(reader, name, keyword)) {
    if (name.size() <= max_len)
      setting = std::move(name);
    else if (reader.frame != nullptr)
      FrameRefuseSetting(*reader.frame, reader.name, reader.line_number,
                         FormatText("%s is %zu characters long; names of at most %zu are taken", keyword,
                                    name.size(), max_len));
  }
  if (trace) CmdTraceText(reader.program, keyword, setting);
}

bool RefuseCmdNameWithNul(const CmdReader& reader, std::string_view name, const char* keyword, int line,
                          int item) {
  // Only the text before the first NUL is quoted in the refusal, never the NUL or what follows it.
  const size_t nul = name.find('\0');
  if (nul == std::string_view::npos) return false;
  if (reader.frame != nullptr) {
    const std::string place = item > 0 ? FormatText("%s item %d", keyword, item) : std::string(keyword);
    FrameRefuseSetting(*reader.frame, reader.name, line,
                       FormatText("%s holds a NUL byte after \"%s\"; names holding one are not taken", place.c_str(),
                                  std::string(name.substr(0, nul)).c_str()));
  }
  return true;
}

bool CmdFileListComplete(const CmdFileLists& lists, bool input) {
  const auto& list = input ? lists.dat_infilename : lists.dat_outfilename;
  bool complete = input ? lists.input_list_complete : lists.output_list_complete;
  // The size test catches a count changed after the list was read. Example: a list of 3 followed
  // by num_input_files = 5 is not whole.
  return complete && lists.num_input_files > 0 && int(list.size()) == lists.num_input_files;
}

bool CmdFileListMissing(const CmdFileLists& lists, bool input) {
  // A list refused for disagreeing with the count counts as not missing, even though it is not
  // whole.
  return !CmdFileListComplete(lists, input) && !lists.count_disagreed;
}

namespace {

// The keys of a name and, for a DT1 name, of its HD companion, each in its
// own space ("e" as given, "u" upper-cased); an empty identity never matches.
struct NameKeys {
  std::vector<std::string> keys;
  // Lets the input repeat check take a name's own keys without its HD file's.
  size_t own = 0;  // the first `own` keys are the name's, the rest its HD file's
};

// The "e" and "u" prefixes keep exact and upper-cased keys in separate spaces, so an exact key can
// only equal another exact key. Empty parts add nothing, so a name that resolves to nothing
// matches nothing.
void AddKeys(const SameFileKeys& k, std::vector<std::string>& out) {
  if (!k.exact.empty()) out.push_back("e" + k.exact);
  if (!k.upper.empty()) out.push_back("u" + k.upper);
}

NameKeys KeysOfName(const std::string& name, bool with_hd, CmdFileKeysFn keys_of, PathLookupCache* cache) {
  NameKeys n;
  AddKeys(keys_of(name, cache), n.keys);
  // `own` is fixed before the HD keys are appended. HD keys are added only when CompanionHdName
  // gives a name.
  n.own = n.keys.size();
  if (with_hd) {
    std::string hd = CompanionHdName(name);
    if (!hd.empty()) AddKeys(keys_of(hd, cache), n.keys);
  }
  return n;
}

// True when two different names of `names` share a key.
bool AnyShared(const std::vector<NameKeys>& names) {
  // Maps each key to the first name holding it. A repeat of the same key within one name has the
  // same index and is not a clash.
  std::unordered_map<std::string, size_t> owner;
  for (size_t i = 0; i < names.size(); ++i)
    for (const auto& key : names[i].keys) {
      auto [it, added] = owner.try_emplace(key, i);
      if (!added && it->second != i) return true;
    }
  return false;
}

// True when a name of `b` shares a key with a name of `a`.
bool AnyAcross(const std::vector<NameKeys>& a, const std::vector<NameKeys>& b) {
  // Keys within `a`, or within `b`, are not compared with each other; only a key of `b` found
  // among those of `a` counts.
  std::unordered_map<std::string, bool> seen;
  for (const auto& n : a)
    for (const auto& key : n.keys) seen.emplace(key, true);
  for (const auto& n : b)
    for (const auto& key : n.keys)
      if (seen.count(key)) return true;
  return false;
}

// Deletes the shared lookup cache on every return path of CheckCmdFileNames.
struct CacheOwner {
  PathLookupCache* cache = NewPathLookupCache();
  ~CacheOwner() { DeletePathLookupCache(cache); }
};

}  // namespace

CmdNameClash CheckCmdFileNames(const CmdFileLists& lists, bool inputs_must_differ,
                               const std::vector<std::string>& job_files, CmdFileKeysFn keys_of) {
  // All names are resolved through `keys_of` with one cache, each name once, and the key vectors
  // are then compared with hash maps.
  CacheOwner owner;
  std::vector<NameKeys> ins, ins_alone, outs, jobs;
  for (const auto& name : lists.dat_infilename) {
    // The repeat check compares the inputs themselves, without their HD files.
    NameKeys both = KeysOfName(name, true, keys_of, owner.cache);
    NameKeys alone;
    // ins_alone copies only the first `own` keys, dropping the HD companion's keys.
    alone.keys.assign(both.keys.begin(), both.keys.begin() + std::ptrdiff_t(both.own));
    alone.own = alone.keys.size();
    ins.push_back(std::move(both));
    ins_alone.push_back(std::move(alone));
  }
  for (const auto& name : lists.dat_outfilename) outs.push_back(KeysOfName(name, true, keys_of, owner.cache));
  for (const auto& name : job_files)
    if (!name.empty()) jobs.push_back(KeysOfName(name, false, keys_of, owner.cache));
  // The checks run in the order of CmdNameClash, and the first one found is returned even when
  // several apply.
  if (AnyAcross(ins, outs)) return CmdNameClash::kInputInOutputs;
  if (inputs_must_differ && AnyShared(ins_alone)) return CmdNameClash::kInputRepeated;
  if (AnyShared(outs)) return CmdNameClash::kOutputRepeated;
  if (AnyAcross(jobs, outs)) return CmdNameClash::kOutputIsJobFile;
  return CmdNameClash::kNone;
}

int ReadCmdSampleType(const CmdReader& reader, std::string_view value) {
  const int n = ParseCmdInt(value);
  switch (n) {
    // 0 is accepted without a warning, the same value an unknown code falls back to.
    case 0: case 1: case -1: case 2: case -2: case 3: case -3: case -5: case -6: case 4: case 8: return n;
    default:
      WarnCmdOutsideDomain(reader, value, CmdValueKind::kInt, " (it must be one of 1, -1, 2, -2, 3, -3, -5, -6, 4 and 8)");
      return 0;
  }
}
