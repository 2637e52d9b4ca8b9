// The screen as a PNG file with a 16-entry palette in colour-number order
// (pixel value = colour number).
#pragma once

#include <cstdint>
#include <string>

#include "display/core/palette.h"

namespace display {

// The PNG file's bytes for colour numbers, width x height; false if libpng fails.
bool encode_png(const std::uint8_t* pixels, int width, int height, std::string& bytes);
// On failure each returns false with a one-line error. The file is written
// whole or not at all (see write_whole_file in outputs.h).
bool write_png(const std::string& path, const Pixels& pixels, std::string& error);
// The same for a frame of any size (the window's 640 x 400 text screen).
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height, std::string& error);
bool read_png(const std::string& path, Pixels& pixels, std::string& error);

}  // namespace display
