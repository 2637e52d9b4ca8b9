// Whether two pictures show the same pixels: PNG screenshots (palette
// indices) or animated GIFs (every frame as shown, and how long it stands).
// Usage: compare_pictures A B; status 0 when equal, 1 with the difference.
#include <cstdio>
#include <string>

#include "display/host/png.h"
#include "tests/gif_frames.h"

namespace {

// Finds the first place where two pictures part and reports it on stderr. The ending of the first
// name alone chooses the reader, GIF or PNG, for both files. Either way first_difference gives an
// index counted row by row, or -1 for none, and every failure leaves through differ with status 1.
int first_difference(const display::Pixels& a, const display::Pixels& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return -1;
}

int differ(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return differ("usage: compare_pictures A B");
  const std::string a = argv[1], b = argv[2];
  std::string error;
  if (a.ends_with(".gif")) {
    const auto frames_a = read_gif_frames(a, error);
    const auto frames_b = read_gif_frames(b, error);
    // One check serves both reads, because read_gif_frames leaves `error` alone when it succeeds.
    if (!error.empty()) return differ(error);
    // The loop below indexes both lists by the first one's size, so the counts must agree first.
    if (frames_a.size() != frames_b.size())
      return differ(a + " has " + std::to_string(frames_a.size()) + " frames, " + b + " " +
                    std::to_string(frames_b.size()));
    for (std::size_t i = 0; i < frames_a.size(); ++i) {
      // Index 1285 is column 5 (1285 % 640), row 2 (1285 / 640).
      if (const int at = first_difference(frames_a[i].pixels, frames_b[i].pixels); at >= 0)
        return differ("frame " + std::to_string(i) + " differs first at column " + std::to_string(at % 640) + ", row " +
                      std::to_string(at / 640));
      if (frames_a[i].delay_cs != frames_b[i].delay_cs) return differ("frame " + std::to_string(i) + ": delays differ");
    }
    return 0;
  }
  display::Pixels pixels_a, pixels_b;
  if (!display::read_png(a, pixels_a, error) || !display::read_png(b, pixels_b, error)) return differ(error);
  if (const int at = first_difference(pixels_a, pixels_b); at >= 0)
    return differ(a + " and " + b + " differ first at column " + std::to_string(at % 640) + ", row " +
                  std::to_string(at / 640));
  return 0;
}
