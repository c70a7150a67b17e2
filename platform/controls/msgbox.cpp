// MessageBox: a modal box with the buttons and icon its flags ask for. A result the script
// set in advance (its `answer`) closes it; the device log records text, caption and result.
#include <algorithm>

#include "platform/controls/internal.h"
#include "platform/device.h"
#include "platform/unicode.h"
#include "platform/win/app.h"

namespace quilla::controls {
namespace {

struct BoxData : ControlData {
  std::u16string text;
  UINT type = 0;
  std::vector<int> buttons;
  int result = 0;
};

std::vector<int> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

const char16_t* ButtonText(int id) {
  switch (id) {
    case IDOK: return u"确定";
    case IDCANCEL: return u"取消";
    case IDABORT: return u"中止";
    case IDRETRY: return u"重试";
    case IDIGNORE: return u"忽略";
    case IDYES: return u"是";
    case IDNO: return u"否";
    default: return u"";
  }
}

// The answer Escape gives: Cancel or No where the box has one, else its only button.
int EscapeResult(const BoxData& d) {
  for (int id : {IDCANCEL, IDNO})
    if (std::find(d.buttons.begin(), d.buttons.end(), id) != d.buttons.end()) return id;
  return d.buttons.size() == 1 ? d.buttons[0] : 0;
}

std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : quilla::unicode::Utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int TitleHeight() { return Scaled(22); }
int Pad() { return Scaled(8); }
int IconSize() { return Scaled(24); }
int ButtonHeight() { return Scaled(24); }
int ButtonWidth() { return Scaled(56); }

void PaintBox(HWND h, BoxData& d) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  if (!dc) return;
  RECT c{};
  ::GetClientRect(h, &c);
  FillSolid(dc, c, kWhite);
  FrameSolid(dc, c, kBlack);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(h));
  ::SetBkMode(dc, TRANSPARENT);
  RECT title{1, 1, c.right - 1, TitleHeight()};
  FillSolid(dc, title, kHighlight);
  ::SetTextColor(dc, kHighlightText);
  std::u16string caption(static_cast<size_t>(::GetWindowTextLength(h)) + 1, u'\0');
  caption.resize(static_cast<size_t>(::GetWindowText(h, caption.data(), static_cast<int>(caption.size()))));
  RECT tr = title;
  tr.left += Pad();
  ::DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  int textLeft = Pad();
  const UINT icon = d.type & MB_ICONMASK;
  if (icon) {
    const RECT ir{Pad(), TitleHeight() + Pad(), Pad() + IconSize(), TitleHeight() + Pad() + IconSize()};
    const COLORREF color = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(220, 160, 0) : kHighlight;
    HBRUSH brush = ::CreateSolidBrush(color);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, ir.left, ir.top, ir.right, ir.bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
    const char16_t* glyph = icon == MB_ICONQUESTION ? u"?" : icon == MB_ICONASTERISK ? u"i" : icon == MB_ICONHAND ? u"×" : u"!";
    ::SetTextColor(dc, kWhite);
    RECT gr = ir;
    ::DrawText(dc, glyph, -1, &gr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    textLeft += IconSize() + Pad();
  }
  ::SetTextColor(dc, kBlack);
  RECT body{textLeft, TitleHeight() + Pad(), c.right - Pad(), c.bottom - ButtonHeight() - 2 * Pad()};
  ::DrawText(dc, d.text.c_str(), static_cast<int>(d.text.size()), &body, DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(h, &ps);
}

}  // namespace

LRESULT MessageBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxData* d = DataOf<BoxData>(h);
  if (!d) return ::DefWindowProc(h, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintBox(h, *d);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (std::find(d->buttons.begin(), d->buttons.end(), id) != d->buttons.end()) d->result = id;
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && EscapeResult(*d)) d->result = EscapeResult(*d);
      if (wParam == VK_RETURN) {
        HWND focus = ::GetFocus();
        const int id = focus && ::GetParent(focus) == h ? ::GetDlgCtrlID(focus) : 0;
        d->result = id ? id : d->buttons.front();
      }
      return 0;
    case WM_CLOSE:
      if (EscapeResult(*d)) d->result = EscapeResult(*d);
      return 0;
    default:
      return ::DefWindowProc(h, message, wParam, lParam);
  }
}

}  // namespace quilla::controls

