// Conversions of computed doubles to integers.  A plain C++ cast of NaN or
// of a value outside the target's range is undefined behaviour; these give
// defined results instead: NaN becomes 0 (zero amplitude), values beyond the
// range saturate at its ends, and the fraction is cut toward zero as a cast
// would cut it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

template <class T>
constexpr T SaturateCast(double v) {
  static_assert(std::is_integral_v<T>, "integer targets only");
  if (v != v) return T(0);  // NaN
  constexpr double lo = double(std::numeric_limits<T>::min());
  // The largest value of a 64-bit type is not exact as a double; compare
  // against 2^bits instead, which is.
  constexpr double hi_excl = 2.0 * double(std::numeric_limits<T>::max() / 2 + 1);
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hi_excl) return std::numeric_limits<T>::max();
  return T(v);
}

// Rounds to the nearest integer (halves away from zero), then saturates.
template <class T>
constexpr T SaturateRound(double v) {
  if (v != v) return T(0);
  return SaturateCast<T>(v < 0 ? v - 0.5 : v + 0.5);
}

// A value read from a file or a command file as an integer of type T: the
// fraction cut toward zero when the value is finite and T holds the result;
// empty otherwise (NaN, infinities, values beyond T's range), so the caller
// treats it as invalid instead of wrapping or saturating it.
template <class T>
constexpr std::optional<T> CheckedIntCast(double v) {
  static_assert(std::is_integral_v<T>, "integer targets only");
  if (!(v == v)) return std::nullopt;
  constexpr double lo = double(std::numeric_limits<T>::min());
  constexpr double hi_excl = 2.0 * double(std::numeric_limits<T>::max() / 2 + 1);
  // Fractions between the ends and the next integer inward still fit.
  if (!(v > lo - 1.0) || !(v < hi_excl)) return std::nullopt;
  return T(v);
}
