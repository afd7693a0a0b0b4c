// Output files written under a temporary name and committed by rename, and
// the list of uncommitted temporaries the signal handler removes.
#include "platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries that exist now.  The signal handler reads this list, so
// it holds plain pointers in lock-free slots: a slot is filled only after
// its file exists and emptied before the name's storage goes away.
constexpr int kTempSlots = 64;
std::atomic<const char*> g_temps[kTempSlots];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler needs lock-free slots");

// Holds back the signals whose handler walks the list while a temporary is
// created and listed, or renamed or removed and taken off it.
struct SignalsHeld {
  sigset_t old{};
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

int ListTemp(const char* path) {
  for (int i = 0; i < kTempSlots; ++i) {
    const char* expected = nullptr;
    if (g_temps[i].compare_exchange_strong(expected, path)) return i;
  }
  return -1;
}

void UnlistTemp(int slot) {
  if (slot >= 0 && slot < kTempSlots) g_temps[slot].store(nullptr);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` while it is a symbolic link (a link that points nowhere
// gives the name it points at, which is then created).  False with errno
// ELOOP for a chain that does not end.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string to(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    ssize_t n = readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return false;
    if (size_t(n) >= to.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    to.resize(size_t(n));
    path = (!to.empty() && to[0] == '/') ? to : FolderOf(path) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

void RemoveUncommittedOutputs() {
  for (auto& slot : g_temps) {
    const char* path = slot.load();
    if (path != nullptr) unlink(path);
  }
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(std::string_view name, size_t buffer_bytes) {
  Discard();
  final_name = std::string(name);
  write_failed = false;
  std::string path = ResolvePath(name);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  // Absolute, so that the signal handler removes the right file whatever
  // the working folder is by then.
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    path = std::string(cwd) + "/" + path;
  }
  if (!FollowLinks(path)) return false;
  target = path;

  int fd = -1;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe cannot be replaced: it is written as it is.
      fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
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
      std::string candidate = path + (n == 0 ? std::string(".part~") : ".part" + std::to_string(n) + "~");
      SignalsHeld held;
      fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      temp_name = std::move(candidate);
      slot = ListTemp(temp_name.c_str());
      if (slot < 0) {
        unlink(temp_name.c_str());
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
  bool ok = !write_failed;
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) ok = false;
  if (!file.Close()) ok = false;
  buffer = {};
  if (direct) {
    direct = false;
    return ok;
  }
  if (ok) {
    SignalsHeld held;
    ok = std::rename(temp_name.c_str(), target.c_str()) == 0;
    if (ok) {
      UnlistTemp(slot);
      slot = -1;
      temp_name.clear();
    }
  }
  if (!ok) Discard();
  return ok;
}

void OutputFile::Discard() {
  if (!temp_name.empty()) {
    SignalsHeld held;
    unlink(temp_name.c_str());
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
