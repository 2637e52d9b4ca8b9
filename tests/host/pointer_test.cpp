// The pointer as keys: the mapping from clicks, boxes, the wheel and double
// clicks to the explorer's own keys, and whole runs in which a window's
// pointer drives a program and the recorded keys replay headless to the same
// picture.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/core/key_script.h"
#include "display/host/overlay.h"
#include "display/host/page.h"
#include "display/host/pointer.h"
#include "display/host/session.h"
#include "display/ports/port.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "tests/key_inputs.h"
#include "tests/program_run.h"

namespace {

using display::KeyFrame;
using display::KeyString;
using display::host::PointerEvent;
using Kind = PointerEvent::Kind;

// The explorer's frame (its picture grid 128..639 x 32..479, arrows of 8
// columns and 7 rows, F5/F6 moving each side by as much, F5 refused below a
// width of 12) at the corners given.
KeyFrame explorer_frame(double x1, double y1, double x2, double y2) {
  return {x1,
          y1,
          x2,
          y2,
          128,
          32,
          639,
          479,
          8,
          7,
          8,
          7,
          12,
          KeyString::scan(display::scan_code::f5),
          KeyString::scan(display::scan_code::f6),
          KeyString::scan(display::scan_code::f7)};
}
const KeyFrame reset_frame = explorer_frame(128, 32, 640, 480);       // centre (384, 256), 512 x 448
const KeyFrame smallest_frame = explorer_frame(376, 249, 392, 263);   // after 31 F5: 16 x 14
const KeyFrame second_smallest = explorer_frame(368, 242, 400, 270);  // after 30 F5: 32 x 28

// Keys as a key script: "Right Right Down", runs of one key as "31 F5".
std::string script_of(const std::vector<KeyString>& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    const std::string token = display::key_token(keys[i]);
    out += (out.empty() ? "" : " ") + (j - i > 2 ? std::to_string(j - i) + " " + token : token);
    if (j - i == 2) out += " " + token;
    i = j;
  }
  return out;
}

struct PointerCase {
  const char* why;
  KeyFrame frame;
  PointerEvent event;
  const char* keys;
};

PointerEvent click(int x, int y) { return {Kind::click, x, y, 0, 0, 0}; }
PointerEvent double_click(int x, int y) { return {Kind::double_click, x, y, 0, 0, 0}; }
PointerEvent right_click(int x, int y) { return {Kind::right_click, x, y, 0, 0, 0}; }
PointerEvent box(int x1, int y1, int x2, int y2) { return {Kind::box, x1, y1, x2, y2, 0}; }
PointerEvent wheel(int notches) { return {Kind::wheel, 0, 0, 0, 0, notches}; }

