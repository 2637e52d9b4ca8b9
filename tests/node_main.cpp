// The unit tests' main under node, where a program does not see the shell's
// environment: `--shard I/N` runs the I-th of N shards of the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--shard") != 0) continue;
    const std::string shard = argv[i + 1];
    const auto slash = shard.find('/');
    setenv("GTEST_SHARD_INDEX", shard.substr(0, slash).c_str(), 1);
    setenv("GTEST_TOTAL_SHARDS", shard.substr(slash + 1).c_str(), 1);
  }
  return RUN_ALL_TESTS();
}
