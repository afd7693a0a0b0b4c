// What an output name is and whether its folder can take a new file under
// it, asked before a program does any work, so that an output that cannot
// be written is refused at once with the reason instead of after the work.
#include "platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder as a user reads it in a sentence.
std::string FolderWords(const std::string& folder) {
  return folder == "." ? std::string("the working folder") : "the folder " + folder;
}

// Follows `path` while it is a symbolic link (a link that points nowhere
// gives the name it points at, which is then created).  False with errno
// ELOOP for a chain that does not end.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string to(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return false;
    if (size_t(n) >= to.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    to.resize(size_t(n));
    path = (!to.empty() && to[0] == '/') ? to : FolderPart(path) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

// The resolved name with its links followed, not yet made absolute.
bool FollowedName(std::string_view name, std::string& path) {
  path = ResolvePath(name);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  return FollowLinks(path);
}

// Why the folder `folder` cannot take a new file, or "".
std::string FolderRefusal(const std::string& folder) {
  struct stat st{};
  if (stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return FolderWords(folder) + " does not exist";
    if (errno == ENOTDIR) return "a part of " + FolderWords(folder) + " is not a folder";
    if (errno == EACCES) return FolderWords(folder) + " may not be searched";
    return FolderWords(folder) + " cannot be reached (" + std::strerror(errno) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return FolderWords(folder) + " is not a folder";
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) return FolderWords(folder) + " is on a read-only file system";
    return FolderWords(folder) + " may not be written";
  }
  return "";
}

// Why an existing regular file may not be replaced by a new one of its
// name, or "": in a shared folder with the sticky bit (1777) only the
// file's owner, the folder's owner or the superuser may replace it; and a
// file that may not be written is not replaced either.
std::string ReplaceRefusal(const std::string& target, const struct stat& file, const std::string& folder) {
  struct stat dir{};
  const uid_t me = geteuid();
  if (stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me &&
      dir.st_uid != me)
    return "it belongs to another user, and in " + FolderWords(folder) +
           " (shared, sticky) only its owner may replace it";
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return errno == EROFS ? std::string("it is on a read-only file system") : std::string("it may not be written");
  return "";
}

}  // namespace

bool NamesAFolderByForm(std::string_view name) {
  const std::string_view last = LastComponent(name);
  return last.empty() || last == "." || last == "..";
}

bool OutputTargetPath(std::string_view name, std::string& path) {
  if (!FollowedName(name, path)) return false;
  // Absolute where the working folder can be named, so that the signal
  // handler removes the right file whatever the working folder is by then;
  // a working folder deeper than the system names (4,096 bytes) is kept as
  // the base of a relative name: the programs never change it.
  if (!path.empty() && path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  return true;
}

std::string OutputRefusal(std::string_view name, bool device_allowed) {
  const std::string given(name);
  if (ResolvePath(name).empty()) return given + " cannot be written: its drive letter stands for no folder.";
  if (std::string too_long = NameTooLongText(name); !too_long.empty()) return too_long;
  std::string path;
  if (!FollowedName(name, path)) {
    const int err = errno;
    return given + " cannot be written: " + WhyNotWritable(name, err) + ".";
  }
  const std::string folder = FolderPart(path);
  struct stat st{};
  const bool there = stat(path.c_str(), &st) == 0;
  std::string why;
  if (there && S_ISDIR(st.st_mode))
    why = "it is a folder";
  else if (NamesAFolderByForm(path))
    why = "it names a folder";
  else if (there && !S_ISREG(st.st_mode))
    why = device_allowed ? "" : WhyNotWritable(path, EINVAL);
  else if (std::string folder_why = FolderRefusal(folder); !folder_why.empty())
    why = folder_why;
  else if (there)
    why = ReplaceRefusal(path, st, folder);
  return why.empty() ? std::string() : given + " cannot be written: " + why + ".";
}

std::string FirstOutputRefusal(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!name.empty())
      if (std::string text = OutputRefusal(name); !text.empty()) return text;
  return "";
}

bool ReportOutputsRefused(const std::vector<std::string>& names) {
  const std::string text = FirstOutputRefusal(names);
  if (!text.empty()) std::printf("\n%s\n", text.c_str());
  return !text.empty();
}
