// Key scripts, the poll and its gates, the end rule and read_number's
// editing, on the core alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/console.h"
#include "display/core/key_script.h"
#include "tests/core/core_run.h"
#include "tests/program_run.h"

namespace {

using display::KeyString;
namespace scan_code = display::scan_code;
namespace char_code = display::char_code;
using display::ScriptKey;
using testing_support::run_on_core;

// Test helper for scripts that must parse: a refusal is recorded as a failure with the parser's
// message, and the caller gets an empty list instead of a throw, so its own size check then stops
// it before any key is indexed.
std::vector<ScriptKey> parse(const std::string& script) {
  std::string error;
  auto keys = display::parse_key_script(script, error);
  EXPECT_TRUE(keys.has_value()) << error;
  return keys.value_or(std::vector<ScriptKey>{});
}

// The names stand for the PC keyboard's scan codes: F1 to F10 are 59 to 68,
// F11 and F12 133 and 134; the cursor and editing keys sit on the keypad's
// codes 71 (Home) to 83 (Del).
static_assert(scan_code::f1 == 59 && scan_code::f2 == 60 && scan_code::f7 == 65 && scan_code::f10 == 68);
static_assert(scan_code::f11 == 133 && scan_code::f12 == 134);
static_assert(scan_code::home == 71 && scan_code::up == 72 && scan_code::page_up == 73 && scan_code::left == 75 &&
              scan_code::right == 77 && scan_code::end == 79 && scan_code::down == 80 && scan_code::page_down == 81 &&
              scan_code::insert == 82 && scan_code::del == 83);
// Unlike the scan codes above, these are plain ASCII values, so these keys are built with
// KeyString::ordinary and compare equal to the same byte typed in quotes.
static_assert(char_code::backspace == 8 && char_code::tab == 9 && char_code::enter == 13 && char_code::escape == 27 &&
              char_code::space == 32);

// The last token reaches the parser as "a \"b\\", which is five keys: a, blank, quote, b,
// backslash. The bare backslash before it is a one-character token like x or 3, with no escape
// meaning outside quotes.
TEST(KeyScript, EveryTokenKind) {
  const auto keys = parse(
      "F1 F10 F11 F12 Up Down Left Right Home End PgUp PgDn Ins Del "
      "Enter Esc Backspace Tab Space x X 3 \\ \"a \\\"b\\\\\"");
  const std::vector<KeyString> expected = {KeyString::scan(scan_code::f1),
                                           KeyString::scan(scan_code::f10),
                                           KeyString::scan(scan_code::f11),
                                           KeyString::scan(scan_code::f12),
                                           KeyString::scan(scan_code::up),
                                           KeyString::scan(scan_code::down),
                                           KeyString::scan(scan_code::left),
                                           KeyString::scan(scan_code::right),
                                           KeyString::scan(scan_code::home),
                                           KeyString::scan(scan_code::end),
                                           KeyString::scan(scan_code::page_up),
                                           KeyString::scan(scan_code::page_down),
                                           KeyString::scan(scan_code::insert),
                                           KeyString::scan(scan_code::del),
                                           KeyString::ordinary(char_code::enter),
                                           KeyString::ordinary(char_code::escape),
                                           KeyString::ordinary(char_code::backspace),
                                           KeyString::ordinary(char_code::tab),
                                           KeyString::ordinary(char_code::space),
                                           KeyString::ordinary('x'),
                                           KeyString::ordinary('X'),
                                           KeyString::ordinary('3'),
                                           KeyString::ordinary('\\'),
                                           KeyString::ordinary('a'),
                                           KeyString::ordinary(' '),
                                           KeyString::ordinary('"'),
                                           KeyString::ordinary('b'),
                                           KeyString::ordinary('\\')};
  // This must be an ASSERT: the loop indexes expected by the position in keys, so a longer result
  // would read past its end.
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key, expected[i]) << i;
    EXPECT_EQ(keys[i].gate, 0) << i;
  }
}

// A gate stays in force until the next one replaces it: @5 covers both b and c, and F7 takes 12.
TEST(KeyScript, GatesHoldTheKeysAfterThem) {
  const auto keys = parse("a @5 b c @12 F7");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].gate, 0);
  EXPECT_EQ(keys[1].gate, 5);
  EXPECT_EQ(keys[2].gate, 5);
  EXPECT_EQ(keys[3].gate, 12);
}

// Blanks and newlines only separate tokens, so a script of nothing else parses to an empty list
// and is no error.
TEST(KeyScript, EmptyScriptHasNoKeys) { EXPECT_TRUE(parse("  \n ").empty()); }

class BadScript : public ::testing::TestWithParam<const char*> {};

// A refusal has two halves, no value and a message, since parse above prints that message.
TEST_P(BadScript, IsRejected) {
  std::string error;
  EXPECT_FALSE(display::parse_key_script(GetParam(), error).has_value()) << GetParam();
  EXPECT_FALSE(error.empty());
}

