#include "hdr_print.h"

#include <cstdarg>
#include <cstring>

HdrPrintDest::HdrPrintDest(const char* dest) {
  if (dest == nullptr || std::strstr(dest, "stdout") != nullptr) return;
  if (std::strstr(dest, "stderr") != nullptr) {
    stream = stderr;
    return;
  }
  if (file.Open(dest, "wt"))
    stream = nullptr;
  else
    file_failed = true;
}

HdrPrintDest::~HdrPrintDest() {
  if (file.IsOpen()) file.Close();
  else std::fflush(stream);
}

void HdrPrintDest::Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (file.IsOpen()) file.VPrintf(fmt, ap);
  else std::vfprintf(stream, fmt, ap);
  va_end(ap);
}

std::string FormatText(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[512];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  if (n < int(sizeof buf)) return std::string(buf, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(size_t(n));
  return big;
}
