// The local page dispatcher, the system and settings menus, the server settings and the
// diagnostics pages.
#include "shell/local_pages.h"

#include <memory>
#include <mutex>

#include "core/deployment.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/variable_store.h"
#include "shell/main_dialog.h"
#include "shell/page_manager.h"
#include "shell/settings_record.h"

namespace localpages {

namespace {

CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }

CAction Row(const char* code, const char* label) { return CAction(CUtf8String(code), CUtf8String(label)); }

// A row that asks for a value first (input kind 1) and runs with it as the parameter `name`.
CAction AskingRow(const char* code, const char* label, const char* prompt, const char* name, int textType,
                  int length, const CUtf8String& preset) {
  CAction row = Row(code, label);
  row.preType = 1;
  row.preText = prompt;
  row.preTextName = name;
  row.preTextType = textType;
  row.preTextLen = length;
  row.preValue = preset;
  return row;
}

// Server names typed by the user or handed over by a page are taken only as host:port; any
// other text is answered with this page and changes nothing.
CPage* RefusedServer(CPageManager& manager, const char* text) {
  CPage* page = Notice(manager, text);
  page->AddAction(CUtf8String("CFG_CFG"), CUtf8String("继续"));
  return page;
}

const char kRefusedPageServer[] = "服务器地址有误，请输入服务器IP和端口(IP:端口)，设置未改变。";
const char kRefusedDistributor[] = "分发服务器地址有误，请输入分发服务器IP地址和端口号(IP:端口)，设置未改变。";

// Stops the download worker for as long as the object lives; the worker is started again
// however the scope is left.
class WorkerPause {
 public:
  WorkerPause() { StopDownloadThread(); }
  ~WorkerPause() { StartDownloadThread(); }
  WorkerPause(const WorkerPause&) = delete;
  WorkerPause& operator=(const WorkerPause&) = delete;
};

// The current server as the system information shows it: everything up to and including the
// first ".", removed three times (only the last number of an address, with its port).
CUtf8String ShownServer(CUtf8String server) {
  for (int i = 0; i < 3; ++i) {
    const int dot = server.Find(CUtf8String("."));
    if (dot < 0) break;
    server.Delete(0, dot + 1);
  }
  return server;
}

// Variables whose values the variable list never shows.
bool IsMasked(const CUtf8String& name) {
  return name == CUtf8String("KV") || name == CUtf8String("_RC4KEY") || name.Find(CUtf8String("PWD")) >= 0;
}

CPage* Delete(CPageManager& manager, CAction& action) { return manager.DeleteFavourite(&action); }
CPage* Add(CPageManager& manager, CAction& action) { return manager.AddToFavourites(&action); }
CPage* Move(CPageManager& manager, CAction& action) { return manager.MoveFavourite(&action); }

}  // namespace

const LocalPage kLocalPages[] = {
    {"CFG_About", VersionPage},
    {"CFG_SYSINFO", DiagnosticsMenu},
    {"CFG_CFG", SettingsMenu},
    {"CFG_SetStation", BranchChoice},
    {"CFG_SetStationOK", SetBranch},
    {"CFG_DoSelServer", ChoosePageServer},
    {"CFG_SelectUrlRoot", ServerChoice},
    {"CFG_SetRefreshQ", RefreshChoice},
    {"CFG_DoSetRefreshQ", SetRefresh},
    {"CFG_Acount1", SetFundAccount},
    {"CFG_SetRCKey", SetPersonalKey},
    {"CFG_NETSTATE", RequestStatus},
    {"CFG_SYSVAR", VariableList},
    {"CFG_urlRoot", OwnPageServer},
    {"CFG_urlDBRoot", OwnDistributionServer},
    {"CFG_DeleteMySecu_do", Delete},
    {"CFG_MySecu", Add},
    {"CFG_QXO_CONFIRM", Move},
    {"CFG_ClearSysVarNote", ResetQuestion},
    {"CFG_ClearSysVar", Reset},
    {"CFG_NETFAQ", NetworkGuide},
    {"CFG_SystemInfo", SystemInformation},
    {"CFG_NEWCFG", SystemMenu},
    {"CFG_HELP", HelpMenu},
    {"ZID_URIDUZODUVA", ProductIntroduction},
    {"CFG_NETRESOLVE", NetworkHelp},
    {"CFG_TELSERVICE", ServiceNumber},
    {"CFG_OPENBROWSER", BrowserFailure},
};
const int kLocalPageCount = static_cast<int>(sizeof kLocalPages / sizeof kLocalPages[0]);

