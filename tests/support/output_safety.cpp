/*
 * Compares a folder's regular files before and after a program runs, so a test can see outputs
 * lost, changed or left behind when a save is cut short. RunUnderFileLimit and RunAndInterrupt
 * start the program through RunChild, and the latter kills it once a hidden temporary of the
 * watched output appears, restoring the folder between tries. RunOnFullDisk first runs a job in an
 * ample folder to learn which files it writes and how many pages they take. It then runs the job
 * again on a small tmpfs filled to just that room, or under a file-size limit when no mount is
 * possible. FullDiskKeepsOlderOutputs turns that run into a gtest verdict through FolderChanges.
 */
#include "output_safety.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "testsupport.h"

// Uses lstat, so symbolic links, subfolders, "." and ".." are left out; a folder that cannot be
// opened gives an empty map.
FolderFiles ReadFolderFiles(const std::string& dir) {
  FolderFiles files;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return files;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[e->d_name] = ReadFileBytes(path);
  }
  closedir(d);
  return files;
}

// Walks `before`, then `after`, skipping `may_change` names in both; the lines come in name order.
// Example: before {a, b}, after {a with other bytes, c} gives "changed: a", "lost: b", "added: c
// (N bytes)".
std::string FolderChanges(const FolderFiles& before, const FolderFiles& after,
                          const std::set<std::string>& may_change) {
  std::string changes;
  for (const auto& [name, bytes] : before) {
    if (may_change.count(name)) continue;
    auto it = after.find(name);
    if (it == after.end())
      changes += "lost: " + name + "\n";
    else if (it->second != bytes)
      changes += "changed: " + name + "\n";
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name) && !may_change.count(name))
      changes += "added: " + name + " (" + std::to_string(bytes.size()) + " bytes)\n";
  return changes;
}

