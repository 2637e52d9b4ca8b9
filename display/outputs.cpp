/*
 * Writes PNG screenshots, text dumps and the key recording, and hands pictures to the frame
 * collector, all from the shared state(). Failures are not thrown: they gather as lines in
 * output_errors. A pattern must pass valid_shot_pattern before shot_path expands it, since the
 * expansion does no bounds checks. Numbered and final screenshots draw on one counter, so the
 * final one continues the series.
 */
#include "display/private/outputs.h"

#include <fstream>

#include "display/private/frames.h"
#include "display/private/png.h"
#include "display/private/state.h"

namespace display::detail {

namespace {

void write_screenshot(const std::string& path) {
  std::string error;
  if (!write_png(path, state().pixels, error)) output_failed(error);
}

}  // namespace

bool valid_shot_pattern(const std::string& pattern) {
  int number_places = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    // "%%" is a literal percent sign and takes no number; the loop's own ++i steps over the second
    // one.
    if (++i < pattern.size() && pattern[i] == '%') continue;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
    if (i >= pattern.size() || pattern[i] != 'd') return false;
    ++number_places;
  }
  return number_places <= 1;
}

std::string shot_path(const std::string& pattern, int number) {
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      path += pattern[i];
      continue;
    }
    if (pattern[++i] == '%') {
      path += '%';
      continue;
    }
    // The leading zero is also read as a width digit, where it adds nothing: "%03d" gives width 3,
    // so 7 becomes "007" and 1234 stays whole.
    const bool zeros = pattern[i] == '0';
    int width = 0;
    for (; pattern[i] != 'd'; ++i) width = width * 10 + (pattern[i] - '0');
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
    path += digits;
  }
  return path;
}

// Two numbers expand differently only where a %d stands; "a%%b" gives "a%b" both times.
bool has_number_place(const std::string& pattern) { return shot_path(pattern, 1) != shot_path(pattern, 2); }

void numbered_screenshot() {
  State& s = state();
  if (s.screenshot && s.numbered_shots) write_screenshot(shot_path(*s.screenshot, ++s.shot_number));
  if (s.frames) s.frames->add(s.pixels, wait_frame_cs);
}

void poll_frame() {
  State& s = state();
  // The caller must ensure that frames is set and frame_every is not zero.
  if (s.polls % s.frame_every == 0) s.frames->add(s.pixels, frame_cs);
}

void final_screenshot() {
  State& s = state();
  if (s.screenshot) write_screenshot(s.numbered_shots ? shot_path(*s.screenshot, ++s.shot_number) : *s.screenshot);
}

void write_text_dump(const std::string& path, const std::string& dump, const char* name) {
  std::ofstream out(path, std::ios::binary);
  out << dump;
  // A failed open leaves the stream failed, so this test reports that too.
  if (!out) output_failed(std::string(name) + ": cannot write " + path);
}

void record_key(KeyString key, bool gated) {
  State& s = state();
  if (!s.record_path) return;
  const std::string token = key_token(key);
  if (token.empty()) return;  // a key no script can name is not recorded
  if (!s.recorded.empty()) s.recorded += ' ';
  // A gated key carries the poll count before it: at poll 12 the token follows "@12 ".
  if (gated) s.recorded += "@" + std::to_string(s.polls) + " ";
  s.recorded += token;
}

void write_recording(const std::string& path, const char* name) {
  std::ofstream out(path, std::ios::binary);
  out << state().recorded << '\n';
  if (!out) output_failed(std::string(name) + ": cannot write " + path);
}

void output_failed(std::string line) { state().output_errors.push_back(std::move(line)); }

}  // namespace display::detail
