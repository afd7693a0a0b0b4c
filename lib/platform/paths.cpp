// DOS-style file names on Linux: backslashes, drive letters, and names whose
// letter case differs from the file on disk.
#include "platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Both '/' and '\\' count as separators, so names can be split whether or not MapDosName has
// converted them yet.
bool IsSep(char c) { return c == '/' || c == '\\'; }

bool Exists(const std::string& p) {
  struct stat st{};
  // An empty path is never looked up. stat follows symbolic links, so a link that points to
  // nothing counts as missing.
  return !p.empty() && stat(p.c_str(), &st) == 0;
}

// Compares byte by byte with tolower, so two names of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower((unsigned char)c));
  return out;
}

}  // namespace

// A directory's entries by their lower-cased names: the entry (when only
// one has that name ignoring case) or a mark that several have.
struct PathLookupCache {
  // Entries whose names differ only in letter case share one Match. `name` holds the last such
  // entry read, and `count` holds how many there were.
  struct Match {
    std::string name;
    int count = 0;
  };
  // The outer key is the directory path as MatchInDirectory receives it, with "" standing for the
  // working directory. The inner key is a lower-cased entry name.
  std::unordered_map<std::string, std::unordered_map<std::string, Match>> dirs;
};

// The caller owns the cache and must release it with DeletePathLookupCache.
PathLookupCache* NewPathLookupCache() { return new PathLookupCache; }
void DeletePathLookupCache(PathLookupCache* cache) { delete cache; }

namespace {

// Finds `component` inside directory `dir`: exact name first, then the one
// entry that matches ignoring letter case.  Empty when there is none or
// more than one.  With a cache, the directory is listed once.
std::string MatchInDirectory(const std::string& dir, const std::string& component,
                             PathLookupCache* cache) {
  // An empty dir leaves the component relative to the working directory, and the root gets no
  // doubled slash.
  std::string exact = dir.empty() ? component : (dir == "/" ? "/" + component : dir + "/" + component);
  // An exact name that exists wins, even when other entries match it ignoring case.
  if (Exists(exact)) return component;
  if (cache != nullptr) {
    // The listing is read only when the directory is first entered. A directory that cannot be
    // opened stays cached as empty, and files made after the listing are not seen.
    auto [it, added] = cache->dirs.try_emplace(dir);
    if (added) {
      if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d)) {
          // For example, "Line1.dt1" and "LINE1.DT1" both land under "line1.dt1" with count 2, so
          // a lookup there returns empty.
          auto& m = it->second[LowerCopy(e->d_name)];
          m.name = e->d_name;
          ++m.count;
        }
        closedir(d);
      }
    }
    auto found = it->second.find(LowerCopy(component));
    return found != it->second.end() && found->second.count == 1 ? found->second.name : std::string{};
  }
  // Without a cache, the directory is scanned again on every call.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(d)) {
    if (EqualNoCase(e->d_name, component)) {
      found = e->d_name;
      ++matches;
    }
  }
  closedir(d);
  return matches == 1 ? found : std::string{};
}

}  // namespace

std::string MapDosName(std::string_view name) {
  std::string out;
  std::string_view rest = name;
  // A drive is taken only when the second byte is ':' and the first is a letter. For example, with
  // GPR_DRIVE_C=/srv/gpr/, "c:\data\x.dt1" gives "/srv/gpr/data/x.dt1".
  if (name.size() >= 2 && name[1] == ':' && std::isalpha((unsigned char)name[0])) {
    char letter = char(std::toupper((unsigned char)name[0]));
    std::string var = std::string("GPR_DRIVE_") + letter;
    const char* dir = std::getenv(var.c_str());
    // A variable that is set but empty counts as unset.
    if ((dir == nullptr || *dir == '\0') && letter == 'C') dir = std::getenv("HOME");
    if (dir == nullptr || *dir == '\0') return {};
    out = dir;
    rest = name.substr(2);
    // "C:NAME" and "C:\NAME" both sit in the drive's directory.
    while (!out.empty() && out.size() > 1 && out.back() == '/') out.pop_back();
    // "C:NAME" gets a slash between the drive directory and NAME, while "C:\NAME" already starts
    // with one.
    if (rest.empty() || !IsSep(rest[0])) out.push_back('/');
  }
  // A name without a drive is only slash-converted and stays relative. An empty name gives "",
  // just as an unmapped drive does.
  for (char c : rest) out.push_back(c == '\\' ? '/' : c);
  return out;
}

