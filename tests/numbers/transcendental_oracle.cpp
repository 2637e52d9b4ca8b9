// ln, exp, sin, cos and atan against MPFR, which rounds correctly: at 64 bits
// with the extended exponent range (emin -16444, emax 16384) and
// mpfr_subnormalize it gives the extended format's correctly rounded value,
// denormals included.
//
// The fast path of ln, exp and atan is checked on its own as well: its
// approximation against its error bound, its rounding test at the bound.
//
// The test command runs a short draw of random arguments per function;
// `transcendental_oracle --arguments N` draws N per function (a long run by
// hand; see docs/numbers.md). `--stride K` takes every K-th entry of the larger
// hard-case tables (the sanitizer, software-type and cross builds take fewer).
// Besides the functions as the display has them, two builds of them alone:
// the second try on its own (TRANSCENDENTAL_SECOND_TRY_ONLY), and the
// products from 32-bit limbs that WebAssembly takes (DISPLAY_SOFT_LIMBS),
// which has no MPFR of its own.
#include <cstdint>  // first: mpfr.h declares its intmax_t functions after it

#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "display/numbers/faults.h"
#include "display/numbers/private/transcendental_fast.h"
#include "display/numbers/transcendental.h"
// The programs' arguments come from the display's own formulas; a build of
// the functions alone (TRANSCENDENTAL_NUMBERS_ONLY) leaves them out.
#if !defined(TRANSCENDENTAL_SECOND_TRY_ONLY) && !defined(TRANSCENDENTAL_NUMBERS_ONLY)
#define TRANSCENDENTAL_PROGRAM_ARGUMENTS 1
#include "display/arithmetic.h"
#endif

namespace {

using display::Bits80;
using display::numbers::Rounded;
namespace numbers = display::numbers;

long random_arguments = 100000;  // per function and kind of argument
int stride = 1;                  // of the hard-case tables: 1 takes every entry

constexpr unsigned fault_flags = numbers::flag_invalid | numbers::flag_divide_by_zero | numbers::flag_overflow;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

Bits80 make(bool sign, int field, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | field)};
}

bool is_nan(Bits80 x) { return (x.sign_exponent & 0x7FFF) == 0x7FFF && (x.significand << 1) != 0; }

std::string text(Bits80 x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04x:%016llx", x.sign_exponent, static_cast<unsigned long long>(x.significand));
  return buffer;
}

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using OurFunction = Rounded (*)(Bits80);
using ExtendedFunction = display::ext (*)(display::ext);

struct Function {
  const char* name;
  OurFunction ours;
  MpfrFunction mpfr;
  // The same on extended values, which has a way of its own to the result
  // (the first value that decides made into the extended type at once).
  ExtendedFunction extended;
};

const Function functions[] = {
    {"ln", numbers::ln, mpfr_log, numbers::ln},        {"exp", numbers::exp, mpfr_exp, numbers::exp},
    {"sin", numbers::sin, mpfr_sin, numbers::sin},     {"cos", numbers::cos, mpfr_cos, numbers::cos},
    {"atan", numbers::atan, mpfr_atan, numbers::atan},
};

const Function& function(std::string_view name) {
  for (const Function& f : functions)
    if (name == f.name) return f;
  throw std::invalid_argument(std::string(name));
}

// MPFR at 64 bits in the extended exponent range.
class Oracle {
 public:
  Oracle() {
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    mpfr_init2(x_, 64);
    mpfr_init2(y_, 64);
  }
  ~Oracle() {
    mpfr_clear(x_);
    mpfr_clear(y_);
  }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  // The correctly rounded value and the fault flags, for a non-NaN argument.
  Rounded operator()(MpfrFunction f, Bits80 a) {
    set(x_, a);
    mpfr_clear_flags();
    int t = f(y_, x_, MPFR_RNDN);
    t = mpfr_check_range(y_, t, MPFR_RNDN);
    mpfr_subnormalize(y_, t, MPFR_RNDN);
    Rounded r;
    r.value = get(y_);
    if (mpfr_nanflag_p()) r.flags |= numbers::flag_invalid;
    if (mpfr_divby0_p()) r.flags |= numbers::flag_divide_by_zero;
    if (mpfr_overflow_p()) r.flags |= numbers::flag_overflow;
    return r;
  }

