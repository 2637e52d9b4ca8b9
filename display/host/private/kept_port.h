// Every port, as the host holds it: each call into it keeps the program's
// floating-point modes and fault flags as they were, whatever the window
// system's own arithmetic does, so that no port needs to see to it.
// Internal to the host.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "display/numbers/faults.h"
#include "display/ports/port.h"

namespace display::detail {

class KeptPort final : public Port {
 public:
  explicit KeptPort(std::unique_ptr<Port> port) : port_(std::move(port)) {}
  ~KeptPort() override {
    faults::KeepState keep;
    port_.reset();
  }
  KeptPort(const KeptPort&) = delete;
  KeptPort& operator=(const KeptPort&) = delete;

  PortCadence cadence() const override { return port_->cadence(); }
  void present(const Frame& frame) override {
    faults::KeepState keep;
    port_->present(frame);
  }
  bool events(PortEvents& events) override {
    faults::KeepState keep;
    return port_->events(events);
  }
  bool wait(PortEvents& events, int timeout_ms) override {
    faults::KeepState keep;
    return port_->wait(events, timeout_ms);
  }
  void tone(int hz, int duration_ms) override {
    faults::KeepState keep;
    port_->tone(hz, duration_ms);
  }
  void set_title(const std::string& title) override {
    faults::KeepState keep;
    port_->set_title(title);
  }
  void set_fullscreen(bool on) override {
    faults::KeepState keep;
    port_->set_fullscreen(on);
  }
  bool set_clipboard(const std::string& text) override {
    faults::KeepState keep;
    return port_->set_clipboard(text);
  }
  bool shows_marks() const override { return port_->shows_marks(); }
  std::string lost() const override { return port_->lost(); }

 private:
  std::unique_ptr<Port> port_;
};

// Opens this build's port (or the one `open` gives, a test's) with the
// program's floating-point state kept across the opening too (the window
// system's libraries loaded and started), and holds it so.
template <typename Open>
std::unique_ptr<Port> open_kept_port(Open&& open) {
  std::unique_ptr<Port> port;
  {
    faults::KeepState keep;
    port = open();
  }
  if (!port) return nullptr;
  return std::make_unique<KeptPort>(std::move(port));
}

}  // namespace display::detail
