// Whole runs of the explorer with key scripts.
//
// Poll 1 is the dialogue's wait for the start key; in pass 0, poll 1 + n
// follows block n, counted row by row from the top left (16 blocks a row).
// Keys after the start key without a gate reach polls 2, 3, ... one each.
// Most runs end with F10, which switches to text mode: the panel texts are
// then read back from the graphics pixels, which stay as they were.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "display/console.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "tests/program_run.h"

namespace {

using display::Outcome;
using testing_support::text_row;

// Three empty answers (the default view) and the key that starts the drawing.
const std::string defaults = "Enter Enter Enter Enter ";
// The poll of the wait after a complete picture: 305,760 points after poll 1.
const std::string after_picture = "@305762 ";

// Three typed answers and the key that starts the drawing.
std::string typed(const std::string& X, const std::string& Y, const std::string& D) {
  return testing_support::typed_answers({X, Y, D}) + " Enter ";
}

std::string times(int n, const std::string& key) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key + " ";
  return keys;
}

Outcome explore(const std::string& keys) { return testing_support::run_headless(mandelbrot_explorer::run, keys); }

// The pieces of a text row, each starting at its column, as the dump shows it.
std::string row_of(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row;
  for (const auto& [column, text] : pieces) {
    row.resize(column - 1, ' ');
    row += text;
  }
  return row;
}

// Reading the graphics text grid back from the pixels, cell by cell, against
// the glyphs the display draws for every printable character.
using Cell = std::array<std::uint8_t, 8 * 16>;

Cell cell_at(const Outcome& outcome, int row, int column) {
  Cell cell{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) cell[y * 8 + x] = outcome.pixel((column - 1) * 8 + x, (row - 1) * 16 + y);
  return cell;
}

void print_every_glyph() {
  display::set_graphics_mode();
  display::clear_screen();
  for (char c = 32; c < 127; ++c) display::print_text(std::string(1, c));
}

const std::map<Cell, char>& glyphs() {
  static const std::map<Cell, char> table = [] {
    const Outcome sheet = display::run_session({"--headless"}, print_every_glyph, "glyphs");
    std::map<Cell, char> t;
    for (int i = 0; i < 95; ++i) t.emplace(cell_at(sheet, i / 80 + 1, i % 80 + 1), static_cast<char>(32 + i));
    return t;
  }();
  return table;
}

