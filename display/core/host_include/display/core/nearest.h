// The nearest of a few known names to a word that is none of them, for the
// hints of messages ("did you mean F3?", "did you mean --headless?").
#pragma once

#include <cstddef>
#include <string_view>

namespace display {

// Edits (insertions, deletions, substitutions) that turn a into b, letters
// compared without their case. For short words: the cost is a.size() x
// b.size().
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace display
