// The window system's libraries may change the rounding mode and raise
// fault flags of their own; the host keeps the program's floating-point
// state across every call into a port (its opening and closing too), so
// that a port never has to, and a program never sees a fault it did not
// make.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>

#include "display/console.h"
#include "display/host/session.h"
#include "display/screen.h"

namespace {

#if defined(FE_UPWARD) && defined(FE_OVERFLOW) && defined(FE_DIVBYZERO)

// Leaves the state as careless foreign code would: rounding upwards, the
// overflow and division flags raised.
void spoil_floating_point() {
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO);
}

bool state_is_the_programs() {
  return std::fegetround() == FE_TONEAREST && std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO) == 0;
}

// A port that spoils the state in every call, and closes its window after
// `calls` takes of events.
class CarelessPort final : public display::Port {
 public:
  explicit CarelessPort(int calls) : calls_left_(calls) { spoil_floating_point(); }
  ~CarelessPort() override { spoil_floating_point(); }
  display::PortCadence cadence() const override { return {0, 0, false}; }
  void present(const display::Frame&) override { spoil_floating_point(); }
  bool events(display::PortEvents&) override { return take(); }
  bool wait(display::PortEvents&, int) override { return take(); }
  void tone(int, int) override { spoil_floating_point(); }
  void set_title(const std::string&) override { spoil_floating_point(); }

 private:
  bool take() {
    spoil_floating_point();
    return --calls_left_ > 0;
  }
  int calls_left_;
};

int spoiled_seen = 0;
int display_calls = 0;

// Draws and polls until the window closes, looking at the state after
// every display call.
void draws_and_polls() {
  for (int i = 0;; ++i) {
    display::plot_point(i % 640, (i / 640) % 480, i % 16);
    if (!state_is_the_programs()) ++spoiled_seen;
    (void)display::poll_key();
    if (!state_is_the_programs()) ++spoiled_seen;
    ++display_calls;
  }
}

TEST(PortFloatingPoint, EveryCallIntoThePortKeepsTheProgramsState) {
  std::feclearexcept(FE_ALL_EXCEPT);
  spoiled_seen = 0;
  display_calls = 0;
  display::SessionSetup setup;
  setup.port = [] { return std::make_unique<CarelessPort>(50); };
  const display::Outcome run = display::run_session({}, draws_and_polls, "test", setup);
  // A fault the port raised would have been the program's run-time error.
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_GT(display_calls, 0);
  EXPECT_EQ(spoiled_seen, 0);
  // Closed too without a trace.
  EXPECT_TRUE(state_is_the_programs());
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

#else

TEST(PortFloatingPoint, EveryCallIntoThePortKeepsTheProgramsState) {
  GTEST_SKIP() << "no rounding modes or fault flags here (WebAssembly): nothing a port could change";
}

#endif

}  // namespace
