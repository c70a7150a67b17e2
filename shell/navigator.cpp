// The navigator: the loop that drives every screen after the home screen. A home command or a
// closed form leaves one pending action in the main dialog and posts WM_NAVIGATE; each pass
// carries out that action, either a code that only the navigator performs or the display of a
// page in the modal form for its type, after which the form's next action waits for the next
// pass.
//
// Pages: a page that the page cache holds belongs to the cache; every other page the navigator
// shows is its own and is deleted as soon as its form has closed. While a form shows a page, the
// page is pinned in the cache, so that the form's own fetches cannot evict it.
//
// Forms: one table lists the form of each page type with its factory: K-line, intraday and
// fund pages open in their chart forms, tables, articles and images in theirs, every other page
// in the generic form. A form reads its page before it is shown (a table checks its rows against
// its column count); a page its form does not accept gives the network-error page for the
// request that brought it.
#include <memory>

#include "charts/fund_form.h"
#include "charts/intraday_form.h"
#include "charts/kline_form.h"
#include "core/globals.h"
#include "core/history.h"
#include "core/page_cache.h"
#include "core/variable_store.h"
#include "forms/article_form.h"
#include "forms/custom_form.h"
#include "forms/image_form.h"
#include "forms/table_form.h"
#include "shell/about_dialog.h"
#include "shell/local_pages.h"
#include "shell/main_dialog.h"
#include "shell/quilla_app.h"


namespace {

const char16_t kCaption[] = u"Taviro";

BOOL IsHeldByCache(const CPage* page) {
  for (int i = 0; i < g_pageCache.GetCount(); ++i)
    if (g_pageCache.GetAt(i) == page) return TRUE;
  return FALSE;
}

// A form of class Form on the heap.
template <class Form>
std::unique_ptr<CPageForm> MakeForm() {
  return std::make_unique<Form>();
}

// The form of each kind of page: the page types it shows and how it is made. A page of a type
// that no row lists is shown in the generic form; a redirect page is shown in none.
struct FormFactory {
  nav::PageForm form;
  int pageTypes[2];  // -1: none
  std::unique_ptr<CPageForm> (*make)();
};
constexpr FormFactory kFormFactories[] = {
    {nav::PageForm::Redirect, {0, -1}, nullptr},
    {nav::PageForm::Custom, {-1, -1}, &MakeForm<CCustomForm>},
    {nav::PageForm::KLine, {4, -1}, &MakeForm<CHCustomForm>},
    {nav::PageForm::Intraday, {5, -1}, &MakeForm<CHCustomForm2>},
    {nav::PageForm::Table, {6, 17}, &MakeForm<CTableForm>},
    {nav::PageForm::Article, {12, -1}, &MakeForm<CDlgInfoDetail>},
    {nav::PageForm::FundChart, {14, 15}, &MakeForm<CJJCustomForm>},
    {nav::PageForm::Image, {18, -1}, &MakeForm<CImageForm>},
};

// The form for the kind, made with the page and the page manager; the generic form for a kind
// without a form of its own.
std::unique_ptr<CPageForm> MakeFormFor(nav::PageForm kind, CPage* page, CPageManager* manager) {
  std::unique_ptr<CPageForm> form;
  for (const FormFactory& row : kFormFactories)
    if (row.form == kind && row.make != nullptr) form = row.make();
  if (!form) form = MakeForm<CCustomForm>();
  form->m_pPage = page;
  form->m_pPageManager = manager;
  return form;
}

// One modal run of the form: a copy of its next action and the page it fetched for it out.
void RunPreparedForm(CPageForm* form, CAction** nextAction, CPage** nextPage) {
  form->DoModal();
  *nextAction = form->m_pPendingAction != nullptr ? form->m_pPendingAction->Clone() : nullptr;
  *nextPage = form->m_pNextPage;
  form->m_pNextPage = nullptr;  // taken over
}

}  // namespace

namespace nav {

PageForm FormForPageType(int pageType) {
  for (const FormFactory& row : kFormFactories)
    for (int type : row.pageTypes)
      if (type >= 0 && type == pageType) return row.form;
  return PageForm::Custom;
}

BOOL IsRecordedPageType(int pageType) {
  const PageForm form = FormForPageType(pageType);
  return form != PageForm::Redirect && form != PageForm::FundChart;
}

BOOL IsNavigatorCode(const CUtf8String& code) {
  static const char* const kCodes[] = {"START", "000000", "reset", "QUOTE", "about", "openBrowser"};
  if (code.IsEmpty()) return TRUE;
  for (const char* c : kCodes)
    if (code == CUtf8String(c)) return TRUE;
  return code.Substring(0, 3) == CUtf8String("CFG");
}

}  // namespace nav

