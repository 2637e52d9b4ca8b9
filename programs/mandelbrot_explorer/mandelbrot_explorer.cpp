// The interactive Mandelbrot explorer.
//
// The picture area is the pixel grid of columns 128 to 639 and rows 32 to
// 479, centre (384, 256), half-sizes 256 and 224; the viewport stops one short
// of the last column and row, which are its white border. A pixel is D / 256
// wide and high and the imaginary axis points up. A side panel at the left
// and across the top row shows the data and the keys.
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/console.h"
#include "display/screen.h"
#include "display/shown_text.h"
#include "display/workers.h"
#include "programs/mandelbrot_explorer/point_colour.h"
#include "programs/mandelbrot_explorer/point_farm.h"

namespace mandelbrot_explorer {

namespace {

using display::ext;
using display::floor_of;
using display::KeyString;
using display::to_ext;
using display::to_int16;

// Scan codes of the keys the explorer acts on.
namespace scan_code = display::scan_code;
constexpr int key_F2 = scan_code::f2;
constexpr int key_F3 = scan_code::f3;
constexpr int key_F4 = scan_code::f4;
constexpr int key_F5 = scan_code::f5;
constexpr int key_F6 = scan_code::f6;
constexpr int key_F7 = scan_code::f7;
constexpr int key_F9 = scan_code::f9;
constexpr int key_F10 = scan_code::f10;
constexpr int key_up = scan_code::up;
constexpr int key_left = scan_code::left;
constexpr int key_right = scan_code::right;
constexpr int key_down = scan_code::down;

constexpr float G = 1.1f;          // growth factor of the limit factor LF
constexpr int lower_bound = 50;    // smallest MAX after a limit adjustment
constexpr int upper_bound = 5000;  // largest MAX after a limit adjustment
constexpr int largest_int16 = 32767;

// Colours saved under the dots of the zoom frame: 0 to 40 along the top and
// bottom edges, 1 to 35 along the left and right edges (entry 0 unused). An
// entry is -1 where its dot lay outside the viewport.
struct SavedColours {
  std::int16_t top[41] = {};
  std::int16_t bottom[41] = {};
  std::int16_t left[36] = {};
  std::int16_t right[36] = {};
};

struct Explorer {
  double AC = 0, BC = 0;  // requested centre, replaced by a zoom
  double D = 0;           // half-width of the view along the real axis
  double H = 0;           // half-height, (D * 7) / 8
  double XC = 0, YC = 0;  // centre of the picture being drawn
  std::int16_t MAX = 0;   // iteration limit
  std::int16_t LF = 0;    // limit factor from which MAX is derived
  // The zoom frame in pixels: left column, top row, right column, bottom row.
  double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
  std::int16_t text_flag = 0;     // the panel is shown
  std::int16_t stop_flag = 0;     // the current rendering or wait must end
  std::int16_t end_flag = 0;      // the program ends after it
  std::int16_t frame_flag = 0;    // a zoom frame is placed and may be zoomed into
  std::int16_t restart_flag = 0;  // F9: back to the program start
  SavedColours saved;             // kept across F9
};

enum class Direction { up, down };

// F9: every quantity is 0 again before the start sets it anew; only the
// colours saved under the frame stay.
void forget_all_but_saved_colours(Explorer& x) {
  const SavedColours saved = x.saved;
  x = Explorer{};
  x.saved = saved;
}

// floor(LF * ln(2 / D)), still real. D = 0 divides by zero and D < 0 takes
// the logarithm of a negative number: the display reports either as a fault.
ext limit_formula(std::int16_t LF, double D) { return floor_of(to_ext(LF) * display::ln(2 / ext{D})); }

void data_panel(Explorer& x) {
  display::move_cursor(1, 1);
  display::print_text("Current DATA");
  display::tab_to(20);
  display::print_text("AC = ");
  display::print_number(x.AC);
  display::tab_to(50);
  display::print_text("BC = ");
  display::print_number(x.BC);
  display::new_line();
  display::move_cursor(3, 1);
  display::print_text("D = ");
  display::print_formatted("##.###^^^^", x.D);
  display::new_line();
  x.H = display::to_double(ext{x.D} * 7 / 8);
  display::new_line();
  display::print_text("MAX=");
  display::print_number(static_cast<float>(x.MAX));
  display::new_line();
}

void keys_panel() {
  display::move_cursor(7, 1);
  for (const char* line : {"Keys:", "", "F2 text on/off", "F3 MAX up", "F4 MAX down", "F5 zoom IN", "F6 zoom OUT", "",
                           "zoom and", "use arrows", "", "F7 show detail", "", "F9 restart", "", "F10 end"}) {
    display::print_text(line);
    display::new_line();
  }
}

void text_on_off(Explorer& x) {
  x.text_flag = (x.text_flag + 1) % 2;
  for (int row = 1; row <= 24; ++row) {
    display::move_cursor(row, 1);
    display::spaces(14);
  }
  display::move_cursor(1, 1);
  display::spaces(80);
  display::new_line();
  if (x.text_flag == 1) {
    data_panel(x);
    keys_panel();
  }
  display::move_cursor(1, 1);
}

// Raising LF by G cannot bring the formula to 50 when floor(G * LF) equals
// LF (LF of 9 or less), when the next LF would leave 16 bits, or when not even
// the largest 16-bit LF reaches 50 (D of 2 or more, where ln(2 / D) <= 0): the
// raise then ends at once and LF stays as it is.
void raise_limit_factor(Explorer& x) {
  if (limit_formula(largest_int16, x.D) < lower_bound) return;
  do {
    const ext raised = floor_of(ext{G} * x.LF);
    if (raised <= x.LF || raised > largest_int16) return;
    x.LF = to_int16(raised);
  } while (!(limit_formula(x.LF, x.D) >= lower_bound));
}

// F3 (up), F4 and every zoom (down): LF changes by ten per cent and MAX is
// derived from it again, kept between 50 and 5000, LF moved along with it.
void limit_adjustment(Explorer& x, Direction direction) {
  const double F = direction == Direction::up ? static_cast<double>(G) : display::to_double(1 / ext{G});
  x.LF = to_int16(floor_of(to_ext(x.LF) * F));
  x.MAX = to_int16(limit_formula(x.LF, x.D));
  if (x.MAX > upper_bound) {
    x.MAX = upper_bound;
    do x.LF = to_int16(floor_of(to_ext(x.LF) / G));
    while (!(limit_formula(x.LF, x.D) <= upper_bound));
  }
  if (x.MAX < lower_bound) {
    x.MAX = lower_bound;
    raise_limit_factor(x);
  }
  data_panel(x);
  x.frame_flag = 0;
}

// The frame's dots: 41 along the top and bottom edges, 35 down the sides
// (the top corners belong to the top edge only).
double dot_x(double X1, double X2, int i) { return display::to_double((ext{X1} * (40 - i) + ext{X2} * i) / 40); }
double dot_y(double Y1, double Y2, int j) { return display::to_double((ext{Y1} * (35 - j) + ext{Y2} * j) / 35); }

// The zoom frame as a window's pointer drives it with the frame's own keys:
// over the picture grid, an arrow moves it 8 columns or 7 rows, F5 and F6
// move each side by as much, and F5 leaves alone a frame it would make
// narrower than 12 pixels. Described again whenever the frame changes.
void describe_frame(const Explorer& x) {
  display::describe_key_frame({x.FX1, x.FY1, x.FX2, x.FY2, 128, 32, 639, 479, 8, 7, 8, 7, 12, KeyString::scan(key_F5),
                               KeyString::scan(key_F6), KeyString::scan(key_F7)});
}

// Puts back the colours under the old frame, saves those under the new one
// and draws it. A -1 put back inside the viewport shows as colour 15.
void frame_redraw(Explorer& x, double NX1, double NY1, double NX2, double NY2) {
  SavedColours& saved = x.saved;
  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(x.FX1, x.FX2, i);
    display::plot_point(xi, x.FY1, saved.top[i]);
    display::plot_point(xi, x.FY2, saved.bottom[i]);
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(x.FY1, x.FY2, j);
    display::plot_point(x.FX1, yj, saved.left[j]);
    display::plot_point(x.FX2, yj, saved.right[j]);
  }

  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(NX1, NX2, i);
    saved.top[i] = static_cast<std::int16_t>(display::read_point(xi, NY1));
    saved.bottom[i] = static_cast<std::int16_t>(display::read_point(xi, NY2));
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(NY1, NY2, j);
    saved.left[j] = static_cast<std::int16_t>(display::read_point(NX1, yj));
    saved.right[j] = static_cast<std::int16_t>(display::read_point(NX2, yj));
  }

