// Random key scripts against the real programs, by hand (not part of the
// test run): build the sanitizer preset, then
//
//     build/sanitize/tests/fuzz_key_scripts build/sanitize [--runs N] [--seed S]
//         [--seconds T] [--program NAME] [--out DIR]
//     build/sanitize/tests/fuzz_key_scripts build/sanitize --list
//
// (--list names the programs it takes in turn, one a line, and ends.)
//
// Each run starts one of the programs (the build's list, BUILD_DIR/programs.txt,
// in turn; or the one --program names) headless with a random script
// (mostly well-formed: typed numbers, function and cursor keys, characters
// of every byte, gates; now and then a malformed token) and with a numbered screenshot, a
// text dump and a key recording. A run fails when the program
//   - is killed by a signal, takes longer than T seconds (default 60), or
//     exits with a status other than 0, 1 or 2;
//   - lets a sanitizer speak on stderr;
//   - exits 1 without a "run-time error:" line, or 2 without one short line
//     of printable text naming the program;
//   - (status 0 or 1) does not replay: its recording, run as the script,
//     must give the same status, screenshots, text dump and recording.
// Failing scripts are kept under DIR/failures (default BUILD_DIR/fuzz-output/,
// so that a run started in the source tree leaves nothing in it).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build's list of programs, one name a line.
std::vector<std::string> programs_of(const fs::path& build) {
  std::ifstream in(build / "programs.txt");
  std::vector<std::string> names;
  for (std::string name; std::getline(in, name);)
    if (!name.empty()) names.push_back(name);
  return names;
}

const char* const key_names[] = {
    "F1",   "F2",    "F3",   "F4",  "F5",   "F6",   "F7",  "F8",  "F9",    "F10", "F11",       "F12", "Up",    "Down",
    "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Enter", "Esc", "Backspace", "Tab", "Space",
};

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScriptMaker {
 public:
  explicit ScriptMaker(unsigned seed) : random_(seed) {}

  // A script of up to `length` tokens; malformed now and then.
  std::string make(int length) {
    std::string script;
    long gate = 0;
    int f3 = 0;  // each F3 raises the explorer's iteration limit: a few at most
    const int tokens = pick(0, length);
    const bool malformed = chance(0.08);
    const int bad_at = pick(0, tokens);
    for (int i = 0; i < tokens; ++i) {
      if (!script.empty()) script += ' ';
      if (malformed && i == bad_at) {
        script += bad_token();
        continue;
      }
      const int kind = pick(0, 99);
      if (kind < 20) {
        gate += chance(0.2) ? pick(1, 400000) : pick(1, 3000);
        script += "@" + std::to_string(gate);
      } else if (kind < 40) {
        script += typed_text();
      } else if (kind < 50) {
        script += "Enter";
      } else if (kind < 80) {
        std::string name = key_names[pick(0, std::size(key_names) - 1)];
        if (name == "F3" && ++f3 > 3) name = "F4";
        script += name;
      } else {
        script += printable();
      }
    }
    return script;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  // A key of any byte now and then: in typed text, raw (an argument holds
  // every byte but NUL) or as \xNN; else a printable character on its own.
  std::string printable() {
    if (chance(0.25)) {
      const int code = pick(0, 255);
      static const char hex[] = "0123456789abcdef";
      if (code == 0 || chance(0.5)) return std::string("\"\\x") + hex[code >> 4] + hex[code & 15] + '"';
      const char c = static_cast<char>(code);
      return std::string("\"") + (c == '"' || c == '\\' ? "\\" : "") + c + '"';
    }
    std::string c(1, static_cast<char>(pick(33, 126)));
    if (c == "\"") return "\"\\\"\"";
    if (c == "@") return "\"@\"";
    return c;
  }

  // Something a number prompt might get: digits, signs, points, exponents,
  // now and then a letter, Backspace or Esc within the line.
  std::string typed_text() {
    static const std::string alphabet = "0123456789000111-+.eEdD x";
    std::string text = "\"";
    const int n = pick(0, 8);
    for (int i = 0; i < n; ++i) text += alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)];
    if (chance(0.1)) text += "1e" + std::to_string(pick(-400, 400));
    text += '"';
    if (chance(0.2)) text += chance(0.5) ? " Backspace" : " Esc";
    return text;
  }

  std::string bad_token() {
    switch (pick(0, 9)) {
      case 0: return "@" + std::string(pick(13, 40), '9');
      case 1: return "@" + std::string(pick(1, 30), static_cast<char>(pick(33, 126)));
      case 2: return "@0";
      case 3: return "\"unterminated";
      case 4: return std::string(pick(2, 5000), static_cast<char>(pick(97, 122)));
      case 5: return std::string(1, static_cast<char>(pick(1, 31))) + "x";
      case 6: return "\"a\"b";
      case 7: return "f" + std::to_string(pick(1, 12));
      case 8: return std::string(1, static_cast<char>(pick(128, 255)));
      default: return "F" + std::to_string(pick(13, 99));
    }
  }

  std::mt19937 random_;
};

struct Result {
  bool ended = false;  // within the time limit
  int status = -1;     // exit status, or 128 + signal
  bool signalled = false;
  std::string err;
};

