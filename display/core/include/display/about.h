// What a program says of itself: --help, the manual page and the web page's
// list show it.
#pragma once

namespace display {

struct About {
  const char* name;
  const char* draws;  // what it draws
  const char* input;  // what it asks for and which keys it takes
};

}  // namespace display
