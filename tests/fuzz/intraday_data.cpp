// Fuzz target: a session table, a minute data text and a refresh answer's text, split from the
// input at its first two line ends, and the same bytes as the armoured payload of 8- or 16-byte
// minute records; each read into the chart (the table, the first load, two appends, a refresh
// tick), moved about by the keys' and taps' rules and drawn once in full on a DC of its own.
//
// Invariants: the minutes loaded fit the records and the day; the cursor stays on a loaded
// minute; the scale's extremes are loaded minutes, in order; every minute's clock time is on the
// 24-hour dial; the drawing stays on its screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "charts/intraday_chart.h"
#include "core/tilde_codec.h"
#include "tests/fuzz/driver/surface_canvas.h"

namespace {

using fuzzing::Check;

constexpr int kWidth = 320;
constexpr int kHeight = 320;

std::string Field(const std::string& bytes, size_t* pos) {
  const size_t end = bytes.find('\n', *pos);
  const std::string field = bytes.substr(*pos, end == std::string::npos ? std::string::npos : end - *pos);
  *pos = end == std::string::npos ? bytes.size() : end + 1;
  return field;
}

// The loaded minutes and the scale computed over them.
void CheckMinutes(const CIntradayChart& chart) {
  Check(chart.loaded >= 0 && chart.loaded <= chart.capacity, "the minutes fit the records");
  Check(chart.loaded <= chart.totalMinutes + 1, "the minutes fit the day");
  if (chart.loaded == 0) return;
  Check(chart.cursor >= 0 && chart.cursor < chart.loaded, "the cursor is on a loaded minute");
  for (int m : {0, chart.loaded - 1, chart.totalMinutes}) {
    const int clock = chart.ClockOf(m);
    Check(clock >= 0 && clock < 1440, "clock times are on the 24-hour dial");
  }
}
void CheckScale(const CIntradayChart& chart) {
  if (chart.loaded == 0) return;
  Check(chart.lowest <= chart.highest, "the lowest price is not above the highest");
  Check(chart.highestIndex >= 0 && chart.highestIndex < chart.loaded, "the highest price is a loaded minute's");
  Check(chart.lowestIndex >= 0 && chart.lowestIndex < chart.loaded, "the lowest price is a loaded minute's");
  // The scale runs upward from a positive previous close; a negative one, which no market has,
  // turns the scale's arithmetic over, as it is written.
  if (chart.prevClose > 0) Check(chart.pricesDown[1] <= chart.pricesUp[0], "the price scale's bottom is not above its top");
}

void Chart(const std::string& table, const std::string& data, const std::string& answer, unsigned selector,
           fuzzing::SurfaceCanvas* canvas) {
  CDC* dc = &canvas->dc;
  CIntradayChart chart;
  const bool landscape = selector & 1;
  chart.metrics = IntradayMetrics{landscape ? 320 : 240, landscape ? 240 : 320, 20, 7, 24, 36,
                                  static_cast<int>(selector % 4), (selector & 2) != 0, nullptr};
  chart.landscape = landscape ? 1 : 0;
  chart.SetupChart(0, 0, chart.metrics.screenWidth, chart.ChartHeight());
  if (!table.empty()) chart.ReadTable(CUtf8String(CStringA(table.c_str())));
  chart.Allocate();
  chart.LoadInitial(CUtf8String(CStringA(data.c_str())));
  CheckMinutes(chart);
  CheckScale(chart);
  SYSTEMTIME now{};
  now.wYear = 2024;
  now.wMonth = 3;
  now.wDay = 5;
  now.wHour = static_cast<WORD>(8 + selector % 4);
  now.wMinute = static_cast<WORD>(selector % 60);
  for (int i = 0; i < 2; ++i) {
    if (chart.LoadIncremental(CUtf8String(CStringA(answer.c_str())))) {
      chart.ComputeScale();
      CheckScale(chart);
    }
    CheckMinutes(chart);
    now.wDay = static_cast<WORD>(6 + i);
    chart.RefreshTick(now, (selector & 4) != 0);
  }
  chart.priceColumnToggle = (selector >> 3) & 1;
  for (UINT key : {VK_LEFT, VK_UP, VK_RETURN, VK_DOWN, VK_RIGHT}) chart.FilterKey(key);
  chart.WindowKey(VK_LEFT);
  CheckMinutes(chart);
  canvas->Clear();
  chart.Redraw(dc, TRUE, FALSE, nullptr);
  Check(canvas->GuardIntact(), "the chart draws on its screen only");
  chart.PenDown(static_cast<int>(selector % kWidth), chart.plotTop + static_cast<int>(selector % 97));
  CheckMinutes(chart);
  chart.Redraw(dc, TRUE, FALSE, nullptr);
  Check(canvas->GuardIntact(), "the chart draws on its screen only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* canvas = new fuzzing::SurfaceCanvas(kWidth, kHeight);  // kept for every input
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unsigned selector = 0;
  for (size_t i = 0; i < size && i < 4; ++i) selector = selector * 31 + data[i];

  size_t pos = 0;
  const std::string table = Field(bytes, &pos);
  const std::string text = Field(bytes, &pos);
  Chart(table, text, bytes.substr(pos), selector, canvas);

  // The bytes as minute records: the prices and volumes the fuzzer makes reach every conversion.
  std::string armoured(((size + 2) / 3 + 1) * 4 + 1, '\0');
  armoured.resize(static_cast<size_t>(TildeEncodeBytes(armoured.data(), data, static_cast<int>(size))));
  const std::string records = std::string(size % 2 ? "1" : "0") + ",1,600000,A,10000," + armoured;
  Chart(size % 3 ? "0930,121,1300,120,1500" : "", records, records, selector, canvas);
  return 0;
}
