// The colour of one point of the explorer's picture, a pure function of the
// view and of the point's pixel: the program draws with it, the point farm
// colours points ahead with it on worker threads, the benchmark times it bare.
#pragma once

#include <cstdint>

namespace mandelbrot_explorer {

// What a point's colour depends on besides its pixel: the centre XC + YC i,
// the half-width D and half-height H, and the iteration limit MAX.
struct View {
  double XC = 0, YC = 0, D = 0, H = 0;
  std::int16_t MAX = 0;
};
// The same view bit for bit.
bool same_view(const View& a, const View& b);

// The colour of the picture point at pixel (px, py) of the view.
int point_colour(const View& view, double px, double py);

}  // namespace mandelbrot_explorer
