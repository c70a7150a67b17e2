// The K-line data text and its bar records.
#include "charts/kline_data.h"

#include <bit>
#include <cstring>
#include <vector>

#include "charts/chart_math.h"
#include "core/tilde_codec.h"

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

float BigEndianFloat(const unsigned char* p) { return std::bit_cast<float>(BigEndian32(p)); }

double BigEndianDouble(const unsigned char* p) {
  const std::uint64_t bits = (static_cast<std::uint64_t>(BigEndian32(p)) << 32) | BigEndian32(p + 4);
  return std::bit_cast<double>(bits);
}

// The next leading field of text: the part before its first ",", which text loses together with
// the comma. An empty field (a leading comma) or a missing comma leaves text as it is.
CUtf8String TakeField(CUtf8String* text) {
  const int comma = text->Find(",");
  if (comma < 1) return CUtf8String();
  CUtf8String field = text->Substring(0, comma);
  text->Delete(0, comma + 1);
  return field;
}

}  // namespace

int KLineRecordSize(int format) { return format == 0 ? 28 : 36; }

KLineWireRecord ReadKLineWireRecord(const unsigned char* bytes, int format) {
  KLineWireRecord r;
  r.date = static_cast<int>(BigEndian32(bytes));
  r.open = BigEndianFloat(bytes + 4);
  r.high = BigEndianFloat(bytes + 8);
  r.low = BigEndianFloat(bytes + 12);
  r.close = BigEndianFloat(bytes + 16);
  if (format == 0) {
    r.amount = BigEndianFloat(bytes + 20);
    r.volume = BigEndianFloat(bytes + 24);
  } else {
    r.amount = BigEndianDouble(bytes + 20);
    r.volume = BigEndianDouble(bytes + 28);
  }
  return r;
}

int KLinePrice(float value) {
  // The product stays a single: 0.251f * 1000 is 250.99998, so the price reads 250.
  volatile float product = value * 1000.0f;
  return charts::SaturateToInt(static_cast<double>(product));
}

KLineBar KLineBarFromRecord(const KLineWireRecord& record) {
  KLineBar bar;
  bar.date = record.date;
  bar.open = KLinePrice(record.open);
  bar.high = KLinePrice(record.high);
  bar.low = KLinePrice(record.low);
  bar.close = KLinePrice(record.close);
  bar.amount = charts::SaturateToInt64(record.amount);
  bar.volume = charts::SaturateToInt64(record.volume);
  return bar;
}

int ParseKLineDataText(const CUtf8String& data, KLineBarArray* bars, CUtf8String* code, CUtf8String* name) {
  CUtf8String text = data;
  const CUtf8String fmt = TakeField(&text);
  TakeField(&text);  // t1: only its presence matters (an empty one leaves code and name empty)
  const CUtf8String codeField = TakeField(&text);
  const CUtf8String nameField = TildeDecode(TakeField(&text));
  *code = codeField;
  *name = nameField;
  if (fmt.IsEmpty() || codeField.IsEmpty() || nameField.IsEmpty()) return 0;

  // The format is kept in 16 bits (65536 reads as 0); the text's value saturates at the int range.
  const int format = static_cast<std::int16_t>(static_cast<std::uint16_t>(fmt.ToInt() & 0xFFFF));
  const int recordSize = KLineRecordSize(format);

  const int length = text.GetLength();
  std::vector<unsigned char> bytes(static_cast<size_t>(TildeDecodedSize(length)) + 1, 0);
  const int n = TildeDecodeBytes(bytes.data(), text.GetString(), length);
  if (n <= 0) return n < 0 ? 0 : n;

  const int records = n / recordSize;
  const int skipped = records > KLINE_MAX_BARS ? records - KLINE_MAX_BARS : 0;
  for (int r = skipped; r < records; ++r) {
    const KLineWireRecord record = ReadKLineWireRecord(bytes.data() + static_cast<size_t>(r) * recordSize, format);
    bars->Add(new KLineBar(KLineBarFromRecord(record)));
  }
  return n;
}

void DeleteKLineBars(KLineBarArray* bars) {
  for (int i = 0; i < bars->GetSize(); ++i) delete (*bars)[i];
  bars->RemoveAll();
}

CString KLineDateText(int date) {
  CString text;
  text.Format(u"%ld", static_cast<long>(date));
  if (text.GetLength() <= 7) text.Insert(0, u"0");
  return text;
}
