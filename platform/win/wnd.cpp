// CWnd: the object side of a window, message-map dispatch and the default handlers.
#include "platform/win/wnd.h"

#include "platform/win/dialog.h"
#include "platform/win/internal.h"

using quilla::win::detail::Find;

// ---- Runtime classes ----

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  const CRuntimeClass* mine = GetRuntimeClass();
  return mine && mine->IsDerivedFrom(cls);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// ---- Message maps ----

namespace quilla::win {

const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
  const bool byId = message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
                    message == WM_REFLECT_BASE + WM_NOTIFY;
  for (const AFX_MSGMAP* m = map; m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->nMessage; ++e) {
      if (e->nMessage != message) continue;
      if (byId && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
      return e;
    }
  }
  return nullptr;
}

}  // namespace quilla::win

namespace {
thread_local const MSG* t_currentMsg = nullptr;
const AFX_MSGMAP_ENTRY g_cwndEntries[] = {{0, 0, 0, 0, nullptr}};
const AFX_MSGMAP g_cwndMap = {nullptr, g_cwndEntries};
}  // namespace

const AFX_MSGMAP* CWnd::GetThisMessageMap() { return &g_cwndMap; }
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// ---- CWnd ----

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
CWnd::CWnd(HWND marker) : m_hWnd(marker) {}

CWnd::~CWnd() {
  // The z-order markers (wndTopMost...) hold no window.
  const auto value = reinterpret_cast<std::uintptr_t>(m_hWnd);
  if (!m_hWnd || value < 0x10000 || value >= 0x7F0000000000ull) return;
  quilla::win::detail::Window* w = Find(m_hWnd);
  if (!w) return;
  if (w->object == this) {
    ::DestroyWindow(m_hWnd);
    if (quilla::win::detail::Window* still = Find(m_hWnd); still && still->object == this) still->object = nullptr;
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return quilla::win::detail::WrapperFor(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  quilla::win::detail::Window* w = Find(hwnd);
  if (!w || !w->object || quilla::win::detail::IsWrapper(w)) return nullptr;
  return w->object;
}

BOOL CWnd::Attach(HWND hwnd) {
  quilla::win::detail::Window* w = Find(hwnd);
  if (m_hWnd || !w) return FALSE;
  w->object = this;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (quilla::win::detail::Window* w = Find(h); w && w->object == this) w->object = w->wrapper.get();
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) { return Attach(hwnd); }

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return h ? SubclassWindow(h) : FALSE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*) {
  return CreateEx(0, className, windowName, style, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  HWND h = quilla::win::detail::CreateWindowFor(this, exStyle, className, windowName, style, rect.left, rect.top,
                                                 rect.right - rect.left, rect.bottom - rect.top,
                                                 parent ? parent->m_hWnd : nullptr, id, param, false);
  return h ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU idOrMenu, LPVOID param) {
  HWND hwnd = quilla::win::detail::CreateWindowFor(this, exStyle, className, windowName, style, x, y, w, h, parent,
                                                    static_cast<UINT>(reinterpret_cast<std::uintptr_t>(idOrMenu)),
                                                    param, false);
  return hwnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG current{};
  current.hwnd = m_hWnd;
  current.message = message;
  current.wParam = wParam;
  current.lParam = lParam;
  const MSG* saved = t_currentMsg;
  t_currentMsg = &current;
  LRESULT result = 0;
  // The handler may destroy the window and delete this object: nothing of it is touched after.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  t_currentMsg = saved;
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    const UINT type = message - WM_CTLCOLORMSGBOX;
    if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam)); child && child != this) {
      if (child->OnChildNotify(message, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
    }
    const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
    if (!e) return FALSE;
    *result = e->pfn(this, wParam, lParam, type);
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!e) return FALSE;
  *result = e->pfn(this, wParam, lParam, 0);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return quilla::win::detail::CallClassProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (lParam) {
    if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam)); child && child != this) {
      LRESULT r = 0;
      if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
    }
  }
  const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), WM_COMMAND, code, id);
  if (!e) return FALSE;
  e->pfn(this, wParam, lParam, id);
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (!nm) return FALSE;
  if (CWnd* child = FromHandlePermanent(nm->hwndFrom); child && child != this) {
    if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
  }
  const UINT id = static_cast<UINT>(nm->idFrom);
  const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), WM_NOTIFY, nm->code, id);
  if (!e) return FALSE;
  *result = e->pfn(this, wParam, lParam, id);
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!e) return FALSE;
    const LRESULT brush = e->pfn(this, wParam, lParam, message - WM_CTLCOLORMSGBOX);
    if (!brush) return FALSE;
    *result = brush;
    return TRUE;
  }
  if (message == WM_COMMAND) {
    const AFX_MSGMAP_ENTRY* e =
        quilla::win::FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    if (!e) return FALSE;
    *result = e->pfn(this, wParam, lParam, LOWORD(wParam));
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    const AFX_MSGMAP_ENTRY* e = quilla::win::FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, nm->code,
                                                              static_cast<UINT>(nm->idFrom));
    if (!e) return FALSE;
    *result = e->pfn(this, wParam, lParam, static_cast<UINT>(nm->idFrom));
    return TRUE;
  }
  return FALSE;
}

LRESULT CWnd::Default() {
  if (!t_currentMsg) return 0;
  const MSG m = *t_currentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* newParent) {
  return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const {
  quilla::win::detail::Window* w = Find(m_hWnd);
  if (!w) return nullptr;
  return FromHandle(w->parent ? quilla::win::detail::ToHandle(w->parent) : w->owner);
}

CWnd* CWnd::GetTopLevelParent() const {
  quilla::win::detail::Window* w = Find(m_hWnd);
  if (!w) return nullptr;
  while (w->parent) w = w->parent;
  return FromHandle(quilla::win::detail::ToHandle(w));
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  const int n = ::GetWindowTextLength(h);
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  const int got = ::GetWindowText(h, buffer.data(), n + 1);
  buffer.resize(static_cast<size_t>(got));
  text = CString(buffer);
  return got;
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_hWnd) return FALSE;
  const DWORD style = GetStyle();
  const DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
  return TRUE;
}

BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  POINT o{0, 0};
  ::ClientToScreen(m_hWnd, &o);
  OffsetRect(rect, -o.x, -o.y);
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  POINT o{0, 0};
  ::ClientToScreen(m_hWnd, &o);
  OffsetRect(rect, o.x, o.y);
}

void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const { return ::GetWindowText(m_hWnd, buffer, maxCount); }

void CWnd::GetWindowText(CString& text) const {
  const int n = ::GetWindowTextLength(m_hWnd);
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  const int got = ::GetWindowText(m_hWnd, buffer.data(), n + 1);
  buffer.resize(static_cast<size_t>(got));
  text = CString(buffer);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