  x.FX1 = NX1;
  x.FY1 = NY1;
  x.FX2 = NX2;
  x.FY2 = NY2;
  x.frame_flag = 1;

  for (int i = 0; i <= 40; ++i) {
    const double xi = dot_x(x.FX1, x.FX2, i);
    display::plot_point(xi, x.FY1, 15);
    display::plot_point(xi, x.FY2, 15);
  }
  for (int j = 1; j <= 35; ++j) {
    const double yj = dot_y(x.FY1, x.FY2, j);
    display::plot_point(x.FX1, yj, 15);
    display::plot_point(x.FX2, yj, 15);
  }
  describe_frame(x);
}

// F5 shrinks the frame by 8 columns and 7 rows on each side, down to 16 by 14
// pixels; F6 grows it without limit. The 8 : 7 proportion stays.
void frame_resize(Explorer& x, int scan_code) {
  double NX1, NY1, NX2, NY2;
  if (scan_code == key_F5) {
    NX1 = x.FX1 + 8;
    NX2 = x.FX2 - 8;
    NY1 = x.FY1 + 7;
    NY2 = x.FY2 - 7;
    if (NX2 - NX1 < 12) {
      NX1 = x.FX1;
      NY1 = x.FY1;
      NX2 = x.FX2;
      NY2 = x.FY2;
    }
  } else {
    NX1 = x.FX1 - 8;
    NX2 = x.FX2 + 8;
    NY1 = x.FY1 - 7;
    NY2 = x.FY2 + 7;
  }
  frame_redraw(x, NX1, NY1, NX2, NY2);
}

