// Shared helpers for the suite's tests: temporary folders, file bytes,
// running programs with piped keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh temporary folder, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFileText(const std::string& path);
// The lines of a text, a CR before each line feed dropped.
std::vector<std::string> TextLines(const std::string& text);
void WriteFileText(const std::string& path, const std::string& text);

// Standard input read from a file for the lifetime of the object (for code
// under test that reads keys in the test's own process), then restored.
struct StdinFromFile {
  int saved = -1;
  explicit StdinFromFile(const std::string& path);
  ~StdinFromFile();
  StdinFromFile(const StdinFromFile&) = delete;
  StdinFromFile& operator=(const StdinFromFile&) = delete;
};

// Result of running a program of the suite.
struct RunResult {
  int status = -1;      // exit status, or 128 + signal
  std::string out;      // standard output
  std::string err;      // standard error
  int64_t peak_rss_kb = 0;  // the program's peak resident memory, in kilobytes
};
// The folder of the programs the tests run: $GPR_TEST_BIN_DIR when set (the
// programs of another build, an older one, to see what a test finds there),
// else this build's bin/.
std::string ProgramBinDir();
// Runs bin/<program> (of $GPR_TEST_BIN_DIR when set) with `args` in folder
// `cwd`, feeding `keys` on standard input (closed at their end).  Extra
// environment entries are "NAME=value".
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string& keys = "",
                     const std::vector<std::string>& env = {});

// Folder of the real field recordings, or "" when it is absent.
std::string FieldDataDir();
// Why a field-recording test skips: where the recordings were looked for and
// how to point the build at them.
std::string FieldDataAbsent();
