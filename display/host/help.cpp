// The text of --help and --version. The manual pages are made from the same
// text (tools/make_man.sh), so the two cannot tell different stories.
#include <sstream>
#include <string>
#include <vector>

#include "display/host/glosses.h"
#include "display/host/options.h"
#include "private/option_table.h"

#ifndef FRACTAL_SCREENS_VERSION
// Stands in when the build defines no version of its own; the guard lets a definition from outside
// win. It has to be a string, since version_text adds it to a std::string.
#define FRACTAL_SCREENS_VERSION "unknown"
#endif

namespace display {

namespace {

// The words of `text` in lines of at most `width` columns, each line
// starting with `indent`.
std::string wrapped(std::string_view text, std::string_view indent, std::size_t width = 79) {
  // Reading with >> drops every blank and newline of the text, so callers may break it anywhere;
  // an empty or blank text gives an empty string.
  std::istringstream words{std::string(text)};
  std::string out, line, word;
  while (words >> word) {
    // The 1 is the blank between two words: with the indent of 6 used below, 73 bytes are left for
    // words. The test for an empty line lets a longer word stand alone, uncut and over the width,
    // rather than writing a blank line before it. Sizes are bytes, so a multi-byte character
    // counts more than once.
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += std::string(indent) + line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The loop writes a line only when the next word overflows it, so the last line is still held
  // here.
  if (!line.empty()) out += std::string(indent) + line + '\n';
  return out;
}

// Each option with its value's word, its lines beside it (under it where
// the two do not fit before the text's column).
std::string option_lines() {
  constexpr std::size_t column = 22;
  std::string text;
  for (const detail::OptionEntry& entry : detail::option_table()) {
    // A null value marks an option that takes none; its head is then the name alone.
    std::string head = std::string("  ") + entry.name + (entry.value ? std::string(" ") + entry.value : "");
    // At least two blanks must part an option from its help: a head of 20 characters stays beside
    // it, one of 21 gets its own line. Clearing the head then makes the first help line start at
    // the column like the rest.
    if (head.size() + 2 > column) {
      text += head + '\n';
      head.clear();
    }
    std::istringstream lines{entry.help};
    for (std::string line; std::getline(lines, line);) {
      // Pads the head to the column on the first pass; once cleared, it becomes 22 blanks for each
      // later line. The help needs at least one line, as a short head is written only together
      // with it.
      head.resize(column, ' ');
      text += head + line + '\n';
      head.clear();
    }
  }
  return text;
}

}  // namespace

// Unlike help_text and version_text, this leaves the newline to the caller. The name must not be
// null.
std::string usage_line(const char* name) {
  return std::string("usage: ") + name + " [OPTION]...   (" + name + " --help tells more)";
}

// Joins three kinds of piece in reading order: fields of `about` reflowed by wrapped(), the table
// from option_lines(), and raw strings printed with their line breaks as they stand. Only the name
// is required; the other fields may be null or empty and then add nothing. Key names, limits and
// exit statuses in the raw strings are plain text, so a change to what they describe has to be
// made here by hand.
std::string help_text(const About& about) {
  const std::string name = about.name;
  std::string text = "usage: " + name + " [OPTION]...\n";
  // The null test comes first because the second test reads the first character.
  if (about.draws && *about.draws) text += wrapped(name + ": " + about.draws, "");
  if (about.input && *about.input) text += wrapped(std::string("Input: ") + about.input, "");
  // Carries its own leading blank, so the sentence closes up as "own." when no language is given.
  const std::string language =
      about.language && *about.language ? std::string(" (in ") + about.language + ")" : std::string();
  text += wrapped("The prompts and messages on the screen are the program's own" + language +
                      ". Without --headless the screen is shown in a window and the keys come from the keyboard.",
                  "");
  // What the texts on the screen mean, each text as the screen shows it.
  if (const std::vector<Gloss> glosses = glosses_of(about.glosses ? about.glosses : ""); !glosses.empty()) {
    // Text without a single " = " line gives no pairs, so this heading never stands over an empty
    // list.
    text += "\nOn the screen, in English:\n";
    // The screen's text is quoted unwrapped, to be matched by eye; only its meaning is reflowed,
    // on the lines below it.
    for (const Gloss& gloss : glosses) text += "  \"" + gloss.text + "\"\n" + wrapped(gloss.meaning, "      ");
  }
  // The raw string opens with a newline, which after the one ending the option list makes the
  // blank line between sections. Backslashes are not escapes in it, so \" and \xNN reach the
  // reader as typed.
  text += "\nOptions:\n" + option_lines() + R"(
Key scripts (--keys):
  Tokens separated by blanks: F1 to F12, Up, Down, Left, Right, Home, End,
  PgUp, PgDn, Ins, Del, Enter, Esc, Backspace, Tab, Space, "typed text" (\"
  and \\ escape, \xNN is the byte NN, e.g. "\x01"; recordings write control
  bytes so), a lone printable character such as x, and @N, which holds
  the keys after it back until the program's N-th key poll (N up to
  999999999999; a wait for a key takes the next key at once). Key names are
  case-sensitive. When the script
  runs out the program ends at its next wait for a key (or after 100,000 empty
  polls with nothing drawn); in a window the keyboard takes over.
)";
  // Added without wrapping, so it must bring its own line breaks and end with one; otherwise the
  // blank line before the next section is lost.
  if (about.scripts && *about.scripts) text += about.scripts;
  text += R"(
Window keys (the window takes them; the program never sees them):
  Pause, Ctrl+P       pause (the program stops at its next drawing or key
                      poll, and takes no key: keys typed and clicks made
                      meanwhile are kept and given to it, in order, when it
                      goes on), go on
  Ctrl+-, Ctrl+=      slower, faster: 1000, 3000, 10000, 30000, 100000,
                      300000, 1000000 display calls a second, full speed (the
                      pace is shown in the title; it changes when the program
                      draws, never what)
  Ctrl+0              full speed again (and go on)
  Alt+Enter           fullscreen on or off
  Ctrl+S              save the program's screen (the text screen too) as
                      PROGRAM-NNN.png in the current directory (the full path
                      or the system's reason in the message)
  Ctrl+H              show or hide a list of the program's keys, these keys
                      and the pointer's
  Ctrl+Z              back: the picture before this one, drawn again from
                      the session's keys (the keys after it are kept)
  Ctrl+Y, Ctrl+Shift+Z
                      forward: the next picture again, after a back
  Ctrl+L              copy the session's keys as a key script and as the
                      web page's link (#NAME/SCRIPT), printed on stderr too
  Messages (paused, the pace, saved, ended, a hint that the program waits for
  a key, "Ctrl+H: keys" for the first seconds) stand in the window's bottom
  right corner, a blinking cursor at a number prompt; the title says the
  same. In the explorer the corner also shows the point of the plane under
  the pointer (x, y; cx, cy: the centre, the pointer elsewhere) and the
  pass being drawn ("pass 3 of 6, 40%") or the half-width. They are drawn over the window only: never into the program's
  screen, --screenshot or a saved screen.
  A program that ends by itself after drawing (not at a wait for a key, and
  not under --keys) keeps its last screen in the window until a key, a click
  or the close button.

The pointer (mouse or touch) makes the program's own keys, taken and
recorded (--record-keys) as typed ones, so a replay draws the same picture:
  click               any key (Space) where the program waits for one, after
                      its picture or at a prompt to press a key; nothing
                      while it draws or reads a number
  In the explorer's picture (its zoom frame's keys):
  click               arrow keys that bring the frame's centre nearest the
                      pointer (8 columns, 7 rows a key; a half step goes
                      right or down)
  drag a box          F5 or F6 to the frame width nearest the one that holds
                      the box (in steps of 16 pixels, at least 16), then the
                      arrows to the box's centre
  wheel               F5 for a notch away from you (while the frame can
                      still shrink), F6 for a notch towards you
  double click        on the first picture (or a frame as wide as it): F5 to
                      half the width, the arrows to the pointer, F7: in by
                      two at the pointer; on a smaller or larger frame: the
                      arrows to the pointer, then F7 (show detail)
  right click         F6 (F5 from a wider frame) to twice the picture's
                      width, the arrows to the pointer, F7: out by two round
                      the pointer
  Pointer keys wait for the keys before them to be taken, and act on the
  frame as the program has drawn it by then.

Exit status:
  0      the program ended: by itself, by a key, by a closed window (or a
         lost display), or because the key script ran out
  1      a run-time error (a line "run-time error: ..." on stderr)
  2      refused before the program starts, with nothing written: a bad
         option, key script or setting, an output file that cannot be
         created or is named for another kind of file, no window to open
  3      a file could not be written once the program had started ("cannot
         write ...: REASON" on stderr; also after a run-time error), or this
         help or the version on a full or broken standard output
  128+N  signal N (SIGINT 130, SIGTERM 143, SIGHUP 129) ended the run; the
         files were written
Files are written whole under a temporary name and renamed into place.

Examples:
)";
  // Also unwrapped: without a newline at its end, the window example below would run on from its
  // last line.
  if (about.examples && *about.examples) text += about.examples;
  // Every program's window run, and a recording of it replayed.
  const std::string keys = name + ".keys";
  text += "  " + name + "\n" + wrapped("in a window, the keys from the keyboard; closing the window ends it", "      ");
  // For a program named demo this shows "demo --record-keys demo.keys"; the next example reads the
  // same file back, so both use the one `keys` string.
  text += "  " + name + " --record-keys " + keys + "\n" +
          wrapped("the same, writing every key taken to " + keys + " as a key script", "      ");
  text += "  " + name + " --keys-file " + keys + "\n" +
          wrapped("replays " + keys + " to the same pictures, then the keyboard takes over", "      ");
  return text;
}

// The name becomes a std::string first, as + cannot join two character pointers. For demo with no
// version defined the line is "demo (fractal screens) unknown".
std::string version_text(const char* name) {
  return std::string(name) + " (fractal screens) " + FRACTAL_SCREENS_VERSION + "\n";
}

}  // namespace display
