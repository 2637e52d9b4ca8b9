// The animated GIF of --record-frames, written with giflib: the 16-colour
// palette as the global colour table, and from the second frame on only the
// rectangle that changed, drawn over the frame before it.
#include "private/frames.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "display/palette.h"
#include "private/outputs.h"

namespace display::detail {

namespace {

// giflib's reason for a failed call, or the system's where giflib only
// says that a write failed.
std::string reason_of(int code, int system_error) {
  if ((code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_CLOSE_FAILED || code == 0) && system_error != 0)
    return std::strerror(system_error);
  const char* text = GifErrorString(code);
  return text ? text : "GIF error " + std::to_string(code);
}

// The file grows under a temporary name beside its target (kept in
// `temporary_`, empty for a device or pipe written as it stands) and is
// renamed into place once whole.
class GifRecorder final : public FrameRecorder {
 public:
  GifRecorder(GifFileType* gif, std::string path, std::string target, std::string temporary, int file)
      : gif_(gif), path_(std::move(path)), target_(std::move(target)), temporary_(std::move(temporary)), file_(file) {}
  ~GifRecorder() override {
    if (gif_) EGifCloseFile(gif_, nullptr);
    if (file_ >= 0) close(file_);
    if (!temporary_.empty()) drop_replacement(temporary_, animation_slot);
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
    errno = 0;
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (!failed_ && !closed) {
      failed_ = true;
      code_ = code;
      system_error_ = errno;
    }
    // giflib has closed its own descriptor; ours (the same file) makes it
    // durable before the rename.
    if (!failed_ && !temporary_.empty() && fsync(file_) != 0) {
      failed_ = true;
      system_error_ = errno;
    }
    close(file_);
    file_ = -1;
    if (!failed_ && !temporary_.empty()) {
      if (!put_in_place(temporary_, target_, animation_slot)) {
        failed_ = true;
        system_error_ = errno;
      }
      temporary_.clear();
    }
    if (failed_) {
      error = "cannot write animation " + shown_name(path_) + ": " + reason_of(code_, system_error_);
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
    errno = 0;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif_, rect_.left, rect_.top, rect_.width, rect_.height, false, nullptr) != GIF_OK) {
      fail();
      return;
    }
    for (int row = rect_.top; row < rect_.top + rect_.height; ++row) {
      GifPixelType* line = &pending_[row * screen_width + rect_.left];
      if (EGifPutLine(gif_, line, rect_.width) != GIF_OK) {
        fail();
        return;
      }
    }
  }

  // The first failure's reason is the one reported.
  void fail() {
    failed_ = true;
    code_ = gif_->Error;
    system_error_ = errno;
  }

  GifFileType* gif_;
  std::string path_, target_, temporary_;
  int file_;          // a descriptor of our own on the file giflib writes
  Pixels pending_{};  // the frame not yet written: its delay is still growing
  bool has_pending_ = false;
  int pending_cs_ = 0;
  Rect rect_{};
  bool failed_ = false;
  int code_ = 0, system_error_ = 0;
};

}  // namespace

std::unique_ptr<FrameRecorder> open_frame_recorder(const std::string& path, std::string& error) {
  const std::string target = output_target(path);
  std::string temporary;
  int file;
  if (written_as_it_stands(target)) {
    // A device or pipe; a pipe no one reads is refused, not waited for.
    file = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0) fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
  } else {
    // With the usual permissions (giflib's own open makes the file readable
    // by its owner only).
    file = create_replacement(target, temporary, animation_slot);
  }
  const int system_error = errno;
  const int own = file >= 0 ? dup(file) : -1;
  int code = 0;
  GifFileType* gif = own >= 0 ? EGifOpenFileHandle(own, &code) : nullptr;
  if (!gif) {
    error = "cannot write animation " + shown_name(path) + ": " +
            (file < 0 ? std::strerror(system_error) : reason_of(code, errno));
    if (own >= 0) close(own);
    if (file >= 0) close(file);
    if (!temporary.empty()) drop_replacement(temporary, animation_slot);
    return nullptr;
  }
  auto recorder = std::make_unique<GifRecorder>(gif, path, target, temporary, file);
  if (!recorder->start()) {
    error = "cannot write animation " + shown_name(path) + ": " + reason_of(gif->Error, errno);
    return nullptr;
  }
  return recorder;
}

}  // namespace display::detail
