// The explorer, plainly: its dialogue, the six passes over the picture grid
// one point at a time, and the keys that change the picture (F3, F4, the
// zoom frame's F5, F6 and arrows, F7 and F10; F2 only changes the side
// panel's text, which is not drawn: the check compares the picture area).
// Doubles, extended intermediates, the C library's logarithm.
#include "plain.h"

using plain::ext;

namespace {

// Draws a Mandelbrot picture in six passes of ever smaller blocks, while scripted keys steer it.
// main reads a centre and half-width, then for each picture copies AC and BC to XC and YC, runs
// the passes and goes on polling until a key sets stop. A poll follows each point, so a key can
// change the shared state x between two points of one pass. F5, F6 and the arrows only move the
// frame's dots; F7 starts a new picture and F10 leaves the loop.
constexpr float G = 1.1f;

struct Explorer {
  double AC = 0, BC = 0, D = 0, H = 0, XC = 0, YC = 0;
  std::int16_t MAX = 0, LF = 0;
  double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
  bool stop = false, end = false, frame = false;
  std::int16_t top[41] = {}, bottom[41] = {}, left[36] = {}, right[36] = {};
} x;

// A value outside 16 bits comes back from nearest as -100000, which wraps to 31072 here; as a
// limit that is still above 5000 and gets capped.
std::int16_t int16(ext v) { return static_cast<std::int16_t>(plain::nearest(v)); }

ext limit_formula(std::int16_t LF, double D) { return std::floor(ext(LF) * std::log(2 / ext{D})); }

void raise_limit_factor() {
  // With D near 2 or above, even the largest factor gives less than 50, so no raise can help.
  if (limit_formula(32767, x.D) < 50) return;
  do {
    const ext raised = std::floor(ext{G} * x.LF);
    // Below 10 a raise rounds down to the same number (9 * 1.1 gives 9); without this return the
    // loop would never end.
    if (raised <= x.LF || raised > 32767) return;
    x.LF = int16(raised);
  } while (!(limit_formula(x.LF, x.D) >= 50));
}

void limit_adjustment(bool up) {
  const double F = up ? static_cast<double>(G) : static_cast<double>(1 / ext{G});
  x.LF = int16(std::floor(ext(x.LF) * F));
  x.MAX = int16(limit_formula(x.LF, x.D));
  if (x.MAX > 5000) {
    x.MAX = 5000;
    do x.LF = int16(std::floor(ext(x.LF) / G));
    while (!(limit_formula(x.LF, x.D) <= 5000));
  }
  if (x.MAX < 50) {
    x.MAX = 50;
    raise_limit_factor();
  }
  x.H = static_cast<double>(ext{x.D} * 7 / 8);
  x.frame = false;
}

double dot_x(double X1, double X2, int i) { return static_cast<double>((ext{X1} * (40 - i) + ext{X2} * i) / 40); }
double dot_y(double Y1, double Y2, int j) { return static_cast<double>((ext{Y1} * (35 - j) + ext{Y2} * j) / 35); }
void plot(double px, double py, int colour) { plain::plot(plain::nearest(px), plain::nearest(py), colour); }
std::int16_t read(double px, double py) {
  return static_cast<std::int16_t>(plain::read(plain::nearest(px), plain::nearest(py)));
}

// Puts back the pixels under the old dots, saves those under the new ones, then draws. Saving
// before restoring would store old dots as picture. Outside the viewport reads give -1 and plots
// do nothing, so a frame may hang over the edge.
void frame_redraw(double NX1, double NY1, double NX2, double NY2) {
  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(x.FX1, x.FX2, i);
    plot(xi, x.FY1, x.top[i]);
    plot(xi, x.FY2, x.bottom[i]);
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(x.FY1, x.FY2, j);
    plot(x.FX1, yj, x.left[j]);
    plot(x.FX2, yj, x.right[j]);
  }
  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(NX1, NX2, i);
    x.top[i] = read(xi, NY1);
    x.bottom[i] = read(xi, NY2);
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(NY1, NY2, j);
    x.left[j] = read(NX1, yj);
    x.right[j] = read(NX2, yj);
  }
  x.FX1 = NX1, x.FY1 = NY1, x.FX2 = NX2, x.FY2 = NY2;
  x.frame = true;
  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(x.FX1, x.FX2, i);
    plot(xi, x.FY1, 15);
    plot(xi, x.FY2, 15);
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(x.FY1, x.FY2, j);
    plot(x.FX1, yj, 15);
    plot(x.FX2, yj, 15);
  }
}

void show_detail() {
  if (!x.frame) return;
  // The frame's middle, measured from the picture's centre pixel (384, 256), gives the new centre.
  // This needs the old D and H, so D changes only afterwards; a frame 256 wide halves it.
  x.AC = static_cast<double>((ext{x.D} * ((ext{x.FX2} + x.FX1) / 2 - 384)) / 256 + x.XC);
  x.BC = static_cast<double>(ext{x.YC} - (ext{x.H} * ((ext{x.FY2} + x.FY1) / 2 - 256)) / 224);
  x.D = static_cast<double>(((ext{x.FX2} - x.FX1) * x.D) / 512);
  x.H = static_cast<double>(ext{x.D} * 7 / 8);
  limit_adjustment(false);
}

