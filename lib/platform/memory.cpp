/*
 * Estimates how many bytes the process may still take and how many worker threads it may run, and
 * marks large blocks for huge pages. FreeMemoryBytes takes the smallest of the system's available
 * memory, the room left in the process's cgroups, the address-space limit minus mapped pages, and
 * an optional GPR_MEMORY_MB cap. Each source that cannot be read gives UINT64_MAX, so it drops out
 * of that minimum.
 */
#include "platform.h"

#include <algorithm>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

uint64_t ReadMemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  // Lines read "Key: value kB", and getline swallows the unit so the next read starts at a key;
  // the value is in kB, hence the factor 1024.
  while (in >> key >> value) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return value * 1024;
  }
  // Without a MemAvailable line or the file, this source sets no bound.
  return UINT64_MAX;
}

uint64_t ReadNumberFile(const char* path) {
  std::ifstream in(path);
  std::string s;
  // "max" is how the unified hierarchy writes "no limit".
  if (!(in >> s) || s == "max") return UINT64_MAX;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (end == s.c_str()) return UINT64_MAX;
  return v;
}

// Memory left under one cgroup directory: its limit minus its usage.
uint64_t CgroupDirLeft(const std::string& dir, const char* limit_file, const char* usage_file) {
  uint64_t limit = ReadNumberFile((dir + "/" + limit_file).c_str());
  if (limit == UINT64_MAX) return UINT64_MAX;
  uint64_t used = ReadNumberFile((dir + "/" + usage_file).c_str());
  // Usage that cannot be read counts as zero, so the limit alone bounds the room.
  if (used == UINT64_MAX) used = 0;
  return limit > used ? limit - used : 0;
}

// The smallest room left over the process's cgroup and every cgroup above
// it (the unified hierarchy, or the memory controller of the older one).
uint64_t CgroupLeft() {
  uint64_t left = UINT64_MAX;
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    // "<id>:<controllers>:<path>"
    size_t a = line.find(':');
    size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    std::string controllers = line.substr(a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    std::string root;
    const char *limit_file, *usage_file;
    // The line with id 0 and no controllers belongs to the unified hierarchy.
    if (line.compare(0, a, "0") == 0 && controllers.empty()) {
      root = "/sys/fs/cgroup";
      limit_file = "memory.max";
      usage_file = "memory.current";
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      root = "/sys/fs/cgroup/memory";
      limit_file = "memory.limit_in_bytes";
      usage_file = "memory.usage_in_bytes";
    } else {
      continue;
    }
    // Walk from the process's own group up to the root of the mount; a
    // group outside this mount namespace simply has no files to read.
    for (;;) {
      uint64_t l = CgroupDirLeft(root + path, limit_file, usage_file);
      if (l < left) left = l;
      if (path.empty() || path == "/") break;
      size_t slash = path.rfind('/');
      // For "/a/b" the walk reads "/a/b", then "/a", then the mount root (an empty path), and
      // stops there.
      path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
  }
  return left;
}

uint64_t AddressSpaceLeft() {
  rlimit rl{};
  if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  // Pages already mapped by this process.
  std::ifstream in("/proc/self/statm");
  uint64_t pages = 0;
  in >> pages;
  long page = sysconf(_SC_PAGESIZE);
  // If sysconf fails, the page size is taken as 4096.
  uint64_t used = pages * uint64_t(page > 0 ? page : 4096);
  return uint64_t(rl.rlim_cur) > used ? uint64_t(rl.rlim_cur) - used : 0;
}

}  // namespace

uint64_t FreeMemoryBytes() {
  uint64_t freeb = ReadMemAvailable();
  uint64_t cg = CgroupLeft();
  if (cg < freeb) freeb = cg;
  uint64_t as = AddressSpaceLeft();
  if (as < freeb) freeb = as;
  if (const char* cap = std::getenv("GPR_MEMORY_MB"); cap != nullptr && *cap != '\0') {
    char* end = nullptr;
    unsigned long long mb = std::strtoull(cap, &end, 10);
    if (end != cap) {
      // Shifting more than UINT64_MAX>>20 megabytes would overflow, so such a cap saturates
      // instead.
      uint64_t capb = (mb > (UINT64_MAX >> 20)) ? UINT64_MAX : uint64_t(mb) << 20;
      if (capb < freeb) freeb = capb;
    }
  }
  return freeb;
}

bool MemoryAvailableFor(uint64_t bytes) { return bytes <= FreeMemoryBytes(); }

int WorkerThreadsAllowed() {
  // hardware_concurrency may return 0; the clamp keeps the count between 1 and 8.
  int threads = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
  if (const char* cap = std::getenv("GPR_THREADS"); cap != nullptr && *cap != '\0') {
    char* end = nullptr;
    const long n = std::strtol(cap, &end, 10);
    // GPR_THREADS can only lower the count: with 8 threads, "3" gives 3 and "12" is ignored.
    if (end != cap && n >= 1 && n < threads) threads = int(n);
  }
  return threads;
}

void AdviseLargeBlock(void* p, uint64_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  // The start is rounded up and the end down to 2 MiB; p=0x1ff000 with 0x400000 bytes advises only
  // 0x200000–0x400000, and a smaller block gets no advice.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}