using namespace quilla::controls;

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  EnsureClasses();
  const std::u16string body = text ? text : u"";
  const std::u16string title = caption ? caption : u"Error";
  if (!owner) owner = ::GetActiveWindow();
  // The owner of a child window is its top-level window.
  while (owner && (::GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);

  HFONT font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  const std::vector<int> buttons = ButtonsFor(type);
  const int width = std::min(cx, std::max(cx * 9 / 10, static_cast<int>(buttons.size()) * (ButtonWidth() + Pad()) + Pad()));
  const int textLeft = Pad() + ((type & MB_ICONMASK) ? IconSize() + Pad() : 0);
  int textHeight = 0;
  {
    MeasureDC m(font);
    RECT r{0, 0, std::max(1, width - textLeft - Pad()), 0};
    ::DrawText(m.dc(), body.c_str(), static_cast<int>(body.size()), &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    textHeight = std::max<int>(r.bottom - r.top, (type & MB_ICONMASK) ? IconSize() : 0);
  }
  const int height = std::min(cy, TitleHeight() + Pad() + textHeight + Pad() + ButtonHeight() + Pad());
  HWND box = ::CreateWindowEx(WS_EX_TOPMOST, kMessageBoxClass, title.c_str(), WS_POPUP | WS_BORDER, (cx - width) / 2,
                              (cy - height) / 2, width, height, owner, nullptr, nullptr, nullptr);
  if (!box) return 0;
  BoxData* d = DataOf<BoxData>(box);
  d->text = body;
  d->type = type;
  d->buttons = buttons;
  ::SendMessage(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  const int n = static_cast<int>(buttons.size());
  const int rowWidth = n * ButtonWidth() + (n - 1) * Pad();
  HWND defButton = nullptr;
  const size_t defIndex = std::min<size_t>(static_cast<size_t>((type & MB_DEFMASK) >> 8), buttons.size() - 1);
  for (int i = 0; i < n; ++i) {
    HWND b = ::CreateWindowEx(0, WC_BUTTON, ButtonText(buttons[static_cast<size_t>(i)]),
                              WS_CHILD | WS_VISIBLE | (static_cast<size_t>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                              (width - rowWidth) / 2 + i * (ButtonWidth() + Pad()), height - Pad() - ButtonHeight(),
                              ButtonWidth(), ButtonHeight(), box,
                              reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[static_cast<size_t>(i)])),
                              nullptr, nullptr);
    if (b) ::SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (static_cast<size_t>(i) == defIndex) defButton = b;
  }

  HWND oldFocus = ::GetFocus();
  const bool disabledOwner = owner && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);
  ::ShowWindow(box, SW_SHOW);
  if (defButton) ::SetFocus(defButton);

  bool quit = false;
  int quitCode = 0;
  int result = 0;
  while (::IsWindow(box)) {
    if (std::optional<int> answer = quilla::win::TakePendingMessageBoxAnswer()) {
      if (std::find(buttons.begin(), buttons.end(), *answer) != buttons.end()) {
        result = *answer;
        break;
      }
    }
    if (DataOf<BoxData>(box)->result) {
      result = DataOf<BoxData>(box)->result;
      break;
    }
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    const bool mine = msg.hwnd == box || (msg.hwnd && ::GetParent(msg.hwnd) == box);
    if (mine && msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
      ::SendMessage(box, WM_KEYDOWN, msg.wParam, msg.lParam);
      continue;
    }
    if (mine) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      PumpMessage(msg);
    }
  }
  if (!result) {
    BoxData probe;
    probe.buttons = buttons;
    result = EscapeResult(probe) ? EscapeResult(probe) : buttons.front();
  }
  if (disabledOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (::IsWindow(box)) ::DestroyWindow(box);
  if (oldFocus && ::IsWindow(oldFocus)) ::SetFocus(oldFocus);
  quilla::device::Log("message-box " + Quoted(body) + " " + Quoted(title) + " -> " + quilla::win::ResultName(result));
  if (quit) PostQuitMessage(quitCode);
  return result;
}

namespace {
// The class library's boxes are captioned with the application's name.
LPCWSTR AppCaption(LPCWSTR caption) {
  if (caption) return caption;
  const CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : nullptr;
}
}  // namespace

int MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) { return MessageBox(nullptr, text, AppCaption(caption), type); }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) { return MessageBox(nullptr, text, AppCaption(nullptr), type); }
