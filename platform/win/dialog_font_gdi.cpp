// The dialog font measured by GDI: base units from the real font (average width of the Latin
// letters, character cell height), one font object per face and size for the whole run.
#include <map>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/win/resources.h"

namespace quilla::win::detail {

DialogFont MeasureDialogFontGdi(const std::u16string& face, int points, int dpi) {
  static std::mutex lock;
  static std::map<std::pair<std::u16string, int>, DialogFont> cache;
  const int pt = points > 0 ? points : 9;
  std::lock_guard<std::mutex> guard(lock);
  quilla::gdi::SetScreenDpi(dpi);
  auto key = std::make_pair(face, pt * 1000 + dpi);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  LOGFONT lf{};
  lf.lfHeight = quilla::gdi::PointsToHeight(pt * 10);
  lf.lfWeight = 400;
  for (size_t i = 0; i < face.size() && i + 1 < static_cast<size_t>(LF_FACESIZE); ++i) lf.lfFaceName[i] = face[i];
  DialogFont f;
  f.font = CreateFontIndirect(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = f.font ? SelectObject(dc, f.font) : nullptr;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{0, 0};
  GetTextExtentPoint32(dc, letters, 52, &extent);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  f.baseUnitY = tm.tmHeight > 0 ? tm.tmHeight : 12;
  f.baseUnitX = extent.cx > 0 ? (extent.cx / 26 + 1) / 2 : (f.baseUnitY + 1) / 2;
  if (f.baseUnitX < 1) f.baseUnitX = 1;
  cache[key] = f;
  return f;
}

}  // namespace quilla::win::detail
