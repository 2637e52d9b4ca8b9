// The platform options and the files a run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/console.h"
#include "display/host/options.h"
#include "display/host/plain_png.h"
#include "display/host/png.h"
#include "display/host/session.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;

// The parameter is the whole argument list handed to run_session, so a case can be a lone bad
// option, an option with its value missing, or a bad value after good options.
class BadOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadOptions, GiveUsageAndStatusTwo) {
  // Colour 1 differs from the 0 of an untouched picture, so a pixel still 0 after the run shows
  // that the refusal came before the program was called.
  const auto program = [] { display::plot_point(0, 0, 1); };
  const auto o = display::run_session(GetParam(), program, "prog");
  EXPECT_EQ(o.status, 2);
  // Searched for rather than compared whole, because the text around the usage line depends on
  // which argument was refused.
  EXPECT_NE(o.error.find("usage: prog"), std::string::npos) << o.error;
  EXPECT_EQ(o.pixel(0, 0), 0);  // the program never ran
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadOptions,
    ::testing::Values(std::vector<std::string>{"--headless", "--bogus"}, std::vector<std::string>{"extra"},
                      std::vector<std::string>{"--headless", "--keys"},
                      std::vector<std::string>{"--headless", "--keys", "F99"},
                      std::vector<std::string>{"--headless", "--screenshot", "a%s.png"},
                      std::vector<std::string>{"--headless", "--screenshot", "%d%d.png"},
                      std::vector<std::string>{"--headless=1"}, std::vector<std::string>{"--scale", "0"},
                      std::vector<std::string>{"--pace", "0"}, std::vector<std::string>{"--pace", "fast"},
                      std::vector<std::string>{"--pace", "-5"}, std::vector<std::string>{"--version=1"}));
// clang-format on

TEST(Options, EqualsFormAndAllOptions) {
  std::string error;
  // Mixes the two ways to give a value, after an equals sign or as the next argument. The value "a
  // b" holds a space and must arrive in one piece.
  const auto options = display::parse_options(
      {"--headless", "--keys=a b", "--screenshot", "s.png", "--text-dump=t.txt", "--scale", "2"}, error);
  // Must stop the test on failure, since the lines below dereference the result.
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_EQ(*options->keys, "a b");
  EXPECT_EQ(*options->screenshot, "s.png");
  EXPECT_EQ(*options->text_dump, "t.txt");
  EXPECT_EQ(options->scale, 2);
}

// --pace: display calls a second, or full (no limit, the default).
TEST(Options, Pace) {
  std::string error;
  // Full speed is stored as 0, the same value as with no option at all. A typed 0 is not another
  // way to ask for it: BadOptions expects "--pace 0" to be refused.
  EXPECT_EQ(display::parse_options({}, error)->pace, 0);
  EXPECT_EQ(display::parse_options({"--pace", "3000"}, error)->pace, 3000);
  EXPECT_EQ(display::parse_options({"--pace=1"}, error)->pace, 1);
  // The last of repeated options wins: 2000 is replaced by full, which gives 0.
  EXPECT_EQ(display::parse_options({"--pace", "2000", "--pace", "full"}, error)->pace, 0);
}

// Reads in binary so that newlines are compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Recolours one box before each wait and before the end, so the colour found in a screenshot tells
// at which moment it was taken: 1 at wait_keys, 2 at read_number, 3 at the end.
void picture_then_waits() {
  display::set_graphics_mode();
  display::fill_box(300, 300, 309, 309, 1);
  display::wait_keys(1);
  display::fill_box(300, 300, 309, 309, 2);
  display::read_number("n=");
  display::fill_box(300, 300, 309, 309, 3);
  display::print_text("end");
}

