// What Back costs in a window: the explorer's default view zoomed into ten
// times (F5 F7) (each key given once the picture is drawn, as a user would), then
// Ctrl+Z. The time counted runs from the window's taking the key to the
// picture before shown again: the program run again from its start, at full
// speed and showing nothing, to the ninth zoom's picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/host/page.h"
#include "display/host/session.h"
#include "display/ports/port.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "tests/key_inputs.h"

namespace {

using Clock = std::chrono::steady_clock;
using display::KeyString;

struct Batch {
  std::deque<KeyString> keys;
  std::vector<display::KeyInput> window;  // presses of the window's own keys
};

// Gives each batch once the program has settled; notes when the last was
// given and when the picture run again was shown after it.
class TimedPort final : public display::Port {
 public:
  TimedPort(std::vector<Batch> batches, double* seconds, const display::page::Page* page)
      : batches_(std::move(batches)), seconds_(seconds), page_(page) {}
  display::PortCadence cadence() const override { return {0, 0, false}; }
  // The first frame after the key shows the window's message ("back") over
  // the picture still shown; the second is the picture run again.
  void present(const display::Frame&) override {
    if (given_all_ && ++presents_after_ == 2)
      *seconds_ = std::chrono::duration<double>(Clock::now() - last_given_).count();
  }
  bool events(display::PortEvents& events) override { return next(events); }
  bool wait(display::PortEvents& events, int) override { return next(events); }
  void tone(int, int) override {}
  void set_title(const std::string&) override {}

 private:
  bool next(display::PortEvents& events) {
    if (!page_->settled()) return true;
    if (next_ == batches_.size()) return false;
    events.keys = testing_support::typed(batches_[next_].keys);
    const auto& window = batches_[next_++].window;
    events.keys.insert(events.keys.end(), window.begin(), window.end());
    events.activity = true;
    given_all_ = next_ == batches_.size();
    last_given_ = Clock::now();
    return true;
  }
  std::vector<Batch> batches_;
  std::size_t next_ = 0;
  double* seconds_;
  const display::page::Page* page_;
  bool given_all_ = false;
  int presents_after_ = 0;
  Clock::time_point last_given_{};
};

void BM_BackAfterTenZooms(benchmark::State& state) {
  const KeyString enter = KeyString::ordinary(display::char_code::enter);
  std::vector<Batch> batches = {{{enter, enter, enter}, {}}, {{KeyString::ordinary(' ')}, {}}};
  for (int zoom = 0; zoom < 10; ++zoom)
    batches.push_back({{KeyString::scan(display::scan_code::f5), KeyString::scan(display::scan_code::f7)}, {}});
  batches.push_back({{}, {testing_support::pressed(display::pc_key::letter_z, true)}});
  for (auto _ : state) {
    double seconds = -1;
    display::page::Page page;
    display::SessionSetup setup;
    setup.picture_keys = "F7 F9";
    setup.page = &page;
    setup.port = [&] { return std::make_unique<TimedPort>(batches, &seconds, &page); };
    display::run_session({}, mandelbrot_explorer::run, "bench", setup);
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_BackAfterTenZooms)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
