// An animation of a run: the screen as an animated GIF, one frame at a fixed
// pace of key polls, one at every wait for a key and one at the end.
// Internal to the display library.
#pragma once

#include <memory>
#include <string>

#include "display/core/palette.h"

namespace display::detail {

// How long a frame stands, in hundredths of a second.
inline constexpr int frame_cs = 4;         // a frame taken while drawing
inline constexpr int wait_frame_cs = 150;  // the screen at a wait for a key
inline constexpr int last_frame_cs = 300;  // the end, before it starts again

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // Adds the screen as it is now, standing for `cs` hundredths of a second.
  // A screen equal to the last one only makes that one stand longer.
  virtual void add(const Pixels& pixels, int cs) = 0;
  // Writes the last frame and closes the file; false with a message when
  // the file could not be written.
  virtual bool finish(std::string& error) = 0;
};

// Opens the file, or returns nullptr with a one-line reason.
std::unique_ptr<FrameRecorder> open_frame_recorder(const std::string& path, std::string& error);

}  // namespace display::detail
