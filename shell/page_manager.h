// CPageManager: turns an action into a page: the locally built pages, the page cache, or a
// fetch through the wait strip with up to five attempts and a server fail-over after each
// failed one; the network-error page when nothing can be had.
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "forms/form_host.h"
#include "shell/http_wait_form.h"

class CPageManager : public CPageSource {
 public:
  CPageManager();
  ~CPageManager() override;
  CPageManager(const CPageManager&) = delete;
  CPageManager& operator=(const CPageManager&) = delete;

  // The page for the action, or null for the codes the navigator performs itself ("START",
  // "000000", "reset", "QUOTE", "openBrowser", "CFG..."), for actions that first ask for a
  // value, and for an empty code. "DelMySecu" and "QXO" (the favourites) and the product
  // introduction are answered here; every other code comes from the cache or the page server.
  // A page whose buffer type is 0 or 2 belongs to the page cache, any other to the caller. The
  // caller keeps the action.
  CPage* GetPage(CAction* action) override;
  // Fetches "http://" + current server + "/K9/" + path; the caller owns the page. Null after
  // five failed attempts; a cancel gives the "USERCANCEL" page at once.
  CPage* FetchPage(const CUtf8String& path);
  // The network-error page for the action; moves the current server on once.
  CPage* MakeErrorPage(CAction* action);
  CPage* MakeMessagePage(const CUtf8String& text, const CUtf8String& title, BOOL withHomeLink);
  // The page that asks for the action's value or confirmation; null for an action that asks
  // nothing.
  CPage* MakeInputPage(CAction* action);
  CPage* PromptForAction(CAction* action);
  // The locally built page of a local code (the settings, diagnostics and help pages and the
  // favourites edits, shell/local_pages.cpp); null for any other code and for a local code
  // whose parameters ask for no page. The caller owns the page.
  CPage* GetConfigPage(CAction* action);

  // The favourites ("_SA", every security code followed by ","), shell/favourites_edit.cpp.
  // Each returns a new page or one of the page cache (the refreshed favourites list), or null
  // where stated; none deletes or keeps the action.
  // "CFG_MySecu": appends "SecuCode" (named "SecuName") unless it is listed already.
  CPage* AddToFavourites(CAction* action);
  // "DelMySecu", "CFG_DeleteMySecu_do": removes the code "S" (null without one) and shows the
  // refreshed list, or "没有自选股!" when none is left.
  CPage* DeleteFavourite(CAction* action);
  // "QXO": asks for the new position of the code "S".
  CPage* MakeSortFavouritesPage(CAction* action);
  // "CFG_QXO_CONFIRM": moves "StockCodeSelect" to the position "QXONUM" (0 first) and shows the
  // refreshed list.
  CPage* MoveFavourite(CAction* action);
  // The program is closing: a fetch under way gives up as if "取消" had been pressed, and no
  // fetch makes another attempt from now on (each answers as a cancelled one).
  void EndFetching();

  // The wait strip the attempts run in (tests drive it).
  CHttpWaitForm* GetWaitForm() const { return m_pWaitForm; }

 private:
  // Moves the current server on after a failed attempt.
  static void FailOver();
  // The answer to a code the page server serves: the cached page for its URL, else a fetch
  // (cached when its buffer type is 0 or 2), else the network-error page; null for an empty URL
  // that is not cached.
  CPage* AnswerFromServer(CAction* action);
  // The favourites list as the server shows it for the current "_SA", answered as above.
  CPage* RefreshFavourites();
  // The answer to a fetch the user gave up: the error page for "START", coded "USERCANCEL".
  CPage* MakeCancelledPage();

  CHttpWaitForm* m_pWaitForm;
  BOOL m_bEnding = FALSE;
};
