// The image form: the picture of a type 18 page loaded through a temporary file, its view and
// scroll bars, keys and drags.
#include "forms/image_form.h"

#include <algorithm>
#include <cstdlib>

#include "core/skin.h"
#include "core/tilde_codec.h"
#include "forms/form_host.h"
#include "platform/gdi/memory_dc.h"

namespace {

const char16_t kTempImageName[] = u"TempImage.png";

}  // namespace

// ---- Rules --------------------------------------------------------------------------------

namespace imageform {

std::vector<unsigned char> DecodeImageData(const CUtf8String& data) {
  const CUtf8String text = CUtf8String("~") + data;
  const int length = text.GetLength();
  std::vector<unsigned char> bytes(static_cast<size_t>(TildeDecodedSize(length)));
  const int count = TildeDecodeBytes(bytes.data(), text.GetString(), length);
  // Four symbols carry three bytes; a short last group carries no padding bytes.
  const int symbols = length - 2;
  const int exact = symbols > 0 ? static_cast<int>(static_cast<long long>(symbols) * 3 / 4) : 0;
  bytes.resize(static_cast<size_t>(std::clamp(count, 0, exact)));
  return bytes;
}

CString TempImagePath(const CString& imageFolder) {
  CString folder = imageFolder;
  while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == u'\\' || folder[folder.GetLength() - 1] == u'/'))
    folder = folder.Left(folder.GetLength() - 1);
  return folder + u"\\" + kTempImageName;
}

LoadResult LoadPicture(const CString& imageFolder, const std::vector<unsigned char>& bytes, HBITMAP* picture) {
  *picture = nullptr;
  const CString path = TempImagePath(imageFolder);
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return LoadResult::CannotCreate;
  bool written = true;
  try {
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
  } catch (const CFileException&) {
    written = false;
  }
  if (written) *picture = ::SHLoadImageFile(path);
  if (file.IsOpen()) {
    try {
      file.Close();
    } catch (const CFileException&) {
    }
  }
  ::DeleteFile(path);
  return *picture != nullptr ? LoadResult::Loaded : LoadResult::NotAPicture;
}

ScrollLayout LayoutScroll(const Metrics& m) {
  ScrollLayout out;
  const int between = m.clientHeight - m.titleBarHeight - m.buttonBarHeight - m.bottomBarHeight;
  if (m.pictureWidth > m.clientWidth) {
    out.horizontal = true;
    out.hMax = m.pictureWidth - m.clientWidth + kBarThickness;
    const int top = m.clientHeight - m.bottomBarHeight - m.buttonBarHeight - kBarThickness;
    out.hBar = RECT{0, top, m.clientWidth - 22, top + kBarThickness};
  }
  if (m.pictureHeight > between) {
    out.vertical = true;
    out.vMax = m.pictureHeight - between + kBarThickness;
    out.vBar = RECT{m.clientWidth - kBarThickness, m.titleBarHeight, m.clientWidth,
                    m.clientHeight - m.buttonBarHeight - m.bottomBarHeight - kBarThickness};
  }
  return out;
}

RECT ViewRect(const Metrics& m, bool horizontalBar, bool verticalBar) {
  int height = m.clientHeight - m.titleBarHeight - m.bottomBarHeight - m.buttonBarHeight;
  if (horizontalBar) height -= kBarThickness;
  int width = m.clientWidth;
  if (verticalBar) width -= kBarThickness;
  return RECT{0, m.titleBarHeight, std::max(0, width), m.titleBarHeight + std::max(0, height)};
}

POINT PictureOrigin(int viewWidth, int viewHeight, int pictureWidth, int pictureHeight, int hPos, int vPos) {
  if (pictureWidth < viewWidth && pictureHeight < viewHeight)
    return POINT{(viewWidth - pictureWidth) / 2, (viewHeight - pictureHeight) / 2};
  return POINT{-hPos, -vPos};
}

int ScrollPosition(UINT code, int thumb, int pos, int minPos, int maxPos) {
  switch (code) {
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      return pos < maxPos ? pos + 1 : pos;
    case SB_LINEUP:
    case SB_PAGEUP:
      return pos > minPos ? pos - 1 : pos;
    case SB_THUMBPOSITION:
      if (thumb > maxPos) return maxPos;
      return thumb >= minPos ? thumb : pos;
    default:
      return pos;
  }
}

POINT DragMovement(int dx, int dy) {
  if (std::abs(dx) < std::abs(dy)) return POINT{0, dy};
  return POINT{dx, 0};
}

}  // namespace imageform

// ---- The form -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CImageForm, CPageForm)

BEGIN_MESSAGE_MAP(CImageForm, CPageForm)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CImageForm::CImageForm(CWnd* parent) : CPageForm(IDD_IMAGE_FORM, parent) {
  m_buttonBarHeight = 0;
  m_options.favouritesLabel = CUtf8String("自选股");
  m_options.favouritesQxrParam = false;
  m_options.tradingLogonParam = false;
  m_options.marketDefaultPageParam = false;
  m_options.barTitleUncut = true;
  m_options.barTitleHalfWidth = true;
}

