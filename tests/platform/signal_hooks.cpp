// Loaded ahead of a program (LD_PRELOAD) by the signal tests, it sends the
// program a signal at a chosen step, as a Ctrl-C, a `kill` or a CPU-time
// limit that comes just then:
//   GPR_SIGNAL_AT_LOAD=N       raises signal N while the program's libraries
//                              are being initialised, before any initialiser
//                              of the program itself and before its main runs
//                              (a Ctrl-C while a slow start loads);
//   GPR_SIGNAL_ON_OPEN=N and   raises signal N once, just after the program
//   GPR_SIGNAL_ON_OPEN_NAME=S  first opened a file whose name ends in S
//                              (".part~": an output's temporary, as soon as it
//                              exists; an input's name: once it is read).
// The program's own code is not changed: the opening calls are wrapped.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

[[gnu::constructor]] void RaiseSignalAtLoad() {
  const char* number = std::getenv("GPR_SIGNAL_AT_LOAD");
  if (number != nullptr && *number != '\0') std::raise(std::atoi(number));
}

bool g_raised_on_open = false;

// Raises the signal of GPR_SIGNAL_ON_OPEN the first time `path`, just
// opened, ends in GPR_SIGNAL_ON_OPEN_NAME.
void AfterOpen(const char* path) {
  if (g_raised_on_open || path == nullptr) return;
  const char* number = std::getenv("GPR_SIGNAL_ON_OPEN");
  const char* name = std::getenv("GPR_SIGNAL_ON_OPEN_NAME");
  if (number == nullptr || *number == '\0' || name == nullptr || *name == '\0') return;
  const size_t n = std::strlen(path), m = std::strlen(name);
  if (n < m || std::strcmp(path + n - m, name) != 0) return;
  g_raised_on_open = true;
  std::raise(std::atoi(number));
}

template <typename F>
F Next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

mode_t ModeOf(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using FopenFn = FILE* (*)(const char*, const char*);

int WrappedOpen(const char* symbol, const char* path, int flags, mode_t mode) {
  static OpenFn real_open = Next<OpenFn>("open");
  static OpenFn real_open64 = Next<OpenFn>("open64");
  const int fd = (std::strcmp(symbol, "open") == 0 ? real_open : real_open64)(path, flags, mode);
  if (fd >= 0) AfterOpen(path);
  return fd;
}

int WrappedOpenAt(const char* symbol, int dir, const char* path, int flags, mode_t mode) {
  static OpenAtFn real_openat = Next<OpenAtFn>("openat");
  static OpenAtFn real_openat64 = Next<OpenAtFn>("openat64");
  const int fd = (std::strcmp(symbol, "openat") == 0 ? real_openat : real_openat64)(dir, path, flags, mode);
  if (fd >= 0) AfterOpen(path);
  return fd;
}

FILE* WrappedFopen(const char* symbol, const char* path, const char* how) {
  static FopenFn real_fopen = Next<FopenFn>("fopen");
  static FopenFn real_fopen64 = Next<FopenFn>("fopen64");
  FILE* f = (std::strcmp(symbol, "fopen") == 0 ? real_fopen : real_fopen64)(path, how);
  if (f != nullptr) AfterOpen(path);
  return f;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return WrappedOpen("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return WrappedOpen("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return WrappedOpenAt("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return WrappedOpenAt("openat64", dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* how) { return WrappedFopen("fopen", path, how); }

FILE* fopen64(const char* path, const char* how) { return WrappedFopen("fopen64", path, how); }

}  // extern "C"
