// CMovingAverage: turns a series of integer values into a series of averages of the same kind,
// either the simple moving average over a period of N values (the first N - 1 results being the
// means of the values so far) or the running volume-weighted average of values 0..i.
//
// The owner sets the period, appends to values directly and to the volumes with AddVolume, calls
// Calculate and reads results by index; Clear empties the three series for the next data set.
#pragma once

#include "platform/afx.h"

class CMovingAverage {
 public:
  CMovingAverage() = default;
  ~CMovingAverage() = default;

  CArray<int, int> values;   // the input, oldest first
  CArray<int, int> volumes;  // one weight per value, read by the volume-weighted form only
  CArray<int, int> results;  // results[i] belongs to values[i]
  int period = 0;

  void SetPeriod(int n) { period = n; }
  void AddVolume(int v) { volumes.Add(v); }
  // Mode 0: the simple moving average, one result per value. Any other mode: the volume-weighted
  // average of values 0..i for the first min(period, count) values. Returns 1.
  int Calculate(int mode);
  // Empties the three series; the period stays.
  void Clear();
};
