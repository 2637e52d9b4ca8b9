// Every program in one WebAssembly module for the page (the build's list of
// them, program_list.h): the page runs one at a time by name, with the
// platform options a command line would give, and reads back what happened.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/host/glosses.h"
#include "display/host/overlay.h"
#include "display/host/page.h"
#include "display/host/png.h"
#include "display/host/session.h"
#include "program_list.h"

namespace {

// The page this module serves: the one place that keeps it, as the page's
// calls below come from JavaScript, which holds no handle to hand back. Each
// run is told of it, and it answers for the run under way.
display::page::Page page;
display::Outcome last;
std::string encoded;      // the last PNG made for Save PNG
std::string screen_text;  // the text on the screen when the page last looked

}  // namespace

extern "C" {

// Runs the program `name` and returns its exit status. With `scripted`,
// its key script is the file /script.keys, which the page has written
// (read as --keys-file reads a file: every byte, NUL too, up to the same
// length), removed after the run. flags: 1, the keyboard takes over
// when the script has run out (otherwise the program ends there, as
// headless); 2, record the keys typed.
EMSCRIPTEN_KEEPALIVE int screens_run(const char* name, int scripted, int flags) {
  static constexpr const char* script_file = "/script.keys";
  std::vector<std::string> args;
  if (scripted) args.insert(args.end(), {"--keys-file", script_file});
  if (flags & 2) args.insert(args.end(), {"--record-keys", "/recorded.keys"});
  page.set_keyboard_after_script(flags & 1);
  last = display::Outcome{};
  last.status = 2;
  last.error = std::string("no program named ") + name;
  for (const programs::Entry& entry : programs::all) {
    if (std::string_view(entry.about.name) != name) continue;
    // What a window knows of its program: its keys for the list of keys,
    // and the keys that begin its pictures for Back and Forward.
    display::SessionSetup setup;
    setup.input = entry.about.input;
    setup.glosses = entry.about.glosses;
    setup.picture_keys = entry.about.picture_keys;
    setup.page = &page;
    last = display::run_session(args, entry.run, entry.about.name, setup);
    break;
  }
  if (scripted) unlink(script_file);
  return last.status;
}

// The programs as JSON, in the build's order: [{name, summary, keys,
// screenKeys, language, glosses: [[text, meaning], ...]}, ...].
EMSCRIPTEN_KEEPALIVE const char* screens_programs() {
  static std::string list;
  if (!list.empty()) return list.c_str();
  const auto quoted = [](std::string_view text) {
    std::string q = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + '"';
  };
  list = "[";
  for (const programs::Entry& entry : programs::all) {
    if (list.size() > 1) list += ",";
    list += "{\"name\":" + quoted(entry.about.name) + ",\"summary\":" + quoted(entry.about.summary) +
            ",\"keys\":" + quoted(entry.about.keys) + ",\"screenKeys\":" + quoted(entry.about.screen_keys) +
            ",\"language\":" + quoted(entry.about.language) + ",\"glosses\":[";
    const char* comma = "";
    for (const display::Gloss& gloss : display::glosses_of(entry.about.glosses)) {
      list += comma + ("[" + quoted(gloss.text) + "," + quoted(gloss.meaning) + "]");
      comma = ",";
    }
    list += "]}";
  }
  list += "]";
  return list.c_str();
}

// What the last run left: the graphics screen (colour numbers), the text
// dump and the message of its error, if any.
EMSCRIPTEN_KEEPALIVE const unsigned char* screens_pixels() { return last.pixels.data(); }
EMSCRIPTEN_KEEPALIVE const char* screens_text() { return last.text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* screens_error() { return last.error.c_str(); }

// The text on the screen while a program runs: screens_text_changes looks
// at it and returns how many times it has found it changed (a look costs
// one text dump, 2,400 characters); screens_text_now is the text it found,
// for the page to fetch only when the count moved.
EMSCRIPTEN_KEEPALIVE double screens_text_changes() {
  static double changes = 0;
  std::string now = page.screen_text();
  if (now != screen_text) {
    screen_text = std::move(now);
    ++changes;
  }
  return changes;
}
EMSCRIPTEN_KEEPALIVE const char* screens_text_now() { return screen_text.c_str(); }

// While a program runs.
EMSCRIPTEN_KEEPALIVE int screens_settled() { return page.settled() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double screens_polls() { return static_cast<double>(page.polls()); }
EMSCRIPTEN_KEEPALIVE const char* screens_recorded() {
  static std::string recorded;
  recorded = page.recorded();
  return recorded.c_str();
}

// Back and Forward: the keys taken in this run of the program, the picture
// of the session they are in (0: the first), whether the program is being
// run again to a picture, and the request to run it again to another.
EMSCRIPTEN_KEEPALIVE double screens_keys_taken() { return static_cast<double>(page.keys_taken()); }
EMSCRIPTEN_KEEPALIVE double screens_picture() { return static_cast<double>(page.picture()); }
EMSCRIPTEN_KEEPALIVE int screens_running_again() { return page.running_again() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int screens_go_to_picture(double picture) {
  return page.go_to_picture(static_cast<long long>(picture)) ? 1 : 0;
}

// Whether the program waits for any key on a screen it has drawn (the
// window's "press a key or click").
EMSCRIPTEN_KEEPALIVE int screens_waits_for_key() { return page.waits_for_any_key() ? 1 : 0; }

// Where the picture lies, as the window's corner says it: the point under
// the pointer at (x, y) on the screen (with `pointer`), the centre, the
// pass or the half-width; lines separated by newlines.
EMSCRIPTEN_KEEPALIVE const char* screens_where(int x, int y, int pointer) {
  static std::string where;
  where = page.where(x, y, pointer != 0);
  return where.c_str();
}

// The list of keys a window shows with Ctrl+H, for the program `name`: its
// own keys, what its texts mean, the window's keys and the pointer's (the
// last two alone for a name that is none of them).
EMSCRIPTEN_KEEPALIVE const char* screens_help(const char* name) {
  static std::string text;
  std::string_view input, glosses;
  for (const programs::Entry& entry : programs::all) {
    if (std::string_view(entry.about.name) != name) continue;
    input = entry.about.input;
    glosses = entry.about.glosses;
  }
  text.clear();
  for (const std::string& line : display::host::help_lines(input, glosses)) text += line + "\n";
  return text.c_str();
}

// Save PNG: the page puts the frame it shows (colour numbers, up to
// 640 x 480) into the buffer, and gets back the palette PNG's bytes.
EMSCRIPTEN_KEEPALIVE unsigned char* screens_frame_buffer() {
  static std::vector<unsigned char> buffer(640 * 480);
  return buffer.data();
}
EMSCRIPTEN_KEEPALIVE int screens_encode_png(int width, int height) {
  encoded.clear();
  if (width < 1 || height < 1 || width > 640 || height > 480) return 0;
  return display::encode_png(screens_frame_buffer(), width, height, encoded) ? static_cast<int>(encoded.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* screens_encoded() { return encoded.data(); }
}

// Files in the page's memory (the key recording) readable as on a desktop:
// emscripten starts with every permission masked.
int main() {
  umask(022);
  return 0;
}
