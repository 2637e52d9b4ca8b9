// The page's side of a run: a run told of a Page answers there while under
// way and leaves there what the page keeps of it; a page no run was told of
// sees nothing of it.
#include "display/host/page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "display/console.h"
#include "display/host/session.h"

namespace {

// A file's text without its last newlines, as the page reads a recording.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

struct Seen {
  bool under_way = false;
  long long keys_taken = -1;
  bool others_under_way = true;
};

TEST(Page, AnswersForItsRunAndKeepsItsRecording) {
  display::page::Page page, other;
  Seen seen;
  const auto program = [&] {
    display::wait_keys(2);
    seen.under_way = page.under_way() != nullptr;
    seen.keys_taken = page.keys_taken();
    seen.others_under_way = other.under_way() != nullptr;
  };
  display::SessionSetup setup;
  setup.page = &page;
  const std::string recording = TEST_OUTPUT_DIR "/page_recording.keys";
  const auto run =
      display::run_session({"--headless", "--keys", "a b", "--record-keys", recording}, program, "test", setup);
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(seen.under_way);
  EXPECT_EQ(seen.keys_taken, 2);
  EXPECT_FALSE(seen.others_under_way);
  // Ended: the page asks no run any more, and keeps the recording.
  EXPECT_EQ(page.under_way(), nullptr);
  EXPECT_EQ(page.keys_taken(), 0);
  EXPECT_FALSE(page.go_to_picture(0));
  const std::string kept = page.recorded();
  EXPECT_EQ(kept, file_text(recording));
  EXPECT_NE(kept, "");
  EXPECT_EQ(other.recorded(), "");

  // A run told of no page changes nothing on one; a run that records
  // nothing leaves no recording to read.
  const std::string elsewhere = TEST_OUTPUT_DIR "/page_recording_elsewhere.keys";
  display::run_session({"--headless", "--keys", "c d", "--record-keys", elsewhere}, program, "test");
  EXPECT_EQ(page.recorded(), kept);
  EXPECT_NE(file_text(elsewhere), kept);
  display::run_session({"--headless", "--keys", "a b"}, program, "test", setup);
  EXPECT_EQ(page.recorded(), "");
}

}  // namespace
