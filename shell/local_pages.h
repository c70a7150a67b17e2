// The pages the program builds itself, under codes of their own: the system and settings
// menus, the server settings, the diagnostics (shell/local_pages.cpp), the account, refresh,
// key, reset and help pages (shell/local_settings_pages.cpp) and the favourites edits
// (shell/favourites_edit.cpp). CPageManager::GetConfigPage compares the code with the table
// in its order and runs the first builder that matches.
//
// Unless a builder says otherwise, a page is a CFormPage or CListPage coded "_SELF" with
// backType 1 and no URL (the navigator gives it the action's). A list row's parameter "S" has
// no value: the list page fills it with its selection string ('1' for the selected row, '0'
// for the others) when the row or a page action runs.
#pragma once

#include "core/action.h"
#include "core/page.h"
#include "core/utf8_string.h"

class CPageManager;

namespace localpages {

// Builds the page for the action (the caller keeps the action); the new page, or null.
using Builder = CPage* (*)(CPageManager& manager, CAction& action);

struct LocalPage {
  const char* code;
  Builder build;
};

// Every local code with its builder, in the order the codes are compared.
extern const LocalPage kLocalPages[];
extern const int kLocalPageCount;

// ---- Shared by the builders --------------------------------------------------------------
// A message page titled "提示" (or the title) without actions.
CPage* Notice(CPageManager& manager, const char* text, const char* title = "提示");
CPage* Notice(CPageManager& manager, const CUtf8String& text, const char* title = "提示");
// A message page for a setting that was applied: coded `code`, with ("CFG_CFG", "继续") and
// ("START", "首页").
CPage* SettingDone(CPageManager& manager, const char* title, const CUtf8String& text, const char* code);
// The URL the navigator gives a local page and records: the action's URL without the
// personal key, which is never kept with a page.
CUtf8String LocalPageUrl(const CAction& action);

// ---- Menus, server settings, diagnostics (local_pages.cpp) -----------------------------
CPage* VersionPage(CPageManager& manager, CAction& action);
CPage* DiagnosticsMenu(CPageManager& manager, CAction& action);
CPage* SettingsMenu(CPageManager& manager, CAction& action);
CPage* ChoosePageServer(CPageManager& manager, CAction& action);
CPage* ServerChoice(CPageManager& manager, CAction& action);
CPage* RequestStatus(CPageManager& manager, CAction& action);
CPage* VariableList(CPageManager& manager, CAction& action);
CPage* OwnPageServer(CPageManager& manager, CAction& action);
CPage* OwnDistributionServer(CPageManager& manager, CAction& action);
CPage* SystemInformation(CPageManager& manager, CAction& action);
CPage* SystemMenu(CPageManager& manager, CAction& action);

// ---- Account, refresh, key, reset, help (local_settings_pages.cpp) ----------------------
CPage* BranchChoice(CPageManager& manager, CAction& action);
CPage* SetBranch(CPageManager& manager, CAction& action);
CPage* RefreshChoice(CPageManager& manager, CAction& action);
CPage* SetRefresh(CPageManager& manager, CAction& action);
CPage* SetFundAccount(CPageManager& manager, CAction& action);
CPage* SetPersonalKey(CPageManager& manager, CAction& action);
CPage* ResetQuestion(CPageManager& manager, CAction& action);
CPage* Reset(CPageManager& manager, CAction& action);
CPage* NetworkGuide(CPageManager& manager, CAction& action);
CPage* HelpMenu(CPageManager& manager, CAction& action);
CPage* ProductIntroduction(CPageManager& manager, CAction& action);
CPage* NetworkHelp(CPageManager& manager, CAction& action);
CPage* ServiceNumber(CPageManager& manager, CAction& action);
CPage* BrowserFailure(CPageManager& manager, CAction& action);

// The refresh interval of the list selection string: "_REFRESHQ" "1" to "5" and the row's
// label; false (nothing chosen) for a string of 4 characters or fewer.
bool RefreshChoiceFor(const CUtf8String& selection, CUtf8String* code, CUtf8String* label);

}  // namespace localpages