// The arrows move the frame by 8 columns or 7 rows, with no bound.
void frame_move(Explorer& x, int scan_code) {
  double NX1 = x.FX1, NY1 = x.FY1, NX2 = x.FX2, NY2 = x.FY2;
  if (scan_code == key_up) {
    NY1 = x.FY1 - 7;
    NY2 = x.FY2 - 7;
  } else if (scan_code == key_down) {
    NY1 = x.FY1 + 7;
    NY2 = x.FY2 + 7;
  } else if (scan_code == key_left) {
    NX1 = x.FX1 - 8;
    NX2 = x.FX2 - 8;
  } else {
    NX1 = x.FX1 + 8;
    NX2 = x.FX2 + 8;
  }
  frame_redraw(x, NX1, NY1, NX2, NY2);
}

// F7: the area inside the frame becomes the next view: the frame's centre the
// new centre, its width from FX1 to FX2 the new full width. Without a frame
// the stop flag alone makes the same view be drawn again.
void show_detail(Explorer& x) {
  if (x.frame_flag == 0) return;
  x.AC = display::to_double((ext{x.D} * ((ext{x.FX2} + x.FX1) / 2 - 384)) / 256 + x.XC);
  x.BC = display::to_double(ext{x.YC} - (ext{x.H} * ((ext{x.FY2} + x.FY1) / 2 - 256)) / 224);
  x.D = display::to_double(((ext{x.FX2} - x.FX1) * x.D) / 512);
  x.H = display::to_double(ext{x.D} * 7 / 8);
  limit_adjustment(x, Direction::down);
}

void key_dispatcher(Explorer& x, int scan_code) {
  switch (scan_code) {
    case key_F2: text_on_off(x); break;
    case key_F3: limit_adjustment(x, Direction::up); break;
    case key_F4: limit_adjustment(x, Direction::down); break;
    case key_F5:
    case key_F6: frame_resize(x, scan_code); break;
    case key_F7:
      x.stop_flag = 1;
      show_detail(x);
      break;
    case key_F9:
      // The rendering in progress is abandoned where it stands.
      x.stop_flag = 1;
      x.restart_flag = 1;
      break;
    case key_F10:
      x.stop_flag = 1;
      x.end_flag = 1;
      break;
    case key_up:
    case key_left:
    case key_right:
    case key_down: frame_move(x, scan_code); break;
    default: break;
  }
}

