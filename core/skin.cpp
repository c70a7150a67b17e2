// The skin cache and the button bars.
#include "core/skin.h"

#include "core/command_ids.h"

// Skin state. (The program's other globals live in core/globals.cpp.)
// The skin's globals are defined with the other program-wide objects in core/globals.cpp.

namespace {

const char16_t* const kTopImages[4] = {u"back.png", u"keyboard_a.png", u"close_a.png", u"btzxh.png"};
const char16_t* const kTopDownImages[4] = {u"backdown.png", u"keyboard_b.png", u"close_b.png", u"btzxhdown.png"};
const char16_t* const kBottomImages[4] = {u"bt01.png", u"bt02.png", u"bt03.png", u"bt04.png"};
const char16_t* const kBottomDownImages[4] = {u"bt01down.png", u"bt02down.png", u"bt03down.png", u"bt04down.png"};

constexpr int kTopButtonCommand = ID_TOPBAR_BACK;             // + i
constexpr int kBottomButtonCommand = ID_BOTTOMBAR_FAVOURITES;  // + i

bool IsBigScreen() {
  const long long pixels =
      static_cast<long long>(GetSystemMetrics(SM_CXSCREEN)) * static_cast<long long>(GetSystemMetrics(SM_CYSCREEN));
  return pixels > BIG_SCREEN_PIXELS;
}

SIZE ImageSize(const CString& name) { return BitmapSize(GetSkinImage(name)); }

CRect ClientRect(CWnd* window) {
  CRect client(0, 0, 0, 0);
  if (window != nullptr) window->GetClientRect(&client);
  return client;
}

// Copies the bitmap at its own size onto the DC: opaquely, or leaving out the key colour.
void PutImage(CDC* dc, HBITMAP bitmap, int x, int y, bool transparent) {
  if (dc == nullptr || bitmap == nullptr) return;
  const SIZE size = BitmapSize(bitmap);
  if (transparent) {
    ::TransparentImage(dc->GetSafeHdc(), x, y, size.cx, size.cy, bitmap, 0, 0, size.cx, size.cy, RGB(0, 0, 0));
    return;
  }
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  const HGDIOBJ previous = source.SelectObject(static_cast<HGDIOBJ>(bitmap));
  dc->BitBlt(x, y, size.cx, size.cy, &source, 0, 0, SRCCOPY);
  source.SelectObject(previous);
  source.DeleteDC();
}

CString NameAt(const char16_t* const (&names)[4], int i) {
  if (i < 0 || i > 3) return CString();
  return CString(names[i]);
}

}  // namespace

SIZE BitmapSize(HBITMAP bitmap) {
  SIZE size = {0, 0};
  BITMAP info{};
  if (bitmap != nullptr && ::GetObject(bitmap, sizeof(info), &info) != 0) {
    size.cx = info.bmWidth;
    size.cy = info.bmHeight;
  }
  return size;
}