void poll_keyboard() {
  const std::string key = plain::poll_key();
  if (key.size() < 2) return;
  if (key == "F3")
    limit_adjustment(true);
  else if (key == "F4")
    limit_adjustment(false);
  else if (key == "F5") {
    // Steps of 8 and 7 keep the picture's 512:448 shape. From full size the frame stops shrinking
    // at 16 by 14, as the next step would leave width 0.
    if (x.FX2 - 8 - (x.FX1 + 8) < 12)
      frame_redraw(x.FX1, x.FY1, x.FX2, x.FY2);
    else
      frame_redraw(x.FX1 + 8, x.FY1 + 7, x.FX2 - 8, x.FY2 - 7);
  } else if (key == "F6")
    frame_redraw(x.FX1 - 8, x.FY1 - 7, x.FX2 + 8, x.FY2 + 7);
  else if (key == "Up")
    frame_redraw(x.FX1, x.FY1 - 7, x.FX2, x.FY2 - 7);
  else if (key == "Down")
    frame_redraw(x.FX1, x.FY1 + 7, x.FX2, x.FY2 + 7);
  else if (key == "Left")
    frame_redraw(x.FX1 - 8, x.FY1, x.FX2 - 8, x.FY2);
  else if (key == "Right")
    frame_redraw(x.FX1 + 8, x.FY1, x.FX2 + 8, x.FY2);
  else if (key == "F7") {
    // Set even without a frame: show_detail then changes nothing, and main draws the same view
    // again with the current MAX.
    x.stop = true;
    show_detail();
  } else if (key == "F10") {
    x.stop = x.end = true;
  } else if (key != "F2" && key != "Enter" && key != "Space" && key != "Esc") {
    std::fprintf(stderr, "mandelbrot_explorer yardstick: no such key here: %s\n", key.c_str());
    std::exit(2);
  }
}

int point_colour(double px, double py) {
  const double cx = static_cast<double>((ext{x.D} * (ext{px} - 384)) / 256 + x.XC);
  const double cy = static_cast<double>(ext{x.YC} - (ext{x.H} * (ext{py} - 256)) / 224);
  const double s4 = static_cast<double>((ext{cx} * cx + ext{cy} * cy) * 4);
  // This is 4|c - 1/4|^2. The two tests below catch the circle of radius 1/4 around -1 and the
  // main cardioid, whose points never escape, and spare them the loop.
  const double t = static_cast<double>((ext{s4} - ext{cx} * 2) + ext{1} / 4);
  if ((ext{cx} * 8 + s4) + ext{15} / 4 <= 0) return 0;
  if (((ext{t} - std::sqrt(ext{t})) + ext{cx} * 2) - ext{1} / 2 <= 0) return 0;
  int k = 1;
  double zx = cx, zy = cy;
  for (; k <= x.MAX; ++k) {
    const double zt = zx;
    zx = static_cast<double>((ext{zx} * zx - ext{zy} * zy) + cx);
    zy = static_cast<double>((ext{zt} * 2) * zy + cy);
    const double r = static_cast<double>(ext{zx} * zx + ext{zy} * zy);
    if (r > 128) break;
  }
  // Only escapes in the first half of the limit get a colour, 1 to 15: with MAX 50, k = 24 gives
  // 10 and k = 25 gives 0. Without an escape k is MAX + 1, so also 0.
  return std::floor(ext(x.MAX) / 2) > k ? k % 15 + 1 : 0;
}

void pass(int p) {
  // Block size times count stays 512 by 448: pass 0 has 16 x 14 blocks of 32 pixels, pass 5 has
  // single pixels.
  const int s = 1 << (5 - p), columns = 16 << p, rows = 14 << p;
  for (int r = 0; r <= rows - 1; ++r) {
    const double py = s * r + 32;
    for (int c = 0; c <= columns - 1; ++c) {
      const double px = s * c + 128;
      const int colour = point_colour(px, py);
      if (p == 5)
        plot(px, py, colour);
      else
        plain::fill(plain::nearest(px), plain::nearest(py), plain::nearest(ext{px} + s - 1),
                    plain::nearest(ext{py} + s - 1), colour);
      poll_keyboard();
      if (x.stop) return;
    }
  }
  plain::fill(129, 32, 130, 479, 15);
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  x.LF = 50;
  x.AC = plain::read_number();
  x.BC = plain::read_number();
  x.D = plain::read_number();
  if (x.AC == 0 && x.BC == 0 && x.D == 0) {
    x.AC = -0.75f;
    x.D = static_cast<double>(1.6f);
  }
  x.H = static_cast<double>(ext{x.D} * 7 / 8);
  x.MAX = int16(limit_formula(x.LF, x.D));
  // At D = 1.6 and LF = 50 the formula gives only 11, so the limit starts at 50.
  if (x.LF > x.MAX) x.MAX = x.LF;
  std::string key;
  do {
    if (plain::next_token == plain::script.size()) return plain::finish();
    key = plain::poll_key();
  } while (key.empty());
  plain::clear();
  if (key == "X" || key == "x") return plain::finish();
  for (;;) {
    x.stop = x.end = false;
    x.FX1 = 128, x.FY1 = 32, x.FX2 = 640, x.FY2 = 480;
    x.XC = x.AC;
    x.YC = x.BC;
    plain::viewport(128, 32, 638, 478, 15);
    for (int p = 0; p <= 5 && !x.stop; ++p) pass(p);
    // Ours ends a run whose keys have run out after 100,000 polls more.
    while (!x.stop) {
      if (plain::next_token == plain::script.size()) return plain::finish();
      poll_keyboard();
    }
    if (x.end) break;
  }
  return plain::finish();
}
