// A program's glosses (About::glosses) as pairs: what it prints on the
// screen and what that means in English, in the order written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace display {

struct Gloss {
  std::string text;     // as the program prints it
  std::string meaning;  // in English
};

// The lines "TEXT = MEANING" of `glosses`; a line without " = " is left out.
inline std::vector<Gloss> glosses_of(std::string_view glosses) {
  std::vector<Gloss> pairs;
  while (!glosses.empty()) {
    const std::size_t end = glosses.find('\n');
    const std::string_view line = glosses.substr(0, end);
    glosses = end == std::string_view::npos ? std::string_view() : glosses.substr(end + 1);
    const std::size_t is = line.find(" = ");
    if (is != std::string_view::npos)
      pairs.push_back({std::string(line.substr(0, is)), std::string(line.substr(is + 3))});
  }
  return pairs;
}

}  // namespace display
