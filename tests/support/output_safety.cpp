#include "output_safety.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport.h"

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

namespace {

std::string Exe(const std::string& program) { return std::string(GPR_BIN_DIR) + "/" + program; }

// Puts the folder back to `files`: added files go, lost or changed ones are
// written again.
void RestoreFolder(const std::string& dir, const FolderFiles& files) {
  for (const auto& [name, bytes] : ReadFolderFiles(dir))
    if (!files.count(name)) unlink((dir + "/" + name).c_str());
  for (const auto& [name, bytes] : files) WriteFileBytes(dir + "/" + name, bytes);
}

}  // namespace

ChildResult RunUnderFileLimit(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir, int64_t limit_bytes) {
  ChildControl control;
  control.file_size_limit = limit_bytes;
  return RunChild(Exe(program), args, InputKind::kPipe, "", {}, 300, dir, control);
}

InterruptedRun RunAndInterrupt(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const std::string& watched, int sig) {
  const FolderFiles start = ReadFolderFiles(dir);
  InterruptedRun run;
  for (int attempt = 0; attempt < 3 && !run.signalled; ++attempt) {
    if (attempt > 0) RestoreFolder(dir, start);
    ChildControl control;
    control.while_running = [&](pid_t pid) {
      struct stat st{};
      if (!run.signalled && stat(watched.c_str(), &st) == 0) {
        kill(pid, sig);
        run.signalled = true;
      }
    };
    run.child = RunChild(Exe(program), args, InputKind::kPipe, "", {}, 300, dir, control);
  }
  return run;
}
