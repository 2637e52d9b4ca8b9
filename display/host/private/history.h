// The session's keys, kept always, and the pictures they began: what Back
// and Forward in a window run the program again with, what Ctrl+L copies
// and what the key recording holds. A picture begins at the start and at
// each of the program's picture keys (About::picture_keys); where the
// program then reads numbers (a dialogue), the picture begins with the
// first key after them instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/core/key_script.h"
#include "display/key_string.h"

namespace display::detail {

class History {
 public:
  // picture_keys: key names as key scripts write them, separated by blanks.
  explicit History(std::string_view picture_keys = {});

  // A key taken by the program; `in_number`: typed into a number it reads.
  // A key beyond a replay's end, where the line held others after it, ends
  // the line there: the keys after are no longer ahead.
  void taken(KeyString key, long long gate, bool in_number);
  // The program starts again from its start, to take the first `keys` of
  // the line again (its script); the rest stays ahead of it.
  void restart(std::size_t keys);

  // The keys to run again with to show the picture before this one (Back),
  // or the next one (Forward): nullopt when there is none.
  std::optional<std::size_t> back() const;
  std::optional<std::size_t> forward() const;
  // Which picture of the line the keys taken are in (0: the first; the
  // pictures begun so far, less one), and where the picture numbered so
  // begins (the keys before it), if the line holds it: the page's entries
  // of its own history name pictures so.
  std::size_t picture() const;
  std::optional<std::size_t> picture_start(std::size_t picture) const;
  // The first `keys` of the line, as a key recording writes them.
  std::string script(std::size_t keys) const;
  std::string script() const { return script(at_); }
  // The keys taken in this run of the program, and those kept for Forward.
  std::size_t at() const { return at_; }
  std::size_t line() const { return line_.size(); }

 private:
  struct Taken {
    KeyString key;
    long long gate = 0;
  };
  bool begins_picture(KeyString key) const;
  void mark(std::size_t keys);

  std::vector<std::string> picture_keys_;
  std::vector<Taken> line_;
  // begins_[n]: a picture begins once the first n keys of the line are taken.
  std::vector<bool> begins_{true};
  std::size_t at_ = 0;     // keys taken in this run of the program
  std::size_t again_ = 0;  // of them, the first taken again from the line
  // The picture last begun may still move on: past a dialogue that follows
  // its key, to the first key after it.
  std::size_t open_at_ = 0;
  bool open_ = true, dialogue_ = false;
};

// The page's link fragment for a program and a key script: "#NAME/SCRIPT",
// the script as the page encodes it (encodeURIComponent, then "+" for a
// blank and "@" left as it is); "#NAME" for an empty script.
std::string link_fragment(std::string_view name, std::string_view script);

}  // namespace display::detail