const PointerCase pointer_cases[] = {
    {"a click at the frame's centre moves nothing", reset_frame, click(384, 256), ""},
    {"one step right and down: (392 - 384) / 8 = 1, (263 - 256) / 7 = 1", reset_frame, click(392, 263), "Right Down"},
    {"less than half a step either way rounds to none: 3 / 8, 3 / 7", reset_frame, click(387, 259), ""},
    {"half a step goes right (a tie rounds up): 4 / 8", reset_frame, click(388, 256), "Right"},
    {"half a step to the left rounds to none: -4 / 8 + 1/2 = 0", reset_frame, click(380, 256), ""},
    {"the picture's top left corner: -256 / 8 and -224 / 7", reset_frame, click(128, 32), "32 Left 32 Up"},
    {"its bottom right pixel, on the border: 255 / 8 = 31.9, 223 / 7 = 31.9", reset_frame, click(639, 479),
     "32 Right 32 Down"},
    {"left of the picture (the side panel) does nothing", reset_frame, click(127, 256), ""},
    {"above the picture (the top text row) does nothing", reset_frame, click(384, 31), ""},
    // A frame as wide as the picture (512) is no frame to zoom into: (256 - 512) / 16 = 16 F5 first.
    {"a double click on the first picture zooms in by two there", reset_frame, double_click(392, 263),
     "16 F5 Right Down F7"},
    {"a double click at the first picture's centre", reset_frame, double_click(384, 256), "16 F5 F7"},
    {"a double click at the picture's top left corner", reset_frame, double_click(128, 32), "16 F5 32 Left 32 Up F7"},
    {"a double click at its bottom right pixel", reset_frame, double_click(639, 479), "16 F5 32 Right 32 Down F7"},
    {"a double click on a full width frame moved off the picture", explorer_frame(648, 32, 1160, 480),
     double_click(384, 256), "16 F5 65 Left F7"},
    {"a double click on a placed frame moves it there, then zooms", second_smallest, double_click(392, 263),
     "Right Down F7"},
    {"a double click on the smallest frame zooms into it", smallest_frame, double_click(400, 270),
     "Right Right Down Down F7"},
    {"a double click on a grown frame (544 wide) zooms out into it", explorer_frame(112, 18, 656, 494),
     double_click(384, 256), "F7"},
    {"a double click outside the picture does nothing", reset_frame, double_click(20, 20), ""},
    // Twice the picture's width: (1024 - 512) / 16 = 32 F6.
    {"a right click zooms out by two round the pointer", reset_frame, right_click(392, 263), "32 F6 Right Down F7"},
    {"a right click at the picture's bottom left corner", reset_frame, right_click(128, 479),
     "32 F6 32 Left 32 Down F7"},
    {"a right click on the smallest frame: (1024 - 16) / 16 = 63 F6", smallest_frame, right_click(384, 256),
     "63 F6 F7"},
    {"a right click on a frame twice the picture's width zooms at once", explorer_frame(-128, -192, 896, 704),
     right_click(384, 256), "F7"},
    {"a right click on a frame 2048 wide shrinks it: (1024 - 2048) / 16", explorer_frame(-640, -640, 1408, 1152),
     right_click(384, 256), "64 F5 F7"},
    {"a right click outside the picture does nothing", reset_frame, right_click(100, 100), ""},
    {"the wheel away from the user shrinks, a notch a key", reset_frame, wheel(3), "3 F5"},
    {"towards the user grows, without limit", smallest_frame, wheel(-2), "F6 F6"},
    {"the smallest frame (16 wide) cannot shrink: 16 - 16 < 12", smallest_frame, wheel(1), ""},
    {"a frame 32 wide shrinks once: 32 - 16 = 16 >= 12, not twice", second_smallest, wheel(2), "F5"},
    // wanted width max(100, 100 x 512 / 448) = 114.3; (114.3 - 512) / 16 = -24.9 -> 25 F5 (width 112);
    // then the box's centre (250, 150): (250 - 384) / 8 = -16.75 -> 17 Left, (150 - 256) / 7 = -15.1 -> 15 Up.
    {"a box sets the size, then the place", reset_frame, box(200, 100, 300, 200), "25 F5 17 Left 15 Up"},
    {"a box dragged the other way gives the same keys", reset_frame, box(300, 200, 200, 100), "25 F5 17 Left 15 Up"},
    // wanted 6.9: (6.9 - 512) / 16 = -31.6 -> -32, but only 31 F5 shrink ((512 - 12) / 16 = 31.25);
    // the box's centre (383, 253) is within half a step of (384, 256).
    {"a tiny box gives the smallest frame", reset_frame, box(380, 250, 386, 256), "31 F5"},
    // the far corner is kept at (639, 479): width 139 (height 79 x 8 / 7 = 90.3 is less);
    // (139 - 512) / 16 = -23.3 -> 23 F5; centre (569.5, 439.5): 185.5 / 8 -> 23 Right, 183.5 / 7 -> 26 Down.
    {"a box dragged beyond the picture ends at its edge", reset_frame, box(500, 400, 700, 600),
     "23 F5 23 Right 26 Down"},
    {"a box begun outside the picture does nothing", reset_frame, box(100, 100, 300, 300), ""},
    // width 511 (447 x 16 / 14 = 510.9 is less): (511 - 16) / 16 = 30.9 -> 31 F6 (width 512), centre unchanged.
    {"a box over the whole picture grows the smallest frame back", smallest_frame, box(128, 32, 639, 479), "31 F6"},
    // a frame moved off the picture to the right: centre (904, 256); a click at (384, 256) is 65 steps left.
    {"a frame off the picture comes back to the pointer", explorer_frame(648, 32, 1160, 480), click(384, 256),
     "65 Left"},
};