TEST(Files, NumberedScreenshotsAtEveryWaitAndTheEnd) {
  const std::string pattern = testing_support::output_path("numbered-%02d.png");
  // Clears leftovers of an earlier run, number 4 included: an old file could otherwise satisfy the
  // reads below or break the check that no fourth picture exists.
  for (int n = 1; n <= 4; ++n)
    std::remove(testing_support::output_path("numbered-0" + std::to_string(n) + ".png").c_str());
  // The key x ends wait_keys; the typed 5 and Enter answer read_number.
  const auto o = run_headless(picture_then_waits, "x \"5\" Enter", {"--screenshot", pattern});
  EXPECT_EQ(o.status, 0);
  // Reading a number counts as one wait, although it takes two entries of the script.
  EXPECT_EQ(o.waits, 2);
  const int expected_colour[] = {1, 2, 3};
  for (int n = 1; n <= 3; ++n) {
    display::Pixels pixels{};
    std::string error;
    ASSERT_TRUE(
        display::read_png(testing_support::output_path("numbered-0" + std::to_string(n) + ".png"), pixels, error))
        << error;
    // Pixels are stored row by row, 640 to a row, so the index is y * 640 + x. Here it is 192300,
    // the top left corner of the box.
    EXPECT_EQ(pixels[300 * 640 + 300], expected_colour[n - 1]) << n;
  }
  // Two waits and the end make three pictures, so number 4 must not appear.
  EXPECT_FALSE(std::ifstream(testing_support::output_path("numbered-04.png")).good());
}

TEST(Files, ScriptRunningOutAtAWaitWritesThatWaitAndTheEnd) {
  const std::string pattern = testing_support::output_path("short-%d.png");
  for (int n = 1; n <= 3; ++n) std::remove(testing_support::output_path("short-" + std::to_string(n) + ".png").c_str());
  // With an empty script the run ends at the first wait: picture 1 is that wait, picture 2 the
  // end. The program never gets to read_number, so there is no picture 3.
  run_headless(picture_then_waits, "", {"--screenshot", pattern});
  EXPECT_TRUE(std::ifstream(testing_support::output_path("short-1.png")).good());
  EXPECT_TRUE(std::ifstream(testing_support::output_path("short-2.png")).good());
  EXPECT_FALSE(std::ifstream(testing_support::output_path("short-3.png")).good());
}

TEST(Files, ScreenshotAndDumpAfterARunTimeError) {
  const std::string shot = testing_support::output_path("fault.png");
  const std::string dump = testing_support::output_path("fault.txt");
  std::remove(shot.c_str());
  const auto o = run_headless(
      [] {
        display::set_graphics_mode();
        display::print_text("before");
        // The bottom right corner, index 479 * 640 + 639 = 307199, is the last element of the
        // picture.
        display::plot_point(639, 479, 14);
        // 1e6 is far above 32767, the largest 16-bit integer, so the program stops here and the
        // next point is never drawn.
        display::to_int16(1e6);
        display::plot_point(0, 479, 14);
      },
      "", {"--screenshot", shot, "--text-dump", dump});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.error, "run-time error: overflow (16-bit integer)");
  display::Pixels pixels{};
  std::string error;
  ASSERT_TRUE(display::read_png(shot, pixels, error)) << error;
  // The file must match the picture kept in the outcome, not just the points tested below.
  EXPECT_EQ(pixels, o.pixels);
  EXPECT_EQ(pixels[479 * 640 + 639], 14);
  EXPECT_EQ(pixels[479 * 640], 0);
  // The dump has 30 lines whatever was printed: one with the text, then 29 blank ones.
  EXPECT_EQ(read_file(dump), "before\n" + std::string(29, '\n'));
}

TEST(Files, PngKeepsEveryColourNumber) {
  display::Pixels pixels{};
  // Since 7 and 16 share no factor, any 16 neighbours in a row hold all 16 colours. The i / 640
  // term shifts each row by one; without it the rows would be identical, as 640 * 7 is a multiple
  // of 16.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  std::string error;
  const std::string path = testing_support::output_path("palette.png");
  ASSERT_TRUE(display::write_png(path, pixels, error)) << error;
  display::Pixels back{};
  ASSERT_TRUE(display::read_png(path, back, error)) << error;
  EXPECT_EQ(back, pixels);
}

