// The application's host of the forms.
#include "forms/form_host.h"

namespace {

class CNoHost : public CFormHost {
 public:
  CAction* RunQuickEntry(CWnd* /*opener*/, int /*mode*/, const CUtf8String* /*securityCode*/) override {
    return nullptr;
  }
  BOOL IsBigScreen() const override { return FALSE; }
  CString ImageFolder() const override { return CString(); }
};

CFormHost* g_host = nullptr;

}  // namespace

CFormHost& FormHost() {
  static CNoHost none;
  return g_host != nullptr ? *g_host : none;
}

void SetFormHost(CFormHost* host) { g_host = host; }
