// The soft keyboard: key geometry, painting, pen input and typing into the focused edit.
#include "forms/key_child_dialog.h"

#include <algorithm>

#include "core/skin.h"
#include "platform/gdi/memory_dc.h"

namespace {

constexpr int kMinKeyUnit = 20;
constexpr BYTE kBackspaceScan = 83;

constexpr COLORREF kKeyPen = 0xF2F2F2;
constexpr COLORREF kKeyFill = 0x01048A;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

const char16_t* const kLabels[KEYCHILD_KEY_COUNT] = {
    u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0", u"<--",                  // 0-10
    u"Q", u"W", u"E", u"R", u"T", u"Y", u"U", u"I", u"O", u"P",                          // 11-20
    u"A", u"S", u"D", u"F", u"G", u"H", u"J", u"K", u"L",                                // 21-29
    u"Z", u"X", u"C", u"V", u"B", u"N", u"M", u".",                                      // 30-37
    u"▼", u"▲", u"A",                                                                    // 38-40
};

// The typing rows: first key, number of keys.
struct Row {
  int first;
  int count;
};
constexpr Row kRows[4] = {{0, 11}, {11, 10}, {21, 9}, {30, 8}};

}  // namespace

CString KeyChildLabel(int key) {
  if (key < 0 || key >= KEYCHILD_KEY_COUNT) return CString();
  return CString(kLabels[key]);
}

RECT KeyChildKeyRect(int key, int screenWidth, int keyUnit, int keyboardHeight, BOOL collapsed) {
  RECT r = {0, 0, 0, 0};
  const int u = keyUnit;
  const int width = collapsed ? u : screenWidth;
  const int height = collapsed ? 2 * u + 5 : keyboardHeight;
  if (key == KEYCHILD_FOLD) {
    SetRect(&r, width - u + 3, height - u + 3, width - 3, height - 3);
    return r;
  }
  if (key == KEYCHILD_TOGGLE) {
    SetRect(&r, width - u + 3, height - 2 * u - 2, width - 3, height - u - 8);
    return r;
  }
  if (collapsed || key < 0 || key > KEYCHILD_LAST_TYPING_KEY) return r;
  const int c = (screenWidth - u) / 11;
  const int rowHeight = height / 4;
  for (int row = 0; row < 4; ++row) {
    const int k = key - kRows[row].first;
    if (k < 0 || k >= kRows[row].count) continue;
    int offset = 0;
    if (row == 1) offset = (screenWidth - u) / 22;
    if (row == 2) offset = c;
    if (row == 3) offset = 3 * c / 2;
    SetRect(&r, offset + c * k + 2, rowHeight * row + 2, offset + c * (k + 1) - 2, rowHeight * (row + 1) - 2);
    break;
  }
  return r;
}

BEGIN_MESSAGE_MAP(CKeyChildDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CKeyChildDlg::CKeyChildDlg(CWnd* parent) : CDialog(IDD_KEYCHILD, parent) {}

BOOL CKeyChildDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  {
    CClientDC dc(this);
    if (dc.GetSafeHdc() != nullptr) {
      CRect text(0, 0, 0, 0);
      dc.DrawText(CString(u"中"), &text, DT_CALCRECT | DT_SINGLELINE);
      const int h = text.Height();
      if (kMinKeyUnit < h + 4) m_keyUnit = (h + 4) * 3 / 2;
    }
  }

  CRect parent(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  if (CWnd* p = GetParent()) p->GetClientRect(&parent);
  m_keyboardHeight = parent.Height() / 3;
  const int a = parent.bottom;
  const int b = parent.right + parent.bottom - ::GetSystemMetrics(SM_CYSCREEN);
  m_parentHeightPortrait = std::max(a, b);
  m_parentHeightLandscape = std::min(a, b);

  const SIZE title = BitmapSize(GetSkinImage(u"top0.png"));
  const SIZE bottom = BitmapSize(GetSkinImage(u"btbg.png"));
  m_titleBarHeight = title.cy;
  m_titleImageWidth = title.cx;
  m_bottomBarHeight = bottom.cy;
  m_bottomImageWidth = bottom.cx;

  SetWindowPos(&wndTopMost, parent.left, parent.bottom - m_keyboardHeight - m_bottomBarHeight - m_keyUnit - 2,
               parent.Width(), m_keyboardHeight, SWP_SHOWWINDOW);
  return FALSE;  // the focus stays in the form's edit control
}

int CKeyChildDlg::ParentHeight() const {
  return ::GetSystemMetrics(SM_CXSCREEN) < ::GetSystemMetrics(SM_CYSCREEN) ? m_parentHeightPortrait
                                                                          : m_parentHeightLandscape;
}

void CKeyChildDlg::PlaceOverParent() {
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  const int u = m_keyUnit;
  const int hp = ParentHeight();
  if (m_collapsed)
    MoveWindow(screen - u, hp - 3 * u - m_bottomBarHeight - 7, u, 3 * u);
  else
    MoveWindow(0, hp - m_keyboardHeight - m_bottomBarHeight - m_keyUnit - 2, screen, m_keyboardHeight);
  Invalidate();
}

RECT CKeyChildDlg::GetKeyRect(int key) const {
  return KeyChildKeyRect(key, ::GetSystemMetrics(SM_CXSCREEN), m_keyUnit, m_keyboardHeight, m_collapsed != 0);
}

void CKeyChildDlg::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  CMemoryDC memory(&paint, width, height);
  if (!memory.IsOpen()) {
    m_pressedKey = -1;
    return;
  }
  memory.FillSolidRect(0, 0, width, height, kBlack);
  CPen pen(PS_SOLID, 1, kKeyPen);
  CBrush brush(kKeyFill);
  CPen* oldPen = memory.SelectObject(&pen);
  CBrush* oldBrush = memory.SelectObject(&brush);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(kWhite);

  auto drawKey = [&](int key, const CString& label) {
    CRect r = GetKeyRect(key);
    memory.RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
    memory.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  };
  drawKey(KEYCHILD_TOGGLE, KeyChildLabel(KEYCHILD_TOGGLE));
  if (m_collapsed) {
    drawKey(KEYCHILD_FOLD, KeyChildLabel(39));
  } else {
    for (int i = 0; i <= KEYCHILD_FOLD; ++i) drawKey(i, KeyChildLabel(i));
  }

  memory.SelectObject(oldBrush);
  memory.SelectObject(oldPen);
  memory.CopyTo(&paint, 0, 0);
  m_pressedKey = -1;
}

