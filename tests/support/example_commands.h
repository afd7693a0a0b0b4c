// Command files of examples/ adapted to a test's own files.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The text of examples/<example> with the line of each key in `set` (and
// the continuation lines of a list it starts) replaced by "key = value".
std::string ExampleCommands(const std::string& example,
                            const std::vector<std::pair<std::string, std::string>>& set);