namespace {
std::string ResolveWith(std::string_view name, PathLookupCache* cache) {
  std::string mapped = MapDosName(name);
  if (mapped.empty()) return {};
  // A mapped name that exists as written is returned without any directory scans.
  if (Exists(mapped)) return mapped;
  // Walk the components, resolving each one that exists under another case.
  std::string result;
  size_t pos = 0;
  if (mapped[0] == '/') {
    result = "/";
    pos = 1;
  }
  // Once a component is not found, no lookups are made beneath it. The rest is kept as given, so a
  // new file can be created under that name.
  bool still_on_disk = true;
  // `<=` lets the text after the last slash be handled as the final component.
  while (pos <= mapped.size()) {
    size_t next = mapped.find('/', pos);
    if (next == std::string::npos) next = mapped.size();
    std::string comp = mapped.substr(pos, next - pos);
    bool last = next >= mapped.size();
    // Empty components, from "//" or a trailing slash, add nothing here.
    if (!comp.empty()) {
      std::string use = comp;
      // "." and ".." are kept literally and never matched against directory entries.
      if (still_on_disk && comp != "." && comp != "..") {
        std::string dir = result;
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string m = MatchInDirectory(dir, comp, cache);
        if (m.empty())
          still_on_disk = false;
        else
          use = m;
      }
      if (!result.empty() && result.back() != '/') result.push_back('/');
      result += use;
    }
    if (last) break;
    pos = next + 1;
  }
  // Puts back a trailing slash that the walk dropped, for example "/data/out/" → "/data/OUT/".
  if (!mapped.empty() && mapped.back() == '/' && (result.empty() || result.back() != '/')) result.push_back('/');
  return result;
}
}  // namespace

std::string ResolvePath(std::string_view name) { return ResolveWith(name, nullptr); }

