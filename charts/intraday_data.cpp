// The intraday chart's data: the session table, the minute data text and its records, the
// first and the incremental load, the clock of a minute, and the refresh rules.
#include "charts/intraday_data.h"

#include <algorithm>
#include <bit>

#include "charts/chart_math.h"
#include "charts/intraday_chart.h"
#include "core/tilde_codec.h"

namespace {

std::uint64_t BigEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// The last count characters of text (all of a shorter one).
CUtf8String Tail(const CUtf8String& text, int count) {
  const int length = text.GetLength();
  return text.Substring(std::max(0, length - count), length);
}

}  // namespace

// ---- The texts ------------------------------------------------------------------------------

SessionTable ReadSessionTable(const CUtf8String& text) {
  // One pass over the text: pos is where the part not yet read begins.
  SessionTable table;
  std::int64_t total = 0;
  int pos = 0;
  const int bar = text.Find("|");
  if (bar >= 1) {
    table.decimals = TildeDecode(text.Substring(0, bar));
    pos = bar + 1;
  }
  int comma = text.Find(",", pos);
  while (comma >= 0) {
    // The four characters before the comma, or as many as there are.
    const CUtf8String start = text.Substring(std::max(pos, comma - 4), comma);
    pos = comma + 1;
    if (table.lengths.GetSize() >= INTRADAY_MAX_SESSIONS) {
      // A day holds no more sessions than minutes: the table is cut here, and the start of
      // the first session left out closes the day.
      table.starts.Add(start);
      pos = text.GetLength();
      break;
    }
    table.starts.Add(start);
    const int next = text.Find(",", pos);
    if (next < 0) break;
    CUtf8String length = text.Substring(pos, next);
    pos = next + 1;
    if (table.lengths.IsEmpty()) length = CUtf8String::FromInt(charts::ClampToInt(std::int64_t{length.ToInt()} - 1));
    total += length.ToInt();
    table.lengths.Add(length);
    comma = text.Find(",", pos);
  }
  if (pos < text.GetLength()) table.starts.Add(Tail(text.Substring(pos, text.GetLength()), 4));  // the closing time
  if (total > 0) ++total;
  table.totalMinutes = static_cast<int>(std::clamp<std::int64_t>(total, 1, INTRADAY_MAX_MINUTES));
  return table;
}

int MinuteDataFields::RecordSize() const {
  // The format is kept in 16 bits: 65536 reads as 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(fmt.ToInt() & 0xFFFF)) == 0 ? 8 : 16;
}

MinuteDataFields ReadMinuteDataFields(const CUtf8String& text) {
  MinuteDataFields fields;
  CUtf8String rest = text;
  for (CUtf8String* field : {&fields.fmt, &fields.market, &fields.code, &fields.name, &fields.prevClose}) {
    const int comma = rest.Find(",");
    if (comma < 1) continue;  // not taken; the text stays, so neither are the later fields
    *field = rest.Substring(0, comma);
    rest.Delete(0, comma + 1);
  }
  fields.payload = rest;
  return fields;
}

std::vector<unsigned char> DecodeMinutePayload(const CUtf8String& payload) {
  const int length = payload.GetLength();
  std::vector<unsigned char> bytes(static_cast<size_t>(TildeDecodedSize(length)) + 1, 0);
  const int n = TildeDecodeBytes(bytes.data(), payload.GetString(), length);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

MinuteRecord ReadMinuteWireRecord(const unsigned char* bytes, int recordSize) {
  double price = 0;
  double volume = 0;
  if (recordSize == 16) {
    price = std::bit_cast<double>(BigEndian(bytes, 8)) * 1000.0;
    volume = std::bit_cast<double>(BigEndian(bytes + 8, 8));
  } else {
    // The product stays a single: 8.07f * 1000 is 8069.9995, which the 0.1 lifts to 8070.
    volatile float product = std::bit_cast<float>(static_cast<std::uint32_t>(BigEndian(bytes, 4))) * 1000.0f;
    price = static_cast<double>(product);
    volume = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(BigEndian(bytes + 4, 4))));
  }
  return MinuteRecord{charts::SaturateToInt(price + 0.1), charts::SaturateToInt64(volume + 0.1)};
}

// ---- Clock ----------------------------------------------------------------------------------

