// --record-frames: the animated GIF holds the screens the program showed at
// the stated moments (every N-th key poll, each wait, the end), and frames
// that show nothing new only make the one before stand longer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display/console.h"
#include "display/host/options.h"
#include "display/screen.h"
#include "programs/life_grid/life_grid.h"
#include "programs/mandelbrot_bands/mandelbrot_bands.h"
#include "tests/program_run.h"

#if HAVE_GIF
#include "tests/gif_frames.h"

namespace {

using testing_support::output_path;
using testing_support::run_headless;

// Life polls once before each generation: poll G comes after generation
// G - 1 is drawn, so a run stopped by a key at poll G ends showing the
// screen of poll G. "Enter @11 x" starts it and stops it at poll 11.
TEST(RecordFrames, LifeFramesAreTheScreensAtThePollsAndWaits) {
  const std::string gif = output_path("life.gif");
  const auto outcome = run_headless(life_grid::run, "Enter @11 x", {"--frame-every", "5", "--record-frames", gif});
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  std::string error;
  const auto frames = read_gif_frames(gif, error);
  ASSERT_EQ(error, "");
  // The start screen at the first wait, polls 5 and 10, the wait after the
  // stop (the end shows the same screen, so it only stands longer).
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].pixels, run_headless(life_grid::run, "").pixels);
  EXPECT_EQ(frames[1].pixels, run_headless(life_grid::run, "Enter @5 x").pixels);
  EXPECT_EQ(frames[2].pixels, run_headless(life_grid::run, "Enter @10 x").pixels);
  EXPECT_EQ(frames[3].pixels, outcome.pixels);
  // A wait stands 1.5 s, a poll's frame 0.04 s; the last frame holds the
  // wait's 1.5 s and the end's 3 s.
  EXPECT_EQ(frames[0].delay_cs, 150);
  EXPECT_EQ(frames[1].delay_cs, 4);
  EXPECT_EQ(frames[2].delay_cs, 4);
  EXPECT_EQ(frames[3].delay_cs, 450);
}

// The animation grows under a temporary name beside it and is renamed into
// place at the end: while the program runs, an older file of that name
// stays whole; afterwards it is the new animation and nothing else is left.
TEST(RecordFrames, WrittenUnderATemporaryNameUntilTheEnd) {
  const std::string folder = output_path("animation");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string gif = folder + "/a.gif";
  std::ofstream(gif) << "older";
  std::string during;
  std::size_t entries_during = 0;
  const auto outcome = run_headless(
      [&] {
        display::set_graphics_mode();
        display::plot_point(5, 5, 12);
        display::wait_keys(1);
        std::ifstream in(gif);
        std::getline(in, during);
        entries_during = std::distance(std::filesystem::directory_iterator(folder), {});
      },
      "x", {"--record-frames", gif});
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(during, "older");
  EXPECT_EQ(entries_during, 2u);  // the older file and the one growing
  std::string error;
  const auto frames = read_gif_frames(gif, error);
  ASSERT_EQ(error, "");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().pixels[5 * 640 + 5], 12);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// A write that fails says why, as the other files' do, with status 3.
TEST(RecordFrames, AFailedWriteGivesTheReason) {
  const auto outcome = run_headless(
      [] {
        display::set_graphics_mode();
        display::plot_point(1, 1, 5);
        display::wait_keys(1);
      },
      "x", {"--record-frames", "/dev/full"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.output_errors,
            std::vector<std::string>{"test: cannot write animation /dev/full: No space left on device"});
}

TEST(RecordFrames, ChangesNothingTheProgramDoes) {
  const auto plain = run_headless(mandelbrot_bands::run, "");
  const auto recorded =
      run_headless(mandelbrot_bands::run, "", {"--frame-every", "10000", "--record-frames", output_path("bands.gif")});
  EXPECT_EQ(recorded.pixels, plain.pixels);
  EXPECT_EQ(recorded.polls, plain.polls);
  EXPECT_EQ(recorded.text, plain.text);
  std::string error;
  const auto frames = read_gif_frames(output_path("bands.gif"), error);
  ASSERT_FALSE(frames.empty()) << error;
  EXPECT_EQ(frames.back().pixels, plain.pixels);
}

}  // namespace
#endif

namespace {

// Counts may have leading zeros, as a gate's may: only the value counts.
TEST(RecordFrames, CountsWithLeadingZeros) {
  std::string error;
  const auto options = display::parse_options({"--frame-every", "0000000001", "--pace", "00000000000000001000"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->frame_every, 1);
  EXPECT_EQ(options->pace, 1000);
  EXPECT_FALSE(display::parse_options({"--frame-every", "0000000000"}, error));
  EXPECT_FALSE(display::parse_options({"--pace", "000"}, error));
}

TEST(RecordFrames, BadOptionsAreRefused) {
  for (const char* every : {"0", "-3", "x", "", "1234567890"}) {
    std::string error;
    EXPECT_FALSE(display::parse_options({"--frame-every", every}, error)) << every;
    EXPECT_NE(error.find("--frame-every"), std::string::npos) << error;
  }
  const auto outcome =
      testing_support::run_headless(mandelbrot_bands::run, "", {"--record-frames", "/no/such/folder/x.gif"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.error.find("cannot write animation /no/such/folder/x.gif"), std::string::npos) << outcome.error;
}

}  // namespace
