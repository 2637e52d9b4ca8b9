// The window back end is built as a module of its own, loaded only when a
// program opens its window: a headless run never loads the window library
// and the libraries below it. These are the names both sides agree on.
#pragma once

// The module's file name, and the entry it exports. The entry is named with
// the version of the Port interface, so that a module from another build
// of that interface is refused rather than called.
#define WINDOW_MODULE_FILE "fractal-screens-window.so"
#define WINDOW_MODULE_ENTRY fractal_screens_open_port_v2
#define WINDOW_MODULE_ENTRY_NAME "fractal_screens_open_port_v2"
