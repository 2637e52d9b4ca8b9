// Built when giflib is not found: --record-frames says so.
#include "private/frames.h"

namespace display::detail {

std::unique_ptr<FrameRecorder> open_frame_recorder(const std::string&, std::string& error) {
  error = "this build has no GIF support (giflib), so --record-frames is not available";
  return nullptr;
}

}  // namespace display::detail
