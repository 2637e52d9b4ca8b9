// The key recording: every key the program takes, from the script or the
// keyboard, gated at the poll count of the moment it was taken, written as
// it arrives; a recording replays to the same pictures.
#include <gtest/gtest.h>

#include <ostream>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <csignal>
#include <fstream>
#include <sstream>

#include "display/console.h"
#include "display/host/png.h"
#include "display/host/session.h"
#include "programs/attractor_slides/attractor_slides.h"
#include "programs/julia_bands/julia_bands.h"
#include "programs/julia_filled/julia_filled.h"
#include "programs/life_grid/life_grid.h"
#include "programs/mandelbrot_bands/mandelbrot_bands.h"
#include "programs/mandelbrot_centred/mandelbrot_centred.h"
#include "programs/mandelbrot_edge/mandelbrot_edge.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"
#include "programs/rational_map_plane/rational_map_plane.h"
#include "programs/recurrence_orbits/recurrence_orbits.h"
#include "programs/sine_map_plane/sine_map_plane.h"
#include "tests/program_run.h"

namespace {

using display::Outcome;
using testing_support::output_path;
using testing_support::run_headless;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The recording of a headless run of `program` with `keys`.
std::string recording_of(const display::Program& program, const std::string& keys) {
  const std::string path = output_path("keys.rec");
  std::remove(path.c_str());
  const Outcome o = run_headless(program, keys, {"--record-keys", path});
  EXPECT_EQ(o.status, 0) << o.error;
  return file_text(path);
}

void polls(int n) {
  for (int i = 0; i < n; ++i) display::poll_key();
}

// Small programs whose keys are taken at known poll counts.
struct Gating {
  const char* name;
  void (*program)();
  const char* keys;
  const char* recording;  // what the run records
  friend void PrintTo(const Gating& x, std::ostream* os) { *os << x.name; }
};

// clang-format off
const Gating gatings[] = {
    // Poll number 4 takes a: its gate is 4; b comes on poll 5, its own gate.
    {"PollsTakeKeysAtTheirGates", [] { polls(10); }, "@4 a b", "@4 a @5 b\n"},
    // A wait after 5 polls takes the key at once: in the replay no poll may
    // take it before, so it is gated at poll 6, which a wait releases at once.
    {"WaitAfterPollsGatesAtTheNextPoll", [] { polls(5); display::wait_keys(1); }, "@99 x", "@6 x\n"},
    // Before any poll there is nothing to hold back.
    {"WaitBeforeAnyPollNeedsNoGate", [] { display::wait_keys(2); polls(3); }, "x Esc", "x Esc\n"},
    {"TypedNumberAfterPolls",
     [] { polls(3); display::read_number("n="); polls(2); display::wait_keys(1); },
     "@50 \"1.5\" Backspace Enter z", "@4 1 . 5 Backspace Enter @6 z\n"},
    // Characters that a script writes in quotes, and keys the script gave
    // but the program never took (it ended first), which are not recorded.
    {"QuotedCharactersAndUntakenKeys", [] { display::wait_keys(3); }, "\"\\\"@\" Space q r", "\"\\\"\" \"@\" Space\n"},
};
// clang-format on

class RecordedGate : public ::testing::TestWithParam<Gating> {};

TEST_P(RecordedGate, IsThePollCountWhenTheKeyWasTaken) {
  EXPECT_EQ(recording_of(GetParam().program, GetParam().keys), GetParam().recording);
}

INSTANTIATE_TEST_SUITE_P(Keys, RecordedGate, ::testing::ValuesIn(gatings),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte as a key, given raw in typed text (only " and \\ escaped):
// the recording names it so that it replays as that key and records itself
// again.
std::vector<display::KeyString> taken;

TEST(Recording, EveryByteReplaysAsItself) {
  const auto program = [] {
    taken.clear();
    for (int i = 0; i < 4; ++i)
      if (const display::KeyString key = display::poll_key(); !key.empty()) taken.push_back(key);
    display::wait_keys(1);
  };
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const std::string raw = c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    const std::string recording = recording_of(program, "@2 \"" + raw + "\" @9 z");
    const auto original = taken;
    ASSERT_EQ(original.size(), 1u) << code;
    EXPECT_EQ(original[0], display::KeyString::ordinary(code)) << code;
    EXPECT_EQ(recording_of(program, recording), recording) << code << ": " << recording;
    EXPECT_EQ(taken, original) << code << ": " << recording;
  }
}

// The file grows as keys are taken: a session that ends in a way no code
// runs after (killed) still leaves every key taken so far.
TEST(Recording, IsWrittenAsKeysArrive) {
  const std::string path = output_path("keys.rec");
  std::vector<std::string> seen;
  run_headless(
      [&] {
        display::wait_keys(1);
        seen.push_back(file_text(path));
        polls(3);
        seen.push_back(file_text(path));
      },
      "a @2 b", {"--record-keys", path});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "a");
  EXPECT_EQ(seen[1], "a @2 b");
  EXPECT_EQ(file_text(path), "a @2 b\n");
}

struct Ending {
  const char* name;
  void (*program)();
  int status;
  friend void PrintTo(const Ending& x, std::ostream* os) { *os << x.name; }
};

// clang-format off
const Ending endings[] = {
    {"RunTimeError", [] { display::wait_keys(1); polls(2); display::to_int16(1e9); }, 1},
    {"EndRule", [] { display::wait_keys(1); for (;;) display::poll_key(); }, 0},
#if defined(_WIN32)
    // Ctrl+C as the console hands it over (a close or logoff ends the process).
    {"Interrupt", [] { display::wait_keys(1); polls(2); display::take_console_event(CTRL_C_EVENT); polls(1); }, 130},
#else
    {"Interrupt", [] { display::wait_keys(1); polls(2); std::raise(SIGINT); polls(1); }, 128 + SIGINT},
    {"Terminate", [] { display::wait_keys(1); polls(2); std::raise(SIGTERM); polls(1); }, 128 + SIGTERM},
#endif
};
// clang-format on

class RecordingSurvives : public ::testing::TestWithParam<Ending> {};

TEST_P(RecordingSurvives, TheWayTheSessionEnds) {
  const std::string path = output_path("keys.rec");
  std::remove(path.c_str());
  const Outcome o = run_headless(GetParam().program, "x @2 y", {"--record-keys", path});
  EXPECT_EQ(o.status, GetParam().status) << o.error;
  EXPECT_EQ(file_text(path), "x @2 y\n");
}

INSTANTIATE_TEST_SUITE_P(Endings, RecordingSurvives, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

// Every program, with keys at each kind of wait and poll it has: its
// recording replays to the same screenshots (one at each wait, then the
// last), the same text and the same poll count, and records itself again.
struct Session {
  const char* name;
  void (*program)();
  const char* keys;
  friend void PrintTo(const Session& x, std::ostream* os) { *os << x.name; }
};

// clang-format off
const Session sessions[] = {
    // Typed answers with editing, the start key, frame keys and F7 while
    // drawing, F9 back to the dialogue, F10, and the key after it.
    {"Explorer", mandelbrot_explorer::run,
     "\"-.5\" Backspace \"6\" Enter \"0.1\" Enter \".9\" Esc \"1.2\" Enter @3 s @200 F5 @300 F6 F6 @1000 Up Left "
     "@5000 F7 @7000 F2 @9000 F4 @20000 F9 \"-.7\" Enter Enter \"2\" Enter @20100 y @300000 F3 @600000 F10 z"},
    {"BandsKeyWhileDrawing", mandelbrot_bands::run, "@5000 x y"},
    {"BandsKeyAtTheFinalWait", mandelbrot_bands::run, "@999999999 x"},
    {"SilhouetteKeyWhileDrawing", mandelbrot_silhouette::run, "@7000 x y"},
    {"SilhouetteKeyAtTheFinalWait", mandelbrot_silhouette::run, "@999999999 x"},
    {"EdgeKeyWhileDrawing", mandelbrot_edge::run, "@40000 x y"},
    {"EdgeKeyAtTheFinalWait", mandelbrot_edge::run, "@999999999 x"},
    {"SineMapKeyWhileDrawing", sine_map_plane::run, "@12345 x y"},
    {"SineMapKeyAtTheFinalWait", sine_map_plane::run, "@999999999 x"},
    {"RationalMapKeyWhileDrawing", rational_map_plane::run, "@3000 x y"},
    {"RationalMapKeyAtTheFinalWait", rational_map_plane::run, "@999999999 x"},
    {"CentredKeyWhileDrawing", mandelbrot_centred::run, "\"-.75\" Enter \"0.1\" Backspace \"2\" Enter \".5\" Enter @3000 x y"},
    {"CentredKeyAtTheFinalWait", mandelbrot_centred::run, "\"0\" Enter \"0\" Enter \"2\" Enter @999999999 x"},
    {"JuliaBandsKeyWhileDrawing", julia_bands::run, "\"3\" Enter @4000 x"},
    {"JuliaBandsToTheEnd", julia_bands::run, "\"7\" Backspace \"2\" Enter"},
    // Control bytes typed at the prompt (as raw bytes in the script): echoed
    // into the text cells, then erased.
    {"JuliaBandsControlBytesAtThePrompt", julia_bands::run, "\"\x01\x7f\xff\" Backspace Backspace Backspace \"1\" Enter"},
    {"JuliaFilledKeyWhileDrawing", julia_filled::run, "\"5\" Enter @2500 x y"},
    {"JuliaFilledKeyAtTheFinalWait", julia_filled::run, "\"2\" Enter @999999999 x"},
    {"AttractorSlides", attractor_slides::run, "@20000 a @60000 b c d @250000 e f g h"},
    {"RecurrenceOrbits", recurrence_orbits::run, "a b c"},
    {"LifeGrid", life_grid::run, "a @40 b c"},
};
// clang-format on

class RecordingReplays : public ::testing::TestWithParam<Session> {};

TEST_P(RecordingReplays, ToTheSamePictures) {
  const Session& session = GetParam();
  auto run = [&](const std::string& keys, const std::string& tag) {
    const std::string shots = output_path(tag + "-%d.png"), recording = output_path(tag + ".rec");
    for (int n = 1; n <= 20; ++n) std::remove(output_path(tag + "-" + std::to_string(n) + ".png").c_str());
    const Outcome o = run_headless(session.program, keys, {"--screenshot", shots, "--record-keys", recording});
    EXPECT_EQ(o.status, 0) << tag << ": " << o.error;
    return o;
  };
  const Outcome original = run(session.keys, "original");
  const std::string recording = file_text(output_path("original.rec"));
  const Outcome replay = run(recording, "replay");
  EXPECT_EQ(replay.polls, original.polls) << recording;
  EXPECT_EQ(replay.waits, original.waits) << recording;
  EXPECT_EQ(replay.text, original.text) << recording;
  EXPECT_TRUE(replay.pixels == original.pixels) << recording;
  EXPECT_EQ(file_text(output_path("replay.rec")), recording);
  for (int n = 1; n <= original.waits + 1; ++n) {
    const std::string number = std::to_string(n);
    display::Pixels first{}, second{};
    std::string error;
    ASSERT_TRUE(display::read_png(output_path("original-" + number + ".png"), first, error)) << error;
    ASSERT_TRUE(display::read_png(output_path("replay-" + number + ".png"), second, error)) << error;
    EXPECT_TRUE(first == second) << "screenshot " << n << " differs; recording: " << recording;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordingReplays, ::testing::ValuesIn(sessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
