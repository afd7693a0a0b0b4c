// Destination of the header printers: a name containing "stdout" or
// "stderr" selects that stream, any other name a DOS text file (CR LF line
// ends) written through the safe output file and committed when the
// destination goes out of scope; when the file cannot be made the text goes
// to the standard output.
#pragma once

#include <cstdio>
#include <string>

#include "platform.h"

struct HdrPrintDest {
  OutputFile file;
  bool last_was_cr = false;  // a "\r" ended the last text written
  std::string converted;     // the last text written, in DOS form
  FILE* stream = stdout;
  bool file_failed = false;  // a file was asked for and could not be made

  explicit HdrPrintDest(const char* dest);
  ~HdrPrintDest();
  HdrPrintDest(const HdrPrintDest&) = delete;
  HdrPrintDest& operator=(const HdrPrintDest&) = delete;

  void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // True when the text goes to the console rather than to a file.
  bool ToConsole() const { return !file.IsOpen(); }
};

// FormatText (printf into a string) is the platform layer's.
// True for a string that is given and not empty.
inline bool Given(const char* s) { return s != nullptr && s[0] != '\0'; }
// A record's text as the positional builders take it: null when empty.
inline const char* TextOrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