void CQuillaMainDialog::ReleasePage(CPage* page) {
  if (page != nullptr && !IsHeldByCache(page)) delete page;
}

void CQuillaMainDialog::OnNavigate() {
  // One navigation at a time. A WM_NAVIGATE that a modal loop of the running one takes (its
  // wait strip, its form) waits until the running one has finished; one is then posted again
  // unless the running one left its own in the queue.
  if (m_bNavigating) {
    m_bNavigateWaiting = TRUE;
    return;
  }
  if (m_pPendingAction == nullptr) return;
  // Each pending action runs once: a second WM_NAVIGATE finds the next one or none.
  std::unique_ptr<CAction> action(m_pPendingAction);
  m_pPendingAction = nullptr;
  action->ResolveEmptyParams();
  m_bNavigating = TRUE;
  Navigate(action.get());
  m_bNavigating = FALSE;
  if (m_bNavigateWaiting) {
    m_bNavigateWaiting = FALSE;
    MSG queued;
    if (!::PeekMessage(&queued, m_hWnd, WM_NAVIGATE, WM_NAVIGATE, PM_NOREMOVE)) PostMessage(WM_NAVIGATE, 0, 0);
  }
}

void CQuillaMainDialog::RunPageForm(nav::PageForm form, CPage* page, CAction** nextAction, CPage** nextPage) {
  *nextAction = nullptr;
  *nextPage = nullptr;
  std::unique_ptr<CPageForm> shown = MakeFormFor(form, page, &m_pageManager);
  if (shown->AcceptPage()) {
    RunPreparedForm(shown.get(), nextAction, nextPage);
    return;
  }
  // A page its form cannot show (a table whose rows do not read) gives the network-error page
  // for the page's request in its place. The failed page leaves the page cache, so that "重试"
  // asks the server again.
  shown.reset();
  for (int i = 0; i < g_pageCache.GetCount(); ++i) {
    if (g_pageCache.GetAt(i) == page) {
      g_pageCache.RemoveAt(i);
      break;
    }
  }
  CAction failed(page->url);
  std::unique_ptr<CPage> error(m_pageManager.MakeErrorPage(&failed));
  RunPreparedForm(MakeFormFor(nav::PageForm::Custom, error.get(), &m_pageManager).get(), nextAction, nextPage);
}

CAction* CQuillaMainDialog::RunQuickEntry() {
  return theApp.RunQuickEntry(this, 0, nullptr);  // the security code of the last opener stays
}

void CQuillaMainDialog::RunAboutBox() {
  CAbout about;
  about.DoModal();
}

