// mkfon: converts Hershey glyph data (".jhf") into PLOTKIT's stroke fonts.
//
//   mkfon SOURCE.jhf OUT.fon            a font file for pk_select_font
//   mkfon --builtin SOURCE.jhf OUT.inc  the library's built-in font array
//
// Exit status 0 when the output was written, 1 otherwise (with a message
// and no output file).
#include <cstdio>
#include <string>
#include <vector>

#include "mkfon_jhf.h"
#include "platform.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "mkfon: %s\n", message.c_str());
  return 1;
}

bool ReadWhole(const std::string& name, std::string& text) {
  FILE* fp = OpenFile(name, "rb");
  if (fp == nullptr) return false;
  const int64_t size = StreamSize(fp);
  // Hershey sources are small text files; anything larger is not one.
  if (size < 0 || size > (int64_t(64) << 20)) {
    std::fclose(fp);
    return false;
  }
  text.assign(size_t(size), '\0');
  const size_t got = std::fread(text.data(), 1, text.size(), fp);
  const bool ok = got == text.size() && std::ferror(fp) == 0;
  std::fclose(fp);
  return ok;
}

// Writes under a temporary name that takes the output's name when all went well.
bool WriteWhole(const std::string& name, const void* data, size_t n) {
  OutputFile out;
  return out.Open(name) && out.Write(data, n) && out.Commit();
}

std::string BaseName(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The usage text: to standard error after a mistake, to standard output
// when asked for.
void Usage(std::FILE* to) {
  std::fprintf(to, "Usage: mkfon SOURCE.jhf OUT.fon\n       mkfon --builtin SOURCE.jhf OUT.inc\n");
}

bool IsMkfonOption(std::string_view word) { return word == "--builtin"; }

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, [] { Usage(stdout); }, [] { Usage(stderr); }, 1, IsMkfonOption))
    return *end;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool builtin = false;
  if (!args.empty() && args[0] == "--builtin") {
    builtin = true;
    args.erase(args.begin());
  }
  if (args.size() != 2) {
    Usage(stderr);
    return 1;
  }
  const std::string& source = args[0];
  const std::string& out = args[1];
  std::string text, error;
  if (!ReadWhole(source, text)) return Fail("cannot read " + source);
  std::vector<JhfGlyph> glyphs;
  if (!ReadJhfGlyphs(text, glyphs, error)) return Fail(source + ": " + error);
  bool written = false;
  if (builtin) {
    std::string inc;
    if (!BuildBuiltinFont(glyphs, BaseName(source), inc, error)) return Fail(source + ": " + error);
    written = WriteWhole(out, inc.data(), inc.size());
  } else {
    std::vector<uint8_t> bytes;
    if (!BuildFontFile(glyphs, bytes, error)) return Fail(source + ": " + error);
    written = WriteWhole(out, bytes.data(), bytes.size());
  }
  if (!written) return Fail("cannot write " + out);
  return 0;
}
