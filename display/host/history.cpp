/*
 * Keeps a session's keys as one line, with marks at the key counts where pictures begin, so that
 * the program can be run again to an earlier or later picture. taken() adds or confirms each key
 * and places the marks; back(), forward() and picture_start() only look up a count, and restart()
 * begins a rerun towards one. begins_ is indexed by keys taken, from 0 to the line's length, so it
 * needs one entry more than line_.
 */
#include "private/history.h"

#include <cstdio>

namespace display::detail {

History::History(std::string_view picture_keys) {
  while (!picture_keys.empty()) {
    const std::size_t start = picture_keys.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    const std::size_t end = picture_keys.find(' ', start);
    picture_keys_.emplace_back(picture_keys.substr(start, end - start));
    picture_keys = end == std::string_view::npos ? std::string_view() : picture_keys.substr(end);
  }
}

bool History::begins_picture(KeyString key) const {
  const std::string token = key_token(key);
  for (const std::string& name : picture_keys_)
    if (name == token) return true;
  return false;
}

void History::mark(std::size_t keys) {
  if (open_) begins_[open_at_] = false;
  begins_[keys] = true;
  open_at_ = keys;
}

void History::taken(KeyString key, long long gate, bool in_number) {
  // In a rerun a matching key only renews its gate, which keeps the later keys for forward(). A
  // different key, or one past the rerun's count, cuts the line at at_.
  if (at_ < again_ && at_ < line_.size() && line_[at_].key == key) {
    line_[at_].gate = gate;
  } else {
    line_.resize(at_);
    begins_.resize(at_ + 1);
    line_.push_back({key, gate});
    begins_.push_back(false);
    again_ = 0;
  }
  ++at_;
  // An open picture's mark moves past the number dialogue that follows: picture key at count 1, a
  // digit and Enter to 3, the next key to 4, then closed.
  if (open_) {
    if (in_number) {
      mark(at_);
      dialogue_ = true;
    } else {
      if (dialogue_) mark(at_);
      open_ = false;
    }
  }
  if (!in_number && begins_picture(key)) {
    // Closed first, or mark() would move the last picture's mark instead of adding one.
    open_ = false;
    mark(at_);
    open_ = true;
    dialogue_ = false;
  }
}

void History::restart(std::size_t keys) {
  at_ = 0;
  again_ = keys;
  open_ = false;
  mark(0);
  open_ = true;
  dialogue_ = false;
}

std::optional<std::size_t> History::back() const {
  // Needs a mark at or before at_, as the walk does not stop at zero. With marks at 0, 3 and 7 and
  // 9 keys taken, it finds 7, then returns 3.
  std::size_t current = at_;
  while (!begins_[current]) --current;
  for (std::size_t keys = current; keys-- > 0;)
    if (begins_[keys]) return keys;
  return std::nullopt;
}

std::optional<std::size_t> History::forward() const {
  for (std::size_t keys = at_ + 1; keys <= line_.size(); ++keys)
    if (begins_[keys]) return keys;
  if (at_ < line_.size()) return line_.size();
  return std::nullopt;
}

std::size_t History::picture() const {
  std::size_t begun = 0;
  for (std::size_t keys = 0; keys <= at_; ++keys)
    if (begins_[keys]) ++begun;
  return begun > 0 ? begun - 1 : 0;
}

std::optional<std::size_t> History::picture_start(std::size_t picture) const {
  std::size_t begun = 0;
  for (std::size_t keys = 0; keys <= line_.size(); ++keys)
    if (begins_[keys] && begun++ == picture) return keys;
  return std::nullopt;
}

std::string History::script(std::size_t keys) const {
  std::string text;
  long long written_gate = 1;
  bool written_any = false;
  for (std::size_t i = 0; i < keys && i < line_.size(); ++i)
    text += recorded_text(line_[i].key, line_[i].gate, written_gate, written_any);
  return text;
}

std::string link_fragment(std::string_view name, std::string_view script) {
  std::string fragment = "#" + std::string(name);
  if (script.empty()) return fragment;
  fragment += '/';
  for (const char c : script) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      std::string_view("-_.!~*'()@").find(c) != std::string_view::npos;
    if (kept) {
      fragment += c;
    } else if (c == ' ') {
      // A real + is not among the kept characters and becomes %2B, so + stands for a blank alone.
      fragment += '+';
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      fragment += escaped;
    }
  }
  return fragment;
}

}  // namespace display::detail
