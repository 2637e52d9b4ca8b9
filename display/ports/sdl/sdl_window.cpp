// The SDL2 port: the screen in a window, scaled by a whole factor with
// square pixels; keys from the keyboard; the tone through the sound device.
// The only file that talks to SDL.
//
// The screen is drawn into the window's own pixels (SDL's window surface),
// and only the rows that changed since the last frame are converted and
// sent: while a picture is drawn that is a narrow band, so the window costs
// little time.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#if defined(HAVE_X11)
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "display/core/palette.h"
#include "display/ports/port.h"
#include "display/ports/shown_frame.h"
#include "display/screen.h"
#include "display/shown_text.h"
#include "key_codes.h"

namespace display {

namespace {

namespace sc = sdl_keys::sdl_scancode;
static_assert(sc::letter_h == SDL_SCANCODE_H && sc::letter_l == SDL_SCANCODE_L && sc::letter_p == SDL_SCANCODE_P &&
              sc::letter_s == SDL_SCANCODE_S && sc::letter_y == SDL_SCANCODE_Y && sc::letter_z == SDL_SCANCODE_Z);
static_assert(sc::digit_0 == SDL_SCANCODE_0 && sc::minus == SDL_SCANCODE_MINUS && sc::equals == SDL_SCANCODE_EQUALS);
static_assert(sc::enter == SDL_SCANCODE_RETURN && sc::escape == SDL_SCANCODE_ESCAPE &&
              sc::backspace == SDL_SCANCODE_BACKSPACE && sc::tab == SDL_SCANCODE_TAB);
static_assert(sc::f1 == SDL_SCANCODE_F1 && sc::f10 == SDL_SCANCODE_F10 && sc::f11 == SDL_SCANCODE_F11 &&
              sc::f12 == SDL_SCANCODE_F12 && sc::pause == SDL_SCANCODE_PAUSE);
static_assert(sc::insert == SDL_SCANCODE_INSERT && sc::home == SDL_SCANCODE_HOME &&
              sc::page_up == SDL_SCANCODE_PAGEUP && sc::del == SDL_SCANCODE_DELETE && sc::end == SDL_SCANCODE_END &&
              sc::page_down == SDL_SCANCODE_PAGEDOWN);
static_assert(sc::right == SDL_SCANCODE_RIGHT && sc::left == SDL_SCANCODE_LEFT && sc::down == SDL_SCANCODE_DOWN &&
              sc::up == SDL_SCANCODE_UP);
static_assert(sc::keypad_minus == SDL_SCANCODE_KP_MINUS && sc::keypad_plus == SDL_SCANCODE_KP_PLUS &&
              sc::keypad_enter == SDL_SCANCODE_KP_ENTER && sc::keypad_1 == SDL_SCANCODE_KP_1 &&
              sc::keypad_9 == SDL_SCANCODE_KP_9 && sc::keypad_0 == SDL_SCANCODE_KP_0 &&
              sc::keypad_period == SDL_SCANCODE_KP_PERIOD);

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

// When the X server goes away, Xlib calls its I/O error handler from deep
// within some SDL call, and ends the process when the handler returns. Ours
// jumps back instead to the back end's entry that made the call (only plain
// C frames lie in between), which then reports the window as gone; SDL and
// Xlib are not called again.
std::jmp_buf* lost_display_return = nullptr;

#if defined(HAVE_X11)
int on_lost_display(::Display*) {
  if (lost_display_return) std::longjmp(*lost_display_return, 1);
  return 0;  // Xlib ends the process
}

// Another client may destroy the window (a window manager's close, an
// `xdotool windowclose`): every request SDL still makes on it then fails
// with BadWindow or BadDrawable, which Xlib's own handler takes for fatal.
// Ours notes the window as gone (the port then reports it closed) and
// hands every other error to the handler it replaced.
::Window watched_window = 0;
bool watched_window_gone = false;
XErrorHandler previous_error_handler = nullptr;

int on_x_error(::Display* display, XErrorEvent* error) {
  if (watched_window != 0 && error->resourceid == watched_window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    watched_window_gone = true;
    return 0;
  }
  return previous_error_handler ? previous_error_handler(display, error) : 0;
}
#endif

class SdlWindow final : public Port {
 public:
  ~SdlWindow() override {
    if (!lost_.empty()) return;  // nothing of SDL may be touched again
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (window_) SDL_DestroyWindow(window_);
#if defined(HAVE_X11)
    // Destroying a window another client destroyed first fails: the error
    // is taken here, by our handler, before SDL_Quit puts Xlib's own back
    // and closes the connection.
    if (x_display_) guarded([&] { XSync(x_display_, False); });
    if (!lost_.empty()) return;
    if (previous_io_error_handler_) XSetIOErrorHandler(previous_io_error_handler_);
#endif
    SDL_Quit();
#if defined(HAVE_X11)
    if (watching_errors_) {
      XSetErrorHandler(previous_error_handler);
      watched_window = 0;
      watched_window_gone = false;
      previous_error_handler = nullptr;
    }
#endif
  }

