// The glosses of a program (About::glosses) name texts it really prints:
// each is on the screen of one of its runs, and every row of those screens
// that holds words is glossed, so neither can change without the other.
// The window's list of keys still fits the screen with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "display/host/glosses.h"
#include "display/host/overlay.h"
#include "program_list.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;

// Key scripts that leave each text of a program on the screen at the end
// (a script that runs out ends the run at the next wait for a key).
const std::map<std::string, std::vector<std::string>> runs = {
    {"attractor_slides", {"", "@50002 Space @100003 Space @150004 Space @200005 Space @250006 Space @300007 Space"}},
    {"julia_bands", {""}},
    {"julia_filled", {""}},
    {"life_grid", {"", "x @400 x"}},
    {"mandelbrot_centred", {"", "\"0\" Enter \"0\" Enter"}},
    {"recurrence_orbits", {"", "x x"}},
};

std::vector<std::string> rows_of(const std::string& dump) {
  std::vector<std::string> rows;
  for (std::size_t start = 0, end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(dump.substr(start, end - start));
  return rows;
}

TEST(Glosses, EachIsATextTheProgramPrintsAndEachOfItsTextsIsGlossed) {
  for (const programs::Entry& entry : programs::all) {
    const std::vector<display::Gloss> glosses = display::glosses_of(entry.about.glosses);
    const auto found = runs.find(entry.about.name);
    if (found == runs.end()) {
      EXPECT_TRUE(glosses.empty()) << entry.about.name << ": glosses, but no run here shows their texts";
      continue;
    }
    EXPECT_STRNE(entry.about.language, "English") << entry.about.name;
    std::vector<std::string> rows;
    for (const std::string& keys : found->second) {
      const display::Outcome outcome = run_headless(entry.run, keys);
      ASSERT_EQ(outcome.status, 0) << entry.about.name << " " << keys << ": " << outcome.error;
      for (const std::string& row : rows_of(outcome.text)) rows.push_back(row);
    }
    for (const display::Gloss& gloss : glosses) {
      EXPECT_FALSE(gloss.meaning.empty()) << entry.about.name << ": " << gloss.text;
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                              [&](const std::string& row) { return row.find(gloss.text) != std::string::npos; }))
          << entry.about.name << ": no run shows \"" << gloss.text << "\"";
    }
    for (const std::string& row : rows) {
      if (std::none_of(row.begin(), row.end(), [](unsigned char c) { return std::isalpha(c); })) continue;
      EXPECT_TRUE(std::any_of(glosses.begin(), glosses.end(),
                              [&](const display::Gloss& g) { return row.find(g.text) != std::string::npos; }))
          << entry.about.name << ": the row \"" << row << "\" has no gloss";
    }
  }
}

TEST(Glosses, ReadAsTextAndMeaning) {
  struct Case {
    const char* glosses;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"", {}},
      {"keuze = choice\n", {{"keuze", "choice"}}},
      // The first " = " divides; the last line needs no newline.
      {"a = b = c\nd = e", {{"a", "b = c"}, {"d", "e"}}},
      // A line without " = " is no gloss.
      {"no gloss\n\nx = y\n", {{"x", "y"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const display::Gloss& g : display::glosses_of(c.glosses)) pairs.emplace_back(g.text, g.meaning);
    EXPECT_EQ(pairs, c.pairs) << c.glosses;
  }
}

// Ctrl+H's list with every program's own input and glosses: 78 columns,
// 29 rows at most (8 x 16 cells inside a margin of 8 pixels); each gloss's
// text and meaning on it.
TEST(Glosses, TheListOfKeysShowsThemAndFitsTheScreen) {
  for (const programs::Entry& entry : programs::all) {
    const auto lines = display::host::help_lines(entry.about.input, entry.about.glosses);
    EXPECT_LE(lines.size(), 29u) << entry.about.name;
    std::string all;
    for (const auto& line : lines) {
      EXPECT_LE(line.size(), 78u) << line;
      all += line + " ";
    }
    for (const display::Gloss& gloss : display::glosses_of(entry.about.glosses)) {
      EXPECT_NE(all.find("\"" + gloss.text + "\""), std::string::npos) << entry.about.name << ": " << gloss.text;
      EXPECT_NE(all.find(gloss.meaning), std::string::npos) << entry.about.name << ": " << gloss.meaning;
    }
  }
}

}  // namespace