// The plain codec (where libpng is missing): its files read back through the
// library's reader (libpng's where it is there, a full decoder), and it reads
// what libpng writes (compressed, rows filtered), such as committed pictures.
TEST(Files, PlainPngAndTheLibrarysReaderAgree) {
  display::Pixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 5 + i / 640) % 16);
  std::string error;
  const std::string plain = testing_support::output_path("plain.png");
  ASSERT_TRUE(display::write_plain_png(plain, pixels, error)) << error;
  display::Pixels back{};
  ASSERT_TRUE(display::read_png(plain, back, error)) << error;
  EXPECT_EQ(back, pixels);
  // Cleared so that the second reader cannot pass on pixels left by the first.
  back = {};
  ASSERT_TRUE(display::read_plain_png(plain, back, error)) << error;
  EXPECT_EQ(back, pixels);

  // Long runs of a colour and a few stray dots: back references and literals.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 640) % 7 == 0 || i % 997 == 0 ? 9 : 2;
  const std::string written = testing_support::output_path("written.png");
  ASSERT_TRUE(display::write_png(written, pixels, error)) << error;
  back = {};
  ASSERT_TRUE(display::read_plain_png(written, back, error)) << error;
  EXPECT_EQ(back, pixels);
  EXPECT_FALSE(display::write_plain_png(testing_support::output_path("no-such-folder/plain.png"), pixels, error));
}

}  // namespace

// A file that cannot be written is one line of the outcome (and of stderr),
// in the order the writes failed; the run itself goes on to its end, and
// ends with status 3. (The folder goes away once the run has started: one
// missing at the start stops the run before it begins.)
TEST(Files, WriteFailuresAreLinesOfTheOutcome) {
  const std::string folder = testing_support::output_path("going");
  std::filesystem::create_directories(folder);
  const std::string gone = folder + "/x";
  const auto o = run_headless(
      [&] {
        // Removed before the first wait, so that picture 1 fails as well as the later ones.
        std::filesystem::remove_all(folder);
        picture_then_waits();
      },
      "x \"5\" Enter", {"--screenshot", gone + "-%d.png", "--text-dump", gone + ".txt"});
  // Failed writes set the status but leave error empty; their messages are kept apart in
  // output_errors.
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.error, "");
  const std::string reason = ": No such file or directory";
  const std::vector<std::string> expected = {"test: cannot write screenshot " + gone + "-1.png" + reason,
                                             "test: cannot write screenshot " + gone + "-2.png" + reason,
                                             "test: cannot write screenshot " + gone + "-3.png" + reason,
                                             "test: cannot write text dump " + gone + ".txt" + reason};
  // Comparing whole vectors checks the order and the number of lines too: three pictures, then the
  // dump written at the end.
  EXPECT_EQ(o.output_errors, expected);
}

// On /dev/full the write itself finds the disk full, and says so.
TEST(Files, PngWriteFailingSaysWhy) {
  if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full";
  display::Pixels pixels{};
  std::string error;
  EXPECT_FALSE(display::write_png("/dev/full", pixels, error));
  // write_png names the file and the reason only; the "test: " seen in the outcome's lines is not
  // part of its message.
  EXPECT_EQ(error, "cannot write screenshot /dev/full: No space left on device");
}

TEST(Files, RunTimeErrorAndUsageHaveNoTrailingNewline) {
  const auto fault = run_headless([] { display::to_int16(1e6); }, "");
  EXPECT_EQ(fault.error, "run-time error: overflow (16-bit integer)");
  const auto nothing = [] {};
  const auto usage = display::run_session({"--bogus"}, nothing, "prog");
  EXPECT_EQ(usage.status, 2);
  // The reason comes first on its own line, and the usage follows it.
  EXPECT_TRUE(usage.error.starts_with("prog: unknown option \"--bogus\"\nusage: prog")) << usage.error;
  EXPECT_FALSE(usage.error.ends_with('\n'));
}