  // Opens the window, or returns false with a one-line reason.
  bool open(const PortOptions& options, std::string& error) {
    const bool driver_asked_for = is_set("SDL_VIDEODRIVER");
    if (!driver_asked_for) {
      if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        error =
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "use --headless to run without a window";
        return false;
      }
      // Only the display the session has, never SDL's invisible fallbacks
      // (nor a probe of the other kind of display, which complains on stderr).
      const bool x11 = is_set("DISPLAY"), wayland = is_set("WAYLAND_DISPLAY");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    }
    // A desktop program, not a game: leave the compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Ctrl+C and the like are the library's to handle (the run ends with its
    // files written), not a close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const char* display = std::getenv("DISPLAY");
      error = std::string("cannot open a window on the display") + (display ? " " + shown_value(display) : "") + " (" +
              SDL_GetError() + "); use --headless to run without one";
      return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driver_asked_for && (driver == "offscreen" || driver == "dummy")) {
      error = "no display to open a window on; use --headless to run without a window";
      return false;
    }
    // On X11 the window's pixels are plain shared memory; SDL's default puts
    // GL behind them, which costs several times as much where GL is emulated
    // in software. (Wayland has no plain window pixels in SDL 2: GL it is.)
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    name_ = options.title;
    // By default the largest whole factor that fits the desktop, at most 2;
    // a larger one asked for is cut down to what fits, with a note.
    int scale = options.scale;
    SDL_Rect desktop;
    const bool desktop_known = SDL_GetDisplayUsableBounds(0, &desktop) == 0;
    const int fits = desktop_known ? std::max(1, std::min(desktop.w / screen_width, desktop.h / screen_height)) : 8;
    if (scale == 0) {
      scale = std::min(fits, 2);
    } else if (scale > fits && !options.fullscreen) {
      std::cerr << name_ << ": --scale " << scale << " is too large for the desktop (" << desktop.w << " x "
                << desktop.h << "): using " << fits << '\n';
      scale = fits;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               screen_width * scale, screen_height * scale, flags);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
      error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without one";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
    SDL_StartTextInput();
    set_title(name_);
    redraw();
#if defined(HAVE_X11)
    if (driver == "x11") {
      previous_io_error_handler_ = XSetIOErrorHandler(on_lost_display);
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        x_display_ = info.info.x11.display;
        x_window_ = info.info.x11.window;
        // The server's word that the window was destroyed comes as an X
        // event, which SDL passes on only as a window-manager event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        watched_window = x_window_;
        watched_window_gone = false;
        previous_error_handler = XSetErrorHandler(on_x_error);
        watching_errors_ = true;
      }
    }
#endif
    return true;
  }

  PortCadence cadence() const override { return {1, 16, true}; }

  bool events(PortEvents& events) override {
    if (closed_) return false;
    guarded([&] {
      SDL_PumpEvents();
      take_events(events);
    });
    return !closed_;
  }

  // SDL is asked for its events only when the window's connection says it
  // has some: a wait that meets none costs a look at the connection and the
  // time asleep. (One that may not wait at all takes what there is.)
  bool wait(PortEvents& events, int timeout_ms) override {
    const Uint64 until = SDL_GetTicks64() + timeout_ms;
    for (bool woken = timeout_ms <= 0; !closed_;) {
      bool met = false;
      if (woken) {
        guarded([&] {
          SDL_PumpEvents();
          met = take_events(events);
        });
      }
      const Uint64 now = SDL_GetTicks64();
      if (closed_ || met || now >= until) break;
      woken = wait_for_events(static_cast<int>(until - now));
    }
    return !closed_;
  }

  void present(const Frame& frame) override {
    guarded([&] { show(frame); });
  }

  std::string lost() const override { return lost_; }

  void tone(int hz, int duration_ms) override { queue_tone(hz, duration_ms); }

  bool set_clipboard(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  void set_title(const std::string& title) override {
    if (title == title_ || closed_) return;
    title_ = title;
    guarded([&] { SDL_SetWindowTitle(window_, title_.c_str()); });
  }

  void set_fullscreen(bool on) override {
    if (closed_) return;
    guarded([&] { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); });
    stale_ = true;
  }

 private:
  // Waits until the window's connection has something to read, timeout_ms
  // at most, and says whether there may be events to take: at once when SDL
  // or Xlib holds some already (SDL queues some of its own, after a change
  // to fullscreen say). The connection's socket is watched rather than
  // SDL_WaitEventTimeout used: while that waits, every event SDL queues
  // sends a wake-up message to the window over a second connection, and
  // one that reaches the server after the window is gone (the program ended
  // right after the key) is a fatal X error. Without X (Wayland) it sleeps
  // in steps of 5 ms.
  bool wait_for_events(int timeout_ms) {
    if (stale_ || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0) return true;
#if defined(HAVE_X11)
    if (x_display_) {
      int queued = 0;
      guarded([&] { queued = XPending(x_display_); });
      if (closed_ || queued > 0) return true;
      pollfd connection = {ConnectionNumber(x_display_), POLLIN, 0};
      return poll(&connection, 1, timeout_ms) != 0;
    }
#endif
    SDL_Delay(static_cast<Uint32>(std::min(timeout_ms, 5)));
    return true;
  }

  // Runs SDL calls so that a lost display comes back here, and the window
  // counts as gone from then on. The jump skips whatever `work` had made
  // on its way (a file name being saved, at most): the run is ending.
  template <typename Work>
  void guarded(Work&& work) {
    std::jmp_buf here;
    std::jmp_buf* const outer = lost_display_return;
    if (setjmp(here) != 0) {
      lost_display_return = outer;
      closed_ = true;
      const char* display = std::getenv("DISPLAY");
      lost_ = std::string("lost the connection to the display") + (display ? " " + shown_value(display) : "") +
              "; the window is gone";
      return;
    }
    lost_display_return = &here;
    work();
    lost_display_return = outer;
#if defined(HAVE_X11)
    if (watched_window_gone) closed_ = true;
#endif
  }

  // Only the rows that changed since the last frame are drawn and sent.
  void show(const Frame& frame) {
    if (closed_) return;
    // The band of rows that differ from the frame on the window.
    const ShownFrame::Rows rows = shown_.take(frame);
    if (rows.resized) {
      redraw();
      return;
    }
    if (rows.first > rows.last) return;
    // A resize replaces the window's pixels (and is met by a redraw when its
    // event comes); a frame that finds them replaced is drawn whole.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
      redraw();
      return;
    }
    draw_rows(rows.first, rows.last);
    const SDL_Rect band = {left_, top_ + rows.first * scale_, shown_.width() * scale_,
                           (rows.last - rows.first + 1) * scale_};
    const SDL_Rect whole = {0, 0, surface->w, surface->h};
    SDL_Rect visible;
    if (SDL_IntersectRect(&band, &whole, &visible)) SDL_UpdateWindowSurfaceRects(window_, &visible, 1);
  }

  // Whether there was an event for the host (a key, a click, the window's close).
  bool take_events(PortEvents& events) {
    SDL_Event event;
    bool met = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) met |= handle(event, events);
    if (stale_) redraw();
    return met;
  }

  bool handle(const SDL_Event& event, PortEvents& events) {
    switch (event.type) {
      case SDL_QUIT: closed_ = true; return true;
#if defined(HAVE_X11)
      case SDL_SYSWMEVENT: {
        const SDL_SysWMmsg* message = event.syswm.msg;
        if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
            message->msg.x11.event.xdestroywindow.window == x_window_)
          closed_ = true;
        return closed_;
      }
#endif
      case SDL_WINDOWEVENT:
        events.activity = true;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) events.pointer_left = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          stale_ = true;
        return closed_;
      case SDL_KEYDOWN: {
        events.activity = true;
        const auto& pressed = event.key.keysym;
        const int code = sdl_keys::pc_key_of(pressed.scancode);
        events.keys.push_back(KeyInput::pressed(code, (pressed.mod & KMOD_CTRL) != 0, (pressed.mod & KMOD_ALT) != 0,
                                                (pressed.mod & KMOD_SHIFT) != 0, (pressed.mod & KMOD_NUM) != 0,
                                                event.key.repeat != 0));
        // A key without a PC scan code (a modifier, most letters) is for
        // the text it types, if any.
        return code != 0;
      }
      case SDL_TEXTINPUT:
        events.activity = true;
        events.keys.push_back(KeyInput::typed(event.text.text));
        return true;
      case SDL_MOUSEBUTTONDOWN:
        events.activity = true;
        events.clicked = true;
        if (event.button.button == SDL_BUTTON_LEFT)
          pointer(events, PointerAction::Type::press, event.button.x, event.button.y, event.button.clicks);
        if (event.button.button == SDL_BUTTON_RIGHT)
          pointer(events, PointerAction::Type::press, event.button.x, event.button.y, event.button.clicks, true);
        return true;
      case SDL_MOUSEMOTION:
        // Where it is, for the marks; a move with the main button held is a drag too.
        events.pointer_moved = true;
        events.pointer_left = false;
        events.pointer_x = screen(event.motion.x, left_);
        events.pointer_y = screen(event.motion.y, top_);
        if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return true;
        events.activity = true;
        pointer(events, PointerAction::Type::move, event.motion.x, event.motion.y, 0);
        return true;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return false;
        events.activity = true;
        pointer(events, PointerAction::Type::release, event.button.x, event.button.y, 0,
                event.button.button == SDL_BUTTON_RIGHT);
        return true;
      case SDL_MOUSEWHEEL: {
        events.activity = true;
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0) return false;
        pointer(events, PointerAction::Type::wheel, 0, 0, notches);
        return true;
      }
      default: return false;
    }
  }

  // A pointer action at window pixel (x, y), in pixels of the frame shown
  // (which the text screen's 640 x 400 places in the middle).
  void pointer(PortEvents& events, PointerAction::Type type, int x, int y, int count, bool secondary = false) const {
    events.pointer.push_back({type, screen(x, left_), screen(y, top_), count, secondary});
  }

  // A window pixel's column or row in the frame shown, from the frame's
  // place in the window (left_ or top_).
  int screen(int at, int offset) const {
    const int from = at - offset;
    return from >= 0 ? from / scale_ : -((-from + scale_ - 1) / scale_);
  }

  // Shows the whole of the last frame: at first, after an expose or a resize
  // (which replaces the window's pixels), and for a new mode. Whatever the
  // window's size, the 640 x 480 screen is shown at the largest whole factor
  // that fits, centred on black; the 640 x 400 text screen sits in its middle.
  // (A window made smaller than the screen shows its top left part.)
  void redraw() {
    stale_ = false;
    if (closed_) return;
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return;
    surface_width_ = surface_->w;
    surface_height_ = surface_->h;
    scale_ = std::max(1, std::min(surface_->w / screen_width, surface_->h / screen_height));
    left_ = std::max(0, (surface_->w - screen_width * scale_) / 2);
    top_ = std::max(0, (surface_->h - screen_height * scale_) / 2) + (screen_height - shown_.height()) / 2 * scale_;
    for (int i = 0; i < 16; ++i)
      colours_[i] = SDL_MapRGB(surface_->format, static_cast<Uint8>(palette_rgb[i] >> 16),
                               static_cast<Uint8>(palette_rgb[i] >> 8), static_cast<Uint8>(palette_rgb[i]));
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    if (shown_.height() > 0) draw_rows(0, shown_.height() - 1);
    SDL_UpdateWindowSurface(window_);
  }

  // Rows first..last of the shown frame into the window's pixels, each pixel
  // a scale_ x scale_ square: the first line of a row is made, then copied.
  void draw_rows(int first, int last) {
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
    const int bytes_per_pixel = surface_->format->BytesPerPixel;
    const int visible = std::min(shown_.width() * scale_, surface_->w - left_);  // columns on the window
    // Other depths than 32 bits go through SDL's conversion from 32 bits.
    std::uint32_t argb[16];
    for (int i = 0; i < 16; ++i) argb[i] = 0xFF000000u | palette_rgb[i];
    for (int row = first; row <= last && visible > 0; ++row) {
      const int y = top_ + row * scale_;
      if (y >= surface_->h) break;
      const std::uint8_t* from = shown_.pixels() + static_cast<std::size_t>(row) * shown_.width();
      char* line = static_cast<char*>(surface_->pixels) + static_cast<std::size_t>(y) * surface_->pitch +
                   static_cast<std::size_t>(left_) * bytes_per_pixel;
      if (bytes_per_pixel == 4) {
        scale_line(from, colours_, reinterpret_cast<std::uint32_t*>(line), visible);
      } else {
        line_.resize(visible);
        scale_line(from, argb, line_.data(), visible);
        SDL_ConvertPixels(visible, 1, SDL_PIXELFORMAT_ARGB8888, line_.data(), visible * 4, surface_->format->format,
                          line, surface_->pitch);
      }
      for (int copy = 1; copy < scale_ && y + copy < surface_->h; ++copy)
        std::memcpy(line + static_cast<std::size_t>(copy) * surface_->pitch, line,
                    static_cast<std::size_t>(visible) * bytes_per_pixel);
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }

  // One row of colour numbers as `width` pixels, each repeated scale_ times.
  void scale_line(const std::uint8_t* from, const std::uint32_t* colours, std::uint32_t* to, int width) const {
    if (scale_ == 1) {
      for (int x = 0; x < width; ++x) to[x] = colours[from[x] & 15];
      return;
    }
    for (int column = 0, x = 0; x < width; ++column) {
      const std::uint32_t colour = colours[from[column] & 15];
      for (int copy = 0; copy < scale_ && x < width; ++copy) to[x++] = colour;
    }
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

  std::string lost_;  // why the window went away without being closed
#if defined(HAVE_X11)
  XIOErrorHandler previous_io_error_handler_ = nullptr;
  ::Display* x_display_ = nullptr;  // the window's connection, watched while waiting
  ::Window x_window_ = 0;           // the window, whose destruction by another client closes it
  bool watching_errors_ = false;    // on_x_error installed
#endif
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's pixels, as last laid out
  int surface_width_ = 0, surface_height_ = 0;
  int scale_ = 1, left_ = 0, top_ = 0;
  std::uint32_t colours_[16] = {};  // the palette in the window's format
  ShownFrame shown_;                // the frame on the window
  std::string name_, title_;
  std::vector<std::uint32_t> line_;
  bool closed_ = false;
  bool stale_ = false;
  bool audio_tried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace

bool port_available() { return true; }

std::unique_ptr<Port> open_port(const PortOptions& options, std::string& error) {
  auto window = std::make_unique<SdlWindow>();
  if (!window->open(options, error)) return nullptr;
  return window;
}

}  // namespace display
