// What every yardstick shares: a screen of colour numbers, the world
// window's mapping, and the key script of a run (typed lines, keys, and the
// poll at which a key held back by @N comes), all written plainly with
// x87 long double, so that a yardstick is its program's formulas and no
// more. A yardstick takes the key script as its one argument, as our
// programs take it after --keys, and with --dump FILE writes its screen as
// 640 x 480 bytes, one colour number a pixel, row by row.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plain {

using ext = long double;

// --- The screen -----------------------------------------------------------

constexpr int width = 640;
constexpr int height = 480;

inline std::uint8_t screen[height][width];
// The viewport, inclusive.
inline int vx1 = 0, vy1 = 0, vx2 = width - 1, vy2 = height - 1;

inline void clear() {
  for (int y = vy1; y <= vy2; ++y)
    for (int x = vx1; x <= vx2; ++x) screen[y][x] = 0;
}

inline bool inside(long x, long y) { return x >= vx1 && x <= vx2 && y >= vy1 && y <= vy2; }

inline void plot(long x, long y, int colour) {
  if (inside(x, y)) screen[y][x] = static_cast<std::uint8_t>(colour & 15);
}

inline int read(long x, long y) { return inside(x, y) ? screen[y][x] : -1; }

inline void fill(long x1, long y1, long x2, long y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (long y = std::max<long>(y1, vy1); y <= std::min<long>(y2, vy2); ++y)
    for (long x = std::max<long>(x1, vx1); x <= std::min<long>(x2, vx2); ++x) screen[y][x] = colour & 15;
}

inline void box(long x1, long y1, long x2, long y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (long x = x1; x <= x2; ++x) {
    plot(x, y1, colour);
    plot(x, y2, colour);
  }
  for (long y = y1; y <= y2; ++y) {
    plot(x1, y, colour);
    plot(x2, y, colour);
  }
}

// A viewport with its border one pixel outside it.
inline void viewport(int x1, int y1, int x2, int y2, int border) {
  vx1 = 0, vy1 = 0, vx2 = width - 1, vy2 = height - 1;
  box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, border);
  vx1 = x1, vy1 = y1, vx2 = x2, vy2 = y2;
}

// Nearest integer, ties to even (the FPU's default rounding); out of 16
// bits (NaN included) is off the screen.
inline long nearest(ext v) {
  const long r = std::lrintl(v);
  return r >= -32768 && r <= 32767 ? r : -100000;
}

// The world window: singles, y up.
struct World {
  float xmin = 0, ymin = 0, sx = 0, sy = 0;
  World(float x1, float y1, float x2, float y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    xmin = x1;
    ymin = y1;
    sx = static_cast<float>(ext{639} / (ext{x2} - x1));
    sy = static_cast<float>(ext{479} / (ext{y2} - y1));
  }
  long column(ext x) const { return nearest((x - xmin) * sx); }
  long row(ext y) const { return nearest(479 - (y - ymin) * sy); }
  void plot(ext x, ext y, int colour) const { plain::plot(column(x), row(y), colour); }
  int read(ext x, ext y) const { return plain::read(column(x), row(y)); }
  void fill(ext x1, ext y1, ext x2, ext y2, int colour) const {
    plain::fill(column(x1), row(y1), column(x2), row(y2), colour);
  }
  void box(ext x1, ext y1, ext x2, ext y2, int colour) const {
    plain::box(column(x1), row(y1), column(x2), row(y2), colour);
  }
};

// a mod b on reals: a - b * trunc(a / b), with the sign of a.
inline ext mod(ext a, ext b) { return a - b * std::truncl(a / b); }

// --- The key script -------------------------------------------------------

// One token: typed text, or a key (its name) with the poll from which it
// may be taken.
struct Token {
  bool typed = false;
  std::string text;
  long long gate = 0;
};

inline std::vector<Token> script;
inline std::size_t next_token = 0;
inline long long polls = 0;

inline void read_script(const char* s) {
  long long gate = 0;
  while (*s) {
    while (*s == ' ') ++s;
    if (!*s) break;
    Token t;
    if (*s == '"') {
      t.typed = true;
      for (++s; *s && *s != '"'; ++s) {
        if (*s == '\\' && s[1]) ++s;
        t.text += *s;
      }
      if (*s) ++s;
    } else {
      while (*s && *s != ' ') t.text += *s++;
      if (t.text[0] == '@') {
        gate = std::atoll(t.text.c_str() + 1);
        continue;
      }
    }
    t.gate = gate;
    script.push_back(t);
  }
}

// The program's key poll: the next key when its gate has come, else "".
inline std::string poll_key() {
  ++polls;
  if (next_token < script.size() && script[next_token].gate <= polls) return script[next_token++].text;
  return "";
}

// A wait for a key; false when the script has run out, which ends the run.
inline bool wait_key() {
  if (next_token == script.size()) return false;
  ++next_token;
  return true;
}

inline int finish();

// A typed number: the text up to Enter, its number read as far as it goes
// (sign, digits, point, fraction, exponent after E or D); no digits give 0.
// A script that runs out before the Enter ends the run there.
inline double read_number() {
  std::string line;
  for (;;) {
    if (next_token == script.size()) std::exit(finish());
    const Token& t = script[next_token++];
    if (t.typed)
      line += t.text;
    else if (t.text == "Enter")
      break;
    else if (t.text == "Backspace" && !line.empty())
      line.pop_back();
    else if (t.text == "Esc")
      line.clear();
    else if (t.text.size() == 1)
      line += t.text;
  }
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::string number;
  if (line[i] == '+' || line[i] == '-') number += line[i++];
  bool digits = false;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) number += line[i++], digits = true;
  if (i < line.size() && line[i] == '.') {
    number += line[i++];
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) number += line[i++], digits = true;
  }
  if (!digits) return 0;
  if (i + 1 < line.size() && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (line[j] == '+' || line[j] == '-') exponent += line[j++];
    if (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) {
      while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) exponent += line[j++];
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

// --- The run --------------------------------------------------------------

inline const char* dump_file = nullptr;

// Takes the arguments: [--dump FILE] [SCRIPT].
inline void start(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
      dump_file = argv[++i];
    } else {
      read_script(argv[i]);
    }
  }
}

// Writes the screen when asked; the program's end.
inline int finish() {
  if (dump_file) {
    std::FILE* f = std::fopen(dump_file, "wb");
    if (!f || std::fwrite(screen, 1, sizeof screen, f) != sizeof screen || std::fclose(f) != 0) {
      std::perror(dump_file);
      return 1;
    }
  }
  return 0;
}

}  // namespace plain
