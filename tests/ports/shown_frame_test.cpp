// The frame a port keeps of its window, and the band of rows a new frame
// sends: the window, the Windows port and the page draw only that band, so a
// band too narrow leaves stale pixels on the screen and one too wide costs
// the page a whole canvas at every turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/ports/shown_frame.h"

namespace {

using display::Frame;
using display::ShownFrame;

constexpr int width = 4, height = 6;

Frame frame_of(const std::vector<std::uint8_t>& pixels, int w = width, int h = height) { return {pixels.data(), w, h}; }

TEST(ShownFrame, SendsTheBandFromTheFirstToTheLastChangedRow) {
  ShownFrame shown;
  std::vector<std::uint8_t> pixels(width * height, 0);
  const ShownFrame::Rows first = shown.take(frame_of(pixels));
  EXPECT_TRUE(first.resized);
  EXPECT_EQ(first.first, 0);
  EXPECT_EQ(first.last, height - 1);

  const ShownFrame::Rows same = shown.take(frame_of(pixels));
  EXPECT_FALSE(same.resized);
  EXPECT_GT(same.first, same.last) << "an unchanged frame sends no row";

  // Rows 1 and 4 change (their last and first pixels): rows 1 to 4 go, and
  // the kept frame has the new pixels.
  pixels[1 * width + width - 1] = 7;
  pixels[4 * width] = 9;
  const ShownFrame::Rows band = shown.take(frame_of(pixels));
  EXPECT_FALSE(band.resized);
  EXPECT_EQ(band.first, 1);
  EXPECT_EQ(band.last, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(shown.pixels(), shown.pixels() + width * height), pixels);

  // The last row alone.
  pixels[(height - 1) * width + 2] = 3;
  const ShownFrame::Rows last = shown.take(frame_of(pixels));
  EXPECT_EQ(last.first, height - 1);
  EXPECT_EQ(last.last, height - 1);
}

TEST(ShownFrame, AFrameOfAnotherSizeIsSentWhole) {
  ShownFrame shown;
  std::vector<std::uint8_t> graphics(width * height, 1);
  shown.take(frame_of(graphics));
  // The text screen is shorter: all of it, even where its rows are alike.
  std::vector<std::uint8_t> text(width * (height - 2), 1);
  const ShownFrame::Rows rows = shown.take(frame_of(text, width, height - 2));
  EXPECT_TRUE(rows.resized);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, height - 3);
  EXPECT_EQ(shown.width(), width);
  EXPECT_EQ(shown.height(), height - 2);
}

}  // namespace
