// The pointer (a mouse, a finger on a touch screen) as the programs' own
// keys: what a window or a page does with presses, drags, double clicks and
// the wheel, written once for every front end. The keys it makes are
// ordinary keys, so a recording of them replays to the same picture.
#pragma once

#include <vector>

#include "display/console.h"

namespace display::host {

// What the pointer did, in screen pixels (column, row).
struct PointerEvent {
  enum class Kind { click, double_click, right_click, box, wheel };
  Kind kind = Kind::click;
  int x = 0, y = 0;    // click: where; box: the corner where the drag began
  int x2 = 0, y2 = 0;  // box: the corner where it ended
  int notches = 0;     // wheel: turned away from the user > 0, towards < 0
};

// The keys that do on `frame` what the pointer did, in the order they are
// to be taken; none where it did nothing there.
//  - click: the arrows that bring the frame's centre nearest the pointer;
//  - double click: on a frame as wide as the picture (none placed, or only
//    moved), the shrink keys to the width nearest half the picture's, then
//    the arrows, then the zoom key: in by two at the pointer; on any other
//    frame the arrows, then the zoom key (into that frame);
//  - right click: the grow keys (or shrink keys, from a wider frame) to the
//    width nearest twice the picture's, the arrows, the zoom key: out by two
//    round the pointer;
//  - box (dragged from inside the picture; its far corner is kept inside):
//    shrink or grow keys to the width nearest the one that holds the box in
//    the frame's proportion, no narrower than the shrink key allows, then the
//    arrows that bring the centre nearest the box's centre;
//  - wheel: a shrink key for each notch away (as long as it still shrinks
//    the frame), a grow key for each notch towards the user.
// A click of either kind or a box outside the picture does nothing.
std::vector<KeyString> keys_for_pointer(const PointerEvent& event, const KeyFrame& frame);

// The key a click gives where a program waits for any key.
inline constexpr KeyString any_key = KeyString::ordinary(' ');

// Presses, moves and releases of the main button (or a finger) and turns of
// the wheel, made into pointer events. A press and release within a few
// pixels is a click (the second press of a double click, a double click);
// further apart, a box. The other button's press and release within a few
// pixels is a right click; further apart, nothing.
class PointerGestures {
 public:
  // clicks: how many presses in quick succession this one ends (2 for the
  // second press of a double click), as the system counts them.
  void press(int x, int y, int clicks);
  void move(int x, int y);
  void release(int x, int y, std::vector<PointerEvent>& out);
  void press_other(int x, int y);
  void release_other(int x, int y, std::vector<PointerEvent>& out);
  void wheel(int notches, std::vector<PointerEvent>& out);
  // The press came to nothing (the window lost the pointer or the focus).
  void cancel() { pressed_ = other_pressed_ = false; }
  // The box being dragged now, if any, for the window to show.
  bool dragging(int& x1, int& y1, int& x2, int& y2) const;

  // Farther than this from the press, in screen pixels, is a drag.
  static constexpr int drag_distance = 4;

 private:
  bool pressed_ = false, moved_far_ = false, other_pressed_ = false;
  int other_x_ = 0, other_y_ = 0;
  int clicks_ = 0;
  int from_x_ = 0, from_y_ = 0, at_x_ = 0, at_y_ = 0;
};

}  // namespace display::host
