/*
 * Works out what is shown over the screen and in the window title: help, messages, the state of
 * the run, the text cursor and the dragged box. now() collects what depends on the moment into a
 * State, and overlay() builds the marks from it together with the stored texts and cursor place.
 * flash() starts a passing message, which stays until flash_ended() is called after its time.
 */
#include "private/marks.h"

#include <string>
#include <vector>

namespace display::detail {

Marks::State Marks::now(const Doing& doing, const InputQueue& input) const {
  State m;
  const auto now = Clock::now();
  const auto since = [now](Clock::time_point then) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count();
  };
  m.help = help_;
  m.flash = !flash_.empty();
  m.ended = doing.ended;
  m.paused = doing.paused;
  m.pace = doing.pace;
  m.waiting = core::waiting();
  m.waits_after_drawing = waits_for_any_key() && core::drawn_since_key();
  m.first_hint = !help_ && since(opened_) < host::first_hint_ms;
  // Even blink periods show the cursor, odd ones hide it. The count starts at the last move, so a
  // cursor that has just moved is visible at once.
  m.cursor =
      m.waiting == core::Waiting::number && !doing.ended && since(cursor_since_) / host::cursor_blink_ms % 2 == 0;
  m.box = input.dragging(m.box_x1, m.box_y1, m.box_x2, m.box_y2);
  if (const PlaneView* view = core::plane_view(); view && !doing.ended)
    m.where = host::where_lines(*view, core::progress(), input.pointer_at());
  return m;
}

// The list of keys, the messages (the title says the same), the text
// cursor at a number prompt, the box being dragged.
host::Overlay Marks::overlay(const State& m) const {
  host::Overlay o;
  if (m.help) o.help = help_lines_;
  if (m.flash)
    for (auto& line : host::wrap_words(flash_, 76)) o.messages.push_back(line);
  if (m.ended) {
    o.messages.emplace_back("ended: press a key or click");
  } else if (m.paused) {
    o.messages.emplace_back("paused: Pause or Ctrl+P goes on");
  } else {
    // A pace of 0 means no limit and is not mentioned.
    if (m.pace != 0) o.messages.push_back(std::to_string(m.pace) + " calls/s");
    if (m.waits_after_drawing) o.messages.emplace_back("press a key or click");
  }
  if (m.first_hint) o.messages.emplace_back("Ctrl+H: keys");
  // As many as the corner holds after the messages: three lines in all.
  for (const std::string& line : m.where)
    if (o.messages.size() < 3) o.messages.push_back(line);
  if (m.cursor) {
    o.cursor = true;
    o.cursor_row = cursor_row_;
    o.cursor_column = cursor_column_;
  }
  o.box = m.box;
  o.box_x1 = m.box_x1;
  o.box_y1 = m.box_y1;
  o.box_x2 = m.box_x2;
  o.box_y2 = m.box_y2;
  return o;
}

// True while the marks can change by the clock alone, without any input or drawing.
bool Marks::timed() const {
  return !flash_.empty() || Clock::now() - opened_ < std::chrono::milliseconds(host::first_hint_ms) ||
         core::waiting() == core::Waiting::number;
}

void Marks::flash(const std::string& message) {
  flash_ = message;
  flash_until_ = Clock::now() + std::chrono::milliseconds(host::message_ms);
}

// Returns true once per message, since clearing it makes the next call return false.
bool Marks::flash_ended() {
  if (flash_.empty() || Clock::now() < flash_until_) return false;
  flash_.clear();
  return true;
}

void Marks::cursor_at(int row, int column) {
  // Without this return, repeated calls for the same place would restart the blink and keep the
  // cursor lit.
  if (row == cursor_row_ && column == cursor_column_) return;
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_since_ = Clock::now();
}

std::string Marks::new_title(const Doing& doing) {
  std::string title = name_;
  if (!flash_.empty()) {
    title += " - " + flash_;
  } else if (doing.ended) {
    title += " - ended: press a key or click, or close the window";
  } else if (doing.paused) {
    title += " - paused (Pause or Ctrl+P goes on)";
  } else if (doing.pace != 0) {
    title += " - " + std::to_string(doing.pace) + " calls/s";
  }
  // An empty result means the title has not changed since the last one returned.
  if (title == title_) return {};
  title_ = title;
  return title;
}

}  // namespace display::detail
