// Output files written under a temporary name and committed by rename, and
// the list of uncommitted temporaries the signal handler removes.
#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <utility>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {

// The temporaries that exist now.  The signal handler reads this list, so
// it holds plain values in lock-free slots: a slot's device and file number
// are set before its name, the name is set only after the file exists and
// emptied before the name's storage goes away.  A set of outputs may hold
// many temporaries at once (a slice per file), so the slots come in blocks
// made as they are needed and kept to the end.
struct TempSlot {
  std::atomic<const char*> path{nullptr};
  std::atomic<uint64_t> device{0}, inode{0};
};
constexpr int kTempBlockSlots = 256;
constexpr int kTempBlocks = 1024;
std::atomic<TempSlot*> g_temp_blocks[kTempBlocks];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler needs lock-free slots");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the signal handler needs lock-free slots");
static_assert(std::atomic<TempSlot*>::is_always_lock_free, "the signal handler needs lock-free slots");

// Holds back the signals whose handler walks the list while a temporary is
// created and listed, or renamed or removed and taken off it.
struct SignalsHeld {
  sigset_t old{};
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : EndingSignals()) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// A slot taken while its device and file number are set (an empty name,
// which the signal handler never finds).
constexpr const char* kSlotTaken = "";

// Lists the temporary `path` that holds the file (device, inode).
int ListTemp(const char* path, uint64_t device, uint64_t inode) {
  for (int b = 0; b < kTempBlocks; ++b) {
    TempSlot* block = g_temp_blocks[b].load();
    if (block == nullptr) {
      block = new (std::nothrow) TempSlot[kTempBlockSlots]();
      if (block == nullptr) return -1;
      g_temp_blocks[b].store(block);
    }
    for (int i = 0; i < kTempBlockSlots; ++i) {
      const char* expected = nullptr;
      if (!block[i].path.compare_exchange_strong(expected, kSlotTaken)) continue;
      block[i].device.store(device);
      block[i].inode.store(inode);
      block[i].path.store(path);
      return b * kTempBlockSlots + i;
    }
  }
  return -1;
}

void UnlistTemp(int slot) {
  if (slot < 0 || slot >= kTempBlocks * kTempBlockSlots) return;
  if (TempSlot* block = g_temp_blocks[slot / kTempBlockSlots].load()) block[slot % kTempBlockSlots].path.store(nullptr);
}

// True when the name `path` (not followed when a link) holds the regular
// file (device, inode).  Async-signal-safe.
bool NameHolds(const char* path, uint64_t device, uint64_t inode) {
  struct stat st{};
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_dev) == device &&
         uint64_t(st.st_ino) == inode;
}

// Removes `path` only while it still holds the file (device, inode): a file
// another program has put under that name meanwhile is its own and stays.
// Async-signal-safe.
void RemoveIfOwn(const char* path, uint64_t device, uint64_t inode) {
  if (NameHolds(path, device, inode)) unlink(path);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The most bytes one name may have in `folder` (NAME_MAX where the system
// cannot tell, a folder that does not exist).
size_t NameLimitIn(const std::string& folder) {
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? size_t(limit) : size_t(NAME_MAX);
}

// Six letters or digits no other program can foresee, from the system's
// random source (where that fails, from the clock and the process number,
// mixed: still different at every call).
std::string RandomPart() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> calls{0};
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^ (uint64_t(getpid()) << 20) ^ calls.fetch_add(1);
    bits *= 0x9E3779B97F4A7C15ull;
    bits ^= bits >> 29;
  }
  std::string part(6, 'A');
  for (char& c : part) {
    c = kLetters[bits % 62];
    bits /= 62;
  }
  return part;
}

// A name beside `path` for its temporary or a kept older file: "." and the
// last component, then "." and six random letters, "." tag and "~"
// (".OUT.DZT.k3JdQ9.part~").  Hidden and marked, it does not take the form
// of a name a user would give an output, and its random part makes it a
// name no other program or run can know beforehand.  Where it would pass
// the folder's limit on names the component is cut to make room (never
// inside a UTF-8 character), so every file whose own name fits has one.
// The files are created exclusively, so a name never takes an existing
// file; a name that is taken is drawn again.
std::string SideName(const std::string& path, const char* tag, size_t limit) {
  const std::string suffix = "." + RandomPart() + "." + tag + "~";
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t own = path.size() - start;
  const size_t marks = 1 + suffix.size();
  size_t keep = own;
  if (own + marks > limit) {
    keep = std::min(own, limit > marks ? limit - marks : size_t(0));
    while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80) --keep;
  }
  return path.substr(0, start) + "." + path.substr(start, keep) + suffix;
}

