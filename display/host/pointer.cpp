/*
 * Turns mouse input into the keys that move, resize and zoom a frame. PointerGestures gathers
 * presses, moves and releases into finished PointerEvents, holding the state of a button from its
 * press to its release. keys_for_pointer then translates one event into key strings, reckoned from
 * the KeyFrame it is given; it keeps no state and does not change the frame.
 */
#include "display/host/pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace display::host {

namespace {

// Halves round up: a tie goes right, down and to the larger frame.
int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The sign picks the key and zero adds none: -3 adds the negative key three times.
void repeat(std::vector<KeyString>& keys, int count, KeyString positive, KeyString negative) {
  for (int i = 0; i < std::abs(count); ++i) keys.push_back(count > 0 ? positive : negative);
}

// The arrows that take a frame centred at (cx, cy) nearest to (x, y).
void centre_on(const KeyFrame& frame, double cx, double cy, double x, double y, std::vector<KeyString>& keys) {
  // A step of 0 sends no keys along that axis and would otherwise divide by zero. With steps of 8,
  // going from 100 to 121 is 2.625 steps, so three arrows, ending at 124.
  if (frame.step_x > 0)
    repeat(keys, nearest((x - cx) / frame.step_x), KeyString::scan(scan_code::right), KeyString::scan(scan_code::left));
  if (frame.step_y > 0)
    repeat(keys, nearest((y - cy) / frame.step_y), KeyString::scan(scan_code::down), KeyString::scan(scan_code::up));
}

// How many shrink keys in a row still shrink the frame.
int shrinks_left(const KeyFrame& frame) {
  if (frame.side_x <= 0) return 0;
  // A shrink takes side_x off both sides: a frame 100 wide with narrowest 30 and side_x 8 has 70 /
  // 16, so 4 shrinks left.
  const double room = (frame.x2 - frame.x1) - frame.narrowest;
  return room < 0 ? 0 : static_cast<int>(std::floor(room / (2 * frame.side_x)));
}

// The shrink or grow keys that take the frame's width nearest `wanted`, no
// narrower than the shrink key allows. Both keys keep the frame's centre.
void resize_to(const KeyFrame& frame, double wanted, std::vector<KeyString>& keys) {
  // Negative counts are shrinks, so the larger value is the smaller shrink: from 100 to 20 with
  // side_x 8 asks for -5, and a limit of 4 makes it -4. Callers check first that side_x is above
  // 0, as it divides here.
  const int resizes = std::max(nearest((wanted - (frame.x2 - frame.x1)) / (2 * frame.side_x)), -shrinks_left(frame));
  repeat(keys, resizes, frame.grow, frame.shrink);
}

bool inside(const KeyFrame& frame, int x, int y) {
  return x >= frame.area_x1 && x <= frame.area_x2 && y >= frame.area_y1 && y <= frame.area_y2;
}

}  // namespace

