// What a refused command line says: the option a mistyped one stands for,
// and a screenshot or animation named for another kind of file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "display/console.h"
#include "display/host/session.h"
#include "tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::output_path;

// A run of a program that draws a point and takes one key; whether it ran.
struct Ran {
  display::Outcome outcome;
  bool ran = false;
};
Ran run_with(const std::vector<std::string>& args) {
  Ran r;
  r.outcome = display::run_session(
      args,
      [&] {
        r.ran = true;
        display::set_graphics_mode();
        display::plot_point(1, 1, 9);
        display::wait_keys(1);
      },
      "test");
  return r;
}

struct Mistyped {
  const char* name;
  std::string option;
  std::string meant;  // the offer, or empty for none
  friend void PrintTo(const Mistyped& x, std::ostream* os) { *os << x.name; }
};

class MistypedOption : public ::testing::TestWithParam<Mistyped> {};

TEST_P(MistypedOption, GetsTheNearestOptionOrNone) {
  const Mistyped& m = GetParam();
  const Ran r = run_with({"--headless", m.option, "--keys", "x"});
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  const std::string offer = m.meant.empty() ? "" : "; did you mean " + m.meant + "?";
  EXPECT_EQ(r.outcome.error.substr(0, r.outcome.error.find('\n')), "test: unknown option \"" + m.option + "\"" + offer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, MistypedOption,
    ::testing::Values(
        Mistyped{"LetterLeftOut", "--headles", "--headless"},
        Mistyped{"OneDash", "-headless", "--headless"},
        Mistyped{"NoDashes", "headless", "--headless"},
        Mistyped{"Capitals", "--HEADLESS", "--headless"},
        Mistyped{"LettersSwapped", "--fulscreen", "--fullscreen"},
        Mistyped{"WithAValue", "--screnshot=s.png", "--screenshot"},
        Mistyped{"LongerName", "--keys-fil", "--keys-file"},
        Mistyped{"TwoOff", "--frame-evry", "--frame-every"},
        Mistyped{"Version", "--verison", "--version"},
        Mistyped{"BeginsOne", "--screen", "--screenshot"},
        Mistyped{"BeginsTwo", "--record", "--record-keys or --record-frames"},
        Mistyped{"ShortOptionLong", "--h", "-h"},
        Mistyped{"OtherLetter", "-x", ""},
        Mistyped{"NothingNear", "--colour", ""},
        Mistyped{"AFileName", "picture.png", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A screenshot is a PNG and an animation a GIF, whatever the case of the
// extension; a name that says otherwise is refused before the run, with
// nothing written. A device keeps its own name.
struct Named {
  const char* name;
  const char* option;
  std::string file;       // in the test's folder, or an absolute path
  std::string error;      // after "test: OPTION", or empty when the name is taken
  std::string note = "";  // after the name
  friend void PrintTo(const Named& x, std::ostream* os) { *os << x.name; }
};

class OutputName : public ::testing::TestWithParam<Named> {};

TEST_P(OutputName, MatchesWhatTheFileHolds) {
  const Named& n = GetParam();
  const std::string folder = output_path("folder");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = n.file.starts_with('/') ? n.file : folder + "/" + n.file;
  const Ran r = run_with({"--headless", "--keys", "x", n.option, path});
  if (n.error.empty()) {
    // (An animation in a build without GIF support is refused for that.)
    EXPECT_EQ(r.outcome.error.find("must end in"), std::string::npos) << r.outcome.error;
    if (n.option == std::string_view("--screenshot")) {
      EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
      EXPECT_TRUE(n.file.starts_with('/') || !fs::is_empty(folder));
    }
    return;
  }
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.outcome.error, "test: " + std::string(n.option) + n.error + " (not \"" + path + "\")" + n.note);
  EXPECT_TRUE(fs::is_empty(folder));
}

const std::string png = " writes a PNG, so its file name must end in .png";
const std::string gif = " writes a GIF, so its file name must end in .gif";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, OutputName,
    ::testing::Values(
        Named{"Png", "--screenshot", "shot.png", ""},
        Named{"PngInCapitals", "--screenshot", "shot.PNG", ""},
        Named{"Numbered", "--screenshot", "shot-%02d.png", ""},
        Named{"PercentBeforeTheExtension", "--screenshot", "100%%.png", ""},
        Named{"Device", "--screenshot", "/dev/null", ""},
        Named{"Jpeg", "--screenshot", "shot.jpg", png},
        Named{"NoExtension", "--screenshot", "shot", png},
        Named{"ExtensionsLettersOnly", "--screenshot", "png", png},
        Named{"NumberedJpeg", "--screenshot", "shot-%d.jpg", png},
        Named{"NumberAfterTheExtension", "--screenshot", "shot.png%d", png,
              "; the number goes before it, as in shot-%02d.png"},
        Named{"PercentAfterTheExtension", "--screenshot", "shot.png%%", png},
        Named{"Gif", "--record-frames", "run.gif", ""},
        Named{"GifInCapitals", "--record-frames", "run.GIF", ""},
        Named{"AnimationAsPng", "--record-frames", "run.png", gif},
        Named{"AnimationWithoutExtension", "--record-frames", "run", gif}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
