// Message maps: each class lists (message, notification code, id range, handler); a message
// runs the first matching entry of the most derived class, then of its bases.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_TIMER()
//     ON_COMMAND_RANGE(5000, 5500, &CMyDlg::OnAction)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/geometry.h"
#include "platform/win/messages.h"

class CWnd;
class CDC;
class CScrollBar;

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // 0 ends the table
  UINT nCode;     // notification code (WM_COMMAND, WM_NOTIFY) or 0
  UINT nID;       // first id
  UINT nLastID;   // last id (inclusive)
  // Runs the handler; id is the command or notification id that matched.
  LRESULT (*pfn)(CWnd* wnd, WPARAM wParam, LPARAM lParam, UINT id);
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace quilla::win {
// The HWND of a window, for the handler thunks (defined with CWnd).
CWnd* WndFromHandle(HWND hwnd);
}  // namespace quilla::win

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
    using ThisClass = theClass;                                                    \
    using TheBaseClass = baseClass;                                                \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                      \
  {0, 0, 0, 0, nullptr}                                                        \
  }                                                                            \
  ;                                                                            \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                          \
  }

#define QUILLA_MSG_THUNK(body)                                                                  \
  +[]([[maybe_unused]] CWnd* w, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp,         \
      [[maybe_unused]] UINT id) -> LRESULT {                                                    \
    [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(w);                              \
    body                                                                                        \
  }

// Commands and notifications.
#define ON_COMMAND(nID, memberFxn) \
  {WM_COMMAND, 0, static_cast<UINT>(nID), static_cast<UINT>(nID), QUILLA_MSG_THUNK((self->*(memberFxn))(); return 0;)},
#define ON_COMMAND_RANGE(nID, nIDLast, memberFxn)                        \
  {WM_COMMAND, 0, static_cast<UINT>(nID), static_cast<UINT>(nIDLast), \
   QUILLA_MSG_THUNK((self->*(memberFxn))(id); return 0;)},
#define ON_CONTROL(code, nID, memberFxn)                                                      \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(nID), static_cast<UINT>(nID), \
   QUILLA_MSG_THUNK((self->*(memberFxn))(); return 0;)},
#define ON_CONTROL_RANGE(code, nID, nIDLast, memberFxn)                                            \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(nID), static_cast<UINT>(nIDLast), \
   QUILLA_MSG_THUNK((self->*(memberFxn))(id); return 0;)},
#define ON_BN_CLICKED(nID, memberFxn) ON_CONTROL(BN_CLICKED, nID, memberFxn)
#define ON_EN_CHANGE(nID, memberFxn) ON_CONTROL(EN_CHANGE, nID, memberFxn)
#define ON_NOTIFY(code, nID, memberFxn)                                                      \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(nID), static_cast<UINT>(nID),   \
   QUILLA_MSG_THUNK(LRESULT result = 0;                                                   \
                    (self->*(memberFxn))(reinterpret_cast<NMHDR*>(lp), &result); return result;)},
#define ON_NOTIFY_RANGE(code, nID, nIDLast, memberFxn)                                         \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(nID), static_cast<UINT>(nIDLast), \
   QUILLA_MSG_THUNK(LRESULT result = 0;                                                     \
                    (self->*(memberFxn))(id, reinterpret_cast<NMHDR*>(lp), &result); return result;)},
// Reflected to the control that sent them.
#define ON_CONTROL_REFLECT(code, memberFxn)                               \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0xFFFFFFFFu, \
   QUILLA_MSG_THUNK((self->*(memberFxn))(); return 1;)},
#define ON_NOTIFY_REFLECT(code, memberFxn)                               \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0xFFFFFFFFu, \
   QUILLA_MSG_THUNK(LRESULT result = 0; (self->*(memberFxn))(reinterpret_cast<NMHDR*>(lp), &result); return result;)},
#define ON_WM_CTLCOLOR_REFLECT()                                                                         \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                               \
   QUILLA_MSG_THUNK(return reinterpret_cast<LRESULT>(                                                    \
                        self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp)), static_cast<UINT>(id)));)},

// Any message by number: LRESULT OnMessage(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, QUILLA_MSG_THUNK(return (self->*(memberFxn))(wp, lp);)},

