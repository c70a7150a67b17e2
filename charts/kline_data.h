// The K-line chart's data: the bars of one security, oldest first, as they arrive in the data
// text of a K-line page's first drawing record:
//
//   fmt "," t1 "," code "," name "," payload
//
// fmt selects the record size (0: 28 bytes, anything else: 36), code and name (the name may be
// "~"-armoured) name the security, and the payload is a "~"-armoured run of big-endian records:
// date (32-bit integer), open, high, low and close (IEEE single), then amount and volume (two
// singles in the 28-byte record, two doubles in the 36-byte one).
//
// Prices are kept in thousandths of the currency unit: the single is multiplied by 1000 in single
// precision and truncated (0.251 gives 250, 2.01 gives 2010), which is how the servers' prices
// are meant to be read.
#pragma once

#include <cstdint>

#include "core/utf8_string.h"
#include "platform/afx.h"

// The chart keeps at most this many bars (its indicator series have this many entries); a data
// text with more records gives its newest ones.
constexpr int KLINE_MAX_BARS = 242;

struct KLineBar {
  int date;
  int open;
  int high;
  int low;
  int close;
  std::int64_t amount;
  std::int64_t volume;
};

using KLineBarArray = CArray<KLineBar*, KLineBar*>;

// One record of the payload as sent.
struct KLineWireRecord {
  int date = 0;
  float open = 0;
  float high = 0;
  float low = 0;
  float close = 0;
  double amount = 0;  // a single widened in format 0
  double volume = 0;
};

// The record size of a format field value: 28 for 0, 36 for any other.
int KLineRecordSize(int format);
// Reads the record at bytes (KLineRecordSize(format) of them).
KLineWireRecord ReadKLineWireRecord(const unsigned char* bytes, int format);
// A price in thousandths: the single times 1000 in single precision, truncated toward zero;
// NaN gives 0 and values beyond the 32-bit range saturate.
int KLinePrice(float value);
// The bar of a record; amount and volume truncated toward zero (NaN 0, saturating).
KLineBar KLineBarFromRecord(const KLineWireRecord& record);

// Reads a data text: the code and the name (decoded), and the bars of its payload appended to
// bars as new objects (the caller owns them), at most KLINE_MAX_BARS, the newest kept. Returns
// the number of payload bytes decoded: 0 when a leading field is missing or the payload is not
// "~"-armoured; a trailing part of a record is ignored.
int ParseKLineDataText(const CUtf8String& text, KLineBarArray* bars, CUtf8String* code, CUtf8String* name);

// Deletes every bar and empties the array.
void DeleteKLineBars(KLineBarArray* bars);

// A bar's date as shown: its decimal text, with a "0" in front when that has 7 characters or
// fewer (80115 shows as 080115).
CString KLineDateText(int date);
