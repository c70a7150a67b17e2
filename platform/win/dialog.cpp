// CDialog: template dialogs, the modal loop and data exchange.
#include "platform/win/dialog.h"

#include "platform/device.h"
#include "platform/win/internal.h"
#include "platform/win/resources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// The owner of a dialog: the given window's top-level window, else the main window, else the
// active window.
HWND OwnerFor(CWnd* parent) {
  HWND h = parent ? parent->m_hWnd : nullptr;
  if (!h) {
    if (CWnd* main = quilla::win::MainWindow()) h = main->m_hWnd;
  }
  if (!h) h = ::GetActiveWindow();
  quilla::win::detail::Window* w = quilla::win::detail::Find(h);
  if (!w) return nullptr;
  while (w->parent) w = w->parent;
  return quilla::win::detail::ToHandle(w);
}

HWND FirstTabStop(HWND dialog) {
  quilla::win::detail::Window* d = quilla::win::detail::Find(dialog);
  if (!d) return nullptr;
  // Children are kept topmost first; the template order is creation order, oldest last.
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
    quilla::win::detail::Window* c = *it;
    if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
      return quilla::win::detail::ToHandle(c);
  }
  return nullptr;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::CreateFromTemplate(UINT templateId, HWND ownerOrParent, bool modal) {
  const quilla::win::DialogTemplate* t = quilla::win::FindDialogTemplate(templateId);
  if (!t) return FALSE;
  const quilla::win::DialogFont font = (t->style & DS_SETFONT) ? quilla::win::GetDialogFont(t->fontFace, t->fontPoints)
                                                               : quilla::win::GetDialogFont(u"", 0);
  RECT r = quilla::win::DialogUnitsToPixels(font, t->x, t->y, t->cx, t->cy);
  DWORD style = t->style;
  const bool visible = (style & WS_VISIBLE) != 0;
  style &= ~WS_VISIBLE;
  if (modal) style = (style & ~WS_CHILD) | WS_POPUP;
  if (!(style & WS_CHILD)) {
    if (style & DS_CENTER) {
      const int w = r.right - r.left;
      const int h = r.bottom - r.top;
      r.left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      r.top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
      r.right = r.left + w;
      r.bottom = r.top + h;
    } else if (ownerOrParent && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ::ClientToScreen(ownerOrParent, &o);
      OffsetRect(&r, o.x, o.y);
    }
  }
  HWND h = quilla::win::detail::CreateWindowFor(this, t->exStyle, u"#32770", t->caption.c_str(), style, r.left, r.top,
                                                r.right - r.left, r.bottom - r.top, ownerOrParent, 0, nullptr, true);
  if (!h) return FALSE;
  if (font.font) ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), 0);
  for (const quilla::win::DialogControlTemplate& c : t->controls) {
    RECT cr = quilla::win::DialogUnitsToPixels(font, c.x, c.y, c.cx, c.cy);
    HWND ch = CreateWindowEx(c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD, cr.left, cr.top,
                             cr.right - cr.left, cr.bottom - cr.top, h,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)), nullptr, nullptr);
    if (ch && font.font) ::SendMessage(ch, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), 0);
  }
  const LRESULT setFocus = ::SendMessage(h, WM_INITDIALOG, 0, 0);
  if (!::IsWindow(h)) return FALSE;
  if (setFocus) {
    if (HWND first = FirstTabStop(h))
      ::SetFocus(first);
    else if (!(style & WS_CHILD))
      ::SetFocus(h);
  }
  if ((modal && !m_bEndModal) || (!modal && visible)) ::ShowWindow(h, SW_SHOW);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd || m_bModalRunning) return -1;
  HWND owner = OwnerFor(m_pParentWnd);
  bool disabledOwner = false;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  m_bEndModal = false;
  m_nModalResult = -1;
  m_bModalRunning = true;
  if (!CreateFromTemplate(m_nIDTemplate, owner, true)) {
    if (m_hWnd) DestroyWindow();
    if (disabledOwner) ::EnableWindow(owner, TRUE);
    m_bModalRunning = false;
    return -1;
  }
  HWND self = m_hWnd;
  const std::string logClass = quilla::win::LogClassName(self);
  quilla::device::Log("modal-begin " + logClass);
  quilla::win::detail::PushModal(self);
  while (!m_bEndModal && ::IsWindow(self)) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!quilla::win::detail::PreTranslateWalk(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  const int result = m_nModalResult;
  quilla::win::detail::PopModal(self);
  quilla::device::Log("modal-end " + logClass + " " + quilla::win::ResultName(result));
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  if (::IsWindow(self)) ::DestroyWindow(self);
  m_bModalRunning = false;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  const quilla::win::DialogTemplate* t = quilla::win::FindDialogTemplate(templateId);
  if (!t) return FALSE;
  HWND p = parent ? parent->m_hWnd : nullptr;
  if (!(t->style & WS_CHILD) && !p) p = OwnerFor(nullptr);
  m_bEndModal = false;
  return CreateFromTemplate(templateId, p, false);
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  if (m_bModalRunning) {
    m_bEndModal = true;
    quilla::win::detail::NotifyQueue();
    return;
  }
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, msg);
  return FALSE;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !dialog) return FALSE;
  if (msg->hwnd != dialog && !::IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message != WM_KEYDOWN) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  if (vk != VK_RETURN && vk != VK_ESCAPE) return FALSE;
  if (msg->hwnd != dialog) {
    const LRESULT code = ::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTALLKEYS) return FALSE;
  }
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(vk == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (!dx || !dx->m_pDlgWnd || control.m_hWnd) return;
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (h) control.SubclassWindow(h);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    const int n = ::GetWindowTextLength(h);
    std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
    const int got = ::GetWindowText(h, buffer.data(), n + 1);
    buffer.resize(static_cast<size_t>(got));
    value = CString(buffer);
  } else {
    ::SetWindowText(h, value.GetString());
  }
}