void CopyImage(CDC* dc, HBITMAP bitmap, int x, int y) {
  const SIZE size = BitmapSize(bitmap);
  if (dc == nullptr || size.cx <= 0 || size.cy <= 0) return;
  HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::BitBlt(dc->GetSafeHdc(), x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void StretchImage(CDC* dc, HBITMAP bitmap, int x, int y, int w, int h) {
  const SIZE size = BitmapSize(bitmap);
  if (dc == nullptr || size.cx <= 0 || size.cy <= 0 || w <= 0 || h <= 0) return;
  HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::StretchBlt(dc->GetSafeHdc(), x, y, w, h, source, 0, 0, size.cx, size.cy, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void KeyedImage(CDC* dc, HBITMAP bitmap, int x, int y, COLORREF key) {
  const SIZE size = BitmapSize(bitmap);
  if (dc == nullptr || size.cx <= 0 || size.cy <= 0) return;
  ::TransparentImage(dc->GetSafeHdc(), x, y, size.cx, size.cy, bitmap, 0, 0, size.cx, size.cy, key);
}

BOOL LoadSkinImages(const CString& folder) {
  const CString pattern = folder + u"*.png";
  WIN32_FIND_DATA data{};
  const HANDLE find = ::FindFirstFile(pattern.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return TRUE;
  do {
    auto* image = new CSkinImage;
    image->m_strName = data.cFileName;
    image->m_hBitmap = ::SHLoadImageFile((folder + image->m_strName).GetString());
    g_skinImages.Add(image);
  } while (::FindNextFile(find, &data));
  ::FindClose(find);
  return TRUE;
}

HBITMAP GetSkinImage(const CString& name) {
  if (g_skinImages.GetSize() == 0 || name.IsEmpty()) return nullptr;
  const CString key = IsBigScreen() ? CString(u"BIG_") + name : name;
  for (int i = 0; i < g_skinImages.GetSize(); ++i) {
    const auto* image = static_cast<const CSkinImage*>(g_skinImages.GetAt(i));
    if (image != nullptr && image->m_strName == key) return image->m_hBitmap;
  }
  return nullptr;
}

void ClearSkinImages() {
  for (int i = 0; i < g_skinImages.GetSize(); ++i) {
    auto* image = static_cast<CSkinImage*>(g_skinImages.GetAt(i));
    if (image == nullptr) continue;
    if (image->m_hBitmap != nullptr) ::DeleteObject(image->m_hBitmap);
    delete image;
  }
  g_skinImages.RemoveAll();
}

CString GetTopButtonImage(int i) { return NameAt(kTopImages, i); }
CString GetTopButtonDownImage(int i) { return NameAt(kTopDownImages, i); }
CString GetBottomButtonImage(int i) { return NameAt(kBottomImages, i); }
CString GetBottomButtonDownImage(int i) { return NameAt(kBottomDownImages, i); }
CString GetHomeButtonImage() { return CString(u"bt.png"); }
CString GetHomeButtonDownImage() { return CString(u"btdown.png"); }

RECT GetTopButtonRect(CWnd* window, int i) {
  RECT rect = {0, 0, 0, 0};
  if (i < 0 || i > 3) return rect;
  const int width = ClientRect(window).Width();
  const SIZE size = ImageSize(GetTopButtonImage(i));
  const int w = size.cx;
  switch (i) {
    case 0: rect.left = width - w; break;
    case 1: rect.left = (width - w) / 2; break;
    case 2: rect.left = width - 2 * w; break;
    default: rect.left = width - 3 * w; break;
  }
  rect.right = rect.left + w;
  rect.top = (g_topBarHeight - size.cy) / 2;
  rect.bottom = rect.top + size.cy;
  return rect;
}

RECT GetBottomButtonRect(CWnd* window, int i) {
  RECT rect = {0, 0, 0, 0};
  if (i < 0 || i > 3) return rect;
  const CRect client = ClientRect(window);
  // All four buttons take the size of the first one.
  const SIZE size = ImageSize(GetBottomButtonImage(0));
  const int margin = IsBigScreen() ? 92 : 60;
  const int gap = (client.Width() - 4 * size.cx - margin) / 5;
  rect.left = margin + (i + 1) * gap + i * size.cx;
  rect.top = client.bottom - size.cy - (g_bottomBarHeight / 2 - size.cy) / 2;
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  // A button whose own image is missing is not drawn and cannot be hit.
  if (GetSkinImage(GetBottomButtonImage(i)) == nullptr) {
    rect.right = rect.left;
    rect.bottom = rect.top;
  }
  return rect;
}

RECT GetHomeButtonRect(CWnd* window) {
  const CRect client = ClientRect(window);
  const SIZE size = ImageSize(GetHomeButtonDownImage());
  RECT rect = {client.left, client.bottom - size.cy, client.left + size.cx, client.bottom};
  g_homeButtonRect = rect;
  return rect;
}

void DrawTopButtons(CWnd* window, CDC* dc, int metric, int barHeight, BOOL showBack, BOOL fourButtons) {
  (void)metric;  // the callers pass the title image's width; the layout does not need it
  g_topBarHeight = barHeight;
  g_topButtonCount = fourButtons ? 4 : 2;
  for (int i = 0; i < g_topButtonCount; ++i) {
    if (i == 0 && !showBack) continue;
    CString name;
    if (i == g_topButtonDown) {
      name = GetTopButtonDownImage(i);
      g_topButtonDown = -1;
    } else {
      name = GetTopButtonImage(i);
    }
    const RECT rect = GetTopButtonRect(window, i);
    PutImage(dc, GetSkinImage(name), rect.left, rect.top, true);
  }
}

void DrawBottomButtons(CWnd* window, CDC* dc, int barHeight) {
  g_bottomBarHeight = barHeight;
  for (int i = 0; i < 4; ++i) {
    CString name;
    if (i == g_bottomButtonDown) {
      name = GetBottomButtonDownImage(i);
      g_bottomButtonDown = -1;
    } else {
      name = GetBottomButtonImage(i);
    }
    const RECT rect = GetBottomButtonRect(window, i);
    if (::IsRectEmpty(&rect)) continue;
    PutImage(dc, GetSkinImage(name), rect.left, rect.top, false);
  }
}

void DrawHomeButton(CWnd* window, CDC* dc) {
  CString name;
  if (g_homeButtonDown != -1) {
    name = GetHomeButtonDownImage();
    g_homeButtonDown = -1;
  } else {
    name = GetHomeButtonImage();
  }
  const RECT rect = GetHomeButtonRect(window);
  PutImage(dc, GetSkinImage(name), rect.left, rect.top, true);
}

void DrawButtonImage(CWnd* window, const CString& image, int x, int y) {
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  const HBITMAP bitmap = GetSkinImage(image);
  if (bitmap == nullptr) return;
  const HDC windowDc = ::GetDC(window->GetSafeHwnd());
  if (windowDc == nullptr) return;
  CDC dc;
  dc.Attach(windowDc);
  PutImage(&dc, bitmap, x, y, false);
  dc.Detach();
  ::ReleaseDC(window->GetSafeHwnd(), windowDc);
}

namespace {

// The command of the button the pen went down on (0: none). A release posts its command only
// over the same button, so that sliding off a pressed button onto another never runs the other.
// A screen that does not pass its pen-downs (the K-line chart) leaves kNoPenDown, and a release
// over a button runs it.
constexpr int kNoPenDown = -1;
int g_penDownCommand = kNoPenDown;

}  // namespace

void HitTestButtonBars(CWnd* window, int x, int y, BOOL withBack, BOOL penDown) {
  const POINT point = {x, y};
  int command = 0;
  RECT rect{};
  CString normal;
  CString pressed;
  int* pressedIndex = nullptr;
  int pressedValue = 0;

  for (int i = 0; i < g_topButtonCount && command == 0; ++i) {
    if (i == 0 && !withBack) continue;
    rect = GetTopButtonRect(window, i);
    if (!::PtInRect(&rect, point)) continue;
    command = kTopButtonCommand + i;
    normal = GetTopButtonImage(i);
    pressed = GetTopButtonDownImage(i);
    pressedIndex = &g_topButtonDown;
    pressedValue = i;
  }
  for (int i = 0; i < 4 && command == 0; ++i) {
    rect = GetBottomButtonRect(window, i);
    if (!::PtInRect(&rect, point)) continue;
    command = kBottomButtonCommand + i;
    normal = GetBottomButtonImage(i);
    pressed = GetBottomButtonDownImage(i);
    pressedIndex = &g_bottomButtonDown;
    pressedValue = i;
  }
  if (command == 0 && ::PtInRect(&g_homeButtonRect, point)) {
    rect = g_homeButtonRect;
    command = ID_HOME_BUTTON;
    normal = GetHomeButtonImage();
    pressed = GetHomeButtonDownImage();
    pressedIndex = &g_homeButtonDown;
    pressedValue = 1;
  }

  if (penDown) {
    g_penDownCommand = command;
    if (command == 0) return;
    *pressedIndex = pressedValue;
    DrawButtonImage(window, pressed, rect.left, rect.top);
    return;
  }
  const bool sameButton = command != 0 && (command == g_penDownCommand || g_penDownCommand == kNoPenDown);
  g_penDownCommand = kNoPenDown;
  if (command == 0) return;
  DrawButtonImage(window, normal, rect.left, rect.top);
  if (sameButton && window != nullptr) window->PostMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
}
