// A small dialog program the window-system tests run in the device host (quilla-testapp): a
// full-screen main dialog with a button area that opens a modal dialog, a ticking timer, and
// Enter/Escape through the dialog manager. A second copy started on the same device root closes
// the first copy's main window through the window directory and exits with 5.
#include "device/program_entry.h"
#include "platform/win/host.h"
#include "platform/win/win.h"

namespace {

constexpr UINT kMainTemplate = 1;
constexpr UINT kChildTemplate = 2;
const RECT kButton{20, 20, 120, 60};

void Fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

class CTestDialog : public CDialog {
 public:
  CTestDialog() : CDialog(kChildTemplate) {}

 protected:
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Fill(dc.GetSafeHdc(), r, RGB(0, 160, 0));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class CTestMain : public CDialog {
  DECLARE_DYNAMIC(CTestMain)

 public:
  CTestMain() : CDialog(kMainTemplate) {}
  CTestDialog child;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(u"Taviro");
    MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetTimer(1, 1000);
    return TRUE;
  }
  void OnOK() override {}  // Enter on the home screen does nothing here
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Fill(dc.GetSafeHdc(), r, RGB(0, 0, 128));
    Fill(dc.GetSafeHdc(), kButton, RGB(255, 255, 255));
  }
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonUp(UINT, CPoint point) {
    if (PtInRect(&kButton, point)) child.DoModal();
  }
  void OnSize(UINT, int, int) { Invalidate(); }
  void OnTimer(UINT_PTR) { ++ticks_; }
  DECLARE_MESSAGE_MAP()

 private:
  int ticks_ = 0;
};

IMPLEMENT_DYNAMIC(CTestMain, CDialog)
BEGIN_MESSAGE_MAP(CTestMain, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONUP()
  ON_WM_SIZE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CTestMain* g_main = nullptr;

void RegisterTemplates() {
  quilla::win::DialogTemplate main;
  main.id = kMainTemplate;
  main.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT;
  main.cx = 156;
  main.cy = 129;
  main.caption = u"Taviro";
  main.fontFace = u"System";
  main.fontPoints = 9;
  quilla::win::RegisterDialogTemplate(main);
  quilla::win::DialogTemplate child;
  child.id = kChildTemplate;
  child.style = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT;
  child.x = 20;
  child.y = 60;
  child.cx = 100;
  child.cy = 50;
  child.caption = u"Test dialog";
  child.fontFace = u"System";
  child.fontPoints = 9;
  quilla::win::RegisterDialogTemplate(child);
}

}  // namespace

int QuillaProgramEntry() {
  RegisterTemplates();
  // A second copy on the same device closes the first one's main window and leaves.
  if (HWND other = FindWindowW(nullptr, u"Taviro")) {
    return DestroyWindow(other) ? 5 : 6;
  }
  CTestMain main;
  g_main = &main;
  quilla::win::SetMainWindowQuery([]() -> CWnd* { return g_main; });
  main.DoModal();
  g_main = nullptr;
  return 0;
}