CImageForm::~CImageForm() = default;

int CImageForm::ButtonBarBottom() const { return ::GetSystemMetrics(SM_CYSCREEN); }

BOOL CImageForm::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);
  ::SipShowIM(SIPF_OFF);
  HideShellBars();
  SetWindowText(u"Taviro");
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  MoveWindow(0, 0, screenWidth, ::GetSystemMetrics(SM_CYSCREEN), TRUE);
  m_screenWidth = screenWidth;

  if (CDC* dc = GetDC()) {
    CRect middle(0, 0, 0, 0);
    dc->DrawText(u"中", &middle, DT_CALCRECT | DT_SINGLELINE);
    const int h = middle.Height();
    if (m_pPage != nullptr && m_pPage->GetActionCount() > 0) m_buttonBarHeight = h + 4 > 20 ? (h + 4) * 3 / 2 : 20;
    m_halfTextHeight = (h + 1) / 2;
    ReleaseDC(dc);
  }
  MeasureBars();

  LoadPagePicture();
  BuildButtonBar();
  LayoutScrollBars();

  TakeTicker();
  m_initialised = TRUE;
  return TRUE;
}

void CImageForm::LoadPagePicture() {
  auto* page = dynamic_cast<CDataPage*>(m_pPage);
  if (page == nullptr) return;
  HBITMAP picture = nullptr;
  const imageform::LoadResult result =
      imageform::LoadPicture(FormHost().ImageFolder(), imageform::DecodeImageData(page->data), &picture);
  if (result == imageform::LoadResult::CannotCreate) {
    MessageBox(u"打开文件错误！");
    return;
  }
  if (picture == nullptr) return;
  m_picture.Attach(picture);
  BITMAP bm{};
  m_picture.GetBitmap(&bm);
  m_pictureWidth = bm.bmWidth;
  m_pictureHeight = bm.bmHeight;
}

imageform::Metrics CImageForm::CurrentMetrics() const {
  CRect client;
  GetClientRect(&client);
  imageform::Metrics m;
  m.clientWidth = client.Width();
  m.clientHeight = client.Height();
  m.titleBarHeight = m_titleBarHeight;
  m.bottomBarHeight = m_bottomBarHeight;
  m.buttonBarHeight = m_buttonBarHeight;
  m.pictureWidth = m_pictureWidth;
  m.pictureHeight = m_pictureHeight;
  return m;
}

BOOL CImageForm::HasHorizontalBar() const { return m_hBar.GetSafeHwnd() != nullptr && m_hBar.IsWindowVisible(); }
BOOL CImageForm::HasVerticalBar() const { return m_vBar.GetSafeHwnd() != nullptr && m_vBar.IsWindowVisible(); }

void CImageForm::LayoutScrollBars() {
  if (m_picture.GetSafeHandle() == nullptr) return;
  const imageform::ScrollLayout layout = imageform::LayoutScroll(CurrentMetrics());
  auto place = [this](CScrollBar& bar, bool needed, DWORD style, const RECT& rect, UINT id, int maxPos, int* pos,
                      int* max) {
    *pos = 0;
    if (!needed) {
      // After a turn a picture that now fits shows from its start without the bar.
      *max = 0;
      if (bar.GetSafeHwnd() != nullptr) bar.ShowWindow(SW_HIDE);
      return;
    }
    *max = maxPos;
    if (bar.GetSafeHwnd() == nullptr) {
      bar.Create(WS_CHILD | style, rect, this, id);
    } else {
      bar.MoveWindow(&rect);
    }
    bar.SetScrollRange(0, maxPos);
    bar.SetScrollPos(0);
    bar.ShowWindow(SW_SHOW);
  };
  place(m_hBar, layout.horizontal, SBS_HORZ | SBS_BOTTOMALIGN, layout.hBar, ID_IMAGE_HSCROLL, layout.hMax, &m_hPos,
        &m_hMax);
  place(m_vBar, layout.vertical, SBS_VERT | SBS_RIGHTALIGN, layout.vBar, ID_IMAGE_VSCROLL, layout.vMax, &m_vPos,
        &m_vMax);
}

