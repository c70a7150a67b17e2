// The indicators' calculator: exponential and simple averages, the smoothed running sum, the
// percentage ratio, the bisection square root and the extremes of a window of bars.
#include "charts/chart_math.h"
#include "charts/indicators/indicator.h"

namespace {

int Close(const KLineBarArray* bars, int i) { return (*bars)[i]->close; }

// The two parts of an exponential average step, each truncated on its own.
int EmaStep(int value, int previous, float wA, float wB) {
  const int a = charts::SaturateToInt(static_cast<double>(value) * static_cast<double>(wA));
  const int b = charts::SaturateToInt(static_cast<double>(previous) * static_cast<double>(wB));
  return charts::ClampToInt(static_cast<std::int64_t>(a) + b);
}

std::int64_t FieldValue(const KLineBar& bar, int field) {
  switch (field) {
    case 1:
      return bar.date;
    case 2:
      return bar.open;
    case 3:
      return bar.high;
    case 4:
      return bar.low;
    case 5:
      return bar.close;
    default:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(bar.volume & 0xFFFFFFFF));
  }
}

std::unique_ptr<IndicatorExtreme> Extreme(const KLineBarArray* bars, int start, int length, int field, bool lowest) {
  if (bars == nullptr || length < 2 || start < 0 || field < 1 || field > 6) return nullptr;
  if (bars->GetSize() - start < length) return nullptr;
  auto result = std::make_unique<IndicatorExtreme>();
  std::int64_t best = FieldValue(*(*bars)[start], field);
  result->position = 0;
  for (int k = 1; k < length; ++k) {
    const std::int64_t v = FieldValue(*(*bars)[start + k], field);
    if (lowest ? v < best : v > best) {
      best = v;
      result->position = k;
    }
  }
  result->value = static_cast<int>(best);
  return result;
}

}  // namespace

int CIndicatorCalc::EmaOfSeries(const int* in, int* out, int count, int N, int M) {
  if (count < 1) return 1;
  const float wA = static_cast<float>(M) / static_cast<float>(N + 1);
  const float wB = static_cast<float>(N - M + 1) / static_cast<float>(N + 1);
  lastWeight = wA;
  out[0] = in[0];
  for (int i = 1; i < count; ++i) out[i] = EmaStep(in[i], out[i - 1], wA, wB);
  return 1;
}

int CIndicatorCalc::EmaOfClose(const KLineBarArray* bars, int* out, int count, int N, int M) {
  if (bars == nullptr) return 0;
  if (count < 1) return 1;
  const float wA = static_cast<float>(M) / static_cast<float>(N + 1);
  const float wB = (static_cast<float>(N) + 1.0f - static_cast<float>(M)) / static_cast<float>(N + 1);
  lastWeight = wA;
  out[0] = Close(bars, 0);
  for (int i = 1; i < count; ++i) out[i] = EmaStep(Close(bars, i), out[i - 1], wA, wB);
  return 1;
}

int CIndicatorCalc::SmaOfSeries(const int* in, int* out, int count, int N) {
  // A period below 1 would divide by zero: it counts as 1.
  if (N < 1) N = 1;
  std::int64_t sum = 0;
  const int window = count < N ? count : N;
  for (int i = 0; i < window; ++i) {
    sum += in[i];
    out[i] = static_cast<int>(sum / (i + 1));
  }
  for (int i = N; i < count; ++i) {
    sum += static_cast<std::int64_t>(in[i]) - in[i - N];
    out[i] = static_cast<int>(sum / N);
  }
  return 1;
}

int CIndicatorCalc::SmaOfClose(const KLineBarArray* bars, int* out, int count, int N) {
  if (bars == nullptr) return 0;
  if (N < 1) N = 1;
  std::int64_t sum = 0;
  const int window = count < N ? count : N;
  for (int i = 0; i < window; ++i) {
    sum += Close(bars, i);
    out[i] = static_cast<int>(sum / (i + 1));
  }
  for (int i = N; i < count; ++i) {
    sum += static_cast<std::int64_t>(Close(bars, i)) - Close(bars, i - N);
    out[i] = static_cast<int>(sum / N);
  }
  return 1;
}

int CIndicatorCalc::AverageOfClose(const KLineBarArray* bars, int* out, int count, int N, int flag) {
  if (flag == 1) {
    SmaOfClose(bars, out, count, N);
  } else {
    EmaOfClose(bars, out, count, N, 1);
  }
  return 1;
}

void CIndicatorCalc::WilderSum(const int* in, int* out, int count, int N) {
  if (N < 1) N = 1;
  std::int64_t sum = 0;
  const int window = count < N ? count : N;
  for (int i = 0; i < window; ++i) {
    sum += in[i];
    out[i] = charts::ClampToInt(sum);
  }
  for (int i = N; i < count; ++i) {
    const std::int64_t previous = out[i - 1];
    out[i] = charts::ClampToInt(previous - previous / 14 + in[i]);
  }
}

int CIndicatorCalc::PercentRatio(int a, int b, int fallback) {
  if (b == 0) return a == 0 ? 100 : fallback;
  return charts::ClampToInt(static_cast<std::int64_t>(a) * 100 / b);
}

int CIndicatorCalc::IntSqrt(std::int64_t x) {
  if (x <= 2) return static_cast<int>(x / 2);
  // Squares in 128 bits: the first guesses of a large x square far beyond 64 bits.
  std::int64_t lo = 0;
  std::int64_t hi = x;
  std::int64_t mid = x / 2;
  for (;;) {
    const __int128 d1 = static_cast<__int128>(mid) * mid - x;
    const __int128 d2 = static_cast<__int128>(mid + 1) * (mid + 1) - x;
    if (d1 < 0 && d2 >= 0) return charts::ClampToInt(mid + 1);
    if (d1 == 0) return charts::ClampToInt(mid);
    if (d2 == 0) return charts::ClampToInt(mid + 1);
    if (d1 < 0) {
      lo = mid;
      mid = static_cast<std::int64_t>((static_cast<__int128>(mid) + hi) / 2);
    } else {
      hi = mid;
      mid = (mid + lo) / 2;
    }
    if (hi - lo <= 2) return charts::ClampToInt(mid);
  }
}

int CIndicatorCalc::RmsOfSeries(const int* in, int* out, int count, int N) {
  if (N < 1) N = 1;
  __int128 squares = 0;
  auto root = [](__int128 mean) {
    const __int128 cap = static_cast<__int128>(INT64_MAX);
    return CIndicatorCalc::IntSqrt(static_cast<std::int64_t>(mean > cap ? cap : mean));
  };
  const int window = count < N ? count : N;
  for (int i = 0; i < window; ++i) {
    squares += static_cast<__int128>(in[i]) * in[i];
    out[i] = root(squares / (i + 1));
  }
  for (int i = N; i < count; ++i) {
    squares += static_cast<__int128>(in[i]) * in[i] - static_cast<__int128>(in[i - N]) * in[i - N];
    out[i] = root(squares / N);
  }
  return 1;
}

std::unique_ptr<IndicatorExtreme> CIndicatorCalc::Lowest(const KLineBarArray* bars, int start, int length, int field) {
  return Extreme(bars, start, length, field, true);
}

std::unique_ptr<IndicatorExtreme> CIndicatorCalc::Highest(const KLineBarArray* bars, int start, int length,
                                                          int field) {
  return Extreme(bars, start, length, field, false);
}