// The groups are unknown or wrongly cased names, bare words of several characters, gates without a
// positive number, quotes left open or followed directly by more text, a raw control byte, and \x
// without two hex digits after it. The last case ends in the middle of its escape.
INSTANTIATE_TEST_SUITE_P(Scripts, BadScript,
                         ::testing::Values("F13", "xy", "@", "@0", "@-3", "@x", "\"open", "\"a\"b", "@", "enter",
                                           "\x01", "\"\\x\"", "\"\\x4\"", "\"\\x4g\"", "\"\\xg4\"", "\"\\x"));

// Code 166 has none of the script's key names, and key_token answers with an empty string.
TEST(KeyScript, ExtendedKeyWithoutANameHasNoToken) { EXPECT_EQ(display::key_token(KeyString::scan(66 + 100)), ""); }

// Quote, @, backslash and blank all have a meaning in the script syntax, so these are the keys
// whose tokens could most easily read back as something else.
TEST(KeyScript, TokensOfKeysReadBackAsThoseKeys) {
  for (const KeyString key :
       {KeyString::scan(scan_code::f7), KeyString::ordinary('"'), KeyString::ordinary('@'), KeyString::ordinary('\\'),
        KeyString::ordinary(' '), KeyString::ordinary('q'), KeyString::ordinary(char_code::enter)}) {
    const auto keys = parse(display::key_token(key));
    ASSERT_EQ(keys.size(), 1u) << display::key_token(key);
    EXPECT_EQ(keys[0].key, key);
  }
}

// Every byte a key can be has a token that reads back as that key alone,
// in a script of its own and between others (a raw control byte or newline
// in a recording would be refused or read as a blank).
TEST(KeyScript, EveryByteHasATokenThatReadsBack) {
  for (int code = 0; code < 256; ++code) {
    const KeyString key = KeyString::ordinary(code);
    const std::string token = display::key_token(key);
    for (const unsigned char c : token) EXPECT_TRUE(c >= 32 && c < 127) << code << ": token " << token;
    // The neighbours show that the token neither swallows the next key nor splits into two:
    // exactly three keys must come back, with the tested one in the middle.
    const auto keys = parse("a " + token + " b");
    ASSERT_EQ(keys.size(), 3u) << code << ": token " << token;
    EXPECT_EQ(keys[1].key, key) << code << ": token " << token;
  }
}

// \xNN in typed text is the byte NN (two hex digits, either case); a
// backslash before anything else stays a backslash.
TEST(KeyScript, HexEscapesInTypedText) {
  // \x41b shows that an escape takes exactly two digits: it gives A and then b, although b is a
  // hex digit too. \x00 is a key like the others and does not end the text.
  const auto keys = parse("\"\\x00\\x7f\\xFF\\x41b\\q\"");
  const std::vector<int> expected = {0, 0x7f, 0xff, 'A', 'b', '\\', 'q'};
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].key, KeyString::ordinary(expected[i])) << i;
}

// A program that records on which poll each key arrived.
struct Arrival {
  long poll;
  KeyString key;
};
// poll_forever never returns, so what it saw is kept here; it clears the list first, so that each
// test reads its own run alone.
std::vector<Arrival> arrivals;

void poll_forever() {
  arrivals.clear();
  // The loop has no exit of its own: it ends when poll_key throws ProgramEnd, which run_on_core
  // catches and leaves as status 0.
  for (long n = 1;; ++n) {
    const KeyString key = display::poll_key();
    if (!key.empty()) arrivals.push_back({n, key});
  }
}

TEST(Poll, GatedKeysArriveOnTheirPollOrLater) {
  const auto o = run_on_core(poll_forever, "a @3 b c @10 d");
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(arrivals.size(), 4u);
  EXPECT_EQ(arrivals[0].poll, 1);  // ungated: at once
  EXPECT_EQ(arrivals[1].poll, 3);
  EXPECT_EQ(arrivals[2].poll, 4);  // held back by the same gate, keys stay in order
  EXPECT_EQ(arrivals[3].poll, 10);
  EXPECT_EQ(arrivals[3].key, KeyString::ordinary('d'));
}

TEST(Poll, RunOutScriptEndsAfterAHundredThousandEmptyPolls) {
  const auto o = run_on_core(poll_forever, "@7 a");
  EXPECT_EQ(o.status, 0);
  // The six empty polls spent waiting at the gate do not count towards the end: the count runs
  // from the key taken on poll 7.
  EXPECT_EQ(o.polls, 7 + 100000);
}

