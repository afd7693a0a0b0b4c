/*
 * Implements the shared test helpers: guards that redirect stdin or own a temporary folder,
 * whole-file byte and text input and output, and running the suite's programs through RunChild
 * with a time limit. Program paths come from ProgramBinDir, which an environment variable can
 * override.
 */
#include "testsupport.h"

#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

StdinFromFile::StdinFromFile(const std::string& path) {
  std::fflush(stdin);
  // Keeps the original descriptor so the destructor can restore it. If open fails, stdin is left
  // unchanged and is still restored later.
  saved = dup(STDIN_FILENO);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
}

StdinFromFile::~StdinFromFile() {
  if (saved >= 0) {
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
}

TempDir::TempDir() {
  // A font named by a path with "pk" anywhere in it is the built-in font to
  // PLOTKIT, so a folder whose random letters make "pk" is made again (the
  // font tests write their fonts into these folders).
  const std::string parent = std::filesystem::temp_directory_path().string();
  for (;;) {
    std::string templ = (std::filesystem::path(parent) / "gprtest.XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    path = buf.data();
    // The search starts after the parent path, so a "pk" in the temp folder's own path cannot
    // force endless retries; only the generated part is checked.
    if (path.find("pk", parent.size()) == std::string::npos) break;
    // The rejected folder was just created and is empty, so a plain remove is enough.
    std::filesystem::remove(path);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses stop the first iterator from being parsed as a function declaration. A
  // missing file gives an empty vector.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Removes one trailing CR per line, so CRLF and LF text give the same lines. A last line
    // without a newline is still kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ProgramBinDir() {
  const char* other = std::getenv("GPR_TEST_BIN_DIR");
  // An empty GPR_TEST_BIN_DIR counts as unset.
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(GPR_BIN_DIR);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string& keys,
                     const std::vector<std::string>& env) {
  // A program that hangs is killed, so the test fails instead of the run
  // stopping; the limit allows for the slow sanitizer build.
  ChildResult c = RunChild(ProgramBinDir() + "/" + program, args, InputKind::kPipe, keys, env, 300, cwd);
  RunResult r;
  // A timed-out program reports 128 + SIGKILL, that is 128 + 9 = 137, as a shell would.
  r.status = c.timed_out ? 128 + SIGKILL : c.status;
  r.out = std::move(c.out);
  r.err = std::move(c.err);
  r.peak_rss_kb = c.peak_rss_kb;
  return r;
}

std::string FieldDataDir() {
  std::string d = GPR_FIELD_DATA_DIR;
  // One known recording is taken as the sign that the folder holds the field data.
  if (std::filesystem::exists(d + "/FILE____032.DZT")) return d;
  return {};
}

std::string FieldDataAbsent() {
  return std::string("field recordings absent: no FILE____032.DZT in ") + GPR_FIELD_DATA_DIR +
         " (configure with -DGPR_FIELD_DATA_DIR=<folder> to run this test)";
}