int HhmmMinutes(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

CString ClockText(int minutes) {
  const int m = (minutes % 1440 + 1440) % 1440;
  CString text;
  text.Format(u"%02d:%02d", m / 60, m % 60);
  return text;
}

int MinuteClock(int m, const CUtf8StringArray& starts, const CUtf8StringArray& lengths, bool delayedMarket) {
  m = std::max(m, 0);
  if (starts.GetSize() == 0) {
    if (delayedMarket) return m <= 150 ? 10 * 60 + m : 14 * 60 + (m - 120);
    return m <= 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
  }
  int session = 0;
  std::int64_t offset = m;
  std::int64_t sum = 0;
  for (int j = 0; j < lengths.GetSize() && m - sum > 0; ++j) {
    session = j;
    offset = m - sum;
    sum += lengths[j].ToInt();
  }
  session = std::min(session, starts.GetSize() - 1);
  // On the 24-hour dial: a day's minutes, whatever the table says.
  const std::int64_t clock = HhmmMinutes(starts[session].ToInt()) + offset;
  return static_cast<int>((clock % 1440 + 1440) % 1440);
}

// ---- The chart's data -----------------------------------------------------------------------

void CIntradayChart::ReadTable(const CUtf8String& a10) {
  hasTable = true;
  const SessionTable table = ReadSessionTable(a10);
  priceDecimals = table.decimals;
  sessionStarts = table.starts;
  sessionLengths = table.lengths;
  totalMinutes = table.totalMinutes;
}

void CIntradayChart::Allocate() {
  capacity = std::max(totalMinutes + 1, INTRADAY_MIN_CAPACITY);
  records = std::make_unique<MinuteRecord[]>(static_cast<size_t>(capacity));
  average.SetPeriod(std::max(totalMinutes, INTRADAY_DEFAULT_MINUTES));
}

void CIntradayChart::LoadInitial(const CUtf8String& data) {
  const MinuteDataFields fields = ReadMinuteDataFields(data);
  if (!fields.market.IsEmpty()) market = fields.market;
  if (!fields.code.IsEmpty()) code = fields.code;
  if (!fields.name.IsEmpty()) name = TildeDecode(fields.name);
  if (!fields.prevClose.IsEmpty()) prevClose = fields.prevClose.ToInt();
  loaded = 0;
  if (!fields.Readable() || capacity == 0) return;
  const std::vector<unsigned char> bytes = DecodeMinutePayload(fields.payload);
  const int n = static_cast<int>(bytes.size());
  if (n <= 0) return;

  const int size = fields.RecordSize();
  if (n >= 8) {
    for (int i = 0; i < totalMinutes + 1 && (i + 1) * size <= n; ++i) {
      records[i] = ReadMinuteWireRecord(bytes.data() + static_cast<size_t>(i) * size, size);
      records[i].volume = std::max<std::int64_t>(records[i].volume, 0);
      loaded = i + 1;
    }
  }
  if (loaded == 0) {
    records[0] = MinuteRecord{prevClose, 0};
    loaded = 1;
  }
  cursor = loaded - 1;
  lastCumulativeVolume = records[loaded - 1].volume;
  // Cumulative to per-minute, from the newest down; a volume that drops counts as none.
  for (int i = loaded - 1; i >= 1; --i) records[i].volume = std::max<std::int64_t>(records[i].volume - records[i - 1].volume, 0);
  ComputeScale();
}

bool CIntradayChart::LoadIncremental(const CUtf8String& data) {
  const MinuteDataFields fields = ReadMinuteDataFields(data);
  if (!fields.Readable() || capacity == 0) return false;
  const std::vector<unsigned char> bytes = DecodeMinutePayload(fields.payload);
  const int n = static_cast<int>(bytes.size());
  if (n <= 0) return false;
  if (!fields.prevClose.IsEmpty()) prevClose = fields.prevClose.ToInt();

  const int size = fields.RecordSize();
  for (int k = 0, i = loaded; i < totalMinutes + 1 && i < capacity && (k + 1) * size <= n; ++k, ++i) {
    const MinuteRecord wire = ReadMinuteWireRecord(bytes.data() + static_cast<size_t>(k) * size, size);
    const std::int64_t cumulative = std::max<std::int64_t>(wire.volume, 0);
    records[i] = MinuteRecord{wire.price, std::max<std::int64_t>(cumulative - lastCumulativeVolume, 0)};
    lastCumulativeVolume = cumulative;
    loaded = i + 1;
  }
  if (loaded == 0) {
    records[0] = MinuteRecord{prevClose, 0};
    loaded = 1;
  }
  cursor = loaded - 1;
  return true;
}

int CIntradayChart::ClockOf(int m) const { return MinuteClock(m, sessionStarts, sessionLengths, IsDelayed()); }

int CIntradayChart::PriceDecimals(std::int64_t judged) const {
  if (!priceDecimals.IsEmpty()) return priceDecimals.ToInt();
  return judged < 1000000 ? 3 : 2;
}

// ---- Refresh --------------------------------------------------------------------------------

int CIntradayChart::RefreshMode(const CUtf8String& value) {
  if (value.IsEmpty()) return 5;
  const int mode = value.ToInt();
  return mode < 1 || mode > 5 ? 5 : mode;
}

UINT CIntradayChart::RefreshInterval(int mode) {
  static const UINT kIntervals[] = {15000, 30000, 60000, 300000};
  return mode >= 1 && mode <= 4 ? kIntervals[mode - 1] : 0;
}

CUtf8String CIntradayChart::RefreshPath() const {
  return CUtf8String("Data?TP=1&MN=") + CUtf8String::FromInt(loaded) + CUtf8String("&SC=") + code;
}

bool CIntradayChart::RefreshTick(const SYSTEMTIME& now, bool requestPending) {
  if (requestPending) return false;
  const int hhmm = now.wHour * 100 + now.wMinute;
  // A finished day starts over in the morning: the new day from minute 0, its first volume
  // counted from nothing. A day still loading goes on where it stands.
  if (loaded >= totalMinutes && hhmm >= 900 && hhmm <= 1030) {
    loaded = 0;
    cursor = -1;
    lastCumulativeVolume = 0;
  }
  return loaded < totalMinutes;
}
