// The start-up yardstick: a plain C++ program that links the libraries our
// programs link (the C++ library, libpng, giflib and zlib below it), holds a
// screen of 640 x 480 colour numbers, and ends, as our programs end at
// their first wait with an empty key script. bench/startup.sh runs both.
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<unsigned char> screen(640 * 480);
  const std::string keys = argc > 1 ? argv[argc - 1] : "";
  // Never true: the libraries' functions referenced, so that the linker
  // keeps both libraries as ours keeps them.
  if (argc > 99) std::printf("%u %s\n", png_access_version_number(), GifErrorString(0));
  return screen[0] + static_cast<int>(keys.size() > 999);
}
