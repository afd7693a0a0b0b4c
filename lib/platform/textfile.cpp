#include "platform.h"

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

bool ReadTextLine(FILE* fp, std::string& line) {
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
    line.push_back(char(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

char* TrimStr(char* text) {
  if (text == nullptr) return text;
  auto outside = [](unsigned char c) { return c < 0x21 || c > 0x7E; };
  size_t n = std::strlen(text);
  while (n > 0 && outside((unsigned char)text[n - 1])) text[--n] = '\0';
  if (n > 0) {
    size_t lead = 0;
    while (lead < n && outside((unsigned char)text[lead])) ++lead;
    if (lead > 0) std::memmove(text, text + lead, n - lead + 1);
  }
  return text;
}

std::string& TrimStr(std::string& text) {
  auto outside = [](unsigned char c) { return c < 0x21 || c > 0x7E; };
  size_t n = text.size();
  while (n > 0 && outside((unsigned char)text[n - 1])) --n;
  size_t lead = 0;
  while (lead < n && outside((unsigned char)text[lead])) ++lead;
  text = text.substr(lead, n - lead);
  return text;
}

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