void CImageForm::BlitVisible() {
  if (m_picture.GetSafeHandle() == nullptr) return;
  const CRect view = imageform::ViewRect(CurrentMetrics(), HasHorizontalBar() != FALSE, HasVerticalBar() != FALSE);
  if (view.Width() <= 0 || view.Height() <= 0) return;
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  CMemoryDC memory(dc, view.Width(), view.Height());
  CDC source;
  if (memory.IsOpen() && source.CreateCompatibleDC(dc)) {
    memory.FillSolidRect(0, 0, view.Width(), view.Height(), RGB(255, 255, 255));
    CBitmap* oldPicture = source.SelectObject(&m_picture);
    const POINT origin = imageform::PictureOrigin(view.Width(), view.Height(), m_pictureWidth, m_pictureHeight,
                                                  m_hStep * m_hPos, m_vStep * m_vPos);
    if (origin.x >= 0 && origin.y >= 0) {
      memory.BitBlt(origin.x, origin.y, m_pictureWidth, m_pictureHeight, &source, 0, 0, SRCCOPY);
    } else {
      // The view-sized part from the scroll position; past the picture's edge the view stays white.
      memory.BitBlt(0, 0, view.Width(), view.Height(), &source, -origin.x, -origin.y, SRCCOPY);
    }
    source.SelectObject(oldPicture);
    memory.CopyTo(dc, view.left, view.top);
  }
  ReleaseDC(dc);
}

BOOL CImageForm::MoveBar(CScrollBar& bar, int& pos, int minPos, int maxPos, int delta) {
  if (bar.GetSafeHwnd() == nullptr || !bar.IsWindowVisible()) return FALSE;
  const int next = pos + delta;
  if (next < minPos || next > maxPos) return FALSE;
  pos = next;
  bar.SetScrollPos(pos);
  return TRUE;
}

BOOL CImageForm::PreTranslateMessage(MSG* msg) {
  // The arrow keys of this form's own windows (not those of a dialog it opened).
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    BOOL moved = FALSE;
    switch (msg->wParam) {
      case VK_LEFT: moved = MoveBar(m_hBar, m_hPos, m_hMin, m_hMax, -1); break;
      case VK_RIGHT: moved = MoveBar(m_hBar, m_hPos, m_hMin, m_hMax, 1); break;
      case VK_UP: moved = MoveBar(m_vBar, m_vPos, m_vMin, m_vMax, -1); break;
      case VK_DOWN: moved = MoveBar(m_vBar, m_vPos, m_vMin, m_vMax, 1); break;
      default: return CPageForm::PreTranslateMessage(msg);
    }
    if (moved) BlitVisible();
    return TRUE;
  }
  return CPageForm::PreTranslateMessage(msg);
}

void CImageForm::ScrollOneBar(CScrollBar& bar, int& pos, int minPos, int maxPos, UINT code, UINT thumb) {
  if (bar.GetSafeHwnd() == nullptr) return;
  const int next = imageform::ScrollPosition(code, static_cast<int>(thumb), pos, minPos, maxPos);
  if (next == pos) return;
  pos = next;
  bar.SetScrollPos(pos);
  BlitVisible();
}

void CImageForm::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  ScrollOneBar(m_hBar, m_hPos, m_hMin, m_hMax, code, pos);
  CPageForm::OnHScroll(code, pos, bar);
}

void CImageForm::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  ScrollOneBar(m_vBar, m_vPos, m_vMin, m_vMax, code, pos);
  CPageForm::OnVScroll(code, pos, bar);
}

void CImageForm::OnLButtonDown(UINT flags, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
  m_penPoint = point;
  CPageForm::OnLButtonDown(flags, point);
}

void CImageForm::OnMouseMove(UINT flags, CPoint point) {
  if ((flags & MK_LBUTTON) != 0) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const POINT move = imageform::DragMovement(cursor.x - m_penPoint.x, cursor.y - m_penPoint.y);
    m_penPoint = cursor;
    const BOOL horizontal = HasHorizontalBar();
    const BOOL vertical = HasVerticalBar();
    if (horizontal) {
      m_hPos = std::clamp(m_hPos - move.x, m_hMin, m_hMax);
      m_hBar.SetScrollPos(m_hPos);
    }
    if (vertical) {
      m_vPos = std::clamp(m_vPos - move.y, m_vMin, m_vMax);
      m_vBar.SetScrollPos(m_vPos);
    }
    if (horizontal || vertical) BlitVisible();
  }
  CPageForm::OnMouseMove(flags, point);
}

void CImageForm::OnLButtonUp(UINT flags, CPoint point) {
  HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
  CPageForm::OnLButtonUp(flags, point);
}

void CImageForm::OnPaint() {
  CPaintDC paint(this);
  if (CDC* dc = GetDC()) {
    DrawBars(dc);
    ReleaseDC(dc);
  }
  BlitVisible();
}

void CImageForm::OnSize(UINT type, int cx, int cy) {
  CPageForm::OnSize(type, cx, cy);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  if (!m_initialised || screenWidth == m_screenWidth) return;
  HideShellBars();
  m_screenWidth = screenWidth;
  // The bars and the buttons follow the turned screen.
  BuildButtonBar();
  LayoutScrollBars();
  Invalidate();
}

void CImageForm::OnDestroy() {
  CPageForm::OnDestroy();
  ReleaseTicker();
}
