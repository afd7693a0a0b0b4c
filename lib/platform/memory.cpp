#include "platform.h"

#include <cstdlib>
#include <fstream>
#include <sys/resource.h>

namespace {

uint64_t ReadMemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (in >> key >> value) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return value * 1024;
  }
  return UINT64_MAX;
}

uint64_t ReadNumberFile(const char* path) {
  std::ifstream in(path);
  std::string s;
  if (!(in >> s) || s == "max") return UINT64_MAX;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (end == s.c_str()) return UINT64_MAX;
  return v;
}

uint64_t CgroupLeft() {
  uint64_t limit = ReadNumberFile("/sys/fs/cgroup/memory.max");
  if (limit == UINT64_MAX) return UINT64_MAX;
  uint64_t used = ReadNumberFile("/sys/fs/cgroup/memory.current");
  if (used == UINT64_MAX) used = 0;
  return limit > used ? limit - used : 0;
}

uint64_t AddressSpaceLeft() {
  rlimit rl{};
  if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  // Pages already mapped by this process.
  std::ifstream in("/proc/self/statm");
  uint64_t pages = 0;
  in >> pages;
  uint64_t used = pages * 4096;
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
      uint64_t capb = (mb > (UINT64_MAX >> 20)) ? UINT64_MAX : uint64_t(mb) << 20;
      if (capb < freeb) freeb = capb;
    }
  }
  return freeb;
}

bool MemoryAvailableFor(uint64_t bytes) { return bytes <= FreeMemoryBytes(); }
