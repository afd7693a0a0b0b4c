// Running the system Python for checks against independent readers.
#pragma once

#include <string>

#include "testsupport.h"

// The interpreter the checks use.
inline constexpr const char* kCheckPython = "/usr/bin/python3";

// True when the interpreter exists and imports `modules` (a Python import
// list such as "segyio" or "numpy, scipy.signal").
bool PythonHasModules(const std::string& modules);

// Runs `script` in folder `dir`; its standard output goes to `out`.  False
// (and a test failure naming the error output) when the script failed.
bool RunPython(const TempDir& dir, const std::string& script, std::string* out);