// The device and file number of an open file or of a name (not followed
// when a link); false when they cannot be had.
bool FileIdentity(int fd, uint64_t& device, uint64_t& inode) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return false;
  device = uint64_t(st.st_dev), inode = uint64_t(st.st_ino);
  return true;
}

// Gives up an output whose temporary's name no longer holds the file it
// created (another program put a file there, or removed it): what is there
// now is not touched (the name is no longer its own), the console says so
// and errno is ESTALE.
void GiveUpReplacedTemporary(OutputFile& out) {
  std::printf("The temporary file %s was replaced or removed by another program while %s was written: %s is "
              "not written.\n",
              out.temp_name.c_str(), out.final_name.c_str(), out.final_name.c_str());
  std::fflush(stdout);
  UnlistTemp(out.slot);
  out.slot = -1;
  out.temp_name.clear();  // not ours: never removed
  errno = ESTALE;
}

// True when the name `temp` still holds the file `out` created; otherwise
// the output is given up.
bool StillOwnTemporary(OutputFile& out) {
  if (NameHolds(out.temp_name.c_str(), out.temp_device, out.temp_inode)) return true;
  GiveUpReplacedTemporary(out);
  return false;
}

}  // namespace

std::string NameTooLongText(std::string_view name) {
  const std::string path = ResolvePath(name);
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const size_t limit = NameLimitIn(start == 0 ? std::string(".") : path.substr(0, start));
    if (end - start > limit)
      return FormatText("The name %s is too long (%zu bytes; at most %zu are taken).",
                        path.substr(start, end - start).c_str(), end - start, limit);
    start = end + 1;
  }
  if (path.size() >= size_t(PATH_MAX))
    return FormatText("The path %s is too long (%zu bytes; at most %d are taken).", path.c_str(), path.size(),
                      PATH_MAX - 1);
  return "";
}

bool ReportNameTooLong(std::string_view name) {
  const std::string text = NameTooLongText(name);
  if (!text.empty()) std::printf("%s\n", text.c_str());
  return !text.empty();
}

void RemoveUncommittedOutputs() {
  for (auto& b : g_temp_blocks) {
    TempSlot* block = b.load();
    if (block == nullptr) break;
    for (int i = 0; i < kTempBlockSlots; ++i) {
      const char* path = block[i].path.load();
      if (path != nullptr && *path != '\0') RemoveIfOwn(path, block[i].device.load(), block[i].inode.load());
    }
  }
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(std::string_view name, size_t buffer_bytes) {
  Discard();
  final_name = std::string(name);
  write_failed = false;
  std::string path;
  if (!OutputTargetPath(name, path)) return false;
  target = path;
  const size_t name_limit = NameLimitIn(FolderOf(path));
  if (LastComponent(path).size() > name_limit) {
    errno = ENAMETOOLONG;  // refused before anything is written under it
    return false;
  }

  int fd = -1;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO or a device is refused by what it is (opening a FIFO waits
      // for a reader), except a printer device, which is written as it is.
      if (!device_allowed) {
        errno = EINVAL;
        return false;
      }
      fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      if (fd < 0) return false;
      direct = true;
    } else if (access(path.c_str(), W_OK) != 0) {
      return false;  // a file that may not be written is not replaced either
    }
  }
  if (!direct) {
    // The handler that removes the temporary on Ctrl-C must be in place
    // before it exists.
    InstallPlatformHandlers();
    for (int n = 0; fd < 0 && n < 1000; ++n) {
      std::string candidate = SideName(path, "part", name_limit);
      if (candidate == path) continue;  // a cut name that is the target's own
      SignalsHeld held;
      fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      if (!FileIdentity(fd, temp_device, temp_inode)) {
        // Without its identity the file could never be told from another
        // program's later file of its name: it is given up at once.
        const int err = errno;
        unlink(candidate.c_str());
        close(fd);
        errno = err;
        return false;
      }
      temp_name = std::move(candidate);
      slot = ListTemp(temp_name.c_str(), temp_device, temp_inode);
      if (slot < 0) {
        RemoveIfOwn(temp_name.c_str(), temp_device, temp_inode);
        close(fd);
        temp_name.clear();
        errno = EMFILE;
        return false;
      }
    }
    if (fd < 0) {
      errno = EEXIST;
      return false;
    }
    // A replaced file keeps its permissions.
    if (S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 0777);
  }
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    int err = errno;
    close(fd);
    Discard();
    errno = err;
    return false;
  }
  file.reset(f);
  if (buffer_bytes > 0 && MemoryAvailableFor(buffer_bytes)) {
    buffer.resize(buffer_bytes);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t bytes) {
  if (!IsOpen() || write_failed) return false;
  if (bytes > 0 && std::fwrite(data, 1, bytes, file.get()) != bytes) write_failed = true;
  return !write_failed;
}

