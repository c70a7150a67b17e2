// The intraday chart's data: the minutes of one trading day of one security, and the two texts
// they come in.
//
// The session table (the a10 text of an intraday page's first drawing record):
//
//   [decimals "|"] HHMM "," minutes "," HHMM "," minutes "," ... "," HHMM
//
// the optional decimals of the prices (the read-out's and the header's; "~"-armoured or plain),
// then each session's start with its number of minute points, and last the closing time. The
// first session's stored length is one less than its text: 0930,121,1300,120,1500 gives the
// lengths 120 and 120 and 241 minute points in all (the last one is the close).
//
// The minute data text (the data text of that record and of every refresh answer):
//
//   fmt "," market "," code "," name "," prevclose "," payload
//
// fmt 0 selects 8-byte records (price and cumulative volume as big-endian singles), any other
// value 16-byte records (doubles); market "1" marks quotes shown 15 minutes late; the name may be
// "~"-armoured; prevclose is in thousandths; the payload is the "~"-armoured records, one per
// minute in order. A field is taken only when it is not empty, and an empty field leaves every
// later field untaken (the rest, commas and all, counts as the payload).
//
// Clock times are minutes since midnight; a minute index maps to its clock by the session table,
// or without one by the day 09:30-11:30, 13:00-15:00 (10:00-12:00, 14:00-16:00 for market "1").
#pragma once

#include <cstdint>
#include <vector>

#include "core/utf8_string.h"
#include "platform/afx.h"

struct MinuteRecord {
  std::int64_t price = 0;   // last price of the minute, in thousandths
  std::int64_t volume = 0;  // volume traded in that minute (never negative once loaded)
};

// The minute points of a day without a session table.
constexpr int INTRADAY_DEFAULT_MINUTES = 241;
// A session table counts at least one and at most a whole day of minute points.
constexpr int INTRADAY_MAX_MINUTES = 24 * 60;
// Nor more sessions than a day has minutes: a longer table is cut.
constexpr int INTRADAY_MAX_SESSIONS = INTRADAY_MAX_MINUTES;
// The records are never fewer than this.
constexpr int INTRADAY_MIN_CAPACITY = 242;

using CUtf8StringArray = CArray<CUtf8String, const CUtf8String&>;

struct SessionTable {
  CUtf8String decimals;       // the price decimals text; empty without one
  CUtf8StringArray starts;    // HHMM of every session, then the closing time
  CUtf8StringArray lengths;   // the minute count of every session, the first one less 1
  int totalMinutes = INTRADAY_DEFAULT_MINUTES;
};

// Reads a non-empty session table. A start field shorter than four characters counts as it
// stands; the total is kept within 1 .. INTRADAY_MAX_MINUTES whatever the text says.
SessionTable ReadSessionTable(const CUtf8String& text);

// The leading fields of a minute data text; a field that was not taken is empty.
struct MinuteDataFields {
  CUtf8String fmt, market, code, name, prevClose;  // name still armoured
  CUtf8String payload;
  // Records are read only when fmt, code and name were taken.
  bool Readable() const { return !fmt.IsEmpty() && !code.IsEmpty() && !name.IsEmpty(); }
  // 8 for fmt 0 (the value kept in 16 bits), 16 for any other.
  int RecordSize() const;
};
MinuteDataFields ReadMinuteDataFields(const CUtf8String& text);

// The payload's bytes; none when it is not "~"-armoured.
std::vector<unsigned char> DecodeMinutePayload(const CUtf8String& payload);

// One record of the payload as stored: the price in thousandths and the cumulative volume, as
// they were meant to be read. The price of a double is trunc(p × 1000 + 0.1), of a single the
// single product widened, plus 0.1, truncated; it then saturates at the 32-bit range. The
// volume is trunc(v + 0.1) saturating at the 64-bit range; NaN gives 0.
MinuteRecord ReadMinuteWireRecord(const unsigned char* bytes, int recordSize);

// ---- Clock --------------------------------------------------------------------------------
// HHMM as minutes since midnight (0975 is 10:15).
int HhmmMinutes(int hhmm);
// "HH:MM" of minutes since midnight, on the 24-hour dial.
CString ClockText(int minutes);

// The clock of minute m. With sessions: the last session whose start index lies below m, plus
// m's offset from that index (minute 0 is the first session's start); the starts are read as
// HHMM. Without: the default day of the market.
int MinuteClock(int m, const CUtf8StringArray& starts, const CUtf8StringArray& lengths, bool delayedMarket);