class PointerMapping : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerMapping, GivesTheFramesOwnKeys) {
  const PointerCase& c = GetParam();
  EXPECT_EQ(script_of(display::host::keys_for_pointer(c.event, c.frame)), c.keys) << c.why;
}

void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.why << ": " << c.keys; }

// Each case named after the first words of its reason.
std::string case_name(const testing::TestParamInfo<PointerCase>& info) {
  std::string name;
  for (const char* c = info.param.why; *c && name.size() < 40; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Explorer, PointerMapping, testing::ValuesIn(pointer_cases), case_name);

// Presses and releases as the window reports them.
TEST(PointerGestures, TellClicksFromBoxes) {
  using display::host::PointerGestures;
  std::vector<PointerEvent> out;
  PointerGestures g;
  // Within the drag distance: a click where the press was.
  g.press(100, 100, 1);
  g.move(100 + PointerGestures::drag_distance, 100 - PointerGestures::drag_distance);
  int x1, y1, x2, y2;
  EXPECT_FALSE(g.dragging(x1, y1, x2, y2));
  g.release(104, 96, out);
  // The second press of a double click.
  g.press(101, 100, 2);
  g.release(101, 100, out);
  // Beyond it: a box, shown while it is dragged.
  g.press(10, 20, 1);
  g.move(60, 70);
  ASSERT_TRUE(g.dragging(x1, y1, x2, y2));
  EXPECT_EQ((std::vector{x1, y1, x2, y2}), (std::vector{10, 20, 60, 70}));
  g.release(65, 75, out);
  EXPECT_FALSE(g.dragging(x1, y1, x2, y2));
  // A release without a press (it began outside the window) is nothing.
  g.release(5, 5, out);
  g.wheel(0, out);
  g.wheel(-1, out);
  // The other button: within the drag distance a right click where it was
  // pressed; moved further, nothing; a release alone, nothing.
  g.press_other(200, 210);
  g.release_other(200 + PointerGestures::drag_distance, 210, out);
  g.press_other(10, 10);
  g.release_other(50, 50, out);
  g.release_other(10, 10, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].kind, Kind::click);
  EXPECT_EQ((std::vector{out[0].x, out[0].y}), (std::vector{100, 100}));
  EXPECT_EQ(out[1].kind, Kind::double_click);
  EXPECT_EQ(out[2].kind, Kind::box);
  EXPECT_EQ((std::vector{out[2].x, out[2].y, out[2].x2, out[2].y2}), (std::vector{10, 20, 65, 75}));
  EXPECT_EQ(out[3].kind, Kind::wheel);
  EXPECT_EQ(out[3].notches, -1);
  EXPECT_EQ(out[4].kind, Kind::right_click);
  EXPECT_EQ((std::vector{out[4].x, out[4].y}), (std::vector{200, 210}));
}