FILE* OpenFile(std::string_view name, const char* mode) {
  std::string path = ResolvePath(name);
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Opening a FIFO waits for a writer that may never come and a device may
  // never end, so a name that is there but is not a regular file is refused
  // by what it is, before anything opens it.
  struct stat st{};
  // stat follows links, so a link to a FIFO is refused as well. A name that does not exist falls
  // through to fopen, which creates it or fails depending on `mode`.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

// True for any kind of entry that stat finds.
bool PathExists(std::string_view name) { return Exists(ResolvePath(name)); }

bool IsRegularFile(std::string_view name) {
  struct stat st{};
  const std::string p = ResolvePath(name);
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(std::string_view name) {
  struct stat st{};
  std::string p = ResolvePath(name);
  if (p.empty() || stat(p.c_str(), &st) != 0) return -1;
  return int64_t(st.st_size);
}

int64_t StreamSize(FILE* fp) {
  if (fp == nullptr) return -1;
  struct stat st{};
  // fstat reads the size through the descriptor without moving the stream position.
  if (fstat(fileno(fp), &st) != 0) return -1;
  return int64_t(st.st_size);
}

namespace {
// Absolute form with "." and ".." folded, for comparing names of files that
// do not exist yet.
std::string Normalise(const std::string& p) {
  std::string abs = p;
  if (abs.empty() || abs[0] != '/') {
    char cwd[4096];
    // When getcwd fails, the path stays relative and is folded as it is.
    if (getcwd(cwd, sizeof cwd) != nullptr) abs = std::string(cwd) + "/" + abs;
  }
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= abs.size()) {
    size_t next = abs.find('/', pos);
    if (next == std::string::npos) next = abs.size();
    std::string comp = abs.substr(pos, next - pos);
    if (comp == "..") {
      // A ".." at the root is dropped, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = next + 1;
  }
  std::string out;
  for (auto& c : parts) out += "/" + c;
  return out.empty() ? "/" : out;
}
}  // namespace

bool SameFile(std::string_view a, std::string_view b) {
  std::string pa = ResolvePath(a), pb = ResolvePath(b);
  if (pa.empty() || pb.empty()) return false;
  struct stat sa{}, sb{};
  bool ea = stat(pa.c_str(), &sa) == 0, eb = stat(pb.c_str(), &sb) == 0;
  // Device and inode match hard links, symbolic links and different spellings of one file.
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea != eb) return false;
  // When neither name exists, only the text is compared: "a/../b" equals "b", but links in the
  // folders are not followed.
  return Normalise(pa) == Normalise(pb);
}

namespace {
// The identity SameFile compares: device and inode of an existing file,
// otherwise the absolute path; empty when the name cannot be resolved.
std::string FileIdentity(std::string_view name, PathLookupCache* cache) {
  std::string p = ResolveWith(name, cache);
  if (p.empty()) return {};
  struct stat st{};
  // The "i" and "p" prefixes keep an inode key from ever equalling a path key.
  if (stat(p.c_str(), &st) == 0)
    return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return "p" + Normalise(p);
}
}  // namespace

SameFileKeys SameFileKeysOf(std::string_view name, PathLookupCache* cache) {
  // The upper-cased key lets "a.dt1" and "A.DT1" match when neither exists, since both resolve to
  // "A.DT1".
  return {FileIdentity(name, cache), FileIdentity(UpperCopy(name), cache)};
}

bool SameFileKeysMatch(const SameFileKeys& a, const SameFileKeys& b) {
  // Empty keys, from unmapped drives, never match anything.
  return (!a.exact.empty() && a.exact == b.exact) || (!a.upper.empty() && a.upper == b.upper);
}

bool SameFileIgnoringCase(std::string_view a, std::string_view b) {
  return SameFile(a, b) || SameFile(UpperCopy(a), UpperCopy(b));
}

bool RemoveFile(std::string_view name) {
  std::string p = ResolvePath(name);
  return !p.empty() && std::remove(p.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
  std::string f = ResolvePath(from), t = ResolvePath(to);
  // The target is resolved too, so an existing file whose name differs only in case is the one
  // replaced.
  return !f.empty() && !t.empty() && std::rename(f.c_str(), t.c_str()) == 0;
}

namespace {
// Returns the index just after the last separator, or 0 when there is none. For example,
// "..\d\X.DT1" gives 5.
size_t LastComponentStart(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsSep(name[i])) start = i + 1;
  return start;
}
}  // namespace

std::string_view LastComponent(std::string_view name) { return name.substr(LastComponentStart(name)); }

// A dot in a folder name is skipped because the search starts at the last component.
size_t FirstDotOfLastComponent(std::string_view name) { return name.find('.', LastComponentStart(name)); }

uint64_t FreeDiskBytesFor(std::string_view name) {
  std::string folder = ResolvePath(name);
  if (folder.empty()) return UINT64_MAX;
  // Keeps the folder with its trailing slash, for example "/data/out.dt1" → "/data/".
  folder.resize(LastComponentStart(folder));
  // A bare file name is measured in the working directory.
  if (folder.empty()) folder = ".";
  struct statvfs fs{};
  uint64_t free_bytes = UINT64_MAX;
  // f_bavail counts the blocks free to unprivileged users, and f_frsize is their size in bytes.
  if (statvfs(folder.c_str(), &fs) == 0) free_bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
  if (const char* cap = std::getenv("GPR_DISK_MB"); cap != nullptr && *cap != '\0') {
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(cap, &end, 10);
    // The bound keeps the shift by 20 from overflowing. Only a value with no leading digits is
    // ignored, so "12x" counts as 12 MB.
    if (end != cap && mb <= (UINT64_MAX >> 20)) free_bytes = std::min(free_bytes, uint64_t(mb) << 20);
  }
  return free_bytes;
}

std::string ReplaceExtension(std::string_view name, std::string_view ext) {
  size_t dot = FirstDotOfLastComponent(name);
  // The cut is at the first dot, so "X.TAR.GZ" with ".HD" becomes "X.HD".
  std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
  out += ext;
  return out;
}

std::string CompanionHdName(std::string_view dt1_name) {
  const size_t start = LastComponentStart(dt1_name);
  std::string upper = UpperCopy(dt1_name);
  // Searching the upper-cased copy finds any case. A match before `start` lies in a folder name
  // and is rejected.
  size_t at = upper.rfind(".DT1");
  if (at == std::string::npos || at < start) return {};
  std::string_view ext = dt1_name.substr(at + 1, 3);
  // Only the case of "DT" is checked: "x.dt1" gives ".hd", while "x.dT1" gives ".HD".
  bool lower = std::islower((unsigned char)ext[0]) && std::islower((unsigned char)ext[1]);
  std::string out(dt1_name.substr(0, at));
  out += lower ? ".hd" : ".HD";
  return out;
}

std::string UpperCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper((unsigned char)c));
  return out;
}
