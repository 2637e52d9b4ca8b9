// The frame a port has on its window, kept so that a new frame sends only
// what it changes: the band of rows from the first to the last that differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/core/frame.h"

namespace display {

class ShownFrame {
 public:
  // The rows a new frame asks to draw, first to last (none when first >
  // last); all of them, with `resized`, when the frame's size changed.
  struct Rows {
    int first, last;
    bool resized = false;
  };

  // Takes the frame in and returns the rows that differ from the one before.
  Rows take(const Frame& frame) {
    const std::size_t size = static_cast<std::size_t>(frame.width) * frame.height;
    if (frame.width != width_ || frame.height != height_) {
      pixels_.assign(frame.pixels, frame.pixels + size);
      width_ = frame.width;
      height_ = frame.height;
      return {0, height_ - 1, true};
    }
    int first = 0, last = frame.height - 1;
    const auto row_differs = [&](int row) {
      const std::size_t at = static_cast<std::size_t>(row) * frame.width;
      return std::memcmp(frame.pixels + at, pixels_.data() + at, frame.width) != 0;
    };
    while (first <= last && !row_differs(first)) ++first;
    if (first > last) return {first, last};
    while (!row_differs(last)) --last;
    std::memcpy(pixels_.data() + static_cast<std::size_t>(first) * frame.width,
                frame.pixels + static_cast<std::size_t>(first) * frame.width,
                static_cast<std::size_t>(last - first + 1) * frame.width);
    return {first, last};
  }

  const std::uint8_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::vector<std::uint8_t> pixels_;  // the frame on the window
  int width_ = 0, height_ = 0;
};

}  // namespace display