void poll_and_draw() {
  // The bound lies well beyond the expected end at poll 190,001, so the plot after the loop is
  // reached only if the end rule fails.
  for (long n = 0; n < 250000; ++n) {
    display::poll_key();
    if (n == 90000) display::plot_point(1, 1, 2);  // drawing restarts the count
  }
  display::plot_point(2, 2, 3);
}

TEST(Poll, DrawingRestartsTheEmptyCount) {
  const auto o = run_on_core(poll_and_draw, "");
  EXPECT_EQ(o.pixel(1, 1), 2);
  EXPECT_EQ(o.pixel(2, 2), 0);  // ended 100,000 polls after the plot
  // n starts at 0, so the plot follows poll 90,001. Without the restart the run would stop at
  // 100,000 polls.
  EXPECT_EQ(o.polls, 90001 + 100000);
}

void wait_then_draw() {
  display::set_graphics_mode();
  display::wait_keys(2);
  display::plot_point(0, 0, 5);
  display::wait_keys(1);
  display::plot_point(1, 0, 5);
}

// Gates count polls and a wait makes none, so a wait that respected @100 could never get past it.
TEST(WaitKeys, TakesGatedKeysAtOnceAndEndsWhenTheScriptRunsOut) {
  const auto o = run_on_core(wait_then_draw, "@100 x y z");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.pixel(0, 0), 5);
  EXPECT_EQ(o.pixel(1, 0), 5);
  EXPECT_EQ(o.polls, 0);
  // The first wait takes x and still needs a second key, so the program ends before its first
  // plot.
  const auto short_run = run_on_core(wait_then_draw, "x");
  EXPECT_EQ(short_run.pixel(0, 0), 0);
}

double number_read;
// The text before the prompt makes the input start in mid-row, so erasing must stop at the first
// typed character and not at the row's start.
void read_one() {
  display::set_graphics_mode();
  display::print_text("Q ");
  number_read = display::read_number("X=");
  display::print_text("after");
}

struct TypedLine {
  const char* keys;
  double value;
  const char* row1;  // the echo left on the screen
};

class ReadNumber : public ::testing::TestWithParam<TypedLine> {};

// Left erases as Backspace does: 123 with two Lefts leaves 1, and 9 makes it 19. Esc drops the
// whole typed line. D serves as an exponent letter, and parsing stops at the x of 2.5e1x while the
// echo keeps it.
TEST_P(ReadNumber, EditsEchoesAndParses) {
  // No case expects -99, so a read that never stored its result shows up, even where 0 is
  // expected.
  number_read = -99;
  const auto o = run_on_core(read_one, GetParam().keys);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(number_read, GetParam().value);
  EXPECT_EQ(testing_support::text_row(o, 1), GetParam().row1);
  EXPECT_EQ(testing_support::text_row(o, 2), "after");  // Enter moved to a new line
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadNumber,
    ::testing::Values(TypedLine{"\"-.75\" Enter", -0.75, "Q X=-.75"},
                      TypedLine{"Enter", 0, "Q X="},
                      TypedLine{"\"123\" Backspace Enter", 12, "Q X=12"},
                      TypedLine{"\"123\" Left Left \"9\" Enter", 19, "Q X=19"},
                      TypedLine{"\"55\" Esc \"7\" Enter", 7, "Q X=7"},
                      TypedLine{"Backspace Backspace \"4\" Enter", 4, "Q X=4"},  // nothing to erase: the prompt stays
                      TypedLine{"\"1D3\" F7 Up Enter", 1000, "Q X=1D3"},        // other keys are ignored
                      TypedLine{"\" 2.5e1x\" Enter", 25, "Q X= 2.5e1x"}));
// clang-format on

TEST(ReadNumber, LineStopsAtTwoHundredFiftyFiveCharacters) {
  const auto o = run_on_core(read_one, "\"" + std::string(300, '1') + "\" Enter");
  EXPECT_EQ(o.status, 0);
  // The prompt fills 4 of 80 columns, so the ones spread as 76 + 80 + 80 + 19 = 255 over four
  // rows. Enter is still taken after the surplus characters are dropped.
  const std::string echo = testing_support::text_row(o, 1) + testing_support::text_row(o, 2) +
                           testing_support::text_row(o, 3) + testing_support::text_row(o, 4);
  EXPECT_EQ(std::count(echo.begin(), echo.end(), '1'), 255);
  EXPECT_EQ(testing_support::text_row(o, 5), "after");
}

TEST(ReadNumber, OverflowingNumberIsARunTimeError) {
  const auto o = run_on_core(read_one, "\"1e999\" Enter");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.error, "run-time error: overflow");
}

// Without Enter the typed characters are echoed but the read never completes; this is a normal end
// with status 0, unlike the overflow above.
TEST(ReadNumber, EndsTheProgramWhenTheScriptRunsOut) {
  const auto o = run_on_core(read_one, "\"12\"");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(testing_support::text_row(o, 1), "Q X=12");
}

}  // namespace
