// The window back end on SDL2: the screen in a window, scaled by a whole
// factor with square pixels; keys from the keyboard; the tone through the
// sound device. The only file that talks to SDL.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <vector>

#include "display/backends/backend.h"
#include "display/backends/key_mapping.h"

namespace display {

namespace {

namespace sc = key_mapping::scancode;
static_assert(sc::enter == SDL_SCANCODE_RETURN && sc::escape == SDL_SCANCODE_ESCAPE &&
              sc::backspace == SDL_SCANCODE_BACKSPACE && sc::tab == SDL_SCANCODE_TAB);
static_assert(sc::f1 == SDL_SCANCODE_F1 && sc::f10 == SDL_SCANCODE_F10 && sc::f11 == SDL_SCANCODE_F11 &&
              sc::f12 == SDL_SCANCODE_F12);
static_assert(sc::insert == SDL_SCANCODE_INSERT && sc::home == SDL_SCANCODE_HOME &&
              sc::page_up == SDL_SCANCODE_PAGEUP && sc::del == SDL_SCANCODE_DELETE && sc::end == SDL_SCANCODE_END &&
              sc::page_down == SDL_SCANCODE_PAGEDOWN);
static_assert(sc::right == SDL_SCANCODE_RIGHT && sc::left == SDL_SCANCODE_LEFT && sc::down == SDL_SCANCODE_DOWN &&
              sc::up == SDL_SCANCODE_UP);
static_assert(sc::keypad_enter == SDL_SCANCODE_KP_ENTER && sc::keypad_1 == SDL_SCANCODE_KP_1 &&
              sc::keypad_9 == SDL_SCANCODE_KP_9 && sc::keypad_0 == SDL_SCANCODE_KP_0 &&
              sc::keypad_period == SDL_SCANCODE_KP_PERIOD);

// A program's arithmetic faults live in the floating-point flags until the
// library looks at them; SDL's own arithmetic must neither raise nor clear one.
class KeepFloatingPointState {
 public:
  KeepFloatingPointState() { std::fegetenv(&saved_); }
  ~KeepFloatingPointState() { std::fesetenv(&saved_); }
  KeepFloatingPointState(const KeepFloatingPointState&) = delete;
  KeepFloatingPointState& operator=(const KeepFloatingPointState&) = delete;

 private:
  std::fenv_t saved_;
};

// The sound libraries below SDL write their complaints (no sound card, no
// server) straight to file descriptor 2; a program without sound goes on
// silently, so they go to the null device meanwhile.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

constexpr int audio_rate = 44100;

class SdlWindow final : public Backend {
 public:
  ~SdlWindow() override {
    KeepFloatingPointState keep;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Opens the window, or returns false with a one-line reason.
  bool open(const char* title, const Options& options, std::string& error) {
    KeepFloatingPointState keep;
    const bool driver_asked_for = is_set("SDL_VIDEODRIVER");
    if (!driver_asked_for) {
      if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                "use --headless to run without a window";
        return false;
      }
      // Only a display someone can see: never SDL's invisible fallbacks.
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    }
    // The software renderer straight into the window's own pixels: a few
    // times cheaper than the GL paths on a desktop without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A desktop program, not a game: leave the compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without one";
      return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driver_asked_for && (driver == "offscreen" || driver == "dummy")) {
      error = "no display to open a window on; use --headless to run without a window";
      return false;
    }

    int scale = options.scale;
    if (scale == 0) {
      // The largest whole factor that fits the desktop, at most 2.
      SDL_Rect desktop;
      scale = 1;
      if (SDL_GetDisplayUsableBounds(0, &desktop) == 0)
        scale = std::clamp(std::min(desktop.w / screen_width, desktop.h / screen_height), 1, 2);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                               screen_height * scale, flags);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without one";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
    // Whatever the window's size, the screen is shown at the largest whole
    // factor that fits, centred on black.
    SDL_RenderSetLogicalSize(renderer_, screen_width, screen_height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    for (int i = 0; i < 16; ++i) colours_[i] = 0xFF000000u | palette_rgb[i];
    SDL_StartTextInput();
    redraw();
    return true;
  }