  static void set(mpfr_ptr x, Bits80 a) {
    const bool sign = a.sign_exponent >> 15;
    const int field = a.sign_exponent & 0x7FFF;
    if (field == 0x7FFF) {
      if (a.significand << 1)
        mpfr_set_nan(x);
      else
        mpfr_set_inf(x, sign ? -1 : 1);
      return;
    }
    if (a.significand == 0) {
      mpfr_set_zero(x, sign ? -1 : 1);
      return;
    }
    mpfr_set_uj_2exp(x, a.significand, (field == 0 ? 1 : field) - 16383 - 63, MPFR_RNDN);
    if (sign) mpfr_neg(x, x, MPFR_RNDN);
  }

  static Bits80 get(mpfr_srcptr y) {
    const bool sign = mpfr_signbit(y);
    if (mpfr_nan_p(y)) return make(true, 0x7FFF, 0xC000000000000000u);
    if (mpfr_inf_p(y)) return make(sign, 0x7FFF, top_bit);
    if (mpfr_zero_p(y)) return make(sign, 0, 0);
    mpfr_t s;
    mpfr_init2(s, 64);
    const long e = mpfr_get_exp(y);  // y = 0.1... 2^e
    mpfr_abs(s, y, MPFR_RNDN);
    mpfr_mul_2si(s, s, 64 - e, MPFR_RNDN);
    std::uint64_t significand = mpfr_get_uj(s, MPFR_RNDN);
    mpfr_clear(s);
    long field = e - 1 + 16383;
    if (field <= 0) {
      significand >>= 1 - field;
      field = 0;
    }
    return make(sign, static_cast<int>(field), significand);
  }

 private:
  mpfr_t x_, y_;
};

// Compares one argument; returns false (and says why) on a difference. The
// form on extended values must give the same bits, NaNs' included, and raise
// the same faults.
bool agrees(Oracle& oracle, const Function& f, Bits80 a) {
  const Rounded ours = f.ours(a);
  const Rounded expected = oracle(f.mpfr, a);
  const bool value_ok = is_nan(expected.value) ? is_nan(ours.value) : ours.value == expected.value;
  const bool flags_ok = (ours.flags & fault_flags) == (expected.flags & fault_flags);
  if (!value_ok || !flags_ok) {
    ADD_FAILURE() << f.name << "(" << text(a) << ") = " << text(ours.value) << " flags " << ours.flags << ", MPFR "
                  << text(expected.value) << " flags " << expected.flags;
    return false;
  }
  display::faults::clear();
  const Bits80 extended = display::bits_of(f.extended(display::ext_from_bits(a)));
  const unsigned raised = display::faults::raised();
  display::faults::clear();
  if (extended == ours.value && raised == (ours.flags & fault_flags)) return true;
  ADD_FAILURE() << f.name << "(" << text(a) << ") on extended values = " << text(extended) << " faults " << raised
                << ", on bit patterns " << text(ours.value) << " flags " << ours.flags;
  return false;
}

// Checks every argument, stopping after a few failures.
void check_all(const Function& f, const std::vector<Bits80>& arguments) {
  Oracle oracle;
  int failures = 0;
  for (Bits80 a : arguments)
    if (!agrees(oracle, f, a) && ++failures == 10) return;
}

// The extended value nearest a given MPFR value (at any precision).
Bits80 nearest(mpfr_srcptr v) {
  mpfr_t r;
  mpfr_init2(r, 64);
  const int t = mpfr_set(r, v, MPFR_RNDN);
  mpfr_subnormalize(r, t, MPFR_RNDN);
  const Bits80 b = Oracle::get(r);
  mpfr_clear(r);
  return b;
}

// The neighbours of a finite non-zero value, `count` places up and down.
void add_neighbours(std::vector<Bits80>& out, Bits80 a, int count) {
  const std::uint16_t se = a.sign_exponent;
  for (int d = -count; d <= count; ++d) {
    Bits80 b = a;
    const std::uint64_t s = b.significand + static_cast<std::uint64_t>(d);
    // Stay within the binade (enough for these tables).
    if (((s ^ a.significand) & top_bit) == 0) {
      b.significand = s;
      b.sign_exponent = se;
      out.push_back(b);
    }
  }
}

