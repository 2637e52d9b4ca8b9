// The screen's pixels are colour numbers; the palette says which colour each
// number shows. The window and the PNG writer both take it from here, so a
// window and a screenshot cannot disagree.
#pragma once

#include <array>
#include <cstdint>

#include "display/screen.h"

namespace display {

// The graphics screen, row by row: a colour number 0..15 per pixel.
using Pixels = std::array<std::uint8_t, screen_width * screen_height>;

// The standard 16-colour palette as 0xRRGGBB, in colour-number order.
inline constexpr std::uint32_t palette_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace display
