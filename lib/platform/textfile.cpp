#include "platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

DosTextFile::DosTextFile(DosTextFile&& other) noexcept
    : file(std::move(other.file)), failed(other.failed), last_was_cr(other.last_was_cr) {}

DosTextFile& DosTextFile::operator=(DosTextFile&& other) noexcept {
  if (this != &other) {
    Close();
    file = std::move(other.file);
    failed = other.failed;
    last_was_cr = other.last_was_cr;
  }
  return *this;
}

DosTextFile::~DosTextFile() { Close(); }

bool DosTextFile::Open(std::string_view name, const char* mode) {
  Close();
  failed = false;
  last_was_cr = false;
  const char* m = (mode != nullptr && mode[0] == 'a') ? "ab" : "wb";
  file.reset(OpenFile(name, m));
  return IsOpen();
}

namespace {

// What a name that is there but is not a regular file is, for a sentence
// "it is ...".
std::string KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Why an open failed, for a sentence "... cannot be written: <reason>".
std::string OpenFailureReason(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case ENOENT: return "its folder does not exist";
    case ENOTDIR: return "a part of its folder is not a folder";
    case ENAMETOOLONG: return "the name is too long";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case ELOOP: return "its links lead round in a loop";
    default: return std::strerror(err);
  }
}

}  // namespace

std::string WhyNotWritable(std::string_view name, int err) {
  const std::string path = ResolvePath(name);
  if (path.empty()) return "its drive letter stands for no folder";
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "it is " + KindOfFile(st.st_mode);
  return OpenFailureReason(err);
}

bool DosTextFile::OpenLog(std::string_view name, std::string& why) {
  Close();
  failed = false;
  last_was_cr = false;
  why.clear();
  const std::string path = ResolvePath(name);
  if (path.empty()) {
    why = "its drive letter stands for no folder";
    return false;
  }
  struct stat link{};
  const bool there = lstat(path.c_str(), &link) == 0;
  const bool is_link = there && S_ISLNK(link.st_mode);
  struct stat st{};
  if (is_link && stat(path.c_str(), &st) != 0) {
    why = errno == ELOOP ? OpenFailureReason(ELOOP) : "it is a link that points to nothing";
    return false;
  }
  if (there && !is_link) st = link;
  if (there && !S_ISREG(st.st_mode)) {
    why = std::string("it is ") + (is_link ? "a link to " : "") + KindOfFile(st.st_mode);
    return false;
  }
  // A name that was not there is made exclusively, so that a link put in its
  // place meanwhile is not followed; one that was there is opened without
  // waiting (a FIFO put in its place would hold the open) and checked again.
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | (there ? 0 : O_CREAT | O_EXCL);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    why = OpenFailureReason(errno);
    return false;
  }
  struct stat opened{};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    why = "it is " + KindOfFile(opened.st_mode);
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "ab");
  if (f == nullptr) {
    why = OpenFailureReason(errno);
    close(fd);
    return false;
  }
  file.reset(f);
  return true;
}

void AppendDosText(std::string& out, std::string_view text, bool& last_was_cr) {
  for (char c : text) {
    if (c == '\n' && !last_was_cr) out.push_back('\r');
    out.push_back(c);
    last_was_cr = (c == '\r');
  }
}

void DosTextFile::Write(std::string_view text) {
  if (!IsOpen()) return;
  // The converted text goes out in one fwrite; the buffer is kept between
  // calls.
  converted.clear();
  AppendDosText(converted, text, last_was_cr);
  if (!converted.empty() && std::fwrite(converted.data(), 1, converted.size(), file.get()) != converted.size())
    failed = true;
}

void DosTextFile::VPrintf(const char* fmt, va_list ap) {
  if (!IsOpen()) return;
  char small[1024];
  va_list copy;
  va_copy(copy, ap);
  int len = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (len < 0) {
    failed = true;
    return;
  }
  if (size_t(len) < sizeof small) {
    Write(std::string_view(small, size_t(len)));
    return;
  }
  std::vector<char> big(size_t(len) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  Write(std::string_view(big.data(), size_t(len)));
}

void DosTextFile::Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  VPrintf(fmt, ap);
  va_end(ap);
}

void DosTextFile::Flush() {
  if (IsOpen() && std::fflush(file.get()) != 0) failed = true;
}

bool DosTextFile::Close() {
  if (!IsOpen()) return !failed;
  if (std::fflush(file.get()) != 0) failed = true;
  if (!file.Close()) failed = true;
  return !failed;
}

bool ReadTextLine(FILE* fp, std::string& line, bool bare_cr_ends) {
  line.clear();
  if (fp == nullptr) return false;
  int c;
  bool any = false;
  while ((c = std::getc(fp)) != EOF) {
    if (c == 0x1A) {
      // End-of-file mark: nothing after it is text.  A stream that cannot
      // seek (a pipe) is read to its end instead.
      if (std::fseek(fp, 0, SEEK_END) != 0)
        while (std::getc(fp) != EOF) {
        }
      break;
    }
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (c == '\r' && bare_cr_ends) {
      while ((c = std::getc(fp)) == '\r') {
      }
      if (c != '\n' && c != EOF) std::ungetc(c, fp);
      return true;
    }
    line.push_back(char(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

namespace {

// Blanks and control characters (DEL included).  Bytes of 0x80 and above
// are kept: they are parts of names written in UTF-8 or a code page.
bool OutsideText(unsigned char c) { return c < 0x21 || c == 0x7F; }
// Anything but the printable ASCII characters 0x21..0x7E.
bool OutsideKeyword(unsigned char c) { return c < 0x21 || c > 0x7E; }

// The first and one past the last byte of `text[0..n)` that `outside`
// keeps; `lead` == `n` when nothing is kept.
void TrimBounds(const char* text, size_t& lead, size_t& n, bool (*outside)(unsigned char)) {
  while (n > 0 && outside((unsigned char)text[n - 1])) --n;
  lead = 0;
  while (lead < n && outside((unsigned char)text[lead])) ++lead;
}

std::string& TrimString(std::string& text, bool (*outside)(unsigned char)) {
  size_t lead = 0, n = text.size();
  TrimBounds(text.data(), lead, n, outside);
  text = text.substr(lead, n - lead);
  return text;
}

}  // namespace

char* TrimStr(char* text) {
  if (text == nullptr) return text;
  size_t lead = 0, n = std::strlen(text);
  TrimBounds(text, lead, n, OutsideText);
  text[n] = '\0';
  if (lead > 0) std::memmove(text, text + lead, n - lead + 1);
  return text;
}

std::string& TrimStr(std::string& text) { return TrimString(text, OutsideText); }

std::string& TrimPrintable(std::string& text) { return TrimString(text, OutsideKeyword); }

std::string VFormatText(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string s(size_t(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(size_t(n));
  return s;
}

std::string FormatText(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormatText(fmt, ap);
  va_end(ap);
  return s;
}
