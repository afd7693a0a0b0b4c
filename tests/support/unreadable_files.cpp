/*
 * Defines the three kinds of file a command-file reader must refuse, and creates each one on disk
 * at a given path.
 */
#include "unreadable_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

const UnreadableFile kUnreadableFiles[3] = {
    {"EndlessDevice", "it is not a regular file"},
    {"Fifo", "it is not a regular file"},
    {"SeventeenMegabytes", "it is larger than 16 MB"},
};

bool MakeUnreadableFile(const UnreadableFile& kind, const std::string& path) {
  std::error_code ec;
  const std::string_view name = kind.name;
  if (name == "EndlessDevice") {
    // A symbolic link, so opening the path reaches /dev/zero, which never ends when read.
    std::filesystem::create_symlink("/dev/zero", path, ec);
    return !ec;
  }
  if (name == "Fifo") return mkfifo(path.c_str(), 0600) == 0;
  {
    std::ofstream out(path, std::ios::binary);
    out << "batch = \"TRUE\"\n";
    if (!out) return false;
  }
  // Extends the file to 17u << 20 = 17,825,792 bytes without writing them, with the setting line
  // kept at the start.
  std::filesystem::resize_file(path, 17u << 20, ec);
  return !ec;
}
