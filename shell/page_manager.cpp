#include "shell/page_manager.h"

#include "core/http_client.h"
#include "core/page_cache.h"
#include "core/variable_store.h"

namespace {

constexpr int kAttempts = 5;

const char kErrorText[] =
    "获取网络数据错误,请检查网络状况和连接设置，稍候重试!\n\n失败原因有以下可能:\n1.网络信号不稳定，请[重试]！\n"
    "2.未开通GPRS网络服务，或者已经开通GPRS服务，但是全部请求或重试都失败，请打开菜单项[网络连接设置指导]查看具体原因和"
    "解决途径。-";

bool IsNavigatorCode(const CUtf8String& code) {
  static const char* const kCodes[] = {"START", "000000", "reset", "QUOTE", "openBrowser"};
  for (const char* c : kCodes)
    if (code == CUtf8String(c)) return true;
  return code.Substring(0, 3) == CUtf8String("CFG");
}

CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }

}  // namespace

CPageManager::CPageManager() : m_pWaitForm(new CHttpWaitForm()) {}

CPageManager::~CPageManager() { delete m_pWaitForm; }

CPage* CPageManager::GetPage(CAction* action) {
  if (action == nullptr || action->code.IsEmpty()) return nullptr;
  if (IsNavigatorCode(action->code)) return nullptr;
  if (action->preType != 0) return nullptr;
  if (action->code == CUtf8String("DelMySecu")) return DeleteFavourite(action);
  if (action->code == CUtf8String("QXO")) return MakeSortFavouritesPage(action);
  // The product introduction is a local text, though its code is no "CFG" code.
  if (action->code == CUtf8String("ZID_URIDUZODUVA")) return GetConfigPage(action);
  return AnswerFromServer(action);
}

CPage* CPageManager::AnswerFromServer(CAction* action) {
  const CUtf8String url = action->BuildUrl();
  if (CPage* cached = FindCachedPage(url)) return cached;
  if (url.IsEmpty()) return nullptr;
  CPage* page = FetchPage(url);
  if (page == nullptr) return MakeErrorPage(action);
  if (page->code == CUtf8String("USERCANCEL")) return page;
  page->url = url;
  if (page->bufferType == 0 || page->bufferType == 2) CachePage(page);
  return page;
}

void CPageManager::FailOver() {
  const CUtf8String current = GetCurrentServer();
  if (current == Var("_myserver")) {
    SetCurrentServer(Var("_Svr1"));
  } else if (current == Var("_Svr2")) {
    SetVar(CUtf8String("_GetServersOK"), CUtf8String("false"));
    SetCurrentServer(Var("_Svr1"));
  } else {
    SetCurrentServer(Var("_Svr2"));
  }
}

CPage* CPageManager::MakeCancelledPage() {
  CAction home(CUtf8String("START"));
  CPage* cancelled = MakeErrorPage(&home);
  cancelled->code = CUtf8String("USERCANCEL");
  return cancelled;
}

void CPageManager::EndFetching() {
  m_bEnding = TRUE;
  if (m_pWaitForm != nullptr) m_pWaitForm->Cancel();
}

CPage* CPageManager::FetchPage(const CUtf8String& path) {
  if (path.IsEmpty() || m_pWaitForm == nullptr) return nullptr;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // A close request that came while no strip was up (between attempts, or in another modal
    // loop) still ends the attempts.
    if (m_bEnding) return MakeCancelledPage();
    m_pWaitForm->ResetResult();
    m_pWaitForm->SetRequest(path);
    m_pWaitForm->DoModal();
    if (CPage* page = m_pWaitForm->GetPage()) {
      m_pWaitForm->ResetResult();  // the page is the caller's now
      return page;
    }
    if (m_pWaitForm->IsCancelled()) return MakeCancelledPage();
    FailOver();
  }
  return nullptr;
}

CPage* CPageManager::MakeErrorPage(CAction* action) {
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("错误"));
  page->backType = 1;
  CUtf8String text(kErrorText);
  text.Append(CUtf8String::FromWide(g_httpClient.GetErrorText()));
  page->AddItem(CFormItem(0, text));
  if (action != nullptr) {
    CAction retry(*action);
    retry.label = CUtf8String("重试");
    page->AddAction(retry);
  }
  page->AddAction(CUtf8String("CFG_NETFAQ"), CUtf8String("网络连接设置指导"));
  page->AddAction(CUtf8String("START"), CUtf8String("首页"));
  if (GetCurrentServer() == Var("_Svr2")) {
    SetVar(CUtf8String("_GetServersOK"), CUtf8String("false"));
  } else {
    SetCurrentServer(Var("_Svr2"));
  }
  return page;
}

CPage* CPageManager::MakeMessagePage(const CUtf8String& text, const CUtf8String& title, BOOL withHomeLink) {
  auto* page = new CFormPage(CUtf8String("_SELF"), title);
  page->backType = 1;
  page->AddItem(CFormItem(0, text));
  if (withHomeLink) page->AddAction(CUtf8String("START"), CUtf8String("首页"));
  return page;
}

CPage* CPageManager::PromptForAction(CAction* action) {
  if (action == nullptr || action->preType <= 0) return nullptr;
  return MakeInputPage(action);
}

CPage* CPageManager::MakeInputPage(CAction* action) {
  if (action == nullptr || action->preType < 1) return nullptr;
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("提示"));
  page->backType = 1;
  if (action->preType == 1) {
    page->AddItem(CFormItem(1, action->preText, action->preTextType, action->preTextLen, action->preTextName,
                            action->preValue));
  } else if (action->preType == 2) {
    page->AddItem(CFormItem(0, action->preText));
  }
  CAction confirm(*action);
  confirm.preType = 0;
  confirm.label = CUtf8String("确定");
  page->AddAction(confirm);
  return page;
}
