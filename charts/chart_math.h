// Conversions of the chart arithmetic: every value a chart computes in floating point or in 64
// bits is brought back into the 32- or 64-bit integer it is kept in by truncation toward zero,
// saturating at the ends of the range; NaN gives 0.
#pragma once

#include <cstdint>
#include <limits>

namespace charts {

inline int SaturateToInt(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

inline std::int64_t SaturateToInt64(double v) {
  if (v != v) return 0;
  // 2^63 is the first double beyond the range.
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

inline int ClampToInt(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace charts
