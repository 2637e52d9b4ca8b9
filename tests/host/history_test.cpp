// Back, Forward and Ctrl+L: the session's keys and the pictures they began,
// and whole runs of the explorer in a window that go back and forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/host/page.h"
#include "display/host/private/history.h"
#include "display/host/session.h"
#include "display/ports/port.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "tests/key_inputs.h"
#include "tests/program_run.h"

namespace {

using display::KeyString;
using display::detail::History;
namespace pc_key = display::pc_key;
using testing_support::pressed;

const KeyString enter = KeyString::ordinary(display::char_code::enter);
const KeyString space = KeyString::ordinary(' ');
const KeyString f7 = KeyString::scan(display::scan_code::f7);
const KeyString f9 = KeyString::scan(display::scan_code::f9);
const KeyString up = KeyString::scan(display::scan_code::up);
const KeyString digit = KeyString::ordinary('1');

// A key as the explorer takes it: typed into a number or not.
struct Typed {
  KeyString key;
  bool in_number = false;
};
// The explorer's dialogue: three answers, then the key that starts the drawing.
const std::vector<Typed> dialogue = {{digit, true}, {enter, true}, {enter, true}, {enter, true}, {space}};

struct Line {
  const char* name;
  const char* why;
  std::vector<Typed> keys;
  std::optional<std::size_t> back, forward;
  // The picture the keys are in, counted from 0, and the keys before it.
  std::size_t picture = 0, start = 0;
};

std::vector<Typed> operator+(std::vector<Typed> a, const std::vector<Typed>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class HistoryLine : public testing::TestWithParam<Line> {};

TEST_P(HistoryLine, BackAndForwardFindThePictures) {
  History history("F7 F9");
  for (const Typed& typed : GetParam().keys) history.taken(typed.key, 1, typed.in_number);
  EXPECT_EQ(history.back(), GetParam().back) << GetParam().why;
  EXPECT_EQ(history.forward(), GetParam().forward) << GetParam().why;
  EXPECT_EQ(history.picture(), GetParam().picture) << GetParam().why;
  EXPECT_EQ(history.picture_start(history.picture()), GetParam().start) << GetParam().why;
  EXPECT_EQ(history.picture_start(history.picture() + 1), std::nullopt) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, HistoryLine,
    testing::Values(Line{"FirstPicture", "the first picture begins with the key after the dialogue", dialogue,
                         std::nullopt, std::nullopt, 0, 5},
                    Line{"InTheFirstDialogue",
                         "in the first dialogue",
                         {{digit, true}, {enter, true}},
                         std::nullopt,
                         std::nullopt,
                         0,
                         2},
                    Line{"OneZoom", "a zoom goes back to the first picture", dialogue + std::vector<Typed>{{f7}}, 5,
                         std::nullopt, 1, 6},
                    Line{"KeysAfterAZoom", "keys after a zoom belong to its picture",
                         dialogue + std::vector<Typed>{{f7}, {up}, {up}}, 5, std::nullopt, 1, 6},
                    Line{"TwoZooms", "two zooms go back to the first", dialogue + std::vector<Typed>{{f7}, {up}, {f7}},
                         6, std::nullopt, 2, 8},
                    Line{"Restart", "a restart's picture begins after its dialogue",
                         dialogue + std::vector<Typed>{{f7}, {f9}} + dialogue, 6, std::nullopt, 2, 12},
                    Line{"InARestartsDialogue", "in a restart's dialogue, back goes to the picture before it",
                         dialogue + std::vector<Typed>{{f7}, {f9}, {digit, true}}, 6, std::nullopt, 2, 8},
                    Line{"F7IntoANumber", "F7 typed into a number begins nothing",
                         std::vector<Typed>{{f7, true}} + dialogue, std::nullopt, std::nullopt, 0, 6}),
    [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

TEST(History, BackRunsAgainAndForwardReturnsUntilANewKey) {
  History history("F7");
  const auto take = [&](const std::vector<Typed>& keys) {
    for (const Typed& typed : keys) history.taken(typed.key, 1, typed.in_number);
  };
  take(dialogue + std::vector<Typed>{{f7}, {up}, {f7}});
  ASSERT_EQ(history.back(), 6u);
  history.restart(6);
  take(dialogue + std::vector<Typed>{{f7}});
  EXPECT_EQ(history.line(), 8u) << "the keys after the picture are kept";
  EXPECT_EQ(history.back(), 5u);
  EXPECT_EQ(history.forward(), 8u);
  EXPECT_EQ(history.script(), "1 Enter Enter Enter Space F7");
  // The pictures as the page's own history names them: the one shown, the
  // one kept ahead of it.
  EXPECT_EQ(history.picture(), 1u);
  EXPECT_EQ(history.picture_start(0), 5u);
  EXPECT_EQ(history.picture_start(2), 8u);
  // A key of the user's own ends the line there.
  take({{up}});
  EXPECT_EQ(history.line(), 7u);
  EXPECT_EQ(history.forward(), std::nullopt);
  EXPECT_EQ(history.picture_start(2), std::nullopt);
}

TEST(History, LinkFragmentAsThePageEncodesIt) {
  EXPECT_EQ(display::detail::link_fragment("mandelbrot_explorer", ""), "#mandelbrot_explorer");
  EXPECT_EQ(display::detail::link_fragment("m", "\"-0.5\" Enter @120 F7 \"a/b#%\""),
            "#m/%22-0.5%22+Enter+@120+F7+%22a%2Fb%23%25%22");
}

// A window that gives its batches of keys and window keys, each once the
// program has settled, notes the titles it is given, and closes after the last.
struct Batch {
  std::deque<KeyString> keys;
  std::vector<display::KeyInput> window;  // presses of the window's own keys
};

class KeysPort final : public display::Port {
 public:
  KeysPort(std::vector<Batch> batches, std::vector<std::string>* titles, const display::page::Page* page)
      : batches_(std::move(batches)), titles_(titles), page_(page) {}
  display::PortCadence cadence() const override { return {0, 0, false}; }
  void present(const display::Frame&) override {}
  bool events(display::PortEvents& events) override { return next(events); }
  bool wait(display::PortEvents& events, int) override { return next(events); }
  void tone(int, int) override {}
  void set_title(const std::string& title) override { titles_->push_back(title); }
  bool set_clipboard(const std::string& text) override {
    titles_->push_back("clipboard: " + text);
    return true;
  }

 private:
  bool next(display::PortEvents& events) {
    if (!page_->settled()) return true;
    if (next_ == batches_.size()) return false;
    events.keys = testing_support::typed(batches_[next_].keys);
    const auto& window = batches_[next_++].window;
    events.keys.insert(events.keys.end(), window.begin(), window.end());
    events.activity = true;
    return true;
  }
  std::vector<Batch> batches_;
  std::size_t next_ = 0;
  std::vector<std::string>* titles_;
  const display::page::Page* page_;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct WindowRun {
  display::Outcome outcome;
  std::string recording;
  std::vector<std::string> titles;
};

// The explorer in a window: the default view, then the batches.
WindowRun run_in_window(const std::vector<Batch>& batches, const std::string& name) {
  WindowRun run;
  std::vector<Batch> all = {{{enter, enter, enter}, {}}, {{space}, {}}};
  all.insert(all.end(), batches.begin(), batches.end());
  display::page::Page page;
  display::SessionSetup setup;
  setup.picture_keys = "F7 F9";
  setup.page = &page;
  setup.port = [&] { return std::make_unique<KeysPort>(all, &run.titles, &page); };
  const std::string recording = testing_support::output_path(name + ".keys");
  run.outcome = display::run_session({"--record-keys", recording}, mandelbrot_explorer::run, "test", setup);
  run.recording = read_all(recording);
  return run;
}

// F5 shrinks the frame (which F7 then zooms into; without it F7 does nothing).
const Batch zoom = {{KeyString::scan(display::scan_code::f5), f7}, {}};
const Batch back = {{}, {pressed(pc_key::letter_z, true)}};
const Batch forward = {{}, {pressed(pc_key::letter_y, true)}};

struct Travel {
  const char* name;
  std::vector<Batch> batches;
  int zooms;  // the picture shown at the end
  // A key typed after a run again comes at a poll of its own: the same
  // keys, but not behind the same gates.
  bool same_gates = true;
};

class WindowHistory : public testing::TestWithParam<Travel> {};

// The picture, the text and the recording after going back and forward are
// those of a window that only zoomed as often, and a headless replay of
// that recording draws the same.
TEST_P(WindowHistory, EndsAsTheSameZoomsWithoutTravel) {
  const WindowRun travelled = run_in_window(GetParam().batches, "travelled");
  const WindowRun straight = run_in_window(std::vector<Batch>(GetParam().zooms, zoom), "straight");
  ASSERT_EQ(travelled.outcome.status, 0) << travelled.outcome.error;
  // Each zoom draws a picture of its own.
  EXPECT_FALSE(straight.outcome.pixels ==
               run_in_window(std::vector<Batch>(GetParam().zooms - 1, zoom), "fewer").outcome.pixels);
  if (GetParam().same_gates) {
    EXPECT_EQ(travelled.recording, straight.recording);
  }
  EXPECT_EQ(travelled.outcome.text, straight.outcome.text);
  EXPECT_TRUE(travelled.outcome.pixels == straight.outcome.pixels);
  const display::Outcome replay = testing_support::run_headless(mandelbrot_explorer::run, travelled.recording);
  EXPECT_EQ(replay.text, travelled.outcome.text);
  EXPECT_TRUE(replay.pixels == travelled.outcome.pixels);
}

INSTANTIATE_TEST_SUITE_P(Travels, WindowHistory,
                         testing::Values(Travel{"ThreeZoomsTwoBacks", {zoom, zoom, zoom, back, back}, 1},
                                         Travel{"ThenForward", {zoom, zoom, zoom, back, back, forward}, 2},
                                         Travel{
                                             "ThenForwardTwice", {zoom, zoom, zoom, back, back, forward, forward}, 3},
                                         Travel{"BackAfterForward", {zoom, zoom, back, forward, back}, 1},
                                         Travel{"ForwardBeyondTheLast", {zoom, back, forward, forward}, 1},
                                         Travel{"ANewZoomAfterBack", {zoom, zoom, back, zoom, forward}, 2, false}),
                         [](const testing::TestParamInfo<Travel>& info) { return std::string(info.param.name); });

TEST(WindowHistory, BackWithNothingBeforeSaysSoAndChangesNothing) {
  const WindowRun tried = run_in_window({back}, "tried");
  const WindowRun straight = run_in_window({}, "straight");
  EXPECT_EQ(tried.recording, straight.recording);
  EXPECT_TRUE(tried.outcome.pixels == straight.outcome.pixels);
  EXPECT_NE(std::find(tried.titles.begin(), tried.titles.end(), "test - back: nothing to go back to"),
            tried.titles.end());
}

TEST(WindowHistory, ShareCopiesTheKeysAndTheLink) {
  const WindowRun shared = run_in_window({zoom, zoom, back, {{}, {pressed(pc_key::letter_l, true)}}}, "shared");
  std::string script = shared.recording;
  while (!script.empty() && script.back() == '\n') script.pop_back();
  EXPECT_NE(std::find(shared.titles.begin(), shared.titles.end(),
                      "clipboard: " + script + "\n" + display::detail::link_fragment("test", script)),
            shared.titles.end());
}

}  // namespace
