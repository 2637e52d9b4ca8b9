// A picture to show: colour numbers (0..15), width x height, row by row.
#pragma once

#include <cstdint>

namespace display {

// The 640 x 480 graphics screen, or the 640 x 400 text screen.
struct Frame {
  const std::uint8_t* pixels;
  int width;
  int height;
};

}  // namespace display
