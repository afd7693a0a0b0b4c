// Files a command-file reader must refuse without reading: an endless
// device, a FIFO that no one writes to, and a file beyond the 16 MB bound.
#pragma once

#include <ostream>
#include <string>

struct UnreadableFile {
  const char* name;    // for test names: "EndlessDevice", "Fifo", "SeventeenMegabytes"
  const char* reason;  // the refusal's reason as the reader words it
};

inline void PrintTo(const UnreadableFile& kind, std::ostream* os) { *os << kind.name; }

// The three kinds, in that order.
extern const UnreadableFile kUnreadableFiles[3];

// Makes the kind of file `kind` names at `path`: a link to /dev/zero, a
// FIFO, or a sparse file of 17 MB starting with one setting line.  False
// when it cannot be made.
bool MakeUnreadableFile(const UnreadableFile& kind, const std::string& path);