// A panel row read from the pixels: the whole top row, or the 14 panel
// columns of the rows beside the picture.
std::string screen_row(const Outcome& outcome, int row) {
  std::string text;
  for (int column = 1; column <= (row == 1 ? 80 : 14); ++column) {
    const auto glyph = glyphs().find(cell_at(outcome, row, column));
    text += glyph == glyphs().end() ? '?' : glyph->second;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string max_row(int MAX) { return "MAX= " + std::to_string(MAX); }

// The 40 dots of the reset frame's top edge (row 32, 12.8 apart from column
// 128) and the 34 of its left edge (column 128, 12.8 apart from row 32) that
// lie inside the viewport.
bool on_reset_frame_in_viewport(int column, int row) {
  for (int i = 0; i <= 39; ++i)
    if (row == 32 && column == std::lround(128 + 12.8 * i)) return true;
  for (int j = 1; j <= 34; ++j)
    if (column == 128 && row == std::lround(32 + 12.8 * j)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The default view, drawn completely.

class DefaultView : public testing::Test {
 protected:
  static const Outcome& picture() {
    static const Outcome outcome = explore(defaults);
    return outcome;
  }
};

TEST_F(DefaultView, StatedPixels) {
  const Outcome& o = picture();
  ASSERT_EQ(o.status, 0) << o.error;
  // c = -0.75 meets the bulb test with equality (-6 + 2.25 + 3.75 = 0).
  EXPECT_EQ(o.pixel(384, 256), 0);
  // c = -2.35 + 1.4i escapes at k = 2: colour 3. Every pass computes this point.
  EXPECT_EQ(o.pixel(128, 32), 3);
  // c = -1.95 lies on the real axis between -2 and 1/4: it never escapes.
  EXPECT_EQ(o.pixel(192, 256), 0);
  // c = -2.15: z runs 2.4725, 3.9633, 13.558, so |z|^2 > 128 at k = 3: colour 4.
  EXPECT_EQ(o.pixel(160, 256), 4);
}

TEST_F(DefaultView, BorderStaysWhole) {
  const Outcome& o = picture();
  // Column 639 and row 479 belong to the grid but lie on the border: every
  // block and pixel drawn there is clipped.
  for (int row = 31; row <= 479; ++row) {
    EXPECT_EQ(o.pixel(639, row), 15) << "row " << row;
    EXPECT_EQ(o.pixel(127, row), 15) << "row " << row;
  }
  for (int column = 127; column <= 639; ++column) {
    EXPECT_EQ(o.pixel(column, 479), 15) << "column " << column;
    EXPECT_EQ(o.pixel(column, 31), 15) << "column " << column;
  }
}

TEST_F(DefaultView, WhiteBarAfterTheLastPass) {
  const Outcome& o = picture();
  for (int row = 32; row <= 478; ++row) {
    EXPECT_EQ(o.pixel(129, row), 15) << "row " << row;
    EXPECT_EQ(o.pixel(130, row), 15) << "row " << row;
  }
  // Column 131 is picture: on row 256, c is about -2.34, which escapes.
  EXPECT_NE(o.pixel(131, 256), 15);
}

TEST_F(DefaultView, PanelTexts) {
  const Outcome& o = picture();
  EXPECT_EQ(text_row(o, 1), row_of({{1, "Current DATA"}, {20, "AC = -.75"}, {50, "BC =  0"}}));
  EXPECT_EQ(text_row(o, 2), "");
  EXPECT_EQ(text_row(o, 3), "D =  1.600E+00");
  EXPECT_EQ(text_row(o, 4), "");
  EXPECT_EQ(text_row(o, 5), "MAX= 50");  // 50 x ln 1.25 is about 11.16, below LF = 50
  const std::vector<std::string> keys = {
      "Keys:",      "", "F2 text on/off", "F3 MAX up", "F4 MAX down", "F5 zoom IN", "F6 zoom OUT", "", "zoom and",
      "use arrows", "", "F7 show detail", "",          "F9 restart",  "",           "F10 end"};
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(text_row(o, row), keys[row - 7]) << "row " << row;
  for (int row = 23; row <= 30; ++row) EXPECT_EQ(text_row(o, row), "") << "row " << row;
}

TEST_F(DefaultView, F6OnTheResetFrameDrawsNoDot) {
  // The reset frame grown is (120, 25)-(648, 487), wholly outside the
  // viewport. Putting back the never-drawn reset frame paints its dots inside
  // the viewport in the saved colours, 0 at program start.
  const Outcome o = explore(defaults + after_picture + "F6");
  ASSERT_EQ(o.status, 0) << o.error;
  const Outcome& before = picture();
  for (int row = 0; row < 480; ++row)
    for (int column = 0; column < 640; ++column) {
      if (on_reset_frame_in_viewport(column, row)) {
        ASSERT_EQ(o.pixel(column, row), 0) << column << "," << row;
      } else {
        ASSERT_EQ(o.pixel(column, row), before.pixel(column, row)) << column << "," << row;
      }
    }
  EXPECT_NE(before.pixel(141, 32), 0);  // the dot at 140.8 had a colour of its own
}

TEST_F(DefaultView, MovedFrameGivesThePictureBack) {
  // F5 places (136, 39)-(632, 473); Right moves it to (144, 39)-(640, 473).
  const Outcome o = explore(defaults + after_picture + "F5 Right");
  ASSERT_EQ(o.status, 0) << o.error;
  const Outcome& before = picture();
  // The F5 frame's right edge, column 632, holds no dot of the moved frame
  // (whose right edge is off the viewport) nor of the reset frame.
  for (int row = 0; row < 480; ++row) EXPECT_EQ(o.pixel(632, row), before.pixel(632, row)) << "row " << row;
  // Its top-left corner is put back too; the moved frame's corners are white.
  EXPECT_EQ(o.pixel(136, 39), before.pixel(136, 39));
  EXPECT_EQ(o.pixel(144, 39), 15);
  EXPECT_EQ(o.pixel(144, 473), 15);
  // The first frame of the program put back the reset frame's dots in colour 0.
  for (int column = 128; column <= 638; ++column)
    EXPECT_EQ(o.pixel(column, 32), on_reset_frame_in_viewport(column, 32) ? 0 : before.pixel(column, 32))
        << "column " << column;
}

TEST_F(DefaultView, OrdinaryKeyDuringAPassDoesNothing) {
  const Outcome o = explore(defaults + "@100 A @150 a");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.pixels, picture().pixels);
  EXPECT_EQ(o.text, picture().text);
}

// ---------------------------------------------------------------------------
// The dialogue.

// Keys, and the panel rows of the view they lead to: AC and BC, D (unless
// empty), MAX.
struct PanelCase {
  const char* name;
  std::string keys;
  std::string AC_row, D_row;
  int MAX;
};
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

void expect_panel(const Outcome& o, const PanelCase& c) {
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(screen_row(o, 1), c.AC_row);
  if (!c.D_row.empty()) {
    EXPECT_EQ(screen_row(o, 3), c.D_row);
  }
  EXPECT_EQ(screen_row(o, 5), max_row(c.MAX));
}

class Dialogue : public testing::TestWithParam<PanelCase> {};

TEST_P(Dialogue, PanelShowsTheTypedView) { expect_panel(explore(GetParam().keys + "@2 F10"), GetParam()); }

const std::string default_row1 = row_of({{1, "Current DATA"}, {20, "AC = -.75"}, {50, "BC =  0"}});

INSTANTIATE_TEST_SUITE_P(
    Answers, Dialogue,
    testing::Values(
        // Three empty answers: AC = -.75, BC = 0, D = 1.6 as a single.
        PanelCase{"Defaults", defaults, default_row1, "D =  1.600E+00", 50},
        // floor(50 x ln 2000) = floor(380.05).
        PanelCase{"TypedHalfWidth", typed("-0.75", "0", "0.001"), default_row1, "D =  1.000E-03", 380},
        // Taken as typed: floor(50 x ln 2) = 34 is raised to LF = 50.
        PanelCase{"ZeroCentre", typed("0", "0", "1"), row_of({{1, "Current DATA"}, {20, "AC =  0"}, {50, "BC =  0"}}),
                  "D =  1.000E+00", 50},
        // floor(50 x ln(2e50)) = floor(5791.1): no upper bound in the dialogue.
        PanelCase{"NoUpperBound", typed("-0.75", "0", "1e-50"), default_row1, "D =  1.000E-50", 5791},
        // floor(50 x ln(2 / 4.85e-285)) = floor(32767.55): the largest 16-bit MAX.
        PanelCase{"LargestLimit", typed("-0.75", "0", "4.85e-285"), default_row1, "", 32767}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartKeyCase {
  const char* key;
  bool starts;
};
void PrintTo(const StartKeyCase& c, std::ostream* out) { *out << c.key; }

class StartKey : public testing::TestWithParam<StartKeyCase> {};

TEST_P(StartKey, OnlyALoneXEnds) {
  const Outcome o = explore(std::string("Enter Enter Enter ") + GetParam().key + " @2 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  if (GetParam().starts) {
    EXPECT_TRUE(o.text_mode);        // F10 at poll 2 ended the drawing
    EXPECT_EQ(o.pixel(128, 32), 3);  // after the first block
  } else {
    EXPECT_FALSE(o.text_mode);
    EXPECT_EQ(o.polls, 1);
    for (auto p : o.pixels) ASSERT_EQ(p, 0);  // the cleared screen, no border
    for (int row = 1; row <= 30; ++row) EXPECT_EQ(text_row(o, row), "");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, StartKey,
                         testing::Values(StartKeyCase{"x", false}, StartKeyCase{"X", false},
                                         StartKeyCase{"Y", true}, StartKeyCase{"Enter", true},
                                         StartKeyCase{"F1", true}, StartKeyCase{"F10", true}),
                         [](const auto& info) {
                           const std::string key = info.param.key;
                           return key == "x" ? std::string("SmallX") : key == "X" ? std::string("CapitalX") : key;
                         });
// clang-format on

TEST(Dialogue, TextsAndPromptColumns) {
  // The script runs out at the third answer: the screen shows the dialogue.
  const Outcome o = explore("\"1\" Enter Enter");
  EXPECT_EQ(text_row(o, 1), "Mandelbrot Set");
  EXPECT_EQ(text_row(o, 2), "==============");
  EXPECT_EQ(text_row(o, 3), row_of({{1, "Give the X coordinate centre (default value -.75):"}, {52, "X=1"}}));
  EXPECT_EQ(text_row(o, 5), row_of({{1, "     the Y coordinate centre (default value 0):"}, {52, "Y="}}));
  EXPECT_EQ(text_row(o, 7), row_of({{1, "     halfwidth D (default value 1.6):"}, {52, "D="}}));
}

TEST(Dialogue, LastLines) {
  const Outcome o = explore("Enter Enter Enter");  // the script runs out at the start key
  EXPECT_EQ(text_row(o, 9), "Press 'X' to eXit the program");
  EXPECT_EQ(text_row(o, 10), "Press any key to start the program");
}

// ---------------------------------------------------------------------------
// Run-time errors of the typed numbers.

struct FaultCase {
  const char* name;
  std::string answers;
  std::string message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class TypedFault : public testing::TestWithParam<FaultCase> {};

TEST_P(TypedFault, StopsTheProgram) {
  const Outcome o = explore(GetParam().answers + "@2 F10");
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(o.error.starts_with(GetParam().message)) << o.error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, TypedFault,
    testing::Values(
        // A non-zero centre keeps D = 0 as typed: 2 / D divides by zero.
        FaultCase{"ZeroHalfWidth", typed("0.1", "0", "0"), "run-time error: division by zero"},
        FaultCase{"NegativeHalfWidth", typed("-0.75", "0", "-1"), "run-time error: invalid operation"},
        // 50 x ln(2e300) is about 34573, and 4.8e-285 gives 32768.06.
        FaultCase{"TinyHalfWidth", typed("-0.75", "0", "1e-300"), "run-time error: overflow"},
        FaultCase{"JustTooSmall", typed("-0.75", "0", "4.8e-285"), "run-time error: overflow"},
        // (1e200)^2 leaves the double range in the first point's test.
        FaultCase{"HugeCentre", typed("1e200", "0", "1"), "run-time error: overflow"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------------------
// The point colour at the edges of its arithmetic.

TEST(PointColour, NeverEscapingPointAtTheLargestLimit) {
  // c = -1.7548776662 (plus an imaginary part of 4e-285) is drawn to the
  // attracting 3-cycle: the loop runs out with k = MAX + 1 = 32768, not
  // below floor(32767 / 2), so the first block is colour 0 and nothing faults.
  const Outcome o = explore(typed("-1.7548776662", "0", "4.85e-285") + "@2 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(screen_row(o, 5), max_row(32767));
  EXPECT_EQ(o.pixel(128, 32), 0);
  EXPECT_EQ(o.pixel(159, 63), 0);
}

// ---------------------------------------------------------------------------
// F10 and F9.

TEST(EndAndRestart, F10DuringPassZeroEndsAtOnce) {
  const Outcome o = explore(defaults + "F10 Space");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_TRUE(o.text_mode);
  EXPECT_EQ(text_row(o, 1), "Press any key");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(text_row(o, row), "");
  EXPECT_EQ(o.polls, 2);  // wait_keys took Space; nothing polls after it
  // Only the first block is drawn: c = -2.35 + 1.4i, colour 3.
  for (int row = 32; row <= 63; ++row)
    for (int column = 128; column <= 159; ++column) ASSERT_EQ(o.pixel(column, row), 3) << column << "," << row;
  // The second block (c = -2.15 + 1.4i, escaping at k = 2) is not drawn, nor is the bar.
  EXPECT_EQ(o.pixel(160, 32), 0);
  EXPECT_EQ(o.pixel(129, 100), 0);
}

TEST(EndAndRestart, F9AbandonsTheRendering) {
  // F9 at poll 3; the new start key is poll 4, F10 comes at poll 6 and
  // Space ends the wait: the program ends there, with nothing of the first
  // rendering left to run.
  const Outcome o = explore(defaults + "@3 F9 " + defaults + "@6 F10 Space");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_TRUE(o.text_mode);
  EXPECT_EQ(text_row(o, 1), "Press any key");
  EXPECT_EQ(o.polls, 6);
  // The second rendering drew its first two blocks (colour 3), no more.
  EXPECT_EQ(o.pixel(160, 32), 3);
  EXPECT_EQ(o.pixel(192, 32), 0);
}

TEST(EndAndRestart, F9ShowsTheDialogueAgain) {
  const Outcome o = explore(defaults + "@3 F9 Enter");
  EXPECT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(text_row(o, 1), "Mandelbrot Set");
  EXPECT_EQ(text_row(o, 5), row_of({{1, "     the Y coordinate centre (default value 0):"}, {52, "Y="}}));
  // Setting the graphics mode again cleared the picture's border.
  EXPECT_EQ(o.pixel(127, 240), 0);
  EXPECT_EQ(o.pixel(639, 240), 0);
}

TEST(EndAndRestart, SavedColoursOutliveF9) {
  // F6 on the reset frame saves -1 under every dot. After F9 the first F5
  // puts back the reset frame from those lists: its dots inside the
  // viewport turn colour 15 (the low four bits of -1), over block 1 (colour 3).
  const Outcome o = explore(defaults + "F6 F9 " + defaults + "F5 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.pixel(141, 32), 15);
  EXPECT_EQ(o.pixel(154, 32), 15);
  EXPECT_EQ(o.pixel(128, 45), 15);
  EXPECT_EQ(o.pixel(130, 32), 3);
  // Without that history the lists hold 0 and the same dots turn colour 0.
  const Outcome fresh = explore(defaults + "F5 F10");
  EXPECT_EQ(fresh.pixel(141, 32), 0);
  EXPECT_EQ(fresh.pixel(128, 45), 0);
}

TEST(EndAndRestart, F9ClearsTheFrameFlag) {
  // After F9, F7 finds no frame and only redraws: LF stays 50 and F3 gives
  // 55, then 12, raised to 236, MAX 50. A frame flag left at 1 would zoom
  // into the reset frame and lower LF to 45 (raised to 225); F3 would then
  // give 247 and MAX 55.
  const Outcome o = explore(defaults + "F5 F9 " + defaults + "F7 F3 @12 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(screen_row(o, 5), max_row(50));
}

// ---------------------------------------------------------------------------
// F2: the panel on and off.

TEST(TextOnOff, F2DuringAPassRemovesThePanel) {
  const Outcome o = explore(defaults + "@10 F2 @30 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen_row(o, row), "") << "row " << row;
  // The pass went on: block 21 (c = -1.55 + 1.2i, escaping at k = 3) is drawn in colour 4.
  EXPECT_EQ(o.pixel(256, 64), 4);
}

TEST(TextOnOff, F2TwicePrintsBothPanelsAgain) {
  const Outcome panel_off_and_on = explore(defaults + "@10 F2 F2 @30 F10");
  const Outcome untouched = explore(defaults + "@30 F10");
  ASSERT_EQ(panel_off_and_on.status, 0) << panel_off_and_on.error;
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(screen_row(panel_off_and_on, row), screen_row(untouched, row)) << "row " << row;
  EXPECT_EQ(screen_row(panel_off_and_on, 18), "F7 show detail");
}

TEST(TextOnOff, F3WithThePanelOffPrintsOnlyTheData) {
  const Outcome o = explore(defaults + "@10 F2 F3 @30 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(screen_row(o, 1), default_row1);
  EXPECT_EQ(screen_row(o, 3), "D =  1.600E+00");
  EXPECT_EQ(screen_row(o, 5), max_row(50));
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(screen_row(o, row), "") << "row " << row;
}

// ---------------------------------------------------------------------------
// F3 and F4: the iteration limit, read from the panel.

struct LimitCase {
  std::string name;
  std::string keys;  // dialogue and keys, before F10
  int MAX;
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class LimitAdjustment : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitAdjustment, PanelShowsMax) {
  const Outcome o = explore(GetParam().keys + " @60 F10");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(screen_row(o, 5), max_row(GetParam().MAX));
}

// Default view: ln(2 / D) = 0.2231435. D = 1e-10: ln(2 / D) = 23.71900.
// D = 0.01: ln(2 / D) = 5.298317.
const std::string deep = typed("-0.75", "0", "1e-10");
const std::string hundredth = typed("-0.75", "0", "0.01");

std::vector<LimitCase> limit_cases() {
  std::vector<LimitCase> cases = {
      // LF = 55 gives 12: LF is raised to 236 (52), MAX stays 50.
      {"F3", defaults + "F3", 50},
      {"F3Twice", defaults + "F3 F3", 57},      // LF = 259
      {"F3Thrice", defaults + "F3 F3 F3", 63},  // LF = 284
      // LF = 45 gives 10: LF is raised to 225 (50.2), MAX 50.
      {"F4", defaults + "F4", 50},
      // ... and from LF = 225, F3 gives 247 and floor(55.1).
      {"F4ThenF3", defaults + "F4 F3", 55},
      {"Deep", deep, 1185},                                  // 50 x 23.719
      {"DeepF3x15", deep + times(15, "F3"), 4648},           // LF = 196
      {"DeepF3x16", deep + times(16, "F3"), 5000},           // LF = 215 gives 5099, lowered to 195
      {"DeepF3x16F4", deep + times(16, "F3") + "F4", 4198},  // from LF = 195: 177
  };
  // From LF = 50, F4 again and again: LF 45, 40, 36, 32, 29, 26, 23, 20, 18, 16, 14, 12, 10.
  const int max_after_f4[] = {238, 211, 190, 169, 153, 137, 121, 105, 95, 84, 74, 63, 52};
  for (int n = 1; n <= 13; ++n)
    cases.push_back({"HundredthF4x" + std::to_string(n), hundredth + times(n, "F4"), max_after_f4[n - 1]});
  // The fourteenth F4 gives LF = 9 and 47; floor(9 x 1.1) = 9 cannot raise
  // it, so the raise ends at once with MAX 50. F3 leaves LF at 9 as well.
  cases.push_back({"HundredthF4x14", hundredth + times(14, "F4"), 50});
  cases.push_back({"HundredthF4x15", hundredth + times(15, "F4"), 50});
  cases.push_back({"HundredthF4x14F3", hundredth + times(14, "F4") + "F3", 50});
  // Eight F6 and F7 give D = 2.0000000298, where ln(2 / D) < 0: no LF gives
  // 50, the raise ends at once, LF stays 45, MAX 50; F3 and F4 likewise.
  cases.push_back({"WideView", defaults + times(8, "F6") + "F7", 50});
  cases.push_back({"WideViewF3F4", defaults + times(8, "F6") + "F7 F3 F4", 50});
  // Back to D = 1.5000000224 (ln(2 / D) = 0.2876821) by eight F5 and F7: LF
  // 45 falls to 40 (11) and is raised to 183 (52.6): MAX 50. Had the raise
  // driven LF up towards 32767 at D = 2, this would show 5000.
  cases.push_back({"WideViewAndBack", defaults + times(8, "F6") + "F7 " + times(8, "F5") + "F7", 50});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Keys, LimitAdjustment, testing::ValuesIn(limit_cases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// F5, F6, the arrows and F7, read from the panel of the new view.

class ShowDetail : public testing::TestWithParam<PanelCase> {};

TEST_P(ShowDetail, NewView) { expect_panel(explore(GetParam().keys + " @60 F10"), GetParam()); }

std::string AC_row(const std::string& AC) { return row_of({{1, "Current DATA"}, {20, "AC = " + AC}, {50, "BC =  0"}}); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, ShowDetail,
    testing::Values(
        // Frame (136, 39)-(632, 473): D = 496 / 512 of 1.6000000238 = 1.5500000231;
        // LF 45 gives 11 and is raised to 205 (52.25): MAX 50.
        PanelCase{"F5", defaults + "F5 F7", default_row1, "D =  1.550E+00", 50},
        // From LF = 205, F3 gives 225 and floor(225 x 0.2548922) = 57.
        PanelCase{"F5ThenF3", defaults + "F5 F7 F3", default_row1, "D =  1.550E+00", 57},
        // Thirty-one F5 give the 16 x 14 frame; the thirty-second leaves it:
        // D = 1.6000000238 / 32 = 0.0500000007 and floor(45 x ln 39.99999) = 165.
        PanelCase{"SmallestFrame", defaults + times(32, "F5") + "F7", default_row1, "D =  5.000E-02", 165},
        // Eight pixels right: AC = 1.6000000238 x 8 / 256 - 0.75 = -0.6999999992549419.
        PanelCase{"Right", defaults + "Right F7", AC_row("-.699999999254942"), "D =  1.600E+00", 50},
        // Seven rows up: centre row 249, BC = H x 7 / 224 = 0.0437500006519258 with
        // H = 1.4000000209: 15 digits times 10^-16 need the E form.
        PanelCase{"Up", defaults + "Up F7",
                 row_of({{1, "Current DATA"}, {20, "AC = -.75"}, {50, "BC =  4.37500006519258E-2"}}),
                 "D =  1.600E+00", 50},
        PanelCase{"Down", defaults + "Down F7",
                 row_of({{1, "Current DATA"}, {20, "AC = -.75"}, {50, "BC = -4.37500006519258E-2"}}),
                 "D =  1.600E+00", 50},
        // Forty Left: the frame (-192, 32)-(320, 480), off the picture, centre
        // column 64: AC = 1.6000000238 x (-320) / 256 - 0.75.
        PanelCase{"OffThePicture", defaults + times(40, "Left") + "F7", AC_row("-2.75000002980232"),
                 "D =  1.600E+00", 50},
        // No frame: the same view again, LF unchanged at 50 (F3 then gives 50).
        PanelCase{"NoFrame", defaults + "F7 F3", default_row1, "D =  1.600E+00", 50},
        // F3 clears the frame flag: F7 only redraws the view.
        PanelCase{"AfterF3", defaults + "F5 F3 F7", default_row1, "D =  1.600E+00", 50}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------------------
// Worker threads colour the points ahead of the drawing. Each run below must
// end exactly as the same run does with no worker, where the program's own
// thread colours every point as it draws it (the plain loop that the tests
// above pin down): the same screen, text, polls, waits and outcome.

display::Program explorer_with_workers(int workers) {
  return [workers] { mandelbrot_explorer::run_with_workers(workers); };
}

const int worker_counts[] = {1, 2, 3, 8};

// The first point of pass p follows poll 1 + 224 (4^p - 1) / 3: its poll.
const int first_poll_of_pass[6] = {2, 226, 1122, 4706, 19042, 76386};

struct ParallelCase {
  const char* name;
  std::string keys;
  std::string unchanged_keys;  // the same run without the keys that change MAX, or empty
};
void PrintTo(const ParallelCase& c, std::ostream* out) { *out << c.name; }

void expect_same_run(const Outcome& threaded, const Outcome& plain, int workers) {
  EXPECT_EQ(threaded.status, plain.status) << workers << " workers";
  EXPECT_EQ(threaded.error, plain.error) << workers << " workers";
  EXPECT_EQ(threaded.polls, plain.polls) << workers << " workers";
  EXPECT_EQ(threaded.waits, plain.waits) << workers << " workers";
  EXPECT_EQ(threaded.text_mode, plain.text_mode) << workers << " workers";
  EXPECT_EQ(threaded.text, plain.text) << workers << " workers";
  EXPECT_TRUE(threaded.pixels == plain.pixels) << workers << " workers: the pictures differ";
}

class Workers : public testing::TestWithParam<ParallelCase> {};

TEST_P(Workers, DrawTheSameAsThePlainLoop) {
  const ParallelCase& c = GetParam();
  const Outcome plain = testing_support::run_headless(explorer_with_workers(0), c.keys);
  if (!c.unchanged_keys.empty()) {
    // The keys must matter: without them the plain loop draws another picture.
    const Outcome unchanged = testing_support::run_headless(explorer_with_workers(0), c.unchanged_keys);
    ASSERT_FALSE(unchanged.pixels == plain.pixels) << "the limit change leaves every pixel as it was";
  }
  for (const int workers : worker_counts)
    expect_same_run(testing_support::run_headless(explorer_with_workers(workers), c.keys), plain, workers);
}

// Near the neck at -0.75 + 0.1i with D = 0.01 (MAX 264) many points escape
// late, so every change of MAX recolours some of them. With D = 0.5 (MAX
// 69, and 76, 83, 91, 99, 109, 119 after each F3) likewise.
const std::string neck = typed("-0.75", "0.1", "0.01");
const std::string wide_neck = typed("-0.75", "0", "0.5");

std::string at_first_polls(const std::string& key) {
  std::string keys;
  for (int poll : first_poll_of_pass) keys += "@" + std::to_string(poll) + " " + key + " ";
  return keys;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, Workers,
    testing::Values(
        // F3 in pass 3, F4 in pass 4: the points after each get the new MAX.
        ParallelCase{"LimitChangesMidPass", neck + "@3000 F3 @10000 F4 @15000 F10", neck + "@15000 F10"},
        // A key at the very first poll of every pass: the pass's first point
        // has the old MAX, all the others the new one.
        ParallelCase{"F3AtTheFirstPollOfEachPass", wide_neck + at_first_polls("F3") + "@80000 F10",
                     wide_neck + "@80000 F10"},
        // And at the last poll of passes 0 to 4: nothing of the pass is left
        // to colour again; the next pass starts with the new MAX.
        ParallelCase{"F3AtTheLastPollOfAPass",
                     wide_neck + "@225 F3 @1121 F3 @4705 F3 @19041 F3 @76385 F3 @80000 F10", wide_neck + "@80000 F10"},
        // Changes on consecutive polls, back and forth, in pass 5.
        ParallelCase{"LimitChangesOnConsecutivePolls", wide_neck + "@90000 F3 F3 F4 F3 F4 F4 F4 @120000 F10",
                     wide_neck + "@120000 F10"},
        // F3 at the poll after the last point: the picture is complete.
        ParallelCase{"F3AfterTheLastPoint", wide_neck + "@305761 F3 @305770 F10", ""},
        // F7 into a frame, then F3 in the middle of the new view's pass 2.
        ParallelCase{"ZoomThenLimitChange", neck + "@500 F5 F5 F5 F7 @1600 F3 @2500 F10", ""},
        // F9 in pass 3, then a new dialogue; F10 in the new rendering's pass 2.
        ParallelCase{"RestartMidPass", neck + "@2000 F9 " + wide_neck + "@2600 F10", ""},
        // Frame keys and F2 change no colour: the work ahead stays good.
        ParallelCase{"FrameAndPanelKeysMidPass", neck + "@3000 F5 Left F2 F6 Up F2 @6000 F10", ""},
        // A centre whose points fault from column 448 on (see below).
        ParallelCase{"FaultMidPass", typed("1e77", "0", "5e76") + "@30 F10", ""},
        // Every point faults at once.
        ParallelCase{"FaultAtTheFirstPoint", typed("1e200", "0", "1") + "@30 F10", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Workers, FaultStopsAtTheSamePoint) {
  // Centre 1e77, D = 5e76 (MAX stays LF = 50, as ln(2 / D) < 0): z after the
  // first step is about c^2, so r = |z|^2 is about |c|^4, which leaves the
  // double range once |c|^2 > 1.34e154. Row 32 has cy = H = 4.375e76. Block 9
  // (column 416, cx = 1.0625e77) has |c|^2 = 1.320e154 and escapes at k = 1:
  // colour 2. Block 10 (column 448, cx = 1.125e77) has |c|^2 = 1.457e154: its
  // r overflows and the program stops before drawing it, after poll 11.
  for (const int workers : worker_counts) {
    const Outcome o =
        testing_support::run_headless(explorer_with_workers(workers), typed("1e77", "0", "5e76") + "@30 F10");
    EXPECT_EQ(o.status, 1) << workers << " workers";
    EXPECT_EQ(o.error, "run-time error: overflow") << workers << " workers";
    EXPECT_EQ(o.polls, 11) << workers << " workers";
    EXPECT_EQ(o.pixel(128, 32), 2) << workers << " workers";
    EXPECT_EQ(o.pixel(447, 63), 2) << workers << " workers";
    EXPECT_EQ(o.pixel(448, 32), 0) << workers << " workers";
    EXPECT_EQ(o.pixel(128, 64), 0) << workers << " workers";
  }
}

}  // namespace
