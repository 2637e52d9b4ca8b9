// A small program for the window tests. It asks for a number of passes and
// then, for passes > 0, draws a picture that many times over with a poll per
// point (each key met while drawing shifts the colours from there on, Esc
// ends the drawing), then prints the code of every key it polls until Esc;
// for 0 it shows the text screen; for passes < 0 it sounds that many tones.
// It ends after two more keys. On stdout it says where it is, so that a test
// can wait for it instead of guessing how long a step takes.
#include <cstdio>

#include "display/console.h"
#include "display/host/run_program.h"
#include "display/screen.h"

namespace {

using namespace display;

const KeyString escape = KeyString::ordinary(char_code::escape);

void say(const char* stage) {
  std::printf("%s\n", stage);
  std::fflush(stdout);
}

// Escape counts of z*z + c over the Mandelbrot set, rows 48 to 479.
void draw(int passes) {
  int shift = 0;
  for (int pass = 1; pass <= passes; ++pass) {
    for (int y = 48; y <= 479; ++y) {
      for (int x = 0; x <= 639; ++x) {
        const KeyString key = poll_key();
        if (key == escape) return;
        if (!key.empty()) shift += key.extended() ? key.scan_code() : key.code();
        const double cx = -2.2 + x * (3.2 / 640), cy = -1.2 + (y - 48) * (2.4 / 432);
        double zx = 0, zy = 0;
        int n = 0;
        while (n < 24 && zx * zx + zy * zy < 4) {
          const double t = zx * zx - zy * zy + cx;
          zy = 2 * zx * zy + cy;
          zx = t;
          ++n;
        }
        plot_point(x, y, n + shift + pass);
      }
    }
  }
}

// Ordinary keys print their code, extended keys minus their scan code.
void show_keys() {
  move_cursor(2, 1);
  for (;;) {
    const KeyString key = poll_key();
    if (key.empty()) continue;
    if (key == escape) return;
    print_number(static_cast<float>(key.extended() ? -key.scan_code() : key.code()));
  }
}

// The same two lines on the graphics screen and on the text screen.
void show_text_mode() {
  move_cursor(2, 1);
  print_text("Text mode");
  set_text_mode();
  print_text("Passes? 0");
  new_line();
  print_text("Text mode");
}

void run() {
  set_graphics_mode();
  clear_screen();
  say("number");
  const int passes = to_int16(read_number("Passes? "));
  if (passes > 0) {
    say("drawing");
    draw(passes);
    say("keys");
    show_keys();
  } else if (passes == 0) {
    show_text_mode();
  } else {
    for (int i = 0; i < -passes; ++i) {
      say("beep");
      beep();
    }
  }
  // The screen is shown when a wait starts: once the first wait has taken a
  // key, the window shows the last frame for certain.
  say("final");
  wait_keys(1);
  say("shown");
  wait_keys(1);
}

}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, "window_probe", run); }
