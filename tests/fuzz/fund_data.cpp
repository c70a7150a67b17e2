// Fuzz target: a fund data text from a server through the fund chart form: read as the form
// reads its page, laid out and scaled, the chart drawn, then a tap and a key on the cursor and
// one more drawing. The first byte chooses the page type, the screen and where the tap goes; the rest is
// the data text. The series never hold more than their capacity, the scale's levels rise, and
// the cursor is drawn only on a point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "charts/fund_form.h"
#include "core/page.h"
#include "core/variable_store.h"
#include "platform/afx.h"
#include "platform/win/host.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void SetScreen(int width, int height) {
  static int current = 0;
  if (current == width * 10000 + height) return;
  current = width * 10000 + height;
  quilla::win::InitScreen(width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int choice = data[0];
  SetScreen((choice & 2) != 0 ? 480 : 240, (choice & 2) != 0 ? 640 : 320);
  // One form for the run (a window per input would only repeat its set-up): each input is read
  // into a new model, as the form reads its page when it opens.
  static CChartPage page(CUtf8String("FUND"));
  static CJJCustomForm* form = [] {
    quilla::win::BindUiThread();
    // The form sets "_ScrollText"; the program empties the store when it ends, and so does this.
    std::atexit(ClearVariables);
    page.pageType = kFundValuePage;
    auto* f = new CJJCustomForm;
    f->m_pPage = &page;
    Check(f->Create(105) != FALSE);
    return f;
  }();
  page.pageType = (choice & 1) != 0 ? kFundReturnPage : kFundValuePage;
  form->m_model = FundModel();
  form->m_cursor = FundCursor();
  form->m_model.ReadDataText(CUtf8String(CStringA(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1))),
                             page.pageType);
  form->RelayoutChart();
  const FundModel& m = form->m_model;
  Check(m.count >= 0 && m.count <= kFundCapacity);
  for (int i = 0; i + 1 < kFundRows; ++i) Check(m.level[i] <= m.level[i + 1]);
  form->DrawFundChart();

  const FundLayout& l = form->m_layout;
  const int x = l.plotLeft + (choice >> 2) * l.plotWidth / 63;
  form->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, l.plotTop + l.plotHeight / 2));
  form->SendMessage(WM_KEYDOWN, (choice & 4) != 0 ? VK_LEFT : VK_UP, 0);
  const int drawn = form->m_cursor.DrawIndex(m.count);
  Check(drawn == -1 ? m.count == 0 : drawn >= 0 && drawn < m.count);
  form->DrawFundChart();
  return 0;
}
