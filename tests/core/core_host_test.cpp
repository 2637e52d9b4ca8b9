// What the core tells the host, and when: the one interface between them
// (display/core/run.h), seen from a host that writes down every call. The
// key recording, the numbered screenshots, the animation and the window
// all hang on these calls, so a call too early, too late or with the wrong
// poll shows up here first.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/core/key_script.h"
#include "display/core/run.h"

namespace {

using display::KeyString;
namespace core = display::core;

class NotingHost final : public core::Host {
 public:
  std::vector<std::string> calls;
  int ask_again_after = 1 << 30;
  std::deque<KeyString> to_type;  // typed, one at a time, when a wait finds no key

  int frame_due(bool screen_changed) override {
    calls.push_back(std::string("frame ") + (screen_changed ? "changed" : "same"));
    std::vector<std::uint8_t> buffer;
    core::take_frame(buffer);
    return ask_again_after;
  }
  void polled(long long poll) override { calls.push_back("poll " + std::to_string(poll)); }
  void wait_begins() override { calls.push_back("wait"); }
  void key_taken(KeyString key, long long gate) override {
    calls.push_back("key " + display::key_token(key) + " @" + std::to_string(gate));
  }
  void wait_for_typed() override {
    calls.push_back("wait for typed");
    if (to_type.empty()) throw core::ProgramEnd{};
    core::type_keys({to_type.front()});
    to_type.pop_front();
  }
  void tone(int hz, int duration_ms) override {
    calls.push_back("tone " + std::to_string(hz) + " " + std::to_string(duration_ms));
  }
};

core::RunSettings scripted(const std::string& script) {
  std::string error;
  core::RunSettings settings;
  settings.script = *display::parse_key_script(script, error);
  return settings;
}

// Runs `program` as a session does, up to its end or ProgramEnd.
template <typename Program>
void run(NotingHost& host, core::RunSettings settings, Program program) {
  core::begin_run(host, std::move(settings));
  try {
    program();
  } catch (const core::ProgramEnd&) {
    host.calls.push_back("end");
  }
  core::end_run();
}

using Calls = std::vector<std::string>;

TEST(CoreTellsHost, PollsAndKeysWithTheirGates) {
  // A poll's key counts for that poll; a wait's key for the next poll, which
  // the wait releases at once: so a replay of the recording takes each key
  // where it was taken.
  NotingHost host;
  auto settings = scripted("a @3 b c");
  settings.polls_heard = true;
  run(host, std::move(settings), [] {
    display::poll_key();  // poll 1: a
    display::poll_key();  // poll 2: b waits for poll 3
    display::poll_key();  // poll 3: b
    display::wait_keys(1);
    display::wait_keys(1);  // the script has run out: headless, the end
  });
  EXPECT_EQ(host.calls,
            (Calls{"poll 1", "key a @1", "poll 2", "poll 3", "key b @3", "wait", "key c @4", "wait", "end"}));
}

TEST(CoreTellsHost, FramesAtTheCadenceTheHostAsks) {
  // Asked at the first drawing call or poll, then after as many more as the
  // host returned, with whether the screen changed since the host last took
  // a frame. A frame taken in a drawing call comes before what that call
  // draws: the next ask still finds the screen changed.
  NotingHost host;
  host.ask_again_after = 3;
  auto settings = scripted("");
  settings.frames_due = true;
  run(host, std::move(settings), [] {
    display::set_graphics_mode();                              // call 1: asked
    for (int i = 0; i < 3; ++i) display::plot_point(i, 0, 1);  // calls 2 to 4: asked at 4
    for (int i = 0; i < 6; ++i) display::poll_key();           // calls 5 to 10: asked at 7 and 10
  });
  EXPECT_EQ(host.calls, (Calls{"frame changed", "frame changed", "frame changed", "frame same"}));
}

TEST(CoreTellsHost, AWaitWithNothingTypedAsksTheHost) {
  // Without a script the keyboard answers: the host waits until it has
  // typed a key, and that key counts for the next poll.
  NotingHost host;
  host.to_type = {KeyString::ordinary('x')};
  core::RunSettings settings;
  settings.scripted = false;
  run(host, std::move(settings), [&] {
    display::poll_key();
    display::wait_keys(1);
    display::beep();
    display::wait_keys(1);  // nothing more to type: the host ends the program
  });
  EXPECT_EQ(host.calls, (Calls{"wait", "wait for typed", "key x @2", "tone 800 440", "wait", "wait for typed", "end"}));
}

struct AfterScript {
  const char* name;
  bool keyboard_after_script;
  Calls calls;
};

class KeysTypedAfterTheScript : public ::testing::TestWithParam<AfterScript> {};

TEST_P(KeysTypedAfterTheScript, CountOnlyWhereTheKeyboardTakesOver) {
  NotingHost host;
  auto settings = scripted("a");
  settings.keyboard_after_script = GetParam().keyboard_after_script;
  run(host, std::move(settings), [&] {
    core::type_keys({KeyString::ordinary('t')});  // while the script has keys: dropped
    display::poll_key();
    core::type_keys({KeyString::ordinary('u')});
    display::poll_key();
    display::wait_keys(1);
  });
  EXPECT_EQ(host.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KeysTypedAfterTheScript,
    ::testing::Values(AfterScript{"window", true, {"key a @1", "key u @2", "wait", "wait for typed", "end"}},
                      AfterScript{"headless", false, {"key a @1", "wait", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoreTellsHost, AnEndAskedForEndsTheProgramAtItsNextDisplayCall) {
  // As a signal's handler asks: only the flag is set, the core does the rest.
  NotingHost host;
  int drawn = 0;
  run(host, scripted(""), [&] {
    display::set_graphics_mode();
    display::plot_point(0, 0, 1);
    ++drawn;
    core::end_requested = 1;
    display::plot_point(1, 0, 1);
    ++drawn;
  });
  core::end_requested = 0;
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(host.calls, (Calls{"end"}));
}

}  // namespace