// A window whose pointer does one thing after another, each once the
// program has settled (it waits for a key, or has polled long without
// drawing: a picture done, the keys before taken), and that is closed once
// it has settled after the last. A thing is a batch of the port's events:
// pointer actions in screen pixels, keys typed.
struct Batch {
  std::vector<display::PointerAction> pointer;
  std::deque<KeyString> keys;
  bool at_once = false;                        // given at the next look, settled or not
  std::vector<display::KeyInput> window = {};  // presses of the window's own keys
};
using Action = display::PointerAction;
using Type = Action::Type;
Batch clicked(int x, int y) { return {{{Type::press, x, y, 1}, {Type::release, x, y, 0}}, {}}; }
Batch double_clicked(int x, int y) {
  return {{{Type::press, x, y, 1}, {Type::release, x, y, 0}, {Type::press, x, y, 2}, {Type::release, x, y, 0}}, {}};
}
Batch dragged(int x1, int y1, int x2, int y2) {
  return {{{Type::press, x1, y1, 1}, {Type::move, (x1 + x2) / 2, (y1 + y2) / 2, 0}, {Type::release, x2, y2, 0}}, {}};
}
Batch right_clicked(int x, int y) { return {{{Type::press, x, y, 1, true}, {Type::release, x, y, 0, true}}, {}}; }
Batch turned(int notches) { return {{{Type::wheel, 0, 0, notches}}, {}}; }

class PointerPort final : public display::Port {
 public:
  PointerPort(std::vector<Batch> batches, const display::page::Page* page, std::vector<std::string>* shown = nullptr,
              std::vector<std::vector<std::uint8_t>>* frames = nullptr)
      : batches_(std::move(batches)), page_(page), shown_(shown), frames_(frames) {}
  // Looked at as often as the window looks, and never asleep.
  display::PortCadence cadence() const override { return {0, 0, false}; }
  // Notes, when asked, the top left text cells shown before each batch
  // (blank or not).
  // And, when asked, the whole frame shown before each batch.
  void present(const display::Frame& frame) override {
    last_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
    top_left_.clear();
    for (int column = 0; column < 4; ++column) {
      bool inked = false;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) inked |= frame.pixels[y * frame.width + column * 8 + x] != 0;
      top_left_ += inked ? '#' : '.';
    }
  }
  bool events(display::PortEvents& events) override { return next(events); }
  bool wait(display::PortEvents& events, int) override { return next(events); }
  void tone(int, int) override {}
  void set_title(const std::string&) override {}

 private:
  bool next(display::PortEvents& events) {
    const bool due = next_ < batches_.size() && batches_[next_].at_once;
    if (!due && !page_->settled()) return true;
    if (next_ == batches_.size()) return false;  // closed
    const Batch& batch = batches_[next_++];
    if (shown_) shown_->push_back(top_left_);
    if (frames_) frames_->push_back(last_);
    events.pointer = batch.pointer;
    events.keys = testing_support::typed(batch.keys);
    events.keys.insert(events.keys.end(), batch.window.begin(), batch.window.end());
    events.activity = true;
    return true;
  }
  std::vector<Batch> batches_;
  std::size_t next_ = 0;
  const display::page::Page* page_;
  std::vector<std::string>* shown_;
  std::vector<std::vector<std::uint8_t>>* frames_;
  std::string top_left_;
  std::vector<std::uint8_t> last_;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program "in a window" whose pointer does `batches`, with the keys
// of `keys` first, and records the keys taken.
display::Outcome run_pointed(const display::Program& program, const std::string& keys,
                             const std::vector<Batch>& batches, const std::string& recording) {
  display::page::Page page;
  display::SessionSetup setup;
  setup.page = &page;
  setup.port = [batches, &page] { return std::make_unique<PointerPort>(batches, &page); };
  std::vector<std::string> args = {"--record-keys", recording};
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  return display::run_session(args, program, "test", setup);
}

