// The text cells: characters put and erased at the cursor, the text screen
// rendered for a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/core/frame.h"

namespace display::detail {

// At the cursor, which moves on (to the next row after column 80).
void put_char(char c);
// Moves the cursor one cell back (to the end of the row above from column 1)
// and blanks that cell.
void erase_char();
// The frame to show now (graphics pixels, or the rendered text screen).
Frame current_frame(std::vector<std::uint8_t>& text_buffer);

}  // namespace display::detail