CPage* Notice(CPageManager& manager, const CUtf8String& text, const char* title) {
  return manager.MakeMessagePage(text, CUtf8String(title), FALSE);
}

CPage* Notice(CPageManager& manager, const char* text, const char* title) {
  return Notice(manager, CUtf8String(text), title);
}

CPage* SettingDone(CPageManager& manager, const char* title, const CUtf8String& text, const char* code) {
  CPage* page = Notice(manager, text, title);
  page->code = code;
  page->AddAction(CUtf8String("CFG_CFG"), CUtf8String("继续"));
  page->AddAction(CUtf8String("START"), CUtf8String("首页"));
  return page;
}

CUtf8String LocalPageUrl(const CAction& action) {
  if (action.FindParam(CUtf8String("_RC4KEY")) == nullptr) return action.BuildUrl();
  CAction withoutKey(action.code, action.label);
  for (int i = 0; i < action.GetParamCount(); ++i) {
    const CNameValue* pair = action.GetParam(i);
    if (pair != nullptr && pair->name != CUtf8String("_RC4KEY")) withoutKey.AddParam(*pair);
  }
  return withoutKey.BuildUrl();
}

CPage* VersionPage(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CPage(CUtf8String("CFG_About"), CUtf8String("软件信息"));
  page->pageType = 20;
  page->backType = 0;
  return page;
}

CPage* DiagnosticsMenu(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("系统信息"));
  page->backType = 1;
  page->AddAction(Row("CFG_SYSVAR", "变量查询"));
  page->AddAction(Row("netTest", "网络测试"));
  page->AddAction(Row("CFG_NETSTATE", "网络请求状况"));
  return page;
}

CPage* SettingsMenu(CPageManager& /*manager*/, CAction& action) {
  auto* page = new CListPage(CUtf8String("CFG_CFG"), CUtf8String("系统设置"));
  page->backType = 1;
  page->url = action.BuildUrl();
  page->AddItem(Row("CFG_SetStation", "营业部设置"));
  page->AddItem(AskingRow("CFG_Acount1", "资金帐号绑定", "请输入资金帐号:", "_ACOUNT1", 2, 26, Var("_ACOUNT1")));
  page->AddItem(Row("CFG_SelectUrlRoot", "选择服务器"));
  page->AddItem(Row("CFG_SetRefreshQ", "自动刷新设置"));
  page->AddItem(Row("CFG_ClearSysVarNote", "系统复位"));
  page->AddItem(Row("CFG_About", "软件信息"));
  page->AddItem(Row("CFG_SystemInfo", "系统信息"));
  return page;
}

CPage* SystemMenu(CPageManager& /*manager*/, CAction& action) {
  auto* page = new CListPage(CUtf8String("CFC_NEWCFG"), CUtf8String("系统"));
  page->backType = 1;
  page->url = action.code;
  CAction upgrade = Row("helpExtFunc", "在线升级");
  upgrade.AddParam(CUtf8String("cmd"), CUtf8String("updateVer"));
  page->AddItem(upgrade);
  page->AddItem(Row("CFG_CFG", "系统设置"));
  page->AddItem(Row("Disclaimer", "免责声明"));
  page->AddItem(Row("CFG_HELP", "使用帮助"));
  page->AddItem(Row("000000", "退出系统"));
  return page;
}

CPage* ServerChoice(CPageManager& /*manager*/, CAction& /*action*/) {
  const CUtf8String own = Var("_NEWHOST");
  // The fail-over recognises the user's own server by this variable.
  SetVar(CUtf8String("_myserver"), own);
  auto* page = new CListPage(CUtf8String("CFG_SelectUrlRoot"), CUtf8String("选择服务器"));
  page->backType = 1;
  for (const char* label : {"北京服务器", "上海服务器"}) {
    CAction row = Row("CFG_DoSelServer", label);
    row.AddParamName(CUtf8String("S"));
    page->AddItem(row);
  }
  page->AddItem(AskingRow("CFG_urlRoot", "自定义服务器", "请输入服务器地址:", "_NEWHOST", 0, 20,
                          own.IsEmpty() ? CUtf8String("请输入服务器IP和端口") : own));
  return page;
}