// One poll of the keyboard: function and cursor keys go to the dispatcher,
// ordinary keys are thrown away.
void poll_keyboard(Explorer& x) {
  const KeyString key = display::poll_key();
  if (key.length > 1) key_dispatcher(x, key.scan_code());
}

View view_of(const Explorer& x) { return {x.XC, x.YC, x.D, x.H, x.MAX}; }

// One pass over the picture grid in blocks of s = 2^(5 - p) pixels, each
// block coloured after its top-left point, the keyboard polled after each.
// The farm colours the points ahead; a key that changes MAX changes the
// view asked for, and the points after it get the new limit.
void pass(Explorer& x, PointFarm& farm, int p) {
  const std::int16_t s = to_int16(display::ldexp(ext{1}, 5 - p));
  const std::int16_t columns = to_int16(16 * display::ldexp(ext{1}, p));
  const std::int16_t rows = to_int16(14 * display::ldexp(ext{1}, p));
  const Grid grid{s, columns, rows};
  farm.start_pass(grid, view_of(x));
  const long steps = long{rows} * columns;
  for (std::int16_t r = 0; r <= rows - 1; ++r) {
    const double py = grid.py(r);  // s * r + 32
    for (std::int16_t c = 0; c <= columns - 1; ++c) {
      const double px = grid.px(c);  // s * c + 128
      const int colour = farm.colour_of(view_of(x), r * columns + c);
      if (p == 5) {
        display::plot_point(px, py, colour);
      } else {
        display::fill_box(px, py, ext{px} + s - 1, ext{py} + s - 1, colour);
      }
      display::describe_progress(p + 1, 6, long{r} * columns + c + 1, steps);
      poll_keyboard(x);
      if (x.stop_flag == 1) {
        farm.stop();  // the rendering is abandoned where it stands
        return;
      }
    }
  }
  // A white bar along the left edge of the picture; the next pass draws over it.
  display::fill_box(129, 32, 130, 479, 15);
}

// Renderings one after the other until F10 ends the program (or F9 asks for
// the program start again).
void rendering_cycle(Explorer& x, PointFarm& farm) {
  for (;;) {
    x.text_flag = 0;
    x.stop_flag = 0;
    x.end_flag = 0;
    // The reset frame is the whole picture grid and is not drawn.
    x.FX1 = 128;
    x.FY1 = 32;
    x.FX2 = 640;
    x.FY2 = 480;
    describe_frame(x);
    x.XC = x.AC;
    x.YC = x.BC;
    // Column 384 and row 256 are the centre; D and H reach the picture's sides.
    display::describe_plane_view({x.XC, x.YC, x.D, x.H, 384, 256, 256, 224});
    // No fill: the previous picture stays until the passes draw over it.
    display::set_viewport(128, 32, 638, 478, 15);
    text_on_off(x);
    data_panel(x);

    for (int p = 0; p <= 5 && x.stop_flag == 0; ++p) pass(x, farm, p);
    display::describe_progress(0, 0, 0, 0);
    while (x.stop_flag == 0) poll_keyboard(x);

    if (x.restart_flag == 1) return;
    if (x.end_flag == 1) break;
  }
  display::no_key_frame();
  display::no_plane_view();
  display::set_text_mode();
  display::print_text("Press any key");
  display::wait_keys(1);
}

// Asks for the centre and the half-width, sets H and the first MAX, and
// returns the key that starts the drawing.
KeyString dialogue(Explorer& x) {
  display::print_text("Mandelbrot Set");
  display::new_line();
  display::print_text("==============");
  display::new_line();
  display::print_text("Give the X coordinate centre (default value -.75): ");
  x.AC = display::read_number("X=");
  display::new_line();
  display::print_text("     the Y coordinate centre (default value 0): ");
  x.BC = display::read_number("   Y=");
  display::new_line();
  display::print_text("     halfwidth D (default value 1.6): ");
  display::tab_to(52);
  x.D = display::read_number("D=");

  if (x.AC == 0 && x.BC == 0 && x.D == 0) {
    x.AC = -0.75f;
    x.D = static_cast<double>(1.6f);
  }
  x.H = display::to_double(ext{x.D} * 7 / 8);
  // No upper bound here: only a MAX beyond 16 bits is a fault.
  x.MAX = to_int16(limit_formula(x.LF, x.D));
  if (x.LF > x.MAX) x.MAX = x.LF;

  display::new_line();
  display::print_text("Press 'X' to eXit the program");
  display::new_line();
  display::print_text("Press any key to start the program");
  display::new_line();
  KeyString key;
  do key = display::poll_key();
  while (key.empty());
  return key;
}

