// Running the system Python for checks against independent readers.
#include "python_check.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The module list is spliced into single quotes of a shell command; a failed import, like any
// nonzero exit, gives false.
bool PythonHasModules(const std::string& modules) {
  if (!PathExists(kCheckPython)) return false;
  std::string cmd = std::string(kCheckPython) + " -c 'import " + modules + "' > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Each call overwrites check.py, out.txt and err.txt in `dir`; `out` is filled even when the
// script fails.
bool RunPython(const TempDir& dir, const std::string& script, std::string* out) {
  WriteFileText(dir.File("check.py"), script);
  std::string cmd = std::string(kCheckPython) + " " + dir.File("check.py") + " > " + dir.File("out.txt") + " 2> " +
                    dir.File("err.txt");
  int rc = std::system(cmd.c_str());
  *out = ReadFileText(dir.File("out.txt"));
  if (rc != 0) ADD_FAILURE() << "python failed: " << ReadFileText(dir.File("err.txt"));
  return rc == 0;
}
