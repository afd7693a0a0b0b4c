/*
 * Copies an example command file line by line, writing "key = value" in place of each line that
 * starts with a key of `set` followed by a space or '='. The indented lines that follow such a
 * line are dropped.
 */
#include "example_commands.h"

#include "testsupport.h"

std::string ExampleCommands(const std::string& example,
                            const std::vector<std::pair<std::string, std::string>>& set) {
  const std::string text = ReadFileText(std::string(GPR_SOURCE_DIR) + "/examples/" + example);
  std::string out;
  size_t at = 0;
  bool in_replaced = false;  // continuation lines of a replaced list go with it
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (in_replaced && !line.empty() && (line[0] == ' ' || line[0] == '\t')) continue;
    in_replaced = false;
    for (const auto& [key, value] : set)
      if (line.rfind(key + " ", 0) == 0 || line.rfind(key + "=", 0) == 0) {
        out += key + " = " + value + "\n";
        in_replaced = true;
      }
    if (!in_replaced) out += line + "\n";
  }
  return out;
}