  bool pump(std::deque<KeyString>& keys) override {
    KeepFloatingPointState keep;
    if (closed_) return false;
    SDL_PumpEvents();
    take_events(keys);
    return !closed_;
  }

  bool wait(std::deque<KeyString>& keys, int timeout_ms) override {
    KeepFloatingPointState keep;
    if (closed_) return false;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event, keys);
    take_events(keys);
    return !closed_;
  }

  void present(const Frame& frame) override {
    KeepFloatingPointState keep;
    if (closed_) return;
    if (!texture_ || frame.width != texture_width_ || frame.height != texture_height_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                   frame.height);
      texture_width_ = frame.width;
      texture_height_ = frame.height;
      if (!texture_) return;
    }
    void* target;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
    for (int row = 0; row < frame.height; ++row) {
      const std::uint8_t* from = frame.pixels + row * frame.width;
      auto* to = reinterpret_cast<std::uint32_t*>(static_cast<char*>(target) + row * pitch);
      for (int column = 0; column < frame.width; ++column) to[column] = colours_[from[column] & 15];
    }
    SDL_UnlockTexture(texture_);
    redraw();
  }

  bool tone(int hz, int duration_ms, std::deque<KeyString>& keys) override {
    KeepFloatingPointState keep;
    const Uint64 start = SDL_GetTicks64();
    queue_tone(hz, duration_ms);
    // The pause is timed by the clock, sound or no sound (the queue itself
    // runs dry about one buffer early), and the window lives meanwhile.
    for (;;) {
      const Uint64 elapsed = SDL_GetTicks64() - start;
      if (elapsed >= static_cast<Uint64>(duration_ms)) return true;
      if (!wait(keys, std::min<int>(16, duration_ms - static_cast<int>(elapsed)))) {
        if (audio_ != 0) SDL_ClearQueuedAudio(audio_);
        return false;
      }
    }
  }

 private:
  void take_events(std::deque<KeyString>& keys) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event, keys);
    if (stale_) redraw();
  }

  void handle(const SDL_Event& event, std::deque<KeyString>& keys) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          stale_ = true;
        break;
      case SDL_KEYDOWN: {
        const KeyString key =
            key_mapping::key_for_scancode(event.key.keysym.scancode, (event.key.keysym.mod & KMOD_NUM) != 0);
        if (!key.empty()) keys.push_back(key);
        break;
      }
      case SDL_TEXTINPUT:
        key_mapping::keys_for_text(event.text.text, keys);
        break;
      default:
        break;
    }
  }

  // Shows the last frame (again, after an expose or a resize).
  void redraw() {
    stale_ = false;
    if (closed_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
      // The 640 x 400 text screen sits in the middle of the 640 x 480 one.
      const SDL_Rect place = {0, (screen_height - texture_height_) / 2, texture_width_, texture_height_};
      SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    }
    SDL_RenderPresent(renderer_);
  }

  // Sound is set up at the first tone, apart from the video: a machine
  // without sound still gets its window.
  void queue_tone(int hz, int duration_ms) {
    if (!audio_tried_) {
      audio_tried_ = true;
      QuietStderr quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec wanted{};
        wanted.freq = audio_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
      }
    }
    if (audio_ == 0) return;
    // A square wave whose phase counts in 1/audio_rate cycles, so that the
    // pitch is hz on average where audio_rate / hz is no whole number.
    constexpr std::int16_t level = 6000;
    samples_.resize(static_cast<std::size_t>(audio_rate) * duration_ms / 1000);
    int phase = 0;
    for (auto& sample : samples_) {
      sample = phase < audio_rate / 2 ? level : -level;
      phase += hz;
      if (phase >= audio_rate) phase -= audio_rate;
    }
    SDL_QueueAudio(audio_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof samples_[0]));
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  std::uint32_t colours_[16] = {};
  bool closed_ = false;
  bool stale_ = false;
  bool audio_tried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace

bool window_available() { return true; }

std::unique_ptr<Backend> make_window_backend(const char* title, const Options& options, std::string& error) {
  auto window = std::make_unique<SdlWindow>();
  if (!window->open(title, options, error)) return nullptr;
  return window;
}

}  // namespace display
