// A build without the window back end still runs every program headless;
// asked for a window, a program says that it cannot open one, names
// --headless, and ends with status 2 before it starts.
#include <gtest/gtest.h>

#include "display/host/session.h"
#include "display/ports/port.h"

namespace {

bool started = false;
void note_start() { started = true; }

TEST(NoWindowBuild, AskedForAWindowSaysSoAndEnds) {
  if (display::port_available()) GTEST_SKIP() << "this build has the window back end";
  started = false;
  const display::Outcome outcome = display::run_session({}, note_start, "test");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.error.find("--headless"), std::string::npos) << outcome.error;
  EXPECT_FALSE(started);
}

}  // namespace
