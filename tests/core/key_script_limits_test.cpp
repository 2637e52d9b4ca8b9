// The key-script parser at its limits: gates of any length, unknown tokens
// of any length or bytes, and --keys with no script after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "display/core/key_script.h"
#include "tests/program_run.h"

namespace {

// Table-driven checks of what display::parse_key_script accepts and what it says when it refuses.
// In the first three suites each table row is a struct read through GetParam(): a refused script
// must give an empty optional and a message in `error`, an accepted one its keys. Messages are
// compared by their text, so new wording in the parser needs the same change here. The last suite
// mostly goes through display::run_session, where a missing script must be reported without the
// program being run.
struct Gate {
  const char* name;
  std::string token;
  // Zero is free to mean a refusal because no accepted gate has that value: the row "@0" is itself
  // refused.
  long long gate;  // 0: rejected
  // GoogleTest finds this by argument-dependent lookup and shows the row's name; without it a
  // failing row would be printed as raw bytes.
  friend void PrintTo(const Gate& x, std::ostream* os) { *os << x.name; }
};

class PollGate : public ::testing::TestWithParam<Gate> {};

TEST_P(PollGate, IsReadWithinItsBoundOrRejected) {
  std::string error;
  // The x gives the gate a key to hold back, so "@1 x" must read as one key behind gate 1.
  const auto keys = display::parse_key_script(GetParam().token + " x", error);
  if (GetParam().gate == 0) {
    ASSERT_FALSE(keys.has_value());
    EXPECT_NE(error.find("N from 1 to 999999999999"), std::string::npos) << error;
    // The message may not echo a long token whole: the row FarBeyond has 5001 characters, yet 160
    // must do.
    EXPECT_LE(error.size(), 160u) << error;
  } else {
    // The fatal ASSERT forms stop the test here, since the lines below dereference the optional
    // and index its first key.
    ASSERT_TRUE(keys.has_value()) << error;
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].gate, GetParam().gate);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Gates, PollGate,
    ::testing::Values(Gate{"One", "@1", 1},
                      Gate{"Largest", "@999999999999", 999999999999},
                      Gate{"LeadingZeros", "@0000000000000000000000042", 42},
                      Gate{"JustBeyond", "@1000000000000", 0},
                      Gate{"BeyondALong", "@99999999999999999999", 0},
                      Gate{"FarBeyond", "@" + std::string(5000, '9'), 0},
                      Gate{"Letters", "@aaaaaaaaaaaaaaaaaaaaaaaa", 0},
                      Gate{"DigitsThenLetters", "@12345678901234567890x", 0},
                      Gate{"Zero", "@0", 0},
                      Gate{"Negative", "@-5", 0},
                      Gate{"Plus", "@+5", 0},
                      Gate{"Empty", "@", 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// An unknown token is quoted short, with its control bytes escaped, and
// with the nearest token when one is near.
struct Unknown {
  const char* name;
  std::string token;
  std::string quoted;  // as the message quotes it
  // Searched for anywhere in the message, so it can be just a part of the explanation, such as the
  // length "131072 characters".
  std::string hint;    // what else the message says
  friend void PrintTo(const Unknown& x, std::ostream* os) { *os << x.name; }
};

class UnknownToken : public ::testing::TestWithParam<Unknown> {};

TEST_P(UnknownToken, IsQuotedShortWithAHint) {
  std::string error;
  // The token stands between two real keys, so one bad token must refuse the whole script and the
  // message must single it out.
  ASSERT_FALSE(display::parse_key_script("Enter " + GetParam().token + " Esc", error).has_value());
  // The closing quote is part of the prefix, which fixes where the quoting ends: the row Long must
  // show 40 letters, then "...", then the quote.
  EXPECT_TRUE(error.starts_with("unknown key \"" + GetParam().quoted + "\"")) << error;
  EXPECT_NE(error.find(GetParam().hint), std::string::npos) << error;
  EXPECT_LE(error.size(), 200u);
  // A byte above 127 fails whether char is signed (it is negative) or unsigned (it is too large).
  // The cast prints it as 0 to 255, so 0xC3 shows as 195 and not as -61.
  for (char c : error) EXPECT_TRUE(c >= 32 && c < 127) << "byte " << int(static_cast<unsigned char>(c));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tokens, UnknownToken,
    ::testing::Values(
        Unknown{"WrongCase", "f3", "f3", "did you mean F3?"},
        Unknown{"WrongCaseName", "enter", "enter", "did you mean Enter?"},
        Unknown{"AllCapitals", "PGUP", "PGUP", "did you mean PgUp?"},
        Unknown{"Misspelt", "Bakspace", "Bakspace", "did you mean Backspace?"},
        Unknown{"TextWithoutQuotes", "xy", "xy", "did you mean \"xy\"?"},
        Unknown{"NoSuchFunctionKey", "F13", "F13", "the function keys are F1 to F12"},
        Unknown{"Escapes", "\x1b[31mRED", "\\x1b[31mRED", "key names are case-sensitive"},
        Unknown{"HighBytes", "\xc3\xa9t\xc3\xa9", "\\xc3\\xa9t\\xc3\\xa9", "key names are case-sensitive"},
        Unknown{"Long", std::string(131072, 'a'), std::string(40, 'a') + "...", "131072 characters"},
        Unknown{"ControlByte", "\x01", "\\x01", "key names are case-sensitive"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A token that is no key gets the script its writer meant: the real name
// of a key called otherwise, the text in double quotes, the keys apart; or
// the reason it is none (a window key, a combination). The script offered
// is never the token again, and the parser takes it.
struct Meant {
  const char* name;
  std::string token;
  // Written as script text, so an offer of typed text includes its own double quotes.
  std::string meant;  // the script offered, or empty for none
  std::string rest;   // the message after the offer
  friend void PrintTo(const Meant& x, std::ostream* os) { *os << x.name; }
};

class MeantScript : public ::testing::TestWithParam<Meant> {};

TEST_P(MeantScript, IsOfferedOrTheTokenIsExplained) {
  const Meant& m = GetParam();
  std::string error;
  // The token is the whole script here. Without a space "Enter,Enter" is one token and must be
  // refused, although both names in it are real.
  ASSERT_FALSE(display::parse_key_script(m.token, error).has_value());
  // For "Return" this is "; did you mean Enter?". With no offer it is empty, and the rest follows
  // "in key script" directly.
  const std::string offer = m.meant.empty() ? "" : "; did you mean " + m.meant + "?";
  // (How a token with quotes, backslashes or other bytes is shown: UnknownToken's table.)
  const bool printable =
      std::all_of(m.token.begin(), m.token.end(), [](char c) { return c >= 32 && c < 127 && c != '"' && c != '\\'; });
  // A printable token is quoted unchanged, so the whole message can be compared; for any other
  // only the part after the quoted token is.
  if (printable) {
    EXPECT_EQ(error, "unknown key \"" + m.token + "\" in key script" + offer + m.rest);
  } else {
    EXPECT_TRUE(error.ends_with(" in key script" + offer + m.rest)) << error;
  }
  if (m.meant.empty()) return;
  // Offering the refused token again would leave the writer where they started.
  EXPECT_NE(m.meant, m.token);
  std::string parse_error;
  // The offer goes back through the parser as it stands, so "F3 F4 Enter" must read as a script.
  // Its own error string keeps the first message apart.
  EXPECT_TRUE(display::parse_key_script(m.meant, parse_error).has_value()) << parse_error;
}

// These endings are matched exactly and joined on without a space, so each begins with its own
// separator.
const std::string window = "; window keys belong to the window, not to a key script";
// Not every combination with Ctrl gets the window's ending: "Ctrl+S" does, while "Ctrl+Alt+S" gets
// this one.
const std::string no_combinations =
    "; a key script names keys as the program takes them, with no Ctrl, Alt or Shift held";
// Follows an offer of quoted text, as for "xy", or stands alone when nothing is near.
const std::string rules = " (key names are case-sensitive; text is typed in double quotes, as in \"abc\")";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tokens, MeantScript,
    ::testing::Values(
        Meant{"Return", "Return", "Enter", ""},
        Meant{"ReturnInCapitals", "RETURN", "Enter", ""},
        Meant{"Escape", "Escape", "Esc", ""},
        Meant{"Spacebar", "Spacebar", "Space", ""},
        Meant{"Delete", "Delete", "Del", ""},
        Meant{"Insert", "Insert", "Ins", ""},
        Meant{"PageUpWithAMark", "Page_Up", "PgUp", ""},
        Meant{"PageDown", "PageDown", "PgDn", ""},
        Meant{"ArrowUp", "ArrowUp", "Up", ""},
        Meant{"OtherNameMisspelt", "Retrun", "Enter", ""},
        Meant{"NameWithAMark", "Back-space", "Backspace", ""},
        Meant{"SingleQuotes", "'5'", "\"5\"", ""},
        Meant{"SingleQuotedWord", "'abc'", "\"abc\"", ""},
        Meant{"QuoteInSingleQuotes", "'\"'", "\"\\\"\"", ""},
        Meant{"CurvedQuotes", "\xe2\x80\x9c" "5" "\xe2\x80\x9d", "\"5\"", ""},
        Meant{"Commas", "Enter,Enter", "Enter Enter", ""},
        Meant{"SemicolonsAndSlips", "F3;f4;Retrun,", "F3 F4 Enter", ""},
        Meant{"CommaAndCharacter", "x,Enter", "x Enter", ""},
        Meant{"DigitsAndCommaAreText", "1,5", "\"1,5\"", rules},
        Meant{"CtrlS", "Ctrl+S", "", window},
        Meant{"CtrlSLowerWithDash", "ctrl-s", "", window},
        Meant{"CtrlShiftH", "Ctrl+Shift+H", "", window},
        Meant{"CtrlMinus", "Ctrl+-", "", window},
        Meant{"CtrlEquals", "Ctrl+=", "", window},
        Meant{"CtrlPlus", "Ctrl++", "", window},
        Meant{"CtrlZero", "Control+0", "", window},
        Meant{"CtrlP", "^P", "", window},
        Meant{"AltEnter", "Alt+Enter", "", window},
        Meant{"AltReturn", "Alt+Return", "", window},
        Meant{"Pause", "Pause", "", window},
        Meant{"CtrlLetter", "Ctrl+A", "\"\\x01\"",
              " (a key script holds no Ctrl, Alt or Shift; a control byte is typed text)"},
        Meant{"CtrlBack", "Ctrl+Z", "", window},
        Meant{"CtrlShiftForward", "Ctrl+Shift+Z", "", window},
        Meant{"CtrlForward", "ctrl+y", "", window},
        Meant{"CtrlShare", "Ctrl+L", "", window},
        Meant{"CtrlLateLetter", "ctrl+x", "\"\\x18\"",
              " (a key script holds no Ctrl, Alt or Shift; a control byte is typed text)"},
        Meant{"AltF4", "Alt+F4", "", no_combinations},
        Meant{"AltGrLetter", "Ctrl+Alt+S", "", no_combinations},
        Meant{"SuperEnter", "Super+Enter", "", no_combinations},
        Meant{"ShiftLetter", "Shift+a", "\"A\"", ""},
        Meant{"ShiftTab", "Shift+Tab", "", no_combinations},
        Meant{"ShiftAlone", "Shift", "",
              "; Ctrl, Alt and Shift are no keys of their own in a key script (a capital is typed text, as \"A\")"},
        Meant{"NoSuchFunctionKey", "F13", "", "; the function keys are F1 to F12"},
        Meant{"FunctionKeyZero", "F0", "", "; the function keys are F1 to F12"},
        Meant{"Text", "xy", "\"xy\"", rules},
        Meant{"NothingNear", "\x01\x02", "", rules}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --keys followed by another option has no script: it says so.
class KeysWithoutScript : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(KeysWithoutScript, SaysTheScriptIsMissing) {
  bool ran = false;
  // Stands in for a real program and only notes that it was called; a command line that is refused
  // must never get that far.
  const auto program = [&] { ran = true; };
  const auto o = display::run_session(GetParam(), program, "test");
  EXPECT_EQ(o.status, 2);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(o.error.starts_with("test: option --keys needs a key script")) << o.error;
  // Had the option been taken as the script, "--headless" would be reported as an unknown key,
  // which hides the real mistake.
  EXPECT_EQ(o.error.find("unknown key"), std::string::npos) << o.error;
}

// The rows put a plain option, an option with a value and a short option after --keys, and also
// leave --keys as the last argument.
INSTANTIATE_TEST_SUITE_P(Arguments, KeysWithoutScript,
                         ::testing::Values(std::vector<std::string>{"--keys", "--headless"},
                                           std::vector<std::string>{"--headless", "--keys"},
                                           std::vector<std::string>{"--keys", "--screenshot=s.png", "--headless"},
                                           std::vector<std::string>{"--keys", "-h"}));

// The counterpart at the parser: a bare minus is a key, so a leading dash alone does not make a
// text an option, and "- -" gives two keys.
TEST(KeysWithoutScript, AScriptOfMinusKeysIsAScript) {
  std::string error;
  const auto keys = display::parse_key_script("- -", error);
  ASSERT_TRUE(keys.has_value()) << error;
  EXPECT_EQ(keys->size(), 2u);
}

}  // namespace