std::uint64_t random_significand(std::mt19937_64& random) { return random() | top_bit; }

// Random arguments for one function: all finite values by binade, and the
// function's interesting range.
std::vector<Bits80> random_values(const std::string& name, long count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Bits80> out;
  out.reserve(count);
  for (long i = 0; i < count; ++i) {
    const bool sign = random() & 1;
    int field;
    switch (i % 4) {
      case 0:  // any binade
        field = static_cast<int>(random() % 0x7FFF);
        break;
      default:  // the useful range
        if (name == "exp")
          field = 16383 - 70 + static_cast<int>(random() % 84);  // 2^-70 .. 2^14
        else if (name == "ln")
          field = 16383 - 64 + static_cast<int>(random() % 128);
        else
          field = 16383 - 40 + static_cast<int>(random() % 110);  // 2^-40 .. 2^70
    }
    std::uint64_t s = random_significand(random);
    if (field == 0) s >>= 1 + random() % 63;  // denormals
    out.push_back(make(name == "ln" ? i % 16 == 0 && sign : sign, field, s));
  }
  return out;
}

class RandomArguments : public testing::TestWithParam<const char*> {};

TEST_P(RandomArguments, AreCorrectlyRounded) {
  const Function& f = function(GetParam());
  check_all(f, random_values(f.name, random_arguments, std::hash<std::string>{}(f.name)));
}

