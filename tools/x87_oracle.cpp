// The long oracle run: the software extended type against the x87, values
// and flags, on the edge table and COUNT random operands (or pairs) per
// operation, the operations spread over THREADS threads.
//
//   x87_oracle [COUNT [SEED [THREADS]]]     (defaults: 10000000, 1, 4)
//
// Exit status 0 when everything matched, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/numbers/oracle/x87_oracle.h"

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 10000000;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
  if (count < 0 || threads < 1) {
    std::fprintf(stderr, "usage: x87_oracle [COUNT [SEED [THREADS]]]\n");
    return 2;
  }
  long long mismatches = 0;
  const x87_oracle::Report edges = x87_oracle::edge_run();
  std::printf("edge table: %lld operands, %lld mismatches\n%s", edges.operands, edges.mismatches, edges.first.c_str());
  mismatches += edges.mismatches;

  std::mutex lock;
  std::vector<std::thread> pool;
  constexpr int ops = sizeof x87_oracle::all_ops / sizeof x87_oracle::all_ops[0];
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int i = t; i < ops; i += threads) {
        const x87_oracle::Op op = x87_oracle::all_ops[i];
        const x87_oracle::Report r = x87_oracle::random_run(seed + static_cast<unsigned>(i), count, op);
        std::lock_guard guard(lock);
        std::printf("%-12s %lld operands, %lld with x87 flags raised, %lld mismatches\n%s", x87_oracle::name(op),
                    r.operands, r.faulting, r.mismatches, r.first.c_str());
        std::fflush(stdout);
        mismatches += r.mismatches;
      }
    });
  }
  for (std::thread& t : pool) t.join();
  return mismatches == 0 ? 0 : 1;
}