bool OutputFile::Commit() {
  if (!IsOpen()) {
    Discard();
    return false;
  }
  if (direct) {
    bool ok = !write_failed;
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) ok = false;
    if (!file.Close()) ok = false;
    buffer = {};
    direct = false;
    return ok;
  }
  // Put in place as a set of one (under the folder's lock, so that no set
  // of another run is put in place meanwhile).
  OutputFile* self = this;
  return CommitOutputs(std::span<OutputFile* const>(&self, 1));
}

namespace {

// Flushes what the system holds of an open file or folder to the disk, so
// that a rename after it never puts an empty or partial file in place after
// a power cut.  A file system that has nothing to sync says so (EINVAL,
// ENOTSUP, ENOSYS, EROFS) and is taken as it is; any other failure (an I/O
// error, a disk found full only now) is one.
bool SyncToDisk(int fd) {
  if (fsync(fd) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS || errno == EROFS;
}

// Closes an output's stream; true when every byte written reached the file
// and the disk.
bool CloseOutputStream(OutputFile& out) {
  bool ok = !out.write_failed;
  if (std::fflush(out.file.get()) != 0 || std::ferror(out.file.get())) ok = false;
  if (ok && !SyncToDisk(fileno(out.file.get()))) ok = false;
  if (!out.file.Close()) ok = false;
  out.buffer = {};
  return ok;
}

// A test seam: GPR_OUTPUT_HOLD="STEP:FIFO" holds the run each time its
// commit reaches STEP until the FIFO has been opened for writing and closed
// again, so that a test can act (start another run, change a file) while
// this run stands between two of its steps.  The steps: "waiting" (another
// run holds the output folder's lock), "locked" (the lock is taken, nothing
// moved yet), "keeping" (an older file of a set's target is about to be
// kept aside), "renamed" (an output has just taken its target's name).
void HoldAt(const char* step) {
  const char* hold = std::getenv("GPR_OUTPUT_HOLD");
  if (hold == nullptr) return;
  const char* colon = std::strchr(hold, ':');
  if (colon == nullptr || std::string_view(hold, size_t(colon - hold)) != step) return;
  const int fd = open(colon + 1, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char bytes[64];
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  close(fd);
}

// The folders said to keep no locks (device, file number), so that a run
// says it once for each.
std::vector<std::pair<uint64_t, uint64_t>> g_lockless_folders;

// Takes the lock of one folder, waiting while another run holds it.  A
// file system that keeps no locks (ENOLCK, EOPNOTSUPP: some network
// mounts) is written without one, and the console says so once: two runs
// writing there at the same time are not kept apart.
void TakeFolderLock(int fd, const std::string& folder, uint64_t device, uint64_t inode) {
  int taken = flock(fd, LOCK_EX | LOCK_NB);
  if (taken != 0 && errno == EWOULDBLOCK) {
    HoldAt("waiting");
    while ((taken = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
  }
  if (taken == 0) return;
  const int err = errno;
  const std::pair<uint64_t, uint64_t> id{device, inode};
  if (std::find(g_lockless_folders.begin(), g_lockless_folders.end(), id) != g_lockless_folders.end()) return;
  g_lockless_folders.push_back(id);
  std::printf("The folder %s cannot be locked (%s): its outputs are put in place without a lock, and the "
              "outputs of another run written there at the same time may be mixed with them.\n",
              folder.c_str(), std::strerror(err));
  std::fflush(stdout);
}

// Takes the lock of every folder of `paths`, one folder once (the same
// folder under two paths too), in the order of their device and file
// numbers so that two runs never wait for each other.  A folder that
// cannot be opened to be locked (it may not be read) is written without
// one.
void LockFolders(const std::vector<std::string>& paths, FolderLocks& locks) {
  struct Folder {
    uint64_t device, inode;
    int fd;
    const std::string* path;
  };
  std::vector<Folder> folders;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    uint64_t device = 0, inode = 0;
    if (fd < 0) continue;
    const bool known = FileIdentity(fd, device, inode);
    const bool seen = std::any_of(folders.begin(), folders.end(),
                                  [&](const Folder& f) { return f.device == device && f.inode == inode; });
    if (!known || seen) {
      close(fd);
      continue;
    }
    folders.push_back({device, inode, fd, &path});
  }
  std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  });
  for (const Folder& f : folders) {
    locks.fds.push_back(f.fd);
    TakeFolderLock(f.fd, *f.path, f.device, f.inode);
  }
}

// Flushes the folders' entries (the renames) to the disk.  A folder whose
// file system cannot sync it is as it is: the renames are done.
void SyncFolders(const FolderLocks& locks) {
  for (int fd : locks.fds) SyncToDisk(fd);
}

// True when the target's name is free or holds a regular file, which the
// output may replace; something else put there since the output was opened
// (a folder, a FIFO, a link) is not replaced.
bool TargetReplaceable(const std::string& target) {
  struct stat st{};
  if (lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return false;
}

// An older file of a target's name, kept aside while a set of several
// outputs is put in place.
struct KeptAside {
  std::string name;     // where it is kept (empty: there was no older file)
  bool linked = false;  // a second link: the target still holds it too
  uint64_t device = 0, inode = 0;  // the file the kept name holds
  bool unkept = false;  // there is an older file, which could not be kept (no links)
};

// Keeps the older file at `target` aside under a new name: as a second link
// where the file system has them (the target stays in place), else moved
// when `may_move` (a single output is never moved away: its name always
// holds the older file or the new one; without links its older file is
// marked unkept).  The file kept is known by what its new name holds, so
// that it is the one removed at the end even when the target changed
// meanwhile.
bool KeepAside(const std::string& target, KeptAside& kept, bool may_move) {
  const size_t name_limit = NameLimitIn(FolderOf(target));
  HoldAt("keeping");
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = SideName(target, "old", name_limit);
    if (candidate == target) continue;
    bool linked = link(target.c_str(), candidate.c_str()) == 0;
    if (!linked) {
      if (errno == ENOENT) return true;  // no older file
      if (errno == EEXIST) continue;
      struct stat taken{};
      if (lstat(candidate.c_str(), &taken) == 0) continue;
      if (!may_move) {
        kept.unkept = true;
        return true;
      }
      if (std::rename(target.c_str(), candidate.c_str()) != 0) return errno == ENOENT;
    }
    struct stat st{};
    if (lstat(candidate.c_str(), &st) != 0) return false;
    kept = {candidate, linked, uint64_t(st.st_dev), uint64_t(st.st_ino)};
    if (S_ISREG(st.st_mode)) return true;
    // Something else took the target's name meanwhile: it is not replaced.
    if (linked)
      unlink(candidate.c_str());
    else
      std::rename(candidate.c_str(), target.c_str());
    kept = {};
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  errno = EEXIST;
  return false;
}

// Puts an older file back at its target's name; `placed`: the target holds
// the new file `out` wrote, which goes.  Only files of this run are moved
// or removed.
void PutBack(const OutputFile& out, const KeptAside& kept, bool placed) {
  const char* target = out.target.c_str();
  if (kept.name.empty()) {
    if (placed) RemoveIfOwn(target, out.temp_device, out.temp_inode);
  } else if (placed || !kept.linked) {
    if (NameHolds(kept.name.c_str(), kept.device, kept.inode)) std::rename(kept.name.c_str(), target);
  } else {
    RemoveIfOwn(kept.name.c_str(), kept.device, kept.inode);
  }
}

// Puts the temporary of `out` in place of its target.  The temporary's name
// was drawn at random and created exclusively, so the file the rename puts
// in place is the one `out` wrote: nothing is checked or undone by name
// afterwards (a file of another run that takes the target's name after it
// is that run's own, and stays).
bool PlaceTemporary(OutputFile& out, const KeptAside& kept) {
  if (std::rename(out.temp_name.c_str(), out.target.c_str()) != 0) {
    const int err = errno;
    PutBack(out, kept, false);
    errno = err;
    return false;
  }
  HoldAt("renamed");
  return true;
}

}  // namespace

bool OutputFile::Finish() {
  if (!IsOpen()) {
    const bool finished = !temp_name.empty();
    if (!finished) Discard();
    return finished;
  }
  if (!CloseOutputStream(*this)) {
    Discard();
    return false;
  }
  return true;
}

bool CommitOutputs(std::span<OutputFile* const> outputs) {
  std::vector<OutputFile*> set;
  for (OutputFile* out : outputs)
    if (out != nullptr && (out->IsOpen() || !out->temp_name.empty())) set.push_back(out);
  bool ok = true;
  for (OutputFile* out : set)
    if (out->IsOpen() && !CloseOutputStream(*out)) ok = false;
  if (!ok) {
    for (OutputFile* out : set) out->Discard();
    return false;
  }
  // Waiting for another run's lock may be interrupted (Ctrl-C), so signals
  // are held back only once the locks are taken.
  std::vector<std::string> folders;
  for (const OutputFile* out : set)
    if (!out->direct) folders.push_back(FolderOf(out->target));
  FolderLocks locks;
  LockFolders(folders, locks);
  HoldAt("locked");
  SignalsHeld held;
  // Every temporary must still be the set's own before any target is
  // touched.
  for (OutputFile* out : set)
    if (!out->direct && !out->temp_name.empty() && !StillOwnTemporary(*out)) ok = false;
  if (!ok) {
    for (OutputFile* out : set) out->Discard();
    return false;
  }
  // Every older file is kept aside until the set is in place, so that a
  // rename that fails, or a signal that comes meanwhile, can put it back.
  // A single output keeps it as a second link only: its rename replaces
  // the older file at once, and its name never stands empty.
  const bool several = std::count_if(set.begin(), set.end(), [](const OutputFile* o) { return !o->direct; }) > 1;
  std::vector<KeptAside> kept(set.size());
  size_t placed = 0;
  for (size_t i = 0; ok && i < set.size(); ++i) {
    OutputFile& out = *set[i];
    if (out.direct) continue;
    ok = TargetReplaceable(out.target) && KeepAside(out.target, kept[i], several) && PlaceTemporary(out, kept[i]);
    if (ok) placed = i + 1;
  }
  // A signal that came while the outputs were put in place (it waits while
  // they are) takes the set back now that its last output has its name:
  // every new file goes and every older file returns, and the run ends as
  // stopped once the signal is let through, as its status then says.  Only
  // an older file that could not be kept (a file system without links)
  // cannot return: then the set stays.
  if (ok && StopSignalPending() &&
      std::none_of(kept.begin(), kept.end(), [](const KeptAside& k) { return k.unkept; }))
    ok = false;
  for (size_t i = 0; i < set.size(); ++i) {
    OutputFile& out = *set[i];
    if (out.direct) {
      out.direct = false;
      continue;
    }
    if (!ok && i < placed) PutBack(out, kept[i], true);
    if (ok && !kept[i].name.empty()) RemoveIfOwn(kept[i].name.c_str(), kept[i].device, kept[i].inode);
    if (ok || i < placed) {
      UnlistTemp(out.slot);
      out.slot = -1;
      out.temp_name.clear();
    } else {
      out.Discard();
    }
  }
  if (placed > 0) SyncFolders(locks);
  return ok;
}

FolderLocks::~FolderLocks() {
  for (int fd : fds) close(fd);
}

void LockFolderOf(std::string_view name, FolderLocks& locks) {
  std::string path;
  if (!OutputTargetPath(name, path)) return;
  LockFolders({FolderOf(path)}, locks);
  HoldAt("locked");
}

bool CommitOutputs(std::initializer_list<OutputFile*> outputs) {
  return CommitOutputs(std::span<OutputFile* const>(outputs.begin(), outputs.size()));
}

void OutputFile::Discard() {
  if (!temp_name.empty()) {
    SignalsHeld held;
    RemoveIfOwn(temp_name.c_str(), temp_device, temp_inode);
    UnlistTemp(slot);
    slot = -1;
    temp_name.clear();
  }
  file.Close();
  buffer = {};
  direct = false;
}

bool RewriteFileBytes(FILE* fp, int64_t offset, const void* data, size_t bytes, bool* unconfirmed) {
  if (unconfirmed != nullptr) *unconfirmed = false;
  if (fp == nullptr || offset < 0) return false;
  int64_t size = StreamSize(fp);
  if (size < 0 || offset > size || int64_t(bytes) > size - offset) return false;
  if (fseeko(fp, off_t(offset), SEEK_SET) != 0) return false;
  if (std::fwrite(data, 1, bytes, fp) != bytes) return false;
  if (std::fflush(fp) != 0) return false;
  // GPR_FAIL_FSYNC stands for a disk that does not confirm the write.
  const char* fail_sync = std::getenv("GPR_FAIL_FSYNC");
  const bool synced = (fail_sync == nullptr || *fail_sync == '\0') && fsync(fileno(fp)) == 0;
  std::vector<uint8_t> back(bytes);
  if (fseeko(fp, off_t(offset), SEEK_SET) != 0) return false;
  if (std::fread(back.data(), 1, bytes, fp) != bytes) return false;
  const bool same = bytes == 0 || std::memcmp(back.data(), data, bytes) == 0;
  if (same && !synced && unconfirmed != nullptr) *unconfirmed = true;
  return same && synced;
}
