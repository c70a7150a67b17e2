// What the page forms need of the application that shows them, as two small interfaces the
// shell implements: the page source a form asks for the page of an action (the navigator hands
// each form its page manager), and the application's host for what every form shares (the
// quick-entry dialog and the screen's skin).
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "core/utf8_string.h"
#include "platform/afx.h"

class CPageSource {
 public:
  virtual ~CPageSource() = default;
  // The page for the action (cached, local or fetched), or null for none; the caller keeps the
  // action, and a page whose buffer type is 0 or 2 belongs to the page cache.
  virtual CPage* GetPage(CAction* action) = 0;
};

class CFormHost {
 public:
  virtual ~CFormHost() = default;
  // Runs the quick-entry dialog modally for the opener in the mode (0 no chart, 1 intraday
  // chart, 2 daily K-line chart); with a security code the dialog starts from it, without one
  // it keeps the code of the last opener. The action it built (the caller owns it), or null.
  virtual CAction* RunQuickEntry(CWnd* opener, int mode, const CUtf8String* securityCode) = 0;
  // The screen's skin: whether it is the big one, and the folder of its images.
  virtual BOOL IsBigScreen() const = 0;
  virtual CString ImageFolder() const = 0;
};

// The application's host. Without one registered (a program of only forms), a host that runs
// no quick entry and has the small skin in no folder.
CFormHost& FormHost();
// Registers the application's host (null: none); the application object does it once.
void SetFormHost(CFormHost* host);
