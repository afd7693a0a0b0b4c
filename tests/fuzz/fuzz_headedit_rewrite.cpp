// HEADEDIT's whole run on a fresh copy of the input's file, edit.dzt: the
// header block read and checked, the change and the header written back
// into the file, flushed and read again.  The input's first byte chooses the
// form: even, one field from the command line (the field from the byte, the
// value the text up to the first line end); odd, the dialogue with that text
// as the keys typed.  The file is what follows the first line end.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "headedit.h"

GPR_FUZZ_TARGET() {
  if (size < 1) return;
  static constexpr int kFields[] = {0, 2, 3, 5, 6, 7, 8, 9, 10, 19, 20, 21, 22};
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t eol = rest.find('\n');
  if (eol == std::string_view::npos) return;
  const std::string_view text = rest.substr(0, eol);
  const std::string_view file = rest.substr(eol + 1);
  const std::string path = FuzzWriteFile("edit.dzt", file);
  char program[] = "headedit";
  if ((data[0] & 1) == 0) {
    std::string field = std::to_string(kFields[(data[0] >> 1) % 13]);
    std::string value(text);
    char* argv[] = {program, const_cast<char*>(path.c_str()), field.data(), value.data(), nullptr};
    headedit::RunHeadedit(4, argv);
  } else {
    char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
    FuzzWithKeys(text, [&] { headedit::RunHeadedit(2, argv); });
  }
}
