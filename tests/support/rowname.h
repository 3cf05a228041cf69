#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>

// A parameterised test's name from its row's name, so that a failing row names itself in the
// test list: letters and digits kept, each word capitalised, everything else dropped
// ("line of dashes" -> "LineOfDashes", "2:6: Module expected." -> "2_6ModuleExpected").
inline std::string rowName(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += wordStart ? char(std::toupper(u)) : c;
      wordStart = false;
    } else {
      if (c == ':' && !name.empty() && name.back() != '_' &&
          std::isdigit(static_cast<unsigned char>(name.back())))
        name += '_';
      wordStart = true;
    }
  }
  return name.empty() ? std::string("Unnamed") : name;
}

// rowName for tables whose rows may share a name (error rows named after their message): the
// second row of a name gets "_2", the third "_3". Keep one instance per table.
class RowNames {
public:
  std::string operator()(std::string_view text) {
    std::string name = rowName(text);
    const int seen = ++m_seen[name];
    return seen == 1 ? name : name + "_" + std::to_string(seen);
  }

private:
  std::map<std::string, int> m_seen;
};