// Window messages with their cracked handlers.
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, QUILLA_MSG_THUNK(return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, QUILLA_MSG_THUNK(self->OnDestroy(); return 0;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, QUILLA_MSG_THUNK(self->OnClose(); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, QUILLA_MSG_THUNK(self->OnPaint(); return 0;)},
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, QUILLA_MSG_THUNK(return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp)));)},
#define ON_WM_CTLCOLOR()                                                                                   \
  {WM_CTLCOLOR, 0, 0, 0,                                                                                   \
   QUILLA_MSG_THUNK(return reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp)), \
                                                                      quilla::win::WndFromHandle(reinterpret_cast<HWND>(lp)), \
                                                                      static_cast<UINT>(id)));)},
#define ON_WM_SIZE() \
  {WM_SIZE, 0, 0, 0, QUILLA_MSG_THUNK(self->OnSize(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)},
#define ON_WM_ACTIVATE()                                                                                   \
  {WM_ACTIVATE, 0, 0, 0,                                                                                   \
   QUILLA_MSG_THUNK(self->OnActivate(LOWORD(wp), quilla::win::WndFromHandle(reinterpret_cast<HWND>(lp)), \
                                     HIWORD(wp));                                                          \
                    return 0;)},
#define ON_WM_SETTINGCHANGE() \
  {WM_SETTINGCHANGE, 0, 0, 0, \
   QUILLA_MSG_THUNK(self->OnSettingChange(static_cast<UINT>(wp), reinterpret_cast<LPCTSTR>(lp)); return 0;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, QUILLA_MSG_THUNK(self->OnTimer(static_cast<UINT_PTR>(wp)); return 0;)},
#define ON_WM_LBUTTONDOWN() \
  {WM_LBUTTONDOWN, 0, 0, 0, QUILLA_MSG_THUNK(self->OnLButtonDown(static_cast<UINT>(wp), CPoint(lp)); return 0;)},
#define ON_WM_LBUTTONUP() \
  {WM_LBUTTONUP, 0, 0, 0, QUILLA_MSG_THUNK(self->OnLButtonUp(static_cast<UINT>(wp), CPoint(lp)); return 0;)},
#define ON_WM_MOUSEMOVE() \
  {WM_MOUSEMOVE, 0, 0, 0, QUILLA_MSG_THUNK(self->OnMouseMove(static_cast<UINT>(wp), CPoint(lp)); return 0;)},
#define ON_WM_KEYDOWN()                                                                                      \
  {WM_KEYDOWN, 0, 0, 0,                                                                                      \
   QUILLA_MSG_THUNK(self->OnKeyDown(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)},
#define ON_WM_KEYUP()                                                                                        \
  {WM_KEYUP, 0, 0, 0,                                                                                        \
   QUILLA_MSG_THUNK(self->OnKeyUp(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)},
#define ON_WM_CHAR()                                                                                         \
  {WM_CHAR, 0, 0, 0,                                                                                         \
   QUILLA_MSG_THUNK(self->OnChar(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)},
#define ON_WM_VSCROLL()                                                                                     \
  {WM_VSCROLL, 0, 0, 0,                                                                                     \
   QUILLA_MSG_THUNK(self->OnVScroll(LOWORD(wp), HIWORD(wp),                                               \
                                    reinterpret_cast<CScrollBar*>(quilla::win::WndFromHandle(reinterpret_cast<HWND>(lp)))); \
                    return 0;)},
#define ON_WM_HSCROLL()                                                                                     \
  {WM_HSCROLL, 0, 0, 0,                                                                                     \
   QUILLA_MSG_THUNK(self->OnHScroll(LOWORD(wp), HIWORD(wp),                                               \
                                    reinterpret_cast<CScrollBar*>(quilla::win::WndFromHandle(reinterpret_cast<HWND>(lp)))); \
                    return 0;)},
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, 0, QUILLA_MSG_THUNK(self->OnSetFocus(quilla::win::WndFromHandle(reinterpret_cast<HWND>(wp))); return 0;)},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, 0, QUILLA_MSG_THUNK(self->OnKillFocus(quilla::win::WndFromHandle(reinterpret_cast<HWND>(wp))); return 0;)},
#define ON_WM_DRAWITEM() \
  {WM_DRAWITEM, 0, 0, 0, QUILLA_MSG_THUNK(self->OnDrawItem(static_cast<int>(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); return TRUE;)},
