// libFuzzer: key scripts read, recorded and read again. For any input that
// reads as a script, its keys recorded as the recorder writes them read back
// as the same keys behind the same gates, and record to the same text; for
// any input taken as keys (every byte a key, with rising gates), the same.
// A recording is printable ASCII only, so it survives a shell argument and
// a file. Built by the fuzz preset (clang), run with a bounded -runs=N.
//
// A run given no -artifact_prefix keeps what it finds (crash-*, leak-*,
// timeout-*, ...) in the build's folder KEY_SCRIPT_FUZZ_ARTIFACTS, not in
// the folder it was started from, which may be the source tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "display/core/key_script.h"

namespace {

using display::KeyString;
using display::ScriptKey;

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "round trip: %s\nrecording: %s\n", what, text.c_str());
  std::abort();
}

// A gate only holds a key back; a key behind a lower gate than one before it
// (or behind none) comes at the same poll as if it had that one, from poll 1.
std::vector<ScriptKey> as_taken(const std::vector<ScriptKey>& keys) {
  std::vector<ScriptKey> taken;
  long long gate = 1;
  for (const ScriptKey& key : keys) {
    if (key.gate > gate) gate = key.gate;
    taken.push_back({key.key, gate});
  }
  return taken;
}

std::string recording_of(const std::vector<ScriptKey>& keys) {
  std::string text;
  long long gate = 1;
  bool any = false;
  for (const ScriptKey& key : keys) text += display::recorded_text(key.key, key.gate, gate, any);
  return text;
}

void check_round_trip(const std::vector<ScriptKey>& keys) {
  const std::vector<ScriptKey> taken = as_taken(keys);
  const std::string text = recording_of(taken);
  for (const char c : text)
    if (c < 32 || c > 126) fail("a byte that is no printable ASCII", text);
  std::string error;
  const auto again = display::parse_key_script(text, error);
  if (!again) fail(("does not read back: " + error).c_str(), text);
  // Only an extended key without a name is left out of a recording.
  std::vector<ScriptKey> named;
  for (const ScriptKey& key : taken)
    if (!display::key_token(key.key).empty()) named.push_back(key);
  if (as_taken(*again) != named) fail("reads back as other keys", text);
  if (recording_of(as_taken(*again)) != text) fail("records to another text", text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static const char prefix[] = "-artifact_prefix=";
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], prefix, sizeof prefix - 1) == 0) return 0;
  // libFuzzer reads its flags after this returns; the new argv must outlive it.
  static std::vector<char*> arguments;
  static std::string artifacts = std::string(prefix) + KEY_SCRIPT_FUZZ_ARTIFACTS "/";
  arguments.assign(*argv, *argv + *argc);
  arguments.push_back(artifacts.data());
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto keys = display::parse_key_script(input, error)) check_round_trip(*keys);

  // The bytes as keys: each pair a key (an ordinary byte, or an extended
  // key's scan code where the second byte's top bit is set) and a rise of
  // the gate.
  std::vector<ScriptKey> keys;
  long long gate = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const int second = data[i + 1];
    gate += second & 7;
    keys.push_back({second & 0x80 ? KeyString::scan(data[i]) : KeyString::ordinary(data[i]), gate});
  }
  check_round_trip(keys);
  return 0;
}
