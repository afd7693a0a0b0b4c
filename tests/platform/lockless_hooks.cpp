// Loaded ahead of a program (LD_PRELOAD) by the commit tests, it stands for
// a file system that keeps no locks, as some network mounts are: every
// flock fails with the error number GPR_FLOCK_ERRNO (ENOLCK, EOPNOTSUPP).
// The program's own code is not changed: flock is wrapped.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int flock(int fd, int operation) {
  const char* number = std::getenv("GPR_FLOCK_ERRNO");
  if (number != nullptr && *number != '\0') {
    errno = std::atoi(number);
    return -1;
  }
  using FlockFn = int (*)(int, int);
  static FlockFn real_flock = reinterpret_cast<FlockFn>(dlsym(RTLD_NEXT, "flock"));
  return real_flock(fd, operation);
}
