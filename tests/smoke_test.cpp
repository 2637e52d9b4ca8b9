/*
 * Draws a point and a word headless, then checks both and the status.
 */
#include <gtest/gtest.h>
#include "display/session.h"
static void tiny() { display::set_graphics_mode(); display::clear_screen(); display::plot_point(10, 20, 4); display::print_text("Hi"); }
TEST(Smoke, Runs) {
  auto o = display::run_session({"--headless"}, tiny, "tiny");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.pixel(10, 20), 4);
  // No blanks pad the row before its newline.
  EXPECT_EQ(o.text.substr(0, 3), "Hi\n");
}
