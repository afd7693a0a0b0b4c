// Prints the keywords of one program's command-file table, one a line, each
// with the kind of its value ("name kind"), so that the keyword sweep sets
// exactly the keywords the program reads and knows which of them are reals.
#include <cstdio>

#include "cmd_reader.h"
#include KEYWORD_HEADER

int main() {
  const auto names = KEYWORD_NAMES();
  const auto kinds = KEYWORD_KINDS();
  if (names.size() != kinds.size()) return 1;
  for (size_t i = 0; i < names.size(); ++i) std::printf("%s %s\n", names[i].c_str(), CmdValueKindName(kinds[i]));
  return 0;
}