void CQuillaMainDialog::Navigate(CAction* action) {
  // The hop count lasts only while redirect pages follow one another.
  const int hops = m_nRedirectHops;
  m_nRedirectHops = 0;

  if (action == nullptr || action->code.IsEmpty()) {
    ClearHistory();
    SetFocus();
    return;
  }
  const CUtf8String& code = action->code;
  if (code == CUtf8String("START")) {
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    SetFocus();
    return;
  }
  if (code == CUtf8String("000000")) {
    if (::MessageBox(m_hWnd, u"是否退出Taviro？", u"信息", MB_ICONQUESTION | MB_YESNO) == IDYES) {
      SetVar("_UrlRootForSysInfo", GetCurrentServer());
      CDialog::OnCancel();
    }
    return;
  }
  if (code == CUtf8String("reset")) {
    CDialog::OnCancel();
    return;
  }

  // Actions the navigator makes in place of the one it was given are its own.
  std::unique_ptr<CAction> own;
  if (code == CUtf8String("QUOTE")) {
    own.reset(RunQuickEntry());
    if (!own) return;
    action = own.get();
    // A result that is itself a code of the navigator is run as the next action, from the top;
    // it is not a page to fetch.
    if (nav::IsNavigatorCode(action->code)) {
      delete m_pPendingAction;
      m_pPendingAction = own.release();
      PostMessage(WM_NAVIGATE, 0, 0);
      return;
    }
  }
  if (action->code == CUtf8String("about")) {
    RunAboutBox();
    SetWindowText(kCaption);
    own.reset(new CAction(CUtf8String("CFG_CFG"), CUtf8String("syscfg")));
    action = own.get();
    ReleasePage(m_pNextPage);
    m_pNextPage = nullptr;
  } else if (action->code == CUtf8String("openBrowser")) {
    const CNameValue* target = action->FindParam(CUtf8String("browserurl"));
    // Only a web address goes to the browser: a page must not start programs or open files.
    if (target != nullptr && home::OpenInBrowser(target->value.ToWide())) return;
    own.reset(new CAction(CUtf8String("CFG_OPENBROWSER"), CUtf8String("失败提示")));
    action = own.get();
  }

  const CUtf8String url = action->BuildUrl();

  if (action->preType != 0) {
    CPage* prompt = m_pageManager.PromptForAction(action);
    delete m_pPendingAction;
    m_pPendingAction = nullptr;
    if (prompt == nullptr) return;
    PushHistoryPage(prompt);
    CAction* next = nullptr;
    CPage* fetched = nullptr;
    PinPageOnScreen(prompt);
    RunPageForm(nav::PageForm::Custom, prompt, &next, &fetched);
    SetWindowText(kCaption);
    TakeHandBack(next, fetched);
    delete prompt;
    PinPageOnScreen(nullptr);
    PostMessage(WM_NAVIGATE, 0, 0);
    return;
  }

  CPage* page = nullptr;
  if (action->code.Substring(0, 3) == CUtf8String("CFG")) {
    // No form fetches a page for a "CFG" code; a page left over from before is not for it.
    ReleasePage(m_pNextPage);
    m_pNextPage = nullptr;
    page = m_pageManager.GetConfigPage(action);
    if (page != nullptr) page->url = localpages::LocalPageUrl(*action);
  } else if (m_pNextPage != nullptr) {
    page = m_pNextPage;
    m_pNextPage = nullptr;
  } else {
    page = GetResponse(action);
  }

  ShowPage(page, hops);
}

void CQuillaMainDialog::ShowPage(CPage* page, int redirectHops) {
  delete m_pPendingAction;
  m_pPendingAction = nullptr;
  if (page == nullptr) return;
  if (page->code == CUtf8String("USERCANCEL")) {
    ReleasePage(page);
    return;
  }

  const nav::PageForm form = nav::FormForPageType(page->pageType);
  if (form == nav::PageForm::Redirect) {
    // A chain of redirect pages (a loop among them, say) ends after a bounded number of hops.
    if (page->GetActionCount() > 0 && redirectHops < nav::kRedirectHopLimit) {
      m_pPendingAction = page->GetAction(0)->Clone();
      m_nRedirectHops = redirectHops + 1;
    }
    ReleasePage(page);
    PostMessage(WM_NAVIGATE, 0, 0);
    return;
  }

  if (nav::IsRecordedPageType(page->pageType)) PushHistoryPage(page);

  CAction* next = nullptr;
  CPage* fetched = nullptr;
  PinPageOnScreen(page);
  RunPageForm(form, page, &next, &fetched);
  SetWindowText(kCaption);
  TakeHandBack(next, fetched);
  if (m_pNextPage != page) ReleasePage(page);  // a cached page may come back as the next one
  PinPageOnScreen(nullptr);
  PostMessage(WM_NAVIGATE, 0, 0);
}

void CQuillaMainDialog::TakeHandBack(CAction* next, CPage* fetched) {
  delete m_pPendingAction;
  m_pPendingAction = next;
  if (m_pNextPage != fetched) ReleasePage(m_pNextPage);
  m_pNextPage = fetched;
  if (next == nullptr) {
    ReleasePage(m_pNextPage);  // a page without an action to show it for
    m_pNextPage = nullptr;
  }
}

CPage* CQuillaMainDialog::GetResponse(CAction* action) {
  if (action == nullptr) return nullptr;
  if (action->code == CUtf8String("DelMySecu")) return m_pageManager.DeleteFavourite(action);
  const CUtf8String url = action->BuildUrl();
  CPage* page = FindCachedPage(url);
  if (page == nullptr && !url.IsEmpty()) page = m_pageManager.FetchPage(url);
  if (page == nullptr) return m_pageManager.MakeErrorPage(action);
  page->url = url;
  if (page->bufferType == 0 || page->bufferType == 2) CachePage(page);
  return page;
}