TEST(PointerRun, ExplorerZoomedByThePointerReplaysHeadless) {
  const std::string recording = TEST_OUTPUT_DIR "/pointer_explorer.keys";
  Batch answers;
  answers.keys.assign(3, KeyString::ordinary(display::char_code::enter));
  const auto window = run_pointed(mandelbrot_explorer::run, "",
                                  {clicked(10, 10), answers, clicked(10, 10), clicked(450, 300), turned(6),
                                   dragged(300, 200, 420, 300), double_clicked(330, 240), turned(-2),
                                   double_clicked(500, 400), double_clicked(200, 100), right_clicked(600, 450)},
                                  recording);
  ASSERT_EQ(window.status, 0) << window.error;
  const std::string keys = read_all(recording);
  std::string tokens;
  std::istringstream in(keys);
  for (std::string token; in >> token;)
    if (token[0] != '@') tokens += (tokens.empty() ? "" : " ") + token;
  // The pointer's keys are there as ordinary keys: a click at the first
  // prompt types nothing; at "Press any key to start" it is Space; on the
  // picture its arrows ((450 - 384) / 8 = 8.25: 8 Right, (300 - 256) / 7 =
  // 6.3: 6 Down); the wheel's 6 F5.
  EXPECT_EQ(tokens.substr(0, 120),
            "Enter Enter Enter Space Right Right Right Right Right Right Right Right "
            "Down Down Down Down Down Down F5 F5 F5 F5 F5 F5 ")
      << tokens;
  for (const char* key : {"Left", "Up", "F6", "F7"}) EXPECT_NE(tokens.find(key), std::string::npos) << key;
  const auto replay = testing_support::run_headless(mandelbrot_explorer::run, keys);
  ASSERT_EQ(replay.status, 0) << replay.error;
  EXPECT_TRUE(window.pixels == replay.pixels) << "the replay of " << keys << " draws another picture";
  EXPECT_EQ(window.text, replay.text);
  // Two zooms (each lowering LF by a tenth) since the default view: the
  // panel's D is no longer 1.6.
  EXPECT_EQ(testing_support::text_row(replay, 3).find("D =  1.600E+00"), std::string::npos)
      << testing_support::text_row(replay, 3);
}

// At the explorer's first "Press any key" (a poll loop of its own, not a
// wait for a key) the window's marks say that a key or a click goes on, as
// at a wait: the window shows the program's screen with that message in
// its corner (and the first seconds' hint, if it is still there).
TEST(PointerRun, TheExplorersFirstPressAnyKeyAsksForAKeyOrAClick) {
  Batch answers;
  answers.keys.assign(3, KeyString::ordinary(display::char_code::enter));
  std::vector<std::vector<std::uint8_t>> frames;
  display::SessionSetup setup;
  display::page::Page page;
  setup.page = &page;
  setup.port = [&] {
    return std::make_unique<PointerPort>(std::vector{answers, clicked(10, 10)}, &page, nullptr, &frames);
  };
  const auto run = display::run_session({"--record-keys", TEST_OUTPUT_DIR "/first_wait.keys"}, mandelbrot_explorer::run,
                                        "test", setup);
  ASSERT_EQ(run.status, 0) << run.error;
  ASSERT_EQ(frames.size(), 2u);
  const auto prompt = testing_support::run_headless(mandelbrot_explorer::run, "Enter Enter Enter");
  ASSERT_NE(prompt.text.find("Press any key to start"), std::string::npos) << prompt.text;
  const auto marked = [&](std::vector<std::string> messages) {
    std::vector<std::uint8_t> pixels(prompt.pixels.begin(), prompt.pixels.end());
    display::host::Overlay overlay;
    overlay.messages = std::move(messages);
    display::host::draw_overlay(pixels.data(), display::screen_width, display::screen_height, overlay);
    return pixels;
  };
  EXPECT_TRUE(frames[1] == marked({"press a key or click"}) ||
              frames[1] == marked({"press a key or click", "Ctrl+H: keys"}));
}