INSTANTIATE_TEST_SUITE_P(Functions, RandomArguments, testing::Values("ln", "exp", "sin", "cos", "atan"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SinCos, GivesTheBitsOfSinAndCos) {
  std::vector<Bits80> arguments = random_values("sin", random_arguments, 7);
  for (int k = 0; k < 200; ++k) arguments.push_back(make(false, 16383 + k, 0xC90FDAA22168C235u));  // near pi/2 2^k
  arguments.push_back(make(false, 0, 0));
  arguments.push_back(make(true, 0, 0));
  arguments.push_back(make(false, 0, 1));
  arguments.push_back(make(false, 0x7FFE, ~std::uint64_t{0}));
  int failures = 0;
  for (Bits80 a : arguments) {
    const numbers::RoundedPair both = numbers::sincos(a);
    if (both.sin == numbers::sin(a) && both.cos == numbers::cos(a)) continue;
    ADD_FAILURE() << "sincos(" << text(a) << ") differs from sin, cos";
    if (++failures == 10) break;
  }
}

// Arguments within a few places of k pi/2: the reduction must keep the
// bits that remain after the cancellation.
TEST(HardCases, NearMultiplesOfHalfPi) {
  std::vector<Bits80> arguments;
  mpfr_t v;
  mpfr_init2(v, 20000);
  std::mt19937_64 random(11);
  auto add_multiple = [&](double k_mantissa, long k_exponent) {
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_d(v, v, k_mantissa / 2, MPFR_RNDN);
    mpfr_mul_2si(v, v, k_exponent, MPFR_RNDN);
    add_neighbours(arguments, nearest(v), 3);
  };
  for (int k = 1; k <= 2000; ++k) add_multiple(k, 0);
  for (long e = 1; e < 16380; e += 3 * stride) add_multiple(static_cast<double>(random() >> 11), e - 53);
  mpfr_clear(v);
  for (const char* name : {"sin", "cos"}) check_all(function(name), arguments);
}

TEST(HardCases, LnNearOne) {
  std::vector<Bits80> arguments;
  add_neighbours(arguments, make(false, 16383, top_bit), 3000);
  add_neighbours(arguments, make(false, 16382, ~std::uint64_t{0}), 3000);
  for (int k = 1; k < 64; ++k) {
    add_neighbours(arguments, make(false, 16383, top_bit | (top_bit >> k)), 3);       // 1 + 2^-k
    add_neighbours(arguments, make(false, 16382, ~std::uint64_t{0} << (64 - k)), 3);  // 1 - 2^-k
  }
  check_all(function("ln"), arguments);
}

TEST(HardCases, ExpThresholds) {
  // exp overflows above ln(largest finite) and reaches the denormals below
  // ln(2^-16382), the smallest denormal at ln(2^-16445) and zero below ln(2^-16446).
  std::vector<Bits80> arguments;
  mpfr_t v;
  mpfr_init2(v, 200);
  auto add_log = [&](long power_of_two, double factor, int count) {
    mpfr_set_d(v, factor, MPFR_RNDN);
    mpfr_mul_2si(v, v, power_of_two, MPFR_RNDN);
    mpfr_log(v, v, MPFR_RNDN);
    add_neighbours(arguments, nearest(v), count);
  };
  add_log(16384, 1.0 - 0x1p-53, 2000);  // ln of about the largest finite
  add_log(16384, 1.0, 2000);
  add_log(-16382, 1.0, 2000);
  add_log(-16445, 1.0, 2000);
  add_log(-16446, 1.0, 2000);
  add_log(-16446, 1.5, 200);
  mpfr_clear(v);
  // The cut-offs of the code: 11357 and -11400.
  for (double d : {11357.0, -11400.0, 11356.5, -11399.5}) {
    mpfr_t w;
    mpfr_init2(w, 64);
    mpfr_set_d(w, d, MPFR_RNDN);
    add_neighbours(arguments, Oracle::get(w), 50);
    mpfr_clear(w);
  }
  check_all(function("exp"), arguments);
}

// Tiny and huge arguments, denormals, the extremes of the format, zeros and
// infinities, for every function.
TEST(HardCases, ExtremesOfTheFormat) {
  std::vector<Bits80> arguments;
  std::mt19937_64 random(5);
  for (int field = 0; field < 0x7FFF; field += 7 * stride)
    for (bool sign : {false, true}) {
      arguments.push_back(make(sign, field, field ? top_bit : 1));
      arguments.push_back(make(sign, field, field ? ~std::uint64_t{0} : top_bit - 1));
      arguments.push_back(make(sign, field, field ? random_significand(random) : random() >> 1));
    }
  for (int k = 0; k < 64; ++k) arguments.push_back(make(false, 0, std::uint64_t{1} << k));
  for (bool sign : {false, true}) {
    arguments.push_back(make(sign, 0, 0));
    arguments.push_back(make(sign, 0x7FFF, top_bit));
    arguments.push_back(make(sign, 0x7FFE, ~std::uint64_t{0}));
  }
  for (const Function& f : functions) check_all(f, arguments);
}

TEST(Special, NaNsAndInvalidEncodings) {
  const Bits80 quiet_nan = make(false, 0x7FFF, 0xC000000000001234u);
  const Bits80 signalling_nan = make(true, 0x7FFF, 0x8000000000001234u);
  const Bits80 unnormal = make(false, 16383, 0x4000000000000000u);
  const Bits80 pseudo_infinity = make(false, 0x7FFF, 0);
  for (const Function& f : functions) {
    EXPECT_EQ(f.ours(quiet_nan), (Rounded{quiet_nan, 0})) << f.name;
    EXPECT_EQ(f.ours(signalling_nan), (Rounded{make(true, 0x7FFF, 0xC000000000001234u), numbers::flag_invalid}))
        << f.name;
    EXPECT_TRUE(is_nan(f.ours(unnormal).value) && f.ours(unnormal).flags == numbers::flag_invalid) << f.name;
    EXPECT_TRUE(is_nan(f.ours(pseudo_infinity).value) && f.ours(pseudo_infinity).flags == numbers::flag_invalid)
        << f.name;
  }
}

TEST(Special, ExactResultsRaiseNothing) {
  const Bits80 one = make(false, 16383, top_bit), zero = make(false, 0, 0), minus_zero = make(true, 0, 0);
  EXPECT_EQ(numbers::ln(one), (Rounded{zero, 0}));
  EXPECT_EQ(numbers::exp(zero), (Rounded{one, 0}));
  EXPECT_EQ(numbers::exp(minus_zero), (Rounded{one, 0}));
  EXPECT_EQ(numbers::exp(make(true, 0x7FFF, top_bit)), (Rounded{zero, 0}));
  EXPECT_EQ(numbers::sin(minus_zero), (Rounded{minus_zero, 0}));
  EXPECT_EQ(numbers::cos(minus_zero), (Rounded{one, 0}));
  EXPECT_EQ(numbers::atan(minus_zero), (Rounded{minus_zero, 0}));
  // Overflow and division by zero carry their flags.
  EXPECT_EQ(numbers::ln(minus_zero), (Rounded{make(true, 0x7FFF, top_bit), numbers::flag_divide_by_zero}));
  EXPECT_EQ(numbers::exp(make(false, 16383 + 14, top_bit)).flags & fault_flags, numbers::flag_overflow);
}

// mandelbrot_edge takes ln of a float above 128 (its squared modulus at the
// escape, at most about 2^17), mandelbrot_silhouette of a double above 64:
// every 1024th float from 2^7 to 2^20 (times the stride).
TEST(ProgramArguments, LnOfEscapeRadii) {
  std::vector<Bits80> arguments;
  for (std::uint32_t f = 0x43000000u; f < 0x49800000u; f += 1024 * stride) {  // 2^7 .. 2^20 as float bits
    const std::uint64_t significand = (std::uint64_t{f & 0x7FFFFFu} | 0x800000u) << 40;
    arguments.push_back(make(false, static_cast<int>(f >> 23) - 127 + 16383, significand));
  }
  check_all(function("ln"), arguments);
}

#ifndef TRANSCENDENTAL_SECOND_TRY_ONLY
// ---- The fast path of ln, exp and atan: its approximation within the error
// bound proved beside it, and its rounding test at that bound.

namespace fast_path = numbers::fast_path;

struct FastFunction {
  const char* name;
  fast_path::Probe (*probe)(Bits80);
};

const FastFunction fast_functions[] = {{"ln", fast_path::ln}, {"exp", fast_path::exp}, {"atan", fast_path::atan}};

const FastFunction& fast_function(std::string_view name) {
  for (const FastFunction& f : fast_functions)
    if (name == f.name) return f;
  throw std::invalid_argument(std::string(name));
}

// MPFR's whole exponent range while it lives: the approximation's units lie
// far below the extended format's smallest denormal for tiny arguments.
class WideExponents {
 public:
  WideExponents() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  ~WideExponents() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  WideExponents(const WideExponents&) = delete;
  WideExponents& operator=(const WideExponents&) = delete;

 private:
  mpfr_exp_t emin_, emax_;
};

// |f(a)| less the fast approximation, in units of the approximation's
// scale, over its bound; f(a) to 320 bits, the difference exact.
double error_over_bound(MpfrFunction f, Bits80 a, const fast_path::Probe& p) {
  mpfr_t x, y, approximation, low;
  mpfr_inits2(320, x, y, approximation, low, static_cast<mpfr_ptr>(nullptr));
  Oracle::set(x, a);
  f(y, x, MPFR_RNDN);
  mpfr_abs(y, y, MPFR_RNDN);
  mpfr_set_uj_2exp(approximation, p.approximation_high, p.scale + 64, MPFR_RNDN);
  mpfr_set_uj_2exp(low, p.approximation_low, p.scale, MPFR_RNDN);
  mpfr_add(approximation, approximation, low, MPFR_RNDN);
  mpfr_sub(approximation, approximation, y, MPFR_RNDN);
  mpfr_abs(approximation, approximation, MPFR_RNDN);
  mpfr_mul_2si(approximation, approximation, -p.scale, MPFR_RNDN);
  const double ratio = mpfr_get_d(approximation, MPFR_RNDU) / static_cast<double>(p.bound);
  mpfr_clears(x, y, approximation, low, static_cast<mpfr_ptr>(nullptr));
  return ratio;
}

class FastPath : public testing::TestWithParam<const char*> {};

// The random arguments (and for ln the escape radii the programs take it
// of, and arguments near 1): wherever the fast path applies, its approximation lies within its
// bound of the true value. Also prints how often the rounding test decided.
TEST_P(FastPath, ApproximationLiesWithinItsBound) {
  const FastFunction& f = fast_function(GetParam());
  const MpfrFunction mpfr = function(f.name).mpfr;
  std::vector<Bits80> arguments = random_values(f.name, random_arguments, std::hash<std::string>{}(f.name) + 1);
  if (f.name == std::string_view("ln")) {
    for (std::uint32_t b = 0x43000000u; b < 0x49800000u; b += 1024 * stride)
      arguments.push_back(
          make(false, static_cast<int>(b >> 23) - 127 + 16383, (std::uint64_t{b & 0x7FFFFFu} | 0x800000u) << 40));
    // Within 2^-8 of 1, |x - 1| of every size.
    std::mt19937_64 random(17);
    for (long i = 0; i < random_arguments / 4; ++i) {
      const std::uint64_t distance = random() >> (8 + random() % 56);
      if (distance == 0) continue;
      if (distance >> 55 == 0) arguments.push_back(make(false, 16383, top_bit | distance));
      arguments.push_back(make(false, 16382, 0 - distance));
    }
  }
  const WideExponents wide;
  long applied = 0, decided = 0;
  double largest = 0;
  int failures = 0;
  for (Bits80 a : arguments) {
    const fast_path::Probe p = f.probe(a);
    if (!p.applies) continue;
    ++applied;
    decided += p.decided;
    const double ratio = error_over_bound(mpfr, a, p);
    largest = std::max(largest, ratio);
    if (ratio <= 1) continue;
    ADD_FAILURE() << f.name << "(" << text(a) << "): the fast approximation is " << ratio << " times its bound off";
    if (++failures == 10) break;
  }
  EXPECT_GT(applied, 0);
  std::printf("%s: the fast path took %ld of %zu arguments and decided %ld (%.5f%%); largest error %.3g of its bound\n",
              f.name, applied, arguments.size(), decided,
              100.0 * static_cast<double>(decided) / static_cast<double>(applied), largest);
}

INSTANTIATE_TEST_SUITE_P(Functions, FastPath, testing::Values("ln", "exp", "atan"),
                         [](const auto& info) { return std::string(info.param); });

struct BoundaryCase {
  const char* name;
  const char* function;
  Bits80 argument;
  bool decided;  // the approximation a little more than its bound from a midpoint
};

// Found by drawing random arguments (ln in [1, 1 + 2^-6) and within 2^-8
// of 1, exp from 2^-8 to 2^13, atan from 2^-12 to 2^-7 and from 2^-7 to 2^-6, where the results'
// last places are the smallest the bounds meet) and keeping the first whose
// approximation lay within 0.9 to 1 times its bound of a midpoint (left to
// the tries), and 1 to 1.1 times (decided). Above 2^8 atan's results lie
// near pi/2, whose last place is 2^64 units: a draw meets the bound about
// once in 2^31, so there x near 2^62 is placed by solving pi/2 - 1/x for the
// wanted distance (a few steps of Newton's on the significand). A change to
// the fast path moves them: find them again.
const BoundaryCase boundary_cases[] = {
    {"ln_inside", "ln", {0x80af0bc8b0cbf126u, 0x3fff}, true},
    {"ln_outside", "ln", {0x816c13ee7ff9d511u, 0x3fff}, false},
    {"ln_near_one_inside", "ln", {0x806d5bf1ff6283deu, 0x3fff}, true},
    {"ln_near_one_outside", "ln", {0xffa1ac5bf9e4a99du, 0x3ffe}, false},
    {"exp_inside", "exp", {0xc6b15a37c076639eu, 0x4009}, true},
    {"exp_outside", "exp", {0xf1958fdd4b4adae3u, 0xc00a}, false},
    {"atan_small_inside", "atan", {0x8eca31f65f33d71fu, 0x3ff5}, true},
    {"atan_small_outside", "atan", {0xf4889f3caa9bb7c4u, 0x3ff7}, false},
    {"atan_inside", "atan", {0x81a8b0678e581200u, 0xbff8}, true},
    {"atan_outside", "atan", {0xcb632dd46f6d5dd6u, 0x3ff8}, false},
    {"atan_large_inside", "atan", {0xc9c9f9c43dd2d409u, 0x403d}, true},
    {"atan_large_outside", "atan", {0xc9c9f9c42deaf314u, 0x403d}, false},
};

class RoundingTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(RoundingTest, DecidesOnlyBeyondTheBoundAndRoundsCorrectlyEitherWay) {
  const BoundaryCase& c = GetParam();
  const fast_path::Probe p = fast_function(c.function).probe(c.argument);
  ASSERT_TRUE(p.applies);
  EXPECT_EQ(p.decided, c.decided);
  const double low = c.decided ? 1 : 0.9, high = c.decided ? 1.1 : 1;
  EXPECT_TRUE(p.distance_over_bound >= low && p.distance_over_bound <= high) << p.distance_over_bound;
  Oracle oracle;
  const Function& f = function(c.function);
  EXPECT_TRUE(agrees(oracle, f, c.argument));
  if (c.decided) {
    EXPECT_EQ(p.value.value, oracle(f.mpfr, c.argument).value);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RoundingTest, testing::ValuesIn(boundary_cases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

#ifdef TRANSCENDENTAL_PROGRAM_ARGUMENTS
Bits80 bits(display::ext v) { return display::bits_of(v); }

// The arguments sine_map_plane's picture takes sin, cos and exp of: its
// orbits, by the program's formulas (its loop, recording the arguments).
TEST(ProgramArguments, SineMapPlanePicture) {
  using display::ext;
  std::vector<Bits80> xs, ys;
  using display::to_double;
  const double P = to_double(static_cast<ext>(4) * display::atan(1));
  const double W = P, H = to_double(static_cast<ext>(P) * static_cast<double>(0.75f)), N = 240;
  const double M = to_double(display::floor_of((static_cast<ext>(H) * N) / W));
  for (double I = 0; I <= N; ++I) {
    for (double J = 0; J <= M; ++J) {
      const double cx = to_double((static_cast<ext>(I) * W) / N), cy = to_double((static_cast<ext>(J) * H) / M);
      double x = to_double(static_cast<ext>(P) / 2), y = 0;
      for (double n = 1; n <= 64 && !(display::abs(y) > 12); ++n) {
        xs.push_back(bits(x));
        ys.push_back(bits(y));
        const double e = to_double(display::exp(y));
        const double ei = to_double(1 / static_cast<ext>(e));
        const double ch = to_double((static_cast<ext>(ei) + e) / 2);
        const double sh = to_double((static_cast<ext>(e) - ei) / 2);
        const display::SinCos sc = display::sincos(x);
        const double sn = to_double(sc.sin), cs = to_double(sc.cos);
        const double xn = to_double(((static_cast<ext>(sn) * P) * ch) + cx);
        const double yn = to_double(((static_cast<ext>(cs) * P) * sh) + cy);
        const double D = to_double(display::abs(static_cast<ext>(y) - yn) + display::abs(static_cast<ext>(x) - xn));
        if (D < static_cast<double>(0.001f)) break;
        x = xn;
        y = yn;
      }
    }
  }
  EXPECT_GT(xs.size(), 250000u);  // 277,374 steps on x86
  std::vector<Bits80> some_xs, some_ys;
  for (std::size_t i = 0; i < xs.size(); i += stride) {
    some_xs.push_back(xs[i]);
    some_ys.push_back(ys[i]);
  }
  check_all(function("sin"), some_xs);
  check_all(function("cos"), some_xs);
  check_all(function("exp"), some_ys);
  check_all(function("atan"), {bits(1)});
  int failures = 0;
  for (Bits80 x : xs) {
    const numbers::RoundedPair both = numbers::sincos(x);
    if (both.sin == numbers::sin(x) && both.cos == numbers::cos(x)) continue;
    ADD_FAILURE() << "sincos(" << text(x) << ") differs from sin, cos";
    if (++failures == 10) break;
  }
}

// The explorer's iteration limit takes ln(2 / D) of the half-width D.
TEST(ProgramArguments, ExplorerLimits) {
  using display::ext;
  std::vector<Bits80> arguments;
  for (double D : {2.0, 1.5, 1.25, 0.05, 0.01, 1e-10, 2e-11, 4.85e-285, 4.8e-285, 5e76})
    arguments.push_back(bits(2 / static_cast<ext>(D)));
  check_all(function("ln"), arguments);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--arguments")
      random_arguments = std::stol(argv[i + 1]);
    else if (std::string(argv[i]) == "--stride")
      stride = std::stoi(argv[i + 1]);
  return RUN_ALL_TESTS();
}
