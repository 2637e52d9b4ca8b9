// std::bit_cast where the standard library lacks it (emscripten's libc++
// of Debian 12), from the compiler's built-in. Included into every source
// of such a build by the build files.
#pragma once

#ifdef __cplusplus
#include <version>
#if !defined(__cpp_lib_bit_cast)
#include <bit>
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
