// Prints the keywords of one program's command-file table, one a line, so
// that the keyword sweep sets exactly the keywords the program reads.
#include <cstdio>

#include KEYWORD_HEADER

int main() {
  for (const std::string& name : KEYWORD_NAMES()) std::printf("%s\n", name.c_str());
  return 0;
}
