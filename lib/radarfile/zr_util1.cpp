/*
 * Creates every missing level of a directory path. CreateDir first checks the caller's path and
 * gives it a trailing separator. It then maps the path and walks it one separator at a time,
 * making each level that does not exist. Its status indexes CreateDirMsg.
 */
#include "zr_util1.h"

#include <cerrno>
#include <sys/stat.h>

#include "numconv.h"


const char* const CreateDirMsg[8] = {
    "CreateDir(): No errors.",
    "CreateDir() ERROR: pathname is empty.",
    "CreateDir() ERROR: drive letter missing.",
    "CreateDir() ERROR: drives A and B are not allowed.",
    "CreateDir() ERROR: improper path; doubled backslashes",
    "CreateDir() ERROR: unable to count number of directories.",
    "CreateDir() ERROR: unable to make ALL the directories (some may exist).",
    "CreateDir() ERROR: directory path too long to add backslash.",
};

int CreateDir(std::string& path) {
  // Status 1: an empty path is refused before anything else is looked at.
  if (path.empty()) return 1;
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  if (!is_sep(path.back())) {
    // A path of 259 characters or more that has no trailing separator returns 7 and is left
    // unchanged.
    if (path.size() >= 259) return 7;
    // A path with a backslash or a drive colon gets a backslash, so "data\out" becomes "data\out\"
    // while "out/sub" becomes "out/sub/".
    bool dos_style = path.find('\\') != std::string::npos ||
                     (path.size() >= 2 && path[1] == ':');
    path.push_back(dos_style ? '\\' : '/');
  }
  bool has_drive = path.size() >= 2 && path[1] == ':';
  // Drives A and B return 3 in either letter case.
  if (has_drive && (path[0] == 'a' || path[0] == 'A' || path[0] == 'b' || path[0] == 'B')) return 3;
  // Doubled separators (after the drive) make an improper path.
  for (size_t i = has_drive ? 2 : 0; i + 1 < path.size(); ++i)
    if (is_sep(path[i]) && is_sep(path[i + 1])) return 4;

  std::string mapped = MapDosName(path);
  // An empty mapped path cannot be split into levels and counts as a failure to make them.
  if (mapped.empty()) return 6;
  bool created = false;
  // Each level is the path cut after one more separator.
  for (size_t i = 0; i < mapped.size(); ++i) {
    // A separator at index 0 is the root, so there is no empty level to stat: "/a/b/" gives the
    // levels "/a" and "/a/b".
    if (mapped[i] != '/' || i == 0) continue;
    std::string level = ResolvePath(mapped.substr(0, i));
    struct stat st{};
    if (stat(level.c_str(), &st) == 0) {
      // A level that exists as a file ends the walk with 6.
      if (!S_ISDIR(st.st_mode)) return 6;
      continue;
    }
    if (mkdir(level.c_str(), 0777) == 0) {
      created = true;
      continue;
    }
    // Made meanwhile by someone else: fine when it is a directory.
    if (errno != EEXIST || stat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 6;
  }
  // 0 when at least one level was made, -1 when every level already existed as a directory.
  return created ? 0 : -1;
}

