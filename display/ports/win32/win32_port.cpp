// The Windows port: the Win32 surface (win32_surface.h) behind the port
// interface. Key messages are handed over as the SDL window hands its keys
// over: a press by the PC scan code the message carries, with the
// modifiers, and the characters typed as text; the mouse's presses (of the
// left button and the right), drags, releases and wheel likewise.
#include <algorithm>
#include <string>

#include "display/ports/port.h"
#include "display/ports/shown_frame.h"
#include "display/screen.h"
#include "key_codes.h"
#include "win32_surface.h"

namespace display {

namespace {

// A character as UTF-8.
std::string utf8(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

class Win32Port final : public Port {
 public:
  bool open(const PortOptions& options, std::string& error) {
    surface_ =
        win32::open_surface(options.title, options.scale, options.fullscreen, screen_width, screen_height, error);
    return surface_ != nullptr;
  }

  PortCadence cadence() const override { return {1, 16, true}; }

  bool events(PortEvents& events) override {
    if (closed_) return false;
    take(events);
    return !closed_;
  }

  bool wait(PortEvents& events, int timeout_ms) override {
    const std::uint64_t until = win32::now_ms() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
    while (!closed_) {
      const bool met = take(events);
      const std::uint64_t now = win32::now_ms();
      if (closed_ || met || now >= until) break;
      win32::wait_events(*surface_, static_cast<int>(std::min<std::uint64_t>(until - now, 16)));
    }
    return !closed_;
  }

  // Only the rows that changed since the last frame are drawn.
  void present(const Frame& frame) override {
    const ShownFrame::Rows rows = shown_.take(frame);
    if (rows.first > rows.last) return;
    win32::present_frame(*surface_, shown_.pixels(), shown_.width(), shown_.height(), rows.first, rows.last);
  }

  void tone(int hz, int duration_ms) override { win32::sound_tone(*surface_, hz, duration_ms); }

  void set_title(const std::string& title) override {
    if (title == title_) return;
    title_ = title;
    win32::set_title(*surface_, title_);
  }

  void set_fullscreen(bool on) override { win32::set_fullscreen(*surface_, on); }

  bool set_clipboard(const std::string& text) override { return win32::set_clipboard(*surface_, text); }

 private:
  // Whether there was an event for the host (a key, the pointer, the close).
  bool take(PortEvents& events) {
    std::deque<win32::Event> messages;
    win32::take_events(*surface_, messages);
    bool met = false;
    for (const win32::Event& message : messages) met |= handle(message, events);
    return met;
  }

  bool handle(const win32::Event& message, PortEvents& events) {
    events.activity = true;
    switch (message.kind) {
      case win32::Event::Kind::closed: closed_ = true; return true;
      case win32::Event::Kind::press:
        events.clicked = true;
        if (message.button != win32::Event::Button::middle)
          events.pointer.push_back({PointerAction::Type::press, message.x, message.y, message.count,
                                    message.button == win32::Event::Button::right});
        return true;
      case win32::Event::Kind::move:
        events.pointer.push_back({PointerAction::Type::move, message.x, message.y, 0});
        return true;
      case win32::Event::Kind::release:
        if (message.button == win32::Event::Button::middle) return false;
        events.pointer.push_back(
            {PointerAction::Type::release, message.x, message.y, 0, message.button == win32::Event::Button::right});
        return true;
      case win32::Event::Kind::wheel:
        events.pointer.push_back({PointerAction::Type::wheel, 0, 0, message.count});
        return true;
      case win32::Event::Kind::key: {
        const int code = win32_keys::pc_key_of(message.virtual_key, message.l_param);
        events.keys.push_back(
            KeyInput::pressed(code, message.ctrl, message.alt, message.shift, message.num_lock, message.repeat));
        return code != 0;
      }
      case win32::Event::Kind::text: events.keys.push_back(KeyInput::typed(utf8(message.character))); return true;
    }
    return false;
  }

  win32::SurfaceHandle surface_;
  ShownFrame shown_;  // the frame on the window
  std::string title_;
  bool closed_ = false;
};

}  // namespace

bool port_available() { return true; }

std::unique_ptr<Port> open_port(const PortOptions& options, std::string& error) {
  auto port = std::make_unique<Win32Port>();
  if (!port->open(options, error)) return nullptr;
  return port;
}

}  // namespace display