CPage* ChoosePageServer(CPageManager& manager, CAction& action) {
  const CUtf8String selection = action.GetParamValue(CUtf8String("S"));
  if (selection.IsEmpty()) return nullptr;
  CUtf8String text("服务器已经设置为:\n");
  if (selection.GetAt(0) == '1') {
    text.Append("\n北京服务器");
    SetCurrentServer(Var("_Svr1"));
  } else {
    text.Append("\n上海服务器");
    SetCurrentServer(Var("_Svr2"));
  }
  SetVar(CUtf8String("_GetServersOK"), CUtf8String("true"));
  return SettingDone(manager, "提示", text, "CFG_DoSelServer");
}

CPage* OwnPageServer(CPageManager& manager, CAction& action) {
  const CUtf8String server = action.GetParamValue(CUtf8String("_NEWHOST"));
  if (!IsAddressForm(server, nullptr)) return RefusedServer(manager, kRefusedPageServer);
  SetCurrentServer(server);
  SetVar(CUtf8String("_GetServersOK"), CUtf8String("true"));
  SetVar(CUtf8String("_NEWHOST"), server);
  SetVar(CUtf8String("_myserver"), server);
  CPage* page = Notice(manager, CUtf8String("    新的服务器地址为:") + server);
  page->code = "CFG_urlRoot";
  page->AddAction(CUtf8String("CFG_CFG"), CUtf8String("继续"));
  return page;
}

CPage* OwnDistributionServer(CPageManager& manager, CAction& action) {
  const CUtf8String url = DistributorUrlFor(action.GetParamValue(CUtf8String("_distributor")));
  if (url.IsEmpty()) return RefusedServer(manager, kRefusedDistributor);
  g_distributorUrl = url;
  SetVar(CUtf8String("_distributor"), url);
  std::unique_ptr<CPage> page;
  {
    // The client is used here, on this thread, with its own time-outs: the worker must not
    // share it meanwhile.
    WorkerPause pause;
    SetVar(CUtf8String("_GetServersOK"), CUtf8String("false"));
    for (const char* name : {"_Svr1", "_Svr2", "_NEWHOST", "_myserver"}) SetVar(CUtf8String(name), CUtf8String());
    SetCurrentServer(CUtf8String());
    page.reset(Notice(manager, CUtf8String("    新的分发服务器地址为:") + g_distributorUrl));
    g_httpClient.Reset();
    if (!Var("_distributor").IsEmpty()) g_httpClient.FetchServerList();
  }
  page->code = "CFG_urlDBRoot";
  page->AddAction(CUtf8String("CFG_CFG"), CUtf8String("继续"));
  return page.release();
}

CPage* RequestStatus(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("网络请求状况"));
  page->backType = 1;
  page->AddItem(CFormItem(0, CUtf8String("网络请求:\n")));
  return page;
}

CPage* VariableList(CPageManager& /*manager*/, CAction& /*action*/) {
  CUtf8String text;
  {
    std::lock_guard<std::mutex> lock(VariableStoreMutex());
    for (int i = 0; i < g_variables.GetCount(); ++i) {
      const auto* pair = static_cast<const CNameValue*>(g_variables.GetAt(i));
      if (pair == nullptr) continue;
      text.Append(pair->name);
      text.Append(":");
      text.Append(IsMasked(pair->name) ? CUtf8String("******") : pair->value);
      text.Append("\n");
    }
  }
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("变量显示"));
  page->backType = 1;
  page->AddItem(CFormItem(0, text));
  return page;
}

CPage* SystemInformation(CPageManager& manager, CAction& /*action*/) {
  if (Var("USERAGENT").IsEmpty()) {
    const CString agent =
        home::UserAgentFor(CString(), ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    SetVar(CUtf8String("USERAGENT"), CUtf8String::FromWide(agent));
  }
  CUtf8String text("当前服务器: ");
  text.Append(ShownServer(GetCurrentServer()));
  text.Append("\r\nUA: ");
  text.Append(Var("USERAGENT"));
  text.Append("\r\nAK: ");
  text.Append(Var("AK"));
  return SettingDone(manager, "提示", text, "CFG_SystemInfo");
}

}  // namespace localpages

CPage* CPageManager::GetConfigPage(CAction* action) {
  if (action == nullptr) return nullptr;
  for (int i = 0; i < localpages::kLocalPageCount; ++i)
    if (action->code == CUtf8String(localpages::kLocalPages[i].code))
      return localpages::kLocalPages[i].build(*this, *action);
  return nullptr;
}