// Resize keys go before arrows; since resizing keeps the centre, cx and cy still hold for
// centre_on afterwards.
std::vector<KeyString> keys_for_pointer(const PointerEvent& event, const KeyFrame& frame) {
  std::vector<KeyString> keys;
  const double cx = (frame.x1 + frame.x2) / 2, cy = (frame.y1 + frame.y2) / 2;
  switch (event.kind) {
    case PointerEvent::Kind::click:
      if (inside(frame, event.x, event.y)) centre_on(frame, cx, cy, event.x, event.y, keys);
      break;
    case PointerEvent::Kind::double_click:
    case PointerEvent::Kind::right_click: {
      if (!inside(frame, event.x, event.y)) break;
      const double picture = frame.area_x2 - frame.area_x1 + 1;
      // A right click widens the frame towards twice the picture before zooming. A double click
      // halves a frame that spans the whole picture, and keeps any other width. For a picture 640
      // wide, a frame as wide and side_x 16, that is 20 grows or up to 10 shrinks.
      if (frame.side_x > 0 && event.kind == PointerEvent::Kind::right_click)
        resize_to(frame, 2 * picture, keys);
      else if (frame.side_x > 0 && frame.x2 - frame.x1 == picture)
        resize_to(frame, picture / 2, keys);
      centre_on(frame, cx, cy, event.x, event.y, keys);
      keys.push_back(frame.zoom);
      break;
    }
    case PointerEvent::Kind::wheel:
      if (event.notches > 0) repeat(keys, std::min(event.notches, shrinks_left(frame)), frame.shrink, frame.shrink);
      if (event.notches < 0) repeat(keys, -event.notches, frame.grow, frame.grow);
      break;
    // A box places the frame but sends no zoom key.
    case PointerEvent::Kind::box: {
      if (!inside(frame, event.x, event.y) || frame.side_x <= 0) break;
      // The press lies inside the area, but the release may not; clamping it keeps the whole box
      // inside.
      const int x2 = std::clamp(event.x2, frame.area_x1, frame.area_x2);
      const int y2 = std::clamp(event.y2, frame.area_y1, frame.area_y2);
      const double width = frame.x2 - frame.x1, height = frame.y2 - frame.y1;
      // The width whose frame, in the frame's proportion, just holds the box.
      const double proportion = height > 0 ? width / height : 1;
      // For a frame of 200 by 100 and a box of 60 by 50, the height decides: 50 * 2 gives a width
      // of 100.
      resize_to(frame, std::max<double>(std::abs(x2 - event.x), std::abs(y2 - event.y) * proportion), keys);
      centre_on(frame, cx, cy, (event.x + x2) / 2.0, (event.y + y2) / 2.0, keys);
      break;
    }
  }
  return keys;
}

void PointerGestures::press(int x, int y, int clicks) {
  pressed_ = true;
  moved_far_ = false;
  clicks_ = clicks;
  from_x_ = at_x_ = x;
  from_y_ = at_y_ = y;
}

void PointerGestures::move(int x, int y) {
  if (!pressed_) return;
  at_x_ = x;
  at_y_ = y;
  // Once set, this stays until the next press, so a drag that returns to its start is still a box.
  if (std::abs(x - from_x_) > drag_distance || std::abs(y - from_y_) > drag_distance) moved_far_ = true;
}

void PointerGestures::release(int x, int y, std::vector<PointerEvent>& out) {
  if (!pressed_) return;
  // Must come before pressed_ is cleared, or move would ignore it; it makes a far release count as
  // a drag even if no move was reported.
  move(x, y);
  pressed_ = false;
  PointerEvent event;
  event.x = from_x_;
  event.y = from_y_;
  if (moved_far_) {
    event.kind = PointerEvent::Kind::box;
    event.x2 = x;
    event.y2 = y;
  } else {
    event.kind = clicks_ >= 2 ? PointerEvent::Kind::double_click : PointerEvent::Kind::click;
  }
  out.push_back(event);
}

void PointerGestures::press_other(int x, int y) {
  other_pressed_ = true;
  other_x_ = x;
  other_y_ = y;
}

void PointerGestures::release_other(int x, int y, std::vector<PointerEvent>& out) {
  if (!other_pressed_) return;
  other_pressed_ = false;
  // Just the two end points count here, and a drag with this button gives no event.
  if (std::abs(x - other_x_) > drag_distance || std::abs(y - other_y_) > drag_distance) return;
  PointerEvent event;
  event.kind = PointerEvent::Kind::right_click;
  event.x = other_x_;
  event.y = other_y_;
  out.push_back(event);
}

void PointerGestures::wheel(int notches, std::vector<PointerEvent>& out) {
  if (notches == 0) return;
  PointerEvent event;
  event.kind = PointerEvent::Kind::wheel;
  event.notches = notches;
  out.push_back(event);
}

// The corners come in the order dragged, so x2 may be less than x1; on false the arguments are
// left untouched.
bool PointerGestures::dragging(int& x1, int& y1, int& x2, int& y2) const {
  if (!pressed_ || !moved_far_) return false;
  x1 = from_x_;
  y1 = from_y_;
  x2 = at_x_;
  y2 = at_y_;
  return true;
}

}  // namespace display::host