// Keys typed after a click wait behind the click's keys: 200 ordinary
// keys (which the explorer takes and throws away, one a poll) and a click
// come in one batch, F7 in the next (the window looks at its port every 64
// calls) while the click still waits behind them; the click's arrows come
// before F7.
TEST(PointerRun, KeysTypedAfterAClickWaitBehindItsKeys) {
  const std::string recording = TEST_OUTPUT_DIR "/pointer_order.keys";
  Batch first = clicked(450, 300);
  first.keys.assign(200, KeyString::ordinary('a'));
  Batch then;
  then.keys = {KeyString::scan(display::scan_code::f7)};
  then.at_once = true;
  const auto window = run_pointed(mandelbrot_explorer::run, "Enter Enter Enter Enter", {first, then}, recording);
  ASSERT_EQ(window.status, 0) << window.error;
  const std::string keys = read_all(recording);
  // Without gates: the a's, then the click's 8 Right and 6 Down from the
  // reset frame (centre (384, 256)), then F7.
  std::string tokens;
  std::istringstream in(keys);
  for (std::string token; in >> token;)
    if (token[0] != '@' && token != "a") tokens += (tokens.empty() ? "" : " ") + token;
  EXPECT_EQ(tokens,
            "Enter Enter Enter Enter Right Right Right Right Right Right Right Right Down Down Down Down Down Down F7");
  EXPECT_LT(keys.rfind(" a"), keys.find("Right")) << keys;
  const auto replay = testing_support::run_headless(mandelbrot_explorer::run, keys);
  EXPECT_TRUE(window.pixels == replay.pixels);
}

// A program that waits for a key after it drew, then reads a number, then
// waits again: a click is the key at the waits and types nothing into the
// number.
void waits_and_a_number() {
  display::print_text("A");
  display::wait_keys(1);
  display::print_text("B");
  const double typed = display::read_number("N=");
  display::print_number(typed);
  display::wait_keys(1);
}

TEST(PointerRun, AClickIsAnyKeyWhereTheProgramWaits) {
  const std::string recording = TEST_OUTPUT_DIR "/pointer_waits.keys";
  const auto window =
      run_pointed(waits_and_a_number, "", {clicked(1, 1), clicked(2, 2), double_clicked(2, 2)}, recording);
  ASSERT_EQ(window.status, 0) << window.error;
  const std::string keys = read_all(recording);
  const auto replay = testing_support::run_headless(waits_and_a_number, keys);
  EXPECT_TRUE(window.pixels == replay.pixels);
  EXPECT_EQ(window.text, replay.text);
  // The first click ended the first wait; the second and the double click
  // fell on the number prompt and typed nothing there; the run ended at the
  // next wait when the window closed.
  EXPECT_EQ(keys.find("Space"), keys.rfind("Space")) << keys;
  EXPECT_NE(keys.find("Space"), std::string::npos) << keys;
  EXPECT_EQ(testing_support::text_row(window, 1), "ABN=") << window.text;
}

// A paused window holds the keyboard: a key and a click typed while paused
// reach no waiting program; they are given, in order, when it goes on.
TEST(PausedWindow, HoldsTheKeysUntilItGoesOn) {
  const auto prints_then_waits = [] {
    display::print_text("A");
    display::wait_keys(1);
    display::print_text("B");
    display::wait_keys(1);
    display::print_text("C");
  };
  Batch pause;
  pause.window = {testing_support::pressed(display::pc_key::pause)};
  Batch typed = clicked(100, 100);
  typed.keys = {KeyString::ordinary('x')};
  Batch go_on;
  go_on.window = {testing_support::pressed(display::pc_key::pause)};
  std::vector<std::string> shown;
  display::SessionSetup setup;
  display::page::Page page;
  setup.page = &page;
  setup.port = [&] { return std::make_unique<PointerPort>(std::vector{pause, typed, go_on}, &page, &shown); };
  const std::string recording = TEST_OUTPUT_DIR "/paused.keys";
  const auto run = display::run_session({"--record-keys", recording}, prints_then_waits, "test", setup);
  ASSERT_EQ(run.status, 0) << run.error;
  // Before each batch (the pause, the key and click, going on): "A" and
  // nothing else; then the key and the click ended both waits.
  EXPECT_EQ(shown, (std::vector<std::string>{"#...", "#...", "#..."}));
  EXPECT_EQ(testing_support::text_row(run, 1), "ABC");
  std::string tokens;
  std::istringstream in(read_all(recording));
  for (std::string token; in >> token;)
    if (token[0] != '@') tokens += (tokens.empty() ? "" : " ") + token;
  EXPECT_EQ(tokens, "x Space");
}

}  // namespace
