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
#include <vector>

#include "display/core/palette.h"
#include "private/image_libraries.h"
#include "private/outputs.h"

namespace display::detail {

namespace {

// giflib's functions, once open_frame_recorder has loaded them.
const ImageLibraries& lib() {
  std::string no_error;
  return *image_libraries(no_error);
}

// Where giflib's bytes go: a buffer in front of our own descriptor, so that
// a write that fails keeps the system's reason (giflib's own file writes
// would only say that one failed).
struct Sink {
  int file = -1;
  int error = 0;  // errno of the first write that failed
  std::vector<GifByteType> buffer;

  bool flush() {
    std::size_t done = 0;
    while (error == 0 && done < buffer.size()) {
      const ssize_t n = write(file, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        error = n < 0 ? errno : EIO;
      else
        done += static_cast<std::size_t>(n);
    }
    buffer.clear();
    return error == 0;
  }
};

int write_to_sink(GifFileType* gif, const GifByteType* bytes, int length) {
  Sink& sink = *static_cast<Sink*>(gif->UserData);
  if (sink.error != 0 || sink.file < 0) return 0;  // failed, or its file given back
  sink.buffer.insert(sink.buffer.end(), bytes, bytes + length);
  if (sink.buffer.size() >= 65536 && !sink.flush()) return 0;
  return length;
}

// The system's reason where a write failed, else giflib's.
std::string reason_of(const Sink& sink, int code) {
  if (sink.error != 0) return std::strerror(sink.error);
  const char* text = lib().GifErrorString(code);
  return text ? text : "GIF error " + std::to_string(code);
}

// The file grows under a temporary name beside its target (kept in
// `temporary_`, empty for a device or pipe written as it stands) and is
// renamed into place once whole.
class GifRecorder final : public FrameRecorder {
 public:
  GifRecorder(GifFileType* gif, std::unique_ptr<Sink> sink, std::string path, std::string target, std::string temporary)
      : gif_(gif),
        sink_(std::move(sink)),
        path_(std::move(path)),
        target_(std::move(target)),
        temporary_(std::move(temporary)) {}
  ~GifRecorder() override {
    if (gif_) lib().EGifCloseFile(gif_, nullptr);
    if (sink_->file >= 0) close(sink_->file);
    if (!temporary_.empty()) drop_replacement(temporary_, animation_slot);
  }
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  bool start() {
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = {static_cast<GifByteType>(palette_rgb[i] >> 16), static_cast<GifByteType>(palette_rgb[i] >> 8),
                    static_cast<GifByteType>(palette_rgb[i])};
    ColorMapObject* map = lib().GifMakeMapObject(16, colours);
    if (!map) return false;
    lib().EGifSetGifVersion(gif_, true);
    const bool written = lib().EGifPutScreenDesc(gif_, screen_width, screen_height, 4, 0, map) == GIF_OK;
    lib().GifFreeMapObject(map);
    if (!written) return false;
    // Played over and over (the application extension browsers know).
    static const GifByteType loop_name[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    return lib().EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           lib().EGifPutExtensionBlock(gif_, 11, loop_name) == GIF_OK &&
           lib().EGifPutExtensionBlock(gif_, 3, loop_forever) == GIF_OK &&
           lib().EGifPutExtensionTrailer(gif_) == GIF_OK;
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
    const bool closed = lib().EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (!failed_ && (!closed || !sink_->flush())) {
      failed_ = true;
      code_ = code;
    }
    // Durable before the rename puts it in the older one's place.
    if (!failed_ && !temporary_.empty() && fsync(sink_->file) != 0) {
      failed_ = true;
      sink_->error = errno;
    }
    if (sink_->file >= 0 && close(sink_->file) != 0 && !failed_) {
      failed_ = true;
      sink_->error = errno;
    }
    sink_->file = -1;
    if (!failed_ && !temporary_.empty()) {
      if (!put_in_place(temporary_, target_, animation_slot)) {
        failed_ = true;
        sink_->error = errno;
      }
      temporary_.clear();
    }
    if (failed_) {
      give_back();
      error = "cannot write animation " + shown_name(path_) + ": " + reason_of(*sink_, code_);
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
    const auto length = lib().EGifGCBToExtension(&control, extension);
    if (lib().EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
        lib().EGifPutImageDesc(gif_, rect_.left, rect_.top, rect_.width, rect_.height, false, nullptr) != GIF_OK) {
      fail();
      return;
    }
    for (int row = rect_.top; row < rect_.top + rect_.height; ++row) {
      GifPixelType* line = &pending_[row * screen_width + rect_.left];
      if (lib().EGifPutLine(gif_, line, rect_.width) != GIF_OK) {
        fail();
        return;
      }
    }
  }

  // The first failure's reason is the one reported. The file is lost: its
  // space is given back at once (on a full disk the other outputs still
  // find room), and nothing more is written.
  void fail() {
    failed_ = true;
    code_ = gif_->Error;
    give_back();
  }

  void give_back() {
    if (temporary_.empty()) return;
    if (sink_->file >= 0) close(sink_->file);
    sink_->file = -1;
    drop_replacement(temporary_, animation_slot);
    temporary_.clear();
  }

  GifFileType* gif_;
  std::unique_ptr<Sink> sink_;
  std::string path_, target_, temporary_;
  Pixels pending_{};  // the frame not yet written: its delay is still growing
  bool has_pending_ = false;
  int pending_cs_ = 0;
  Rect rect_{};
  bool failed_ = false;
  int code_ = 0;
};

}  // namespace

std::unique_ptr<FrameRecorder> open_frame_recorder(const std::string& path, std::string& error) {
  std::string reason;
  if (!image_libraries(reason)) {
    error = "cannot write animation " + shown_name(path) + ": " + reason;
    return nullptr;
  }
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
  if (file < 0) {
    error = "cannot write animation " + shown_name(path) + ": " + std::strerror(errno);
    return nullptr;
  }
  auto sink = std::make_unique<Sink>();
  sink->file = file;
  int code = 0;
  GifFileType* gif = lib().EGifOpen(sink.get(), write_to_sink, &code);
  if (!gif) {
    error = "cannot write animation " + shown_name(path) + ": " + reason_of(*sink, code);
    close(file);
    if (!temporary.empty()) drop_replacement(temporary, animation_slot);
    return nullptr;
  }
  Sink& written = *sink;
  auto recorder = std::make_unique<GifRecorder>(gif, std::move(sink), path, target, temporary);
  if (!recorder->start()) {
    error = "cannot write animation " + shown_name(path) + ": " + reason_of(written, gif->Error);
    return nullptr;
  }
  return recorder;
}

}  // namespace display::detail
