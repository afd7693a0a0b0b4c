/*
 * Sends header-listing text either to a console stream or, rewritten with CR LF line ends, to an
 * output file that the destructor commits.
 */
#include "hdr_print.h"

#include <cstdarg>
#include <cstring>

HdrPrintDest::HdrPrintDest(const char* dest) {
  if (dest == nullptr || std::strstr(dest, "stdout") != nullptr) return;
  if (std::strstr(dest, "stderr") != nullptr) {
    stream = stderr;
    return;
  }
  if (file.Open(dest))
    stream = nullptr;
  else
    file_failed = true;
}

HdrPrintDest::~HdrPrintDest() {
  if (file.IsOpen()) file.Commit();
  else std::fflush(stream);
}

void HdrPrintDest::Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (file.IsOpen()) {
    // The buffer is emptied on each call, so only this call's text is written; last_was_cr carries
    // over between calls into AppendDosText.
    converted.clear();
    AppendDosText(converted, VFormatText(fmt, ap), last_was_cr);
    file.Write(converted.data(), converted.size());
  } else {
    std::vfprintf(stream, fmt, ap);
  }
  va_end(ap);
}