void CKeyChildDlg::InvertKey(int key) {
  const RECT r = GetKeyRect(key);
  CClientDC dc(this);
  if (dc.GetSafeHdc() != nullptr) dc.InvertRect(&r);
}

void CKeyChildDlg::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  if (m_pressedKey >= 0) {
    InvertKey(m_pressedKey);
    m_pressedKey = -1;
  }
  int hit = -1;
  RECT r = GetKeyRect(KEYCHILD_TOGGLE);
  if (::PtInRect(&r, point)) {
    hit = KEYCHILD_TOGGLE;
  } else {
    for (int i = 0; i <= KEYCHILD_FOLD; ++i) {
      r = GetKeyRect(i);
      if (::PtInRect(&r, point)) {
        hit = i;
        break;
      }
    }
  }
  if (hit < 0) return;
  m_pressedKey = hit;
  PressKey(hit);
  if (m_hWnd != nullptr) InvertKey(hit);
}

void CKeyChildDlg::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  if (m_pressedKey < 0) return;
  InvertKey(m_pressedKey);
  m_pressedKey = -1;
}

void CKeyChildDlg::PressKey(int key) {
  if (key < 0 || key >= KEYCHILD_KEY_COUNT || key == 39) return;
  if (key == KEYCHILD_TOGGLE) {
    m_toggled = !m_toggled;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYBOARD_TOGGLED, 0, 0);
    return;
  }
  if (key == KEYCHILD_BACKSPACE) {
    // The edit control with the focus deletes the character before its caret.
    ::keybd_event(static_cast<BYTE>(VK_BACK), kBackspaceScan, 0, 0);
    ::keybd_event(static_cast<BYTE>(VK_BACK), kBackspaceScan, KEYEVENTF_KEYUP, 0);
    return;
  }
  if (key <= KEYCHILD_LAST_TYPING_KEY) {
    TypeIntoFocus(KeyChildLabel(key));
    return;
  }
  // The fold key.
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  const int u = m_keyUnit;
  const int hp = ParentHeight();
  if (!m_collapsed) {
    m_collapsed = 1;
    MoveWindow(screen - u, hp - 3 * u - m_bottomBarHeight - 7, u, 2 * u + 5);
  } else {
    m_collapsed = 0;
    MoveWindow(0, hp - m_keyboardHeight - m_bottomBarHeight - m_keyUnit - 2, screen, m_keyboardHeight);
  }
  Invalidate();
}

void CKeyChildDlg::TypeIntoFocus(const CString& label) {
  CWnd* focus = CWnd::FromHandle(::GetFocus());
  if (focus == nullptr || !focus->IsKindOf(RUNTIME_CLASS(CEdit))) return;
  auto* edit = static_cast<CEdit*>(focus);
  const DWORD style = edit->GetStyle();
  if (style & ES_READONLY) return;  // a read-only text is not the user's to change
  if ((style & ES_NUMBER) && label == u".") return;

  CString text;
  edit->GetWindowText(text);
  int start = 0;
  int end = 0;
  edit->GetSel(start, end);
  const int length = text.GetLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  const CString typed = text.Left(start) + label + text.Mid(end);
  // A key that does not fit is refused whole: cutting at the limit would drop the end of the
  // text behind the caret.
  if (typed.GetLength() > static_cast<int>(edit->GetLimitText())) return;
  edit->SetWindowText(typed);
  const int caret = start + label.GetLength();
  edit->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), caret);
  edit->SendMessage(EM_SCROLLCARET, 0, 0);
}
