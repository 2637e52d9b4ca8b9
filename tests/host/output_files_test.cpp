// The files a run writes: their paths are checked before the program starts,
// each is written whole or its failure reported (status 3), and a signal ends
// the run as a closed window does, files written, status 128 + N.
#include <gtest/gtest.h>

#include <sys/stat.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <ostream>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/console.h"
#include "display/host/png.h"
#include "display/host/run_program.h"
#include "display/host/session.h"
#include "tests/program_run.h"

namespace {

using display::Outcome;
using testing_support::output_path;

namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of the test's own, emptied.
std::string fresh_folder(const std::string& name) {
  const std::string folder = output_path(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a program that draws a pixel and takes one key, and says whether it ran.
struct Result {
  Outcome outcome;
  bool ran = false;
};
Result run_with(std::vector<std::string> args, const std::string& keys = "x") {
  Result r;
  args.insert(args.begin(), {"--headless", "--keys", keys});
  r.outcome = display::run_session(
      args,
      [&] {
        r.ran = true;
        display::set_graphics_mode();
        display::plot_point(300, 300, 9);
        display::print_text("hello");
        display::wait_keys(1);
      },
      "test");
  return r;
}

// What each output option is called in messages, and the extension its
// file names must end in (a screenshot is refused under any other).
struct Output {
  const char* option;
  const char* what;
  const char* extension;
  friend void PrintTo(const Output& x, std::ostream* os) { *os << x.what; }
};
const Output outputs[] = {
    {"--screenshot", "screenshot", ".png"}, {"--text-dump", "text dump", ""}, {"--record-keys", "key recording", ""}};

std::string output_name(const ::testing::TestParamInfo<Output>& info) {
  std::string name = info.param.what;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

// A path that cannot be created: the reason is the system's own text.
struct BadPath {
  const char* name;
  std::string (*make)(const std::string& folder);
  const char* reason;
  friend void PrintTo(const BadPath& x, std::ostream* os) { *os << x.name; }
};
const BadPath bad_paths[] = {
    {"MissingFolder", [](const std::string& folder) { return folder + "/no-such-folder/out"; },
     "No such file or directory"},
    {"Folder", [](const std::string& folder) { return folder; }, "Is a directory"},
    {"UnderAFile",
     [](const std::string& folder) {
       std::ofstream(folder + "/file") << "x";
       return folder + "/file/out";
     },
     "Not a directory"},
};

class OutputPathAtStart : public ::testing::TestWithParam<std::tuple<Output, BadPath>> {};

TEST_P(OutputPathAtStart, IsCheckedBeforeTheProgramRuns) {
  const auto& [output, bad] = GetParam();
  const std::string folder = fresh_folder("folder");
  const std::string path = bad.make(folder);
  const auto before = folder_entries(folder);
  const Result r = run_with({output.option, path});
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(r.outcome.error, std::string("test: cannot write ") + output.what + " " + path + ": " + bad.reason);
  EXPECT_EQ(folder_entries(folder), before);  // the check leaves nothing behind
}

INSTANTIATE_TEST_SUITE_P(Paths, OutputPathAtStart,
                         ::testing::Combine(::testing::ValuesIn(outputs), ::testing::ValuesIn(bad_paths)),
                         [](const auto& info) {
                           return output_name({std::get<0>(info.param), 0}) + "_" + std::get<1>(info.param).name;
                         });

class EmptyOutputPath : public ::testing::TestWithParam<Output> {};

TEST_P(EmptyOutputPath, IsABadOption) {
  const Result r = run_with({GetParam().option, ""});
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_NE(r.outcome.error.find(std::string("option ") + GetParam().option + " needs a file name"), std::string::npos)
      << r.outcome.error;
}

INSTANTIATE_TEST_SUITE_P(Options, EmptyOutputPath, ::testing::ValuesIn(outputs), output_name);

// Two outputs that would land in one file.
struct Clash {
  const char* name;
  std::vector<std::string> args;  // {} stands for the test's folder
  friend void PrintTo(const Clash& x, std::ostream* os) { *os << x.name; }
};

class SameOutputPath : public ::testing::TestWithParam<Clash> {};

TEST_P(SameOutputPath, IsRejected) {
  const std::string folder = fresh_folder("folder");
  std::vector<std::string> args = GetParam().args;
  for (auto& arg : args)
    if (arg.starts_with("{}")) arg = folder + arg.substr(2);
  const Result r = run_with(args);
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_NE(r.outcome.error.find("the same file"), std::string::npos) << r.outcome.error;
  EXPECT_TRUE(folder_entries(folder).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Clashes, SameOutputPath,
    ::testing::Values(
        Clash{"ScreenshotAndTextDump", {"--screenshot", "{}/x", "--text-dump", "{}/x"}},
        Clash{"TextDumpAndRecording", {"--text-dump", "{}/x", "--record-keys", "{}/x"}},
        Clash{"ScreenshotAndRecording", {"--record-keys", "{}/x", "--screenshot", "{}/x"}},
        Clash{"OtherSpelling", {"--screenshot", "{}/x.png", "--text-dump", "{}/./sub/../x.png"}},
        Clash{"NumberedScreenshot", {"--screenshot", "{}/s-%d.png", "--text-dump", "{}/s-12.png"}},
        Clash{"ZeroPaddedNumber", {"--screenshot", "{}/s-%03d.png", "--record-keys", "{}/s-007.png"}},
        Clash{"PercentSign", {"--screenshot", "{}/100%%.png", "--text-dump", "{}/100%.png"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

#if defined(_WIN32)
// Names that Windows takes for one file: in another case, with trailing
// dots or spaces, a file's short 8.3 name, a hard link. "{}" stands for the
// test's folder, "{short}" for the short name of its file long-name.txt.
struct WindowsClash {
  const char* name;
  void (*make)(const std::string& folder);
  std::vector<std::string> args;
  friend void PrintTo(const WindowsClash& x, std::ostream* os) { *os << x.name; }
};

class SameFileOnWindows : public ::testing::TestWithParam<WindowsClash> {};

std::string short_name(const std::string& path) {
  const std::wstring wide = fs::path(path).wstring();
  std::wstring name(MAX_PATH, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), name.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  name.resize(length);
  return fs::path(name).string();
}

TEST_P(SameFileOnWindows, IsRejected) {
  const std::string folder = fresh_folder("folder");
  if (GetParam().make) GetParam().make(folder);
  const auto before = folder_entries(folder);
  std::vector<std::string> args = GetParam().args;
  for (auto& arg : args) {
    if (arg == "{short}") {
      arg = short_name(folder + "/long-name.txt");
      ASSERT_FALSE(arg.empty());
      ASSERT_EQ(arg.find("long-name"), std::string::npos) << arg;
    } else if (arg.starts_with("{}")) {
      arg = folder + arg.substr(2);
    }
  }
  const Result r = run_with(args);
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_NE(r.outcome.error.find("the same file"), std::string::npos) << r.outcome.error;
  EXPECT_EQ(folder_entries(folder), before);
}

void make_file(const std::string& path) { std::ofstream(path) << "older"; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, SameFileOnWindows,
    ::testing::Values(
        WindowsClash{"Case", nullptr, {"--screenshot", "{}/a.png", "--text-dump", "{}/A.PNG"}},
        WindowsClash{"CaseOfAFileThere", [](const std::string& f) { make_file(f + "/a.png"); },
                     {"--screenshot", "{}/a.png", "--record-keys", "{}/A.PNG"}},
        WindowsClash{"CaseOfTheFolder", [](const std::string& f) { fs::create_directories(f + "/sub"); },
                     {"--text-dump", "{}/sub/x.txt", "--record-keys", "{}/SUB/x.txt"}},
        WindowsClash{"CaseOfANumberedPicture", nullptr, {"--screenshot", "{}/s-%02d.png", "--text-dump", "{}/S-03.PNG"}},
        WindowsClash{"CaseAndBackslashes", nullptr, {"--text-dump", "{}\\t.txt", "--record-keys", "{}/T.TXT"}},
        WindowsClash{"TrailingDot", nullptr, {"--text-dump", "{}/x.txt", "--record-keys", "{}/x.txt."}},
        WindowsClash{"TrailingSpaces", nullptr, {"--text-dump", "{}/x.txt", "--record-keys", "{}/x.txt  "}},
        WindowsClash{"ShortName", [](const std::string& f) { make_file(f + "/long-name.txt"); },
                     {"--text-dump", "{}/long-name.txt", "--record-keys", "{short}"}},
        WindowsClash{"HardLink",
                     [](const std::string& f) { make_file(f + "/real.txt"); fs::create_hard_link(f + "/real.txt", f + "/hard.txt"); },
                     {"--record-keys", "{}/hard.txt", "--text-dump", "{}/real.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Names that only look alike are two files.
TEST(SameFileOnWindows, OtherNamesAreTwoFiles) {
  const std::string folder = fresh_folder("folder");
  const Result r = run_with(
      {"--screenshot", folder + "/a.png", "--text-dump", folder + "/a.png.txt", "--record-keys", folder + "/.a.png"});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{".a.png", "a.png", "a.png.txt"}));
}
#endif

// (Links are POSIX's: Windows programs neither make nor follow them here.)
#if !defined(_WIN32)
// Two outputs that are one file by what they really are: a symbolic link
// (to a file there, to one not there yet, through a chain), a hard link, a
// numbered picture's name that is a link.
struct LinkedClash {
  const char* name;
  void (*make)(const std::string& folder);
  std::vector<std::string> args;  // {} stands for the test's folder
  friend void PrintTo(const LinkedClash& x, std::ostream* os) { *os << x.name; }
};

class SameFileByLink : public ::testing::TestWithParam<LinkedClash> {};

TEST_P(SameFileByLink, IsRejected) {
#ifdef __EMSCRIPTEN__
  if (std::string(GetParam().name) == "HardLink") GTEST_SKIP() << "no hard links in WebAssembly under node";
#endif
  const std::string folder = fresh_folder("folder");
  GetParam().make(folder);
  const auto before = folder_entries(folder);
  std::vector<std::string> args = GetParam().args;
  for (auto& arg : args)
    if (arg.starts_with("{}")) arg = folder + arg.substr(2);
  const Result r = run_with(args);
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
  EXPECT_NE(r.outcome.error.find("the same file"), std::string::npos) << r.outcome.error;
  EXPECT_EQ(folder_entries(folder), before);
}

void write_file(const std::string& path) { std::ofstream(path) << "older"; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Links, SameFileByLink,
    ::testing::Values(
        LinkedClash{"LinkToTheOther",
                    [](const std::string& f) { write_file(f + "/real.png"); fs::create_symlink("real.png", f + "/link.png"); },
                    {"--screenshot", "{}/link.png", "--text-dump", "{}/real.png"}},
        LinkedClash{"LinkIntoAnotherFolder",
                    [](const std::string& f) {
                      fs::create_directories(f + "/sub");
                      write_file(f + "/sub/real.txt");
                      fs::create_symlink("sub/real.txt", f + "/link.txt");
                    },
                    {"--text-dump", "{}/sub/real.txt", "--record-keys", "{}/link.txt"}},
        LinkedClash{"ChainOfLinks",
                    [](const std::string& f) {
                      write_file(f + "/real.txt");
                      fs::create_symlink("real.txt", f + "/b");
                      fs::create_symlink(f + "/b", f + "/a");
                    },
                    {"--record-keys", "{}/a", "--text-dump", "{}/real.txt"}},
        LinkedClash{"DanglingLinkToTheOther",
                    [](const std::string& f) { fs::create_symlink("new.txt", f + "/link.rec"); },
                    {"--record-keys", "{}/link.rec", "--text-dump", "{}/new.txt"}},
        LinkedClash{"HardLink",
                    [](const std::string& f) { write_file(f + "/real.txt"); fs::create_hard_link(f + "/real.txt", f + "/hard.txt"); },
                    {"--record-keys", "{}/hard.txt", "--text-dump", "{}/real.txt"}},
        LinkedClash{"NumberedPictureIsALink",
                    [](const std::string& f) { write_file(f + "/t.txt"); fs::create_symlink("t.txt", f + "/s-2.png"); },
                    {"--screenshot", "{}/s-%d.png", "--text-dump", "{}/t.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A dangling symbolic link as an output: the file it names is written, and
// the link stays.
class DanglingLink : public ::testing::TestWithParam<Output> {};

TEST_P(DanglingLink, IsWrittenThrough) {
  const std::string folder = fresh_folder("folder");
  fs::create_directories(folder + "/sub");
  const std::string link = folder + "/link" + GetParam().extension;
  fs::create_symlink("sub/new", link);
  const Result r = run_with({GetParam().option, link});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_regular_file(folder + "/sub/new"));
  EXPECT_FALSE(file_text(folder + "/sub/new").empty());
  EXPECT_EQ(folder_entries(folder + "/sub"), std::vector<std::string>{"new"});
}

INSTANTIATE_TEST_SUITE_P(Outputs, DanglingLink, ::testing::ValuesIn(outputs), output_name);
#endif

TEST(SameOutputPath, NamesTheNumberedPicturesCannotTakeAreFine) {
  const std::string folder = fresh_folder("folder");
  // s-%03d.png never writes s-7.png or s-0000.png (numbers start at 1).
  const Result r = run_with({"--screenshot", folder + "/s-%03d.png", "--text-dump", folder + "/s-7.png",
                             "--record-keys", folder + "/s-000.png"});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"s-000.png", "s-001.png", "s-002.png", "s-7.png"}));
}

// The forms a screenshot name may take, and the files they give.
struct Pattern {
  const char* name;
  const char* pattern;
  std::vector<std::string> files;  // empty: rejected, status 2
  friend void PrintTo(const Pattern& x, std::ostream* os) { *os << x.name; }
};

class ScreenshotName : public ::testing::TestWithParam<Pattern> {};

TEST_P(ScreenshotName, GivesItsFilesOrIsRejected) {
  const std::string folder = fresh_folder("folder");
  const Result r = run_with({"--screenshot", folder + "/" + GetParam().pattern});
  if (GetParam().files.empty()) {
    EXPECT_EQ(r.outcome.status, 2);
    EXPECT_FALSE(r.ran);
    EXPECT_NE(r.outcome.error.find("bad --screenshot file name"), std::string::npos) << r.outcome.error;
  } else {
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  }
  EXPECT_EQ(folder_entries(folder), GetParam().files);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Patterns, ScreenshotName,
    ::testing::Values(
        Pattern{"Plain", "s.png", {"s.png"}},
        Pattern{"Number", "s%d.png", {"s1.png", "s2.png"}},
        Pattern{"ZeroPadded", "s%03d.png", {"s001.png", "s002.png"}},
        Pattern{"WidestNumber", "s%09d.png", {"s000000001.png", "s000000002.png"}},
        Pattern{"BlankPadded", "s%3d.png", {"s  1.png", "s  2.png"}},
        // %% is one % sign, with a number or without.
        Pattern{"PercentSign", "s-%%.png", {"s-%.png"}},
        Pattern{"PercentSignAndNumber", "s-%%-%d.png", {"s-%-1.png", "s-%-2.png"}},
        Pattern{"TooWide", "s%10d.png", {}},
        Pattern{"TooWideZeroPadded", "s%010d.png", {}},
        Pattern{"WidestInt", "s%2147483647d.png", {}},
        Pattern{"BeyondAnyInt", "s%99999999999999999999d.png", {}},
        Pattern{"LeftAligned", "s%-3d.png", {}},
        Pattern{"Sign", "s%+d.png", {}},
        Pattern{"OtherConversion", "s%s.png", {}},
        Pattern{"LongNumber", "s%ld.png", {}},
        Pattern{"TwoNumbers", "s%d-%d.png", {}},
        Pattern{"LonePercent", "s%.png", {}},
        Pattern{"PercentAtTheEnd", "s%", {}},
        // N is one digit, 1 to 9: no width 0, no leading zeros before it.
        Pattern{"ZeroPaddedOnePlace", "s%01d.png", {"s1.png", "s2.png"}},
        Pattern{"WidthZero", "s%0d.png", {}},
        Pattern{"ZeroPaddedWidthZero", "s%00d.png", {}},
        Pattern{"LeadingZerosBeforeTheWidth", "s%0000000000000000000001d.png", {}},
        Pattern{"ZeroPaddedWithALeadingZero", "s%001d.png", {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A write that fails: the message names the file and the system's reason,
// and the status is 3; the other files are written all the same.
class FailedWrite : public ::testing::TestWithParam<Output> {};

TEST_P(FailedWrite, IsReportedWithStatusThree) {
  const std::string folder = fresh_folder("folder");
  std::vector<std::string> args = {GetParam().option, "/dev/full"};
  for (const Output& other : outputs)
    if (std::string(other.option) != GetParam().option)
      args.insert(args.end(), {other.option, folder + "/" + other.what + other.extension});
  const Result r = run_with(args);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.outcome.status, 3);
  EXPECT_EQ(r.outcome.output_errors, std::vector<std::string>{std::string("test: cannot write ") + GetParam().what +
                                                              " /dev/full: No space left on device"});
  for (const Output& other : outputs) {
    if (std::string(other.option) == GetParam().option) continue;
    const std::string text = file_text(folder + "/" + other.what + other.extension);
    EXPECT_FALSE(text.empty()) << other.what;
  }
  if (std::string(GetParam().option) != "--text-dump") {
    EXPECT_EQ(file_text(folder + "/text dump"), "hello\n" + std::string(29, '\n'));
  }
  if (std::string(GetParam().option) != "--record-keys") {
    EXPECT_EQ(file_text(folder + "/key recording"), "x\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedWrite, ::testing::ValuesIn(outputs), output_name);

// A numbered screenshot that cannot be written is reported, and the run goes
// on to its end, where the next one is written.
TEST(FailedWrite, OfANumberedScreenshotLetsTheRunGoOn) {
  const std::string folder = fresh_folder("folder");
  const std::string shots = folder + "/shots";
  fs::create_directories(shots);
  const Outcome o = display::run_session(
      {"--headless", "--keys", "a b", "--screenshot", shots + "/s-%d.png"},
      [&] {
        display::wait_keys(1);
        fs::remove_all(shots);
        display::wait_keys(1);
        fs::create_directories(shots);
        display::plot_point(0, 0, 3);
      },
      "test");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.output_errors,
            std::vector<std::string>{"test: cannot write screenshot " + shots + "/s-2.png: No such file or directory"});
  EXPECT_EQ(folder_entries(shots), std::vector<std::string>{"s-3.png"});
}

TEST(FailedWrite, AfterARunTimeErrorBothAreReported) {
  const Outcome o = display::run_session(
      {"--headless", "--keys", "", "--text-dump", "/dev/full"},
      [] {
        display::print_text("x");
        display::to_int16(1e9);
      },
      "test");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.error, "run-time error: overflow (16-bit integer)");
  EXPECT_EQ(o.output_errors,
            std::vector<std::string>{"test: cannot write text dump /dev/full: No space left on device"});
}

// The files are written under a temporary name and renamed into place when
// whole: nothing else is left in the folder, and the picture reads back.
TEST(Written, WholeUnderTheirOwnNamesOnly) {
  const std::string folder = fresh_folder("folder");
  const Result r = run_with(
      {"--screenshot", folder + "/s-%d.png", "--text-dump", folder + "/t.txt", "--record-keys", folder + "/k.rec"});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"k.rec", "s-1.png", "s-2.png", "t.txt"}));
  display::Pixels pixels{};
  std::string error;
  ASSERT_TRUE(display::read_png(folder + "/s-2.png", pixels, error)) << error;
  EXPECT_EQ(pixels[300 * 640 + 300], 9);
}

// File names are UTF-8 whatever the system's code page (on Windows through
// its wide calls): each file is written under exactly the name given, and
// the check before the run takes the same names.
TEST(Written, UnderUtf8NamesAsGiven) {
  const std::string folder = fresh_folder("folder") + "/\xC3\xA9t\xC3\xA9";  // "été"
  const auto path_of = [](const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); };
  fs::create_directories(path_of(folder));
  const std::string name = folder + "/bild-\xC3\xA4-\xE6\x97\xA5";  // "bild-ä-日"
  const Result r =
      run_with({"--screenshot", name + ".png", "--text-dump", name + ".txt", "--record-keys", name + ".rec"});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(path_of(folder))) {
    const std::u8string entry_name = entry.path().filename().u8string();
    entries.emplace_back(entry_name.begin(), entry_name.end());
  }
  std::sort(entries.begin(), entries.end());
  const std::string base = "bild-\xC3\xA4-\xE6\x97\xA5";
  EXPECT_EQ(entries, (std::vector<std::string>{base + ".png", base + ".rec", base + ".txt"}));
  const auto text_at = [&](const std::string& utf8) {
    std::ifstream in(path_of(utf8), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  EXPECT_EQ(text_at(name + ".txt"), "hello\n" + std::string(29, '\n'));
  EXPECT_EQ(text_at(name + ".rec"), "x\n");
  EXPECT_EQ(text_at(name + ".png").substr(0, 8), "\x89PNG\r\n\x1A\n");
  // Under a folder that is not there: refused before the run, by its name.
  const Result missing = run_with({"--text-dump", folder + "/\xC3\xB6/t.txt"});
  EXPECT_FALSE(missing.ran);
  EXPECT_EQ(missing.outcome.error,
            "test: cannot write text dump " + folder + "/\xC3\xB6/t.txt: No such file or directory");
}

// Refusals and names that Windows has no counterpart for (named pipes,
// other users, fork, control bytes in names), POSIX only.
#if !defined(_WIN32)
// A refusal at the start leaves every older file as it was and creates
// none: a recording that cannot be opened (a pipe no one reads) comes after
// every other output's check, so the animation is not begun either.
TEST(Refused, AtTheStartLeavesTheOlderFilesAlone) {
  const std::string folder = fresh_folder("folder");
  const std::vector<std::string> older = {"a.gif", "s.png", "t.txt"};
  for (const std::string& name : older) std::ofstream(folder + "/" + name) << "older";
  const std::string pipe = folder + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const Result r = run_with({"--record-frames", folder + "/a.gif", "--screenshot", folder + "/s.png", "--text-dump",
                             folder + "/t.txt", "--record-keys", pipe});
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_FALSE(r.ran);
#if HAVE_GIF
  EXPECT_EQ(r.outcome.error, "test: cannot write key recording " + pipe + ": No such device or address");
#endif
  for (const std::string& name : older) EXPECT_EQ(file_text(folder + "/" + name), "older") << name;
  EXPECT_EQ(folder_entries(folder), (std::vector<std::string>{"a.gif", "pipe", "s.png", "t.txt"}));
}

// In a sticky folder (as /tmp) only a file's owner, or the folder's, may
// replace it: the start check sees that another user's file cannot be
// replaced, without touching it, so the run is refused before it starts
// (status 2) instead of failing at its end. Run as an unprivileged user in a
// child process (root may replace any file); skipped where the tests do
// not run as root.
TEST(Refused, AnotherUsersFileInAStickyFolder) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "no child processes and no other users in WebAssembly under node";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The other user must reach the folder, whatever the build tree's own
  // folders allow (a checkout in a private temporary folder, say): it is made
  // in the system's shared temporary folder.
  char made[] = "/tmp/sticky-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = made;
  struct Removed {
    std::string path;
    ~Removed() { std::filesystem::remove_all(path); }
  } removed{folder};
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  const std::string theirs = folder + "/theirs.txt";
  std::ofstream(theirs) << "older";
  ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    const Result r = run_with({"--text-dump", theirs});
    const bool said = r.outcome.error == "test: cannot write text dump " + theirs + ": Operation not permitted";
    _exit(r.outcome.status + (r.ran ? 10 : 0) + (said ? 0 : 20));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << "2: refused at the start with the reason; +10: the program ran; +20: another "
                                       "message; 3: refused at the end";
  EXPECT_EQ(file_text(theirs), "older");
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"theirs.txt"});
}

// The temporary name beside a file fits wherever the file's own name does:
// names up to the longest a folder takes (255 bytes) are written, by every
// output, and leave nothing else behind.
// The window's idle report (FRACTAL_SCREENS_IDLE_REPORT, a test's aid) is
// one more output of a run in a window: checked with the others before the
// run, never written over one of them. A headless run has no window to
// report on and leaves it alone.
class IdleReport : public ::testing::Test {
 protected:
  void set(const std::string& path) {
#if defined(_WIN32)
    _putenv_s(variable, path.c_str());
#else
    setenv(variable, path.c_str(), 1);
#endif
  }
  void TearDown() override { set(""); }
  static constexpr const char* variable = "FRACTAL_SCREENS_IDLE_REPORT";
};

TEST_F(IdleReport, IsCheckedAsAnOutputOfAWindowRun) {
  const std::string folder = fresh_folder("folder");
  struct Case {
    std::string report, expected;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {folder + "/ir.png",
       "FRACTAL_SCREENS_IDLE_REPORT would write the same file",
       {"--screenshot", folder + "/ir.png"}},
      {folder + "/ir.txt",
       "FRACTAL_SCREENS_IDLE_REPORT would write the same file",
       {"--record-keys", folder + "/ir.txt"}},
      {folder + "/none/ir.txt", "cannot write idle report " + folder + "/none/ir.txt", {}},
      {folder, "cannot write idle report " + folder, {}},
  };
  for (const Case& c : cases) {
    set(c.report);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--keys", "x"});
    bool ran = false;
    const auto program = [&] { ran = true; };
    const Outcome outcome = display::run_session(args, program, "test");
    EXPECT_EQ(outcome.status, 2) << c.report;
    EXPECT_FALSE(ran) << c.report;
    EXPECT_NE(outcome.error.find(c.expected), std::string::npos) << outcome.error;
    EXPECT_TRUE(folder_entries(folder).empty()) << c.report;
  }
}

TEST_F(IdleReport, IsNoneOfAHeadlessRun) {
  const std::string folder = fresh_folder("folder");
  set(folder + "/ir.png");
  const Result r = run_with({"--screenshot", folder + "/ir.png"});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_EQ(file_text(folder + "/ir.png").substr(1, 3), "PNG");
}

TEST(Written, UnderTheLongestNames) {
  for (const std::size_t length : {std::size_t{240}, std::size_t{248}, std::size_t{255}}) {
    const std::string folder = fresh_folder("folder");
    std::vector<std::string> args, names;
    for (const Output& output : outputs) {
      std::string name = std::string(output.what).substr(0, 1);
      name += std::string(length - name.size() - std::strlen(output.extension), 'n') + output.extension;
      args.insert(args.end(), {output.option, folder + "/" + name});
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const Result r = run_with(args);
    EXPECT_EQ(r.outcome.status, 0) << length << ": " << r.outcome.error;
    EXPECT_EQ(folder_entries(folder), names) << length;
  }
}

// A file name with a newline or an escape sequence in it is shown with
// those bytes as \xNN, as a key script's token is, so a message stays one
// line and the terminal takes no orders from it.
TEST(Refused, NamesAreShownWithControlBytesEscaped) {
  const std::string folder = fresh_folder("folder");
  const std::string path = folder + "/no-such\n\x1b[31m/x\x7f.png";
  for (const Output& output : outputs) {
    const Result r = run_with({output.option, path});
    EXPECT_EQ(r.outcome.status, 2);
    EXPECT_EQ(r.outcome.error, std::string("test: cannot write ") + output.what + " " + folder +
                                   "/no-such\\x0a\\x1b[31m/x\\x7f.png: No such file or directory");
  }
  const Result unknown = run_with({"--bo\x1b[2Jgus"});
  EXPECT_EQ(unknown.outcome.status, 2);
  EXPECT_EQ(unknown.outcome.error.substr(0, unknown.outcome.error.find('\n')),
            "test: unknown option \"--bo\\x1b[2Jgus\"");
}

// A broken pipe on standard output or error (the reader has gone) is a
// write that fails, not the end of the process by SIGPIPE: a screenshot
// written to it is reported with status 3, a message lost leaves the
// status as it was. Run in a child process whose descriptor 1 or 2 is a
// pipe whose reading end is closed.
int status_with_broken(int descriptor, std::vector<std::string> args) {
  const pid_t child = fork();
  if (child == 0) {
    int ends[2];
    if (pipe(ends) != 0) _exit(99);
    close(ends[0]);
    dup2(ends[1], descriptor);
    args.insert(args.begin(), "test");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    _exit(display::run_program(static_cast<int>(args.size()), argv.data(), "test", [] { display::wait_keys(1); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BrokenPipe, IsAWriteThatFails) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "no child processes and no pipes of the process's own in WebAssembly under node";
#endif
  EXPECT_EQ(status_with_broken(1, {"--headless", "--keys", "x", "--screenshot", "/dev/stdout"}), 3);
  EXPECT_EQ(status_with_broken(1, {"--headless", "--keys", "x", "--text-dump", "/dev/stdout"}), 3);
  EXPECT_EQ(status_with_broken(1, {"--version"}), 3);
  EXPECT_EQ(status_with_broken(2, {"--bogus"}), 2);
  EXPECT_EQ(status_with_broken(2, {"--headless", "--keys", "x", "--text-dump", "/dev/full"}), 3);
}

#endif

// A file written anew keeps the permissions an existing one had (Windows
// has no such bits: a file there takes its folder's access rules).
#if !defined(_WIN32)
TEST(Written, OverAnOlderFileKeepsItsPermissions) {
  const std::string folder = fresh_folder("folder");
  const std::string dump = folder + "/t.txt";
  std::ofstream(dump) << "older";
  ASSERT_EQ(chmod(dump.c_str(), 0640), 0);
  const Result r = run_with({"--text-dump", dump});
  EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
  EXPECT_EQ(file_text(dump), "hello\n" + std::string(29, '\n'));
  struct stat info = {};
  ASSERT_EQ(stat(dump.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}
#endif

// The files of a run ended from outside after it drew one point and took
// key a: the point on the screenshot, the next display call not drawn.
void expect_files_of_the_ended_run(const std::string& folder) {
  display::Pixels pixels{};
  std::string error;
  ASSERT_TRUE(display::read_png(folder + "/s.png", pixels, error)) << error;
  EXPECT_EQ(pixels[1 * 640 + 1], 4);
  EXPECT_EQ(pixels[2 * 640 + 2], 0);
  EXPECT_EQ(file_text(folder + "/t.txt"), std::string(30, '\n'));
  EXPECT_EQ(file_text(folder + "/k.rec"), "a\n");
}

#if defined(_WIN32)
// Ctrl+C and Ctrl+Break end the program at its next display call, as a
// closed window does: the files are written, the status is SIGINT's 130.
class ConsoleEvent : public ::testing::TestWithParam<unsigned long> {};

TEST_P(ConsoleEvent, EndsTheRunWithTheFilesWritten) {
  const std::string folder = fresh_folder("folder");
  const unsigned long event = GetParam();
  const Outcome o = display::run_session(
      {"--headless", "--keys", "a", "--screenshot", folder + "/s.png", "--text-dump", folder + "/t.txt",
       "--record-keys", folder + "/k.rec"},
      [event] {
        display::set_graphics_mode();
        display::wait_keys(1);
        display::plot_point(1, 1, 4);
        EXPECT_NE(display::take_console_event(event), 0);
        display::plot_point(2, 2, 4);  // the next display call: not drawn
        display::print_text("never");
      },
      "test");
  EXPECT_EQ(o.status, 130);
  EXPECT_EQ(o.error, "");
  expect_files_of_the_ended_run(folder);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEvent, ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT), [](const auto& info) {
  return std::string(info.param == CTRL_C_EVENT ? "CtrlC" : "CtrlBreak");
});
#else
// SIGINT, SIGTERM and SIGHUP end the program at its next display call, as a
// closed window does: the files are written, the status is 128 + N.
class Signal : public ::testing::TestWithParam<int> {};

TEST_P(Signal, EndsTheRunWithTheFilesWritten) {
  const std::string folder = fresh_folder("folder");
  const int signal = GetParam();
  const Outcome o = display::run_session(
      {"--headless", "--keys", "a", "--screenshot", folder + "/s.png", "--text-dump", folder + "/t.txt",
       "--record-keys", folder + "/k.rec"},
      [signal] {
        display::set_graphics_mode();
        display::wait_keys(1);
        display::plot_point(1, 1, 4);
        std::raise(signal);
        display::plot_point(2, 2, 4);  // the next display call: not drawn
        display::print_text("never");
      },
      "test");
  EXPECT_EQ(o.status, 128 + signal);
  EXPECT_EQ(o.error, "");
  expect_files_of_the_ended_run(folder);
  // The signals are the program's own again once the run has ended.
  struct sigaction now = {};
  sigaction(signal, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, Signal, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
  return std::string(info.param == SIGINT ? "INT" : info.param == SIGTERM ? "TERM" : "HUP");
});
#endif

}  // namespace
