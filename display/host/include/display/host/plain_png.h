// PNG without libpng (WebAssembly has none): the writer packs runs of a
// colour only, which any reader takes; the reader takes any 640 x 480
// 8-bit palette PNG (inflate and the five row filters), so that references
// written by libpng read back too.
#pragma once

#include <cstdint>
#include <string>

#include "display/core/palette.h"

namespace display {

// The file written whole or not at all, as write_png writes it.
void encode_plain_png(const std::uint8_t* pixels, int width, int height, std::string& bytes);
bool write_plain_png(const std::string& path, const Pixels& pixels, std::string& error);
bool read_plain_png(const std::string& path, Pixels& pixels, std::string& error);

}  // namespace display
