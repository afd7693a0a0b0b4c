// Loaded ahead of a program (LD_PRELOAD) by the start-up tests: raises the
// signal numbered by $GPR_SIGNAL_AT_LOAD while the program's libraries are
// being initialised, before any initialiser of the program itself and
// before its main runs, as a Ctrl-C that comes while a slow start loads.
#include <csignal>
#include <cstdlib>

namespace {

[[gnu::constructor]] void RaiseSignalAtLoad() {
  const char* number = std::getenv("GPR_SIGNAL_AT_LOAD");
  if (number != nullptr && *number != '\0') std::raise(std::atoi(number));
}

}  // namespace