// Runs BUILD/PROGRAM with the arguments; stdout and stderr into files in `dir`.
Result run(const fs::path& executable, const std::vector<std::string>& args, const fs::path& dir, int seconds) {
  Result r;
  const fs::path err_path = dir / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string name = executable.string();
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("ASAN_OPTIONS", "exitcode=86:detect_leaks=1", 1);
    setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87:print_stacktrace=1", 1);
    execv(name.c_str(), argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      r.err = file_text(err_path);
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.ended = true;
  if (WIFSIGNALED(wstatus)) {
    r.signalled = true;
    r.status = 128 + WTERMSIG(wstatus);
  } else {
    r.status = WEXITSTATUS(wstatus);
  }
  r.err = file_text(err_path);
  return r;
}

// The files one run wrote: screenshots in number order, dump, recording.
struct Files {
  std::vector<std::string> shots;
  std::string dump, recording;
  bool operator==(const Files&) const = default;
};

Files files_of(const fs::path& dir, const std::string& tag) {
  Files f;
  for (int n = 1;; ++n) {
    const fs::path shot = dir / (tag + "-" + std::to_string(n) + ".png");
    if (!fs::exists(shot)) break;
    f.shots.push_back(file_text(shot));
  }
  f.dump = file_text(dir / (tag + ".txt"));
  f.recording = file_text(dir / (tag + ".rec"));
  return f;
}

void clear(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) fs::remove(entry.path());
}

std::vector<std::string> output_args(const fs::path& dir, const std::string& tag) {
  return {"--headless",
          "--screenshot",
          (dir / (tag + "-%d.png")).string(),
          "--text-dump",
          (dir / (tag + ".txt")).string(),
          "--record-keys",
          (dir / (tag + ".rec")).string()};
}

// What is wrong with a run, or "".
std::string judge(const Result& r, const std::string& program) {
  if (!r.ended) return "did not end in time";
  if (r.signalled) return "killed by signal " + std::to_string(r.status - 128);
  if (r.err.find("runtime error") != std::string::npos || r.err.find("Sanitizer") != std::string::npos)
    return "sanitizer report";
  if (r.status == 1 && r.err.find("run-time error: ") == std::string::npos) return "status 1 without a run-time error";
  if (r.status == 2) {
    const std::string first = r.err.substr(0, r.err.find('\n'));
    if (!first.starts_with(program + ": ")) return "status 2 without a message naming the program";
    if (first.size() > 300) return "status 2 with a message line of " + std::to_string(first.size()) + " characters";
    for (char c : first)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        return "status 2 with a control or non-ASCII byte in the message";
  }
  if (r.status != 0 && r.status != 1 && r.status != 2) return "exit status " + std::to_string(r.status);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0]
              << " BUILD_DIR [--runs N] [--seed S] [--seconds T] [--program NAME] [--out DIR] | BUILD_DIR --list\n";
    return 2;
  }
  const fs::path build = argv[1];
  const bool list = argc == 3 && std::string(argv[2]) == "--list";
  int runs = 200, seconds = 60;
  unsigned seed = std::random_device{}();
  std::string only;
  fs::path out = build / "fuzz-output";
  for (int i = 2; !list && i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--runs")
      runs = std::stoi(value);
    else if (option == "--seed")
      seed = static_cast<unsigned>(std::stoul(value));
    else if (option == "--seconds")
      seconds = std::stoi(value);
    else if (option == "--program")
      only = value;
    else if (option == "--out")
      out = value;
    else {
      std::cerr << "unknown option " << option << '\n';
      return 2;
    }
  }
  const std::vector<std::string> programs = programs_of(build);
  if (programs.empty()) {
    std::cerr << "no programs listed in " << (build / "programs.txt").string() << '\n';
    return 2;
  }
  if (list) {
    for (const std::string& name : programs) std::cout << name << '\n';
    return 0;
  }
  if (!only.empty() && std::find(programs.begin(), programs.end(), only) == programs.end()) {
    std::cerr << "no program " << only << " in " << (build / "programs.txt").string() << '\n';
    return 2;
  }
  const fs::path work = out / "run", failures = out / "failures";
  fs::create_directories(work);
  fs::create_directories(failures);
  std::cout << "seed " << seed << ", " << runs << " runs\n";

  ScriptMaker maker(seed);
  int failed = 0;
  int statuses[3] = {0, 0, 0};
  for (int i = 0; i < runs; ++i) {
    const std::string program = only.empty() ? programs[i % programs.size()] : only;
    const fs::path executable = build / program;
    const std::string script = maker.make(i % 5 == 0 ? 200 : 25);
    clear(work);

    std::vector<std::string> args = output_args(work, "a");
    args.insert(args.end(), {"--keys", script});
    const Result first = run(executable, args, work, seconds);
    std::string fault = judge(first, program);
    if (fault.empty() && first.status != 2) {
      const Files original = files_of(work, "a");
      std::vector<std::string> replay_args = output_args(work, "b");
      replay_args.insert(replay_args.end(), {"--keys", original.recording});
      const Result replay = run(executable, replay_args, work, seconds);
      fault = judge(replay, program);
      if (fault.empty() && replay.status != first.status) fault = "the replay ends with another status";
      if (fault.empty() && !(files_of(work, "b") == original)) fault = "the replay writes other files";
    }
    if (first.status >= 0 && first.status <= 2) ++statuses[first.status];
    if (!fault.empty()) {
      ++failed;
      const fs::path keep = failures / (std::to_string(i) + "-" + program);
      fs::create_directories(keep);
      std::ofstream(keep / "script") << script;
      std::ofstream(keep / "why") << fault << '\n' << first.err;
      std::cout << "FAIL run " << i << " " << program << ": " << fault << " (kept in " << keep.string() << ")\n";
    }
    if ((i + 1) % 50 == 0) std::cout << (i + 1) << " runs, " << failed << " failed\n" << std::flush;
  }
  std::cout << runs << " runs: " << statuses[0] << " ended with 0, " << statuses[1] << " with a run-time error, "
            << statuses[2] << " with a bad script; " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