// The program start, also the target of F9. Returns true when F9 asks for it
// to run again. Kept out of line, and owning nothing that must be destroyed:
// on WebAssembly a call that may throw from where a destructor is due goes
// through a JavaScript trampoline (emscripten's exceptions), and inlined
// into run_with_workers, beside the farm, every poll and every point would.
[[gnu::noinline]] bool program_start(Explorer& x, PointFarm& farm) {
  display::no_key_frame();
  display::no_plane_view();
  display::set_graphics_mode();
  display::clear_screen();
  x.LF = 50;
  const KeyString answer = dialogue(x);
  display::clear_screen();
  if (answer == KeyString::ordinary('X') || answer == KeyString::ordinary('x')) return false;
  rendering_cycle(x, farm);
  return x.restart_flag == 1;
}

}  // namespace

void run_with_workers(int workers, Kernel kernel) {
  PointFarm farm(workers, kernel);
  Explorer x;
  while (program_start(x, farm)) forget_all_but_saved_colours(x);
}

int default_workers(int cores) { return cores > 1 ? cores : 0; }

std::optional<int> workers_from_environment(std::string& error) {
  const char* value = std::getenv(workers_variable);
  if (!value) return default_workers(display::usable_cores());
  int workers = 0;
  const char* end = value + std::strlen(value);
  const auto [stop, failure] = std::from_chars(value, end, workers);
  if (failure != std::errc() || stop != end || workers < 0 || workers > max_workers) {
    error = std::string("bad ") + workers_variable + " \"" + display::shown_value(value) +
            "\" (expected a number of worker threads, 0 to " + std::to_string(max_workers) + ")";
    return std::nullopt;
  }
  return workers;
}

void run() {
  std::string error;
  run_with_workers(workers_from_environment(error).value_or(default_workers(display::usable_cores())));
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "mandelbrot_explorer",
    .draws =
        "the Mandelbrot set by progressive refinement (six passes, blocks of 32 down to 1 pixel), with a side panel of "
        "data and keys and a zoom frame.",
    .input =
        "asks for the centre X and Y and the half-width D (three Enters give the default view, -0.75 + 0i, D = 1.6), "
        "then any key starts the drawing. While it draws: F2 side panel on or off, F3 and F4 iteration limit up and "
        "down, F5 and F6 zoom frame smaller and larger, the arrow keys move the frame, F7 draws the part inside the "
        "frame, F9 starts again from the questions, F10 ends (then any key); other keys are ignored.",
    .language = "English",
    // A zoom, a restart (whose picture begins with the key after its three
    // numbers, as the first start's does).
    .picture_keys = "F7 F9",
    .summary = "The Mandelbrot set by progressive refinement, with a zoom frame.",
    .keys =
        "Type the centre X, Y and half-width D (three Enters: the default view), then any key. F2 panel, F3/F4 "
        "iteration limit, F5/F6 and arrows the frame, F7 zoom into it, F9 restart, F10 end.",
    .screen_keys = "number function",
    .examples =
        "  mandelbrot_explorer --headless --keys 'Enter Enter Enter Space' \\\n"
        "    --screenshot m.png\n"
        "      draws the default view into m.png, without a window\n"
        "  mandelbrot_explorer --headless --screenshot zoom.png \\\n"
        "    --keys '\"-0.745\" Enter \"0.113\" Enter \"0.01\" Enter Space'\n"
        "      the view centred at -0.745 + 0.113i, half-width 0.01, into zoom.png\n",
    // A bad worker count is refused as a bad option is, before the program starts.
    .check = [](std::string& error) { return workers_from_environment(error).has_value(); },
};

}  // namespace mandelbrot_explorer
