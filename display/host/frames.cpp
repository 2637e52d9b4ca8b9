// The animated GIF of --record-frames, written with giflib: the 16-colour
// palette as the global colour table, and from the second frame on only the
// rectangle that changed, drawn over the frame before it.
#include "private/frames.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "display/palette.h"

namespace display::detail {

namespace {

class GifRecorder final : public FrameRecorder {
 public:
  GifRecorder(GifFileType* gif, std::string path) : gif_(gif), path_(std::move(path)) {}
  ~GifRecorder() override {
    if (gif_) EGifCloseFile(gif_, nullptr);
  }
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  bool start() {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = {static_cast<GifByteType>(palette_rgb[i] >> 16), static_cast<GifByteType>(palette_rgb[i] >> 8),
                    static_cast<GifByteType>(palette_rgb[i])};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    if (!map) return false;
    EGifSetGifVersion(gif_, true);
    const bool written = EGifPutScreenDesc(gif_, screen_width, screen_height, 4, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!written) return false;
    // Played over and over (the application extension browsers know).
    static const GifByteType loop_name[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 11, loop_name) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 3, loop_forever) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  void add(const Pixels& pixels, int cs) override {
    if (has_pending_) {
      // The rows and columns that differ from the frame before.
      int top = 0, bottom = screen_height - 1;
      const auto row_differs = [&](int row) {
        return std::memcmp(&pixels[row * screen_width], &pending_[row * screen_width], screen_width) != 0;
      };
      while (top <= bottom && !row_differs(top)) ++top;
      if (top > bottom) {
        pending_cs_ += cs;
        return;
      }
      while (!row_differs(bottom)) --bottom;
      int left = screen_width - 1, right = 0;
      for (int row = top; row <= bottom; ++row) {
        const std::uint8_t* now = &pixels[row * screen_width];
        const std::uint8_t* before = &pending_[row * screen_width];
        for (int x = 0; x < left; ++x)
          if (now[x] != before[x]) left = x;
        for (int x = screen_width - 1; x > right; --x)
          if (now[x] != before[x]) right = x;
      }
      flush();
      rect_ = {left, top, right - left + 1, bottom - top + 1};
    } else {
      rect_ = {0, 0, screen_width, screen_height};
    }
    pending_ = pixels;
    pending_cs_ = cs;
    has_pending_ = true;
  }

  bool finish(std::string& error) override {
    if (has_pending_) {
      pending_cs_ = std::max(pending_cs_, last_frame_cs);
      flush();
    }
    int code = 0;
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (failed_ || !closed) {
      error = "cannot write " + path_;
      return false;
    }
    return true;
  }

 private:
  struct Rect {
    int left, top, width, height;
  };

  void flush() {
    if (failed_) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::min(pending_cs_, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif_, rect_.left, rect_.top, rect_.width, rect_.height, false, nullptr) != GIF_OK) {
      failed_ = true;
      return;
    }
    for (int row = rect_.top; row < rect_.top + rect_.height; ++row) {
      GifPixelType* line = &pending_[row * screen_width + rect_.left];
      if (EGifPutLine(gif_, line, rect_.width) != GIF_OK) {
        failed_ = true;
        return;
      }
    }
  }

  GifFileType* gif_;
  std::string path_;
  Pixels pending_{};  // the frame not yet written: its delay is still growing
  bool has_pending_ = false;
  int pending_cs_ = 0;
  Rect rect_{};
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<FrameRecorder> open_frame_recorder(const std::string& path, std::string& error) {
  // Opened here with the usual permissions (giflib's own open makes the file
  // readable by its owner only); giflib closes it.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int code = 0;
  GifFileType* gif = file >= 0 ? EGifOpenFileHandle(file, &code) : nullptr;
  if (!gif) {
    if (file >= 0) close(file);
    error = "cannot write " + path;
    return nullptr;
  }
  auto recorder = std::make_unique<GifRecorder>(gif, path);
  if (!recorder->start()) {
    error = "cannot write " + path;
    return nullptr;
  }
  return recorder;
}

}  // namespace display::detail
