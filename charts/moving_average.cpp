// The moving-average calculator of the chart forms.
#include "charts/moving_average.h"

#include "charts/chart_math.h"

int CMovingAverage::Calculate(int mode) {
  results.RemoveAll();
  const int count = values.GetSize();
  if (mode == 0) {
    // A period below 1 would divide by zero: it counts as 1.
    const int n = period < 1 ? 1 : period;
    const int window = n < count ? n : count;
    long long sum = 0;
    for (int i = 0; i < window; ++i) {
      sum += values[i];
      results.Add(static_cast<int>(sum / (i + 1)));
    }
    for (int j = n; j < count; ++j) {
      sum += static_cast<long long>(values[j]) - values[j - n];
      results.Add(static_cast<int>(sum / n));
    }
    return 1;
  }
  const int window = period < count ? period : count;
  double weighted = 0.0;
  double volume = 0.0;
  for (int i = 0; i < window; ++i) {
    weighted += static_cast<double>(values[i]) * static_cast<double>(volumes[i]) * 0.01;
    volume += static_cast<double>(volumes[i]) * 0.01;
    if (volume == 0.0) {
      results.Add(values[i]);
    } else {
      // Weights of both signs can push the quotient out of the range of the values.
      results.Add(charts::SaturateToInt(weighted / volume));
    }
  }
  return 1;
}

void CMovingAverage::Clear() {
  values.RemoveAll();
  volumes.RemoveAll();
  results.RemoveAll();
}
