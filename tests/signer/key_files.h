// Reading the key files ead-keygen writes and the build takes (ead-private.key,
// ead-public.key): each holds two hexadecimal values, one per line, after "#"
// comment lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zel::test {

struct KeyFile {
  bool read = false;                // the file could be read
  std::vector<std::string> values;  // its value lines, without line breaks
};

inline KeyFile ReadKeyFile(const std::string& path) {
  KeyFile file;
  std::string content;
  file.read = platform::Current().ReadWholeFile(path, &content);
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    file.values.push_back(line);
  }
  return file;
}

}  // namespace zel::test
