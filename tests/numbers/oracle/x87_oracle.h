// The software extended type against the x87 itself: the same operation on
// the same 80-bit operands must give the same bits and the same sticky
// flags (invalid, division by zero, overflow, underflow). x86-64 only.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/numbers/soft_extended.h"

namespace x87_oracle {

using display::Bits80;
using display::SoftExtended;

// The flags both sides must agree on: the precision and denormal-operand
// flags are not kept by the software type.
constexpr unsigned compared_flags = display::x87_flags::invalid | display::x87_flags::divide_by_zero |
                                    display::x87_flags::overflow | display::x87_flags::underflow;

inline long double hardware(Bits80 b) {
  long double x = 0;
  std::memcpy(&x, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &b.sign_exponent, 2);
  return x;
}
inline Bits80 bits(long double x) {
  Bits80 b;
  std::memcpy(&b.significand, &x, 8);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return b;
}

// One result: its bits (or a double's, float's or comparison's in the low
// bits of the significand) and its flags.
struct Result {
  Bits80 value;
  unsigned flags;
  bool operator==(const Result&) const = default;
};

enum class Op {
  add,
  subtract,
  multiply,
  divide,
  sqrt,
  to_double,
  to_float,
  from_double,
  from_float,
  less,
  less_equal,
  equal,
  nearest,
  trunc,
  floor,
  to_integer,
  rounded_to_double
};
inline const char* name(Op op) {
  static const char* names[] = {
      "add",  "subtract",   "multiply", "divide",  "sqrt",  "to_double", "to_float",   "from_double",      "from_float",
      "less", "less_equal", "equal",    "nearest", "trunc", "floor",     "to_integer", "rounded_to_double"};
  return names[static_cast<int>(op)];
}

// The x87 side, each operation one instruction between a cleared and a
// read status word.
inline Result on_x87(Op op, Bits80 a_bits, Bits80 b_bits) {
  const long double a = hardware(a_bits), b = hardware(b_bits);
  long double r = 0;
  unsigned short sw = 0;
  Result out{};
  switch (op) {
    case Op::add: asm volatile("fnclex\n\tfaddp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)"); break;
    case Op::subtract:  // GNU as's fsubp: st(1) = st(0) - st(1), popped
      asm volatile("fnclex\n\tfsubp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)");
      break;
    case Op::multiply:
      asm volatile("fnclex\n\tfmulp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)");
      break;
    case Op::divide: asm volatile("fnclex\n\tfdivp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)"); break;
    case Op::sqrt: asm volatile("fnclex\n\tfsqrt\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a)); break;
    case Op::nearest: asm volatile("fnclex\n\tfrndint\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a)); break;
    case Op::trunc:
    case Op::floor: {
      // frndint under a control word rounding toward zero or down.
      unsigned short cw, cw2;
      asm volatile("fnstcw %0" : "=m"(cw));
      cw2 = static_cast<unsigned short>((cw & ~0x0c00) | (op == Op::trunc ? 0x0c00 : 0x0400));
      asm volatile("fldcw %3\n\tfnclex\n\tfrndint\n\tfnstsw %1\n\tfldcw %4"
                   : "=t"(r), "=a"(sw)
                   : "0"(a), "m"(cw2), "m"(cw));
      break;
    }
    case Op::to_double: {
      double d;
      asm volatile("fnclex\n\tfstpl %0\n\tfnstsw %1" : "=m"(d), "=a"(sw) : "t"(a) : "st");
      std::uint64_t u;
      std::memcpy(&u, &d, 8);
      out.value = {u, 0};
      out.flags = sw & compared_flags;
      return out;
    }
    case Op::to_float: {
      float f;
      asm volatile("fnclex\n\tfstps %0\n\tfnstsw %1" : "=m"(f), "=a"(sw) : "t"(a) : "st");
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      out.value = {u, 0};
      out.flags = sw & compared_flags;
      return out;
    }
    case Op::to_integer: {  // fistp rounds by the control word: to nearest, ties to even
      long long n;
      asm volatile("fnclex\n\tfistpll %0\n\tfnstsw %1" : "=m"(n), "=a"(sw) : "t"(a) : "st");
      out.value = {static_cast<std::uint64_t>(n), 0};
      out.flags = sw & compared_flags;
      return out;
    }
    case Op::rounded_to_double: {  // stored as a double and loaded again
      double d;
      asm volatile("fnclex\n\tfstpl %1\n\tfldl %1\n\tfnstsw %2" : "=t"(r), "=m"(d), "=a"(sw) : "0"(a));
      break;
    }
    case Op::from_double: {
      const double d = std::bit_cast<double>(a_bits.significand);
      asm volatile("fnclex\n\tfldl %2\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(d));
      break;
    }
    case Op::from_float: {
      const float f = std::bit_cast<float>(static_cast<std::uint32_t>(a_bits.significand));
      asm volatile("fnclex\n\tflds %2\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "m"(f));
      break;
    }
    case Op::less:  // a < b: b compared with a, signalling
    case Op::less_equal:
    case Op::equal: {
      if (op == Op::equal) {
        asm volatile("fnclex\n\tfucompp\n\tfnstsw %0" : "=a"(sw) : "t"(a), "u"(b) : "st", "st(1)");
      } else {
        asm volatile("fnclex\n\tfcompp\n\tfnstsw %0" : "=a"(sw) : "t"(a), "u"(b) : "st", "st(1)");
      }
      // C3 C2 C0 for st(0) = a against st(1) = b.
      const bool c0 = sw & 0x100, c2 = sw & 0x400, c3 = sw & 0x4000;
      const bool unordered = c2;
      const bool lt = !unordered && c0, eq = !unordered && c3;
      const bool answer = op == Op::less ? lt : op == Op::less_equal ? (lt || eq) : eq;
      out.value = {answer ? 1u : 0u, 0};
      out.flags = sw & compared_flags;
      return out;
    }
  }
  out.value = bits(r);
  out.flags = sw & compared_flags;
  return out;
}

inline Result in_software(Op op, Bits80 a_bits, Bits80 b_bits) {
  const SoftExtended a = SoftExtended::from_bits(a_bits), b = SoftExtended::from_bits(b_bits);
  display::soft::flags = 0;
  Result out{};
  SoftExtended r;
  switch (op) {
    case Op::add: r = a + b; break;
    case Op::subtract: r = a - b; break;
    case Op::multiply: r = a * b; break;
    case Op::divide: r = a / b; break;
    case Op::sqrt: r = display::soft::sqrt_of(a); break;
    case Op::nearest: r = display::soft::integral(a, display::soft::Rounding::nearest); break;
    case Op::trunc: r = display::soft::integral(a, display::soft::Rounding::toward_zero); break;
    case Op::floor: r = display::soft::integral(a, display::soft::Rounding::down); break;
    case Op::to_double: out.value = {std::bit_cast<std::uint64_t>(static_cast<double>(a)), 0}; break;
    case Op::to_float: out.value = {std::bit_cast<std::uint32_t>(static_cast<float>(a)), 0}; break;
    case Op::from_double: r = SoftExtended(std::bit_cast<double>(a_bits.significand)); break;
    case Op::from_float: r = SoftExtended(std::bit_cast<float>(static_cast<std::uint32_t>(a_bits.significand))); break;
    case Op::less: out.value = {a < b ? 1u : 0u, 0}; break;
    case Op::less_equal: out.value = {a <= b ? 1u : 0u, 0}; break;
    case Op::equal: out.value = {a == b ? 1u : 0u, 0}; break;
    case Op::to_integer: out.value = {static_cast<std::uint64_t>(display::soft::to_integer(a)), 0}; break;
    case Op::rounded_to_double: r = a.rounded_to_double(); break;
  }
  if (op != Op::to_double && op != Op::to_float && op != Op::less && op != Op::less_equal && op != Op::equal &&
      op != Op::to_integer)
    out.value = r.bits();
  out.flags = display::soft::flags & compared_flags;
  return out;
}

inline bool binary(Op op) {
  return op == Op::add || op == Op::subtract || op == Op::multiply || op == Op::divide || op == Op::less ||
         op == Op::less_equal || op == Op::equal;
}

// The edge table: zeros of both signs, the smallest and largest denormals,
// the smallest normal, one, values about the halfway points of rounding,
// the largest finite, infinities, quiet and signalling NaNs, and the
// overflow and underflow thresholds of double and float.
inline std::vector<Bits80> edge_values() {
  std::vector<Bits80> v;
  const std::uint64_t top = 1ull << 63;
  for (std::uint16_t sign : {0, 0x8000}) {
    auto add = [&](std::uint16_t e, std::uint64_t m) { v.push_back({m, static_cast<std::uint16_t>(sign | e)}); };
    add(0, 0);        // zero
    add(0, 1);        // smallest denormal
    add(0, top - 1);  // largest denormal
    add(1, top);      // smallest normal
    add(1, ~0ull);
    add(16383, top);                 // 1
    add(16383, top | 1);             // 1 + ulp
    add(16383, ~0ull);               // 2 - ulp
    add(16382, ~0ull);               // 1 - ulp/2
    add(16384, top | (1ull << 62));  // 3
    add(16383, top | 0x400);         // a double's halfway bit
    add(16383, top | 0xc00);
    add(16383, top | 0x8000000000ull);  // a float's halfway bit
    add(0x7ffe, ~0ull);                 // largest finite
    add(0x7ffe, top);
    add(16383 + 1024, top);                    // 2^1024: double overflow
    add(16383 + 1023, ~0ull);                  // just below it, rounds up
    add(16383 + 1023, 0xfffffffffffff800ull);  // the largest double
    add(16383 - 1022, top);                    // smallest normal double
    add(16383 - 1023, ~0ull);                  // rounds up to it
    add(16383 - 1074, top);                    // smallest denormal double
    add(16383 - 1075, top);                    // half of it
    add(16383 - 1075, top | 1);
    add(16383 + 128, top);  // float overflow
    add(16383 + 127, ~0ull);
    add(16383 - 126, top);
    add(16383 - 149, top);
    add(16383 - 150, top);
    add(16383 + 8191, top);              // squares overflow
    add(16383 - 8192, top);              // squares underflow
    add(0x7fff, top);                    // infinity
    add(0x7fff, 0xc000000000000000ull);  // quiet NaN (the default)
    add(0x7fff, 0xc000000000000001ull);
    add(0x7fff, 0x8000000000000001ull);  // signalling NaN
    add(0x7fff, 0xa000000000000000ull);
  }
  return v;
}

// Random operands: any pattern, or exponents near each other and near the
// limits, or significands ending in many zero bits (so that sums and
// products land exactly on ties), or a double's or float's pattern.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  Bits80 next(Op op, const Bits80* other) {
    const std::uint64_t r = random_();
    const int kind = static_cast<int>(r % 8);
    std::uint64_t m = random_() | (1ull << 63);
    if (kind >= 5) m &= ~0ull << (random_() % 64);  // trailing zeros
    if (kind == 7 && other) m = other->significand ^ (random_() & 0xffff);
    std::uint16_t e;
    switch (static_cast<int>((r >> 8) % 8)) {
      case 0: e = static_cast<std::uint16_t>(random_() % 0x8000); break;
      case 1: e = static_cast<std::uint16_t>(1 + random_() % 70); break;               // near underflow
      case 2: e = static_cast<std::uint16_t>(0x7ffe - random_() % 70); break;          // near overflow
      case 3: e = static_cast<std::uint16_t>(16383 - 1100 + random_() % 2250); break;  // a double's range
      case 4: e = static_cast<std::uint16_t>(16383 - 160 + random_() % 300); break;    // a float's range
      default:
        e = other ? static_cast<std::uint16_t>(((other->sign_exponent & 0x7fff) + random_() % 140 - 70) & 0x7fff)
                  : static_cast<std::uint16_t>(16383 - 64 + random_() % 128);
        break;
    }
    if (e == 0) m >>= 1 + random_() % 63;  // a denormal: no integer bit
    if (e == 0x7fff && (random_() & 1)) m = 1ull << 63;
    if (op == Op::multiply && other && (r >> 20) % 4 == 0)  // products near the limits
      e = static_cast<std::uint16_t>((0x3fff * 2 - (other->sign_exponent & 0x7fff) + random_() % 16) % 0x7fff);
    if (op == Op::multiply && other && (r >> 20) % 4 == 1)
      e = static_cast<std::uint16_t>((0x3fff + 64 - (other->sign_exponent & 0x7fff) + random_() % 40) & 0x7fff);
    if (op == Op::divide && other && (r >> 20) % 4 == 0)
      e = static_cast<std::uint16_t>(((other->sign_exponent & 0x7fff) + 0x3fff - random_() % 16) % 0x7fff);
    if (op == Op::divide && other && (r >> 20) % 4 == 1)
      e = static_cast<std::uint16_t>(((other->sign_exponent & 0x7fff) - 0x3fff + 60 + random_() % 20) & 0x7fff);
    if (e == 0 && (m >> 63)) m >>= 1;
    if (e != 0) m |= 1ull << 63;  // no unnormals: arithmetic never makes them
    Bits80 b{m, static_cast<std::uint16_t>(e | ((r >> 40) & 1 ? 0x8000 : 0))};
    if (op == Op::from_double) b = {random_() & (kind >= 5 ? ~0xfull : ~0ull), 0};
    if (op == Op::from_float) b = {random_() & 0xffffffffu, 0};
    return b;
  }

 private:
  std::mt19937_64 random_;
};

struct Report {
  long long operands = 0;
  long long mismatches = 0;
  long long faulting = 0;  // operands for which the x87 raised a compared flag
  std::string first;       // the first few mismatches
};

inline std::string describe(Bits80 b) {
  std::ostringstream s;
  s << std::hex << b.sign_exponent << ":" << b.significand;
  return s.str();
}

inline void check(Op op, Bits80 a, Bits80 b, Report& report) {
  ++report.operands;
  const Result hw = on_x87(op, a, b);
  const Result sw = in_software(op, a, b);
  if (hw.flags != 0) ++report.faulting;
  if (hw == sw) return;
  if (++report.mismatches <= 8) {
    std::ostringstream s;
    s << name(op) << "(" << describe(a) << ", " << describe(b) << "): x87 " << describe(hw.value) << " flags "
      << std::hex << hw.flags << ", software " << describe(sw.value) << " flags " << sw.flags << "\n";
    report.first += s.str();
  }
}

inline constexpr Op all_ops[] = {Op::add,
                                 Op::subtract,
                                 Op::multiply,
                                 Op::divide,
                                 Op::sqrt,
                                 Op::to_double,
                                 Op::to_float,
                                 Op::from_double,
                                 Op::from_float,
                                 Op::less,
                                 Op::less_equal,
                                 Op::equal,
                                 Op::nearest,
                                 Op::trunc,
                                 Op::floor,
                                 Op::to_integer,
                                 Op::rounded_to_double};

// Every operation on every pair of the edge table.
inline Report edge_run() {
  Report report;
  const std::vector<Bits80> edges = edge_values();
  for (Op op : all_ops) {
    for (const Bits80& a : edges) {
      Bits80 a_in = a;
      if (op == Op::from_double) a_in = {std::bit_cast<std::uint64_t>(static_cast<double>(hardware(a))), 0};
      if (op == Op::from_float) a_in = {std::bit_cast<std::uint32_t>(static_cast<float>(hardware(a))), 0};
      if (binary(op)) {
        for (const Bits80& b : edges) check(op, a_in, b, report);
      } else {
        check(op, a_in, a_in, report);
      }
    }
  }
  return report;
}

// `count` random operands (or pairs) per operation.
inline Report random_run(std::uint64_t seed, long long count, Op op) {
  Report report;
  Operands operands(seed);
  for (long long i = 0; i < count; ++i) {
    const Bits80 a = operands.next(op, nullptr);
    const Bits80 b = binary(op) ? operands.next(op, &a) : a;
    check(op, a, b, report);
  }
  return report;
}

}  // namespace x87_oracle