// Example for output "out.sgy": start ".out.sgy." (9 chars) and end ".part~" (6), so
// ".out.sgy.Ab12Cd.part~" must be 21 chars. The length test comes first, so both compares stay in
// range.
bool IsTemporaryName(const std::string& name, const std::string& output) {
  const std::string start = "." + output + ".", end = ".part~";
  if (name.size() != start.size() + 6 + end.size() || name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  // The six middle characters must be letters or digits; the unsigned char cast keeps isalnum
  // defined for bytes above 127.
  return std::all_of(name.begin() + long(start.size()), name.begin() + long(start.size() + 6),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// When several temporaries exist, the one readdir yields last is returned.
std::string TemporaryOf(const std::string& dir, const std::string& output) {
  std::string found;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (dirent* e = readdir(d))
    if (IsTemporaryName(e->d_name, output)) found = dir + "/" + e->d_name;
  closedir(d);
  return found;
}

namespace {

std::string Exe(const std::string& program) { return std::string(GPR_BIN_DIR) + "/" + program; }

// Puts the folder back to `files`: added files go, lost or changed ones are
// written again.
void RestoreFolder(const std::string& dir, const FolderFiles& files) {
  // Removes extra regular files first, then rewrites every snapshotted one; subfolders are not
  // touched.
  for (const auto& [name, bytes] : ReadFolderFiles(dir))
    if (!files.count(name)) unlink((dir + "/" + name).c_str());
  for (const auto& [name, bytes] : files) WriteFileBytes(dir + "/" + name, bytes);
}

}  // namespace

// Only the file-size limit differs from a plain RunChild call with the same arguments as the other
// runs here.
ChildResult RunUnderFileLimit(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir, int64_t limit_bytes) {
  ChildControl control;
  control.file_size_limit = limit_bytes;
  return RunChild(Exe(program), args, InputKind::kPipe, "", {}, 300, dir, control);
}

// Runs at most 12 times and stops at the first run in which the signal was sent; `run.child` is
// always the last run's result.
InterruptedRun RunAndInterrupt(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const std::string& watched, int sig) {
  // Taken once, before any run, so each retry starts from the same folder.
  const FolderFiles start = ReadFolderFiles(dir);
  InterruptedRun run;
  for (int attempt = 0; attempt < 12 && !run.signalled; ++attempt) {
    if (attempt > 0) RestoreFolder(dir, start);
    ChildControl control;
    // "out/a.sgy" splits into folder "out" and output "a.sgy"; "a.sgy" alone gives folder ".". The
    // folder is opened by this process, so it resolves from this process's working directory, not
    // from `dir`.
    const size_t slash = watched.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : watched.substr(0, slash);
    const std::string output = watched.substr(slash == std::string::npos ? 0 : slash + 1);
    // Captures `run` by reference; the `signalled` test keeps it to one signal per run.
    control.while_running = [&](pid_t pid) {
      if (!run.signalled && !TemporaryOf(folder, output).empty()) {
        kill(pid, sig);
        run.signalled = true;
      }
    };
    run.child = RunChild(Exe(program), args, InputKind::kPipe, "", {}, 300, dir, control);
  }
  return run;
}

namespace {

constexpr int64_t kPage = 4096;

// Rounds up: 0 bytes take 0 pages, 1 to 4096 take 1, 4097 take 2.
int64_t Pages(size_t bytes) { return (int64_t(bytes) + kPage - 1) / kPage; }

// A tmpfs on a fresh folder while it lives (when this process may mount).
struct SmallTmpfs {
  TempDir dir;
  bool mounted = false;
  // Mounts only when running as root; otherwise `mounted` stays false and the folder is an
  // ordinary one.
  SmallTmpfs() { mounted = geteuid() == 0 && mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=16m") == 0; }
  ~SmallTmpfs() {
    // MNT_DETACH unmounts lazily, so this works even while files on it are still open.
    if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
};

// Fills the disk of `dir` with a file "FILLER" until `room` pages are free.
bool LeaveRoom(const std::string& dir, int64_t room) {
  struct statvfs vfs{};
  if (statvfs(dir.c_str(), &vfs) != 0) return false;
  const int64_t free_bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
  // Example: 16777216 bytes free and room 3 pages gives 16764928 bytes of filler, 4093 pages.
  const int64_t fill = free_bytes - room * kPage;
  if (fill < 0) return false;
  const int fd = open((dir + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(size_t(kPage), 'f');
  bool ok = true;
  // Writes whole pages until `left` reaches zero or less, so a filler size that is not a multiple
  // of a page is rounded up.
  for (int64_t left = fill; ok && left > 0; left -= kPage) ok = write(fd, block.data(), block.size()) == kPage;
  close(fd);
  // Succeeds only when exactly `room` pages are free afterwards.
  return ok && statvfs(dir.c_str(), &vfs) == 0 && int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize) == room * kPage;
}

}  // namespace

FullDiskRun RunOnFullDisk(const FullDiskJob& job) {
  FullDiskRun run;
  // What the job writes on an ample disk.
  TempDir ample;
  job.setup(ample.path);
  const FolderFiles ample_before = ReadFolderFiles(ample.path);
  run.ample_status = RunChild(Exe(job.program), job.args, InputKind::kPipe, "", {}, 300, ample.path).status;
  const FolderFiles written = ReadFolderFiles(ample.path);
  int64_t room = 0, smallest = -1;
  for (const auto& [name, bytes] : written) {
    auto old = ample_before.find(name);
    // Files that `setup` made and the job left unchanged take no room.
    if (old != ample_before.end() && old->second == bytes) continue;
    const bool output = std::find(job.outputs.begin(), job.outputs.end(), name) != job.outputs.end();
    if (!output) {
      // A log: made beforehand with one byte, it grows in the page it holds.
      run.logs.insert(name);
      // Example: a log that ends at 5000 bytes gives Pages(5001) - 1 = 1 extra page.
      room += Pages(bytes.size() + 1) - 1;
      continue;
    }
    if (smallest < 0 || int64_t(bytes.size()) < smallest) smallest = int64_t(bytes.size());
    // An older output is held open, so its new version takes room of its own.
    if (name != job.fails) room += Pages(bytes.size());
  }

  SmallTmpfs disk;
  run.on_tmpfs = disk.mounted;
  job.setup(disk.dir.path);
  for (const std::string& log : run.logs)
    if (!ReadFolderFiles(disk.dir.path).count(log)) WriteFileText(disk.dir.File(log), "\n");
  run.before = ReadFolderFiles(disk.dir.path);
  std::vector<int> held;
  for (const std::string& name : job.outputs) {
    // O_CLOEXEC keeps these descriptors out of the child; outputs that `setup` did not make are
    // skipped.
    const int fd = open(disk.dir.File(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) held.push_back(fd);
  }
  ChildControl control;
  if (run.on_tmpfs) {
    // When filling fails, `err` is set and the program is not run.
    if (!LeaveRoom(disk.dir.path, room)) run.child.err = "the small disk could not be filled";
  } else {
    // Example: smallest output 1000 bytes gives a limit of 999; when no output was written,
    // `smallest` is -1 and the limit is 0.
    control.file_size_limit = std::max<int64_t>(smallest - 1, 0);
  }
  if (run.child.err.empty())
    run.child = RunChild(Exe(job.program), job.args, InputKind::kPipe, "", {}, 300, disk.dir.path, control);
  for (int fd : held) close(fd);
  // FILLER is removed before the `after` snapshot so it is not reported as added.
  unlink(disk.dir.File("FILLER").c_str());
  run.after = ReadFolderFiles(disk.dir.path);
  run.before.erase("FILLER");
  return run;
}

std::string OutputSetDamage(const FullDiskRun& run) {
  // The logs are passed as may_change, so their growth is not damage.
  return FolderChanges(run.before, run.after, run.logs);
}

testing::AssertionResult FullDiskKeepsOlderOutputs(const FullDiskJob& job, int status) {
  const FullDiskRun run = RunOnFullDisk(job);
  const char* disk = run.on_tmpfs ? "on a full tmpfs" : "under a file-size limit";
  if (run.ample_status != 0)
    return testing::AssertionFailure() << job.program << " ended with " << run.ample_status << " on an ample disk";
  if (run.child.timed_out) return testing::AssertionFailure() << job.program << " did not end " << disk;
  // A negative `status` accepts any nonzero exit; otherwise the exit must match exactly.
  if (status < 0 ? run.child.status == 0 : run.child.status != status)
    return testing::AssertionFailure() << job.program << " ended with " << run.child.status << " " << disk << "\n"
                                       << run.child.out;
  const std::string damage = OutputSetDamage(run);
  if (!damage.empty())
    return testing::AssertionFailure() << job.program << " " << disk << ":\n" << damage << run.child.out;
  if (run.child.peak_rss_kb >= kHostileRunPeakKb)
    return testing::AssertionFailure() << job.program << " took " << run.child.peak_rss_kb / 1024 << " MB " << disk;
  return testing::AssertionSuccess();
}
