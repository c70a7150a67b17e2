// The local pages of the user's trading identity (branch code, fund account, personal key), the
// quote refresh interval, the reset of every store, and the help and network texts.
#include "core/globals.h"
#include "core/page_cache.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"
#include "shell/local_pages.h"
#include "shell/page_manager.h"
#include "shell/quilla_app.h"
#include "shell/settings_record.h"

namespace localpages {

namespace {

CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }

// Labels of the refresh intervals, by the row of the list; row i sets "_REFRESHQ" to i + 1.
const char* const kRefreshLabels[5] = {"15秒刷新一次", "30秒刷新一次", "1分钟刷新一次", "5分钟刷新一次", "不自动刷新"};

// A new trading identity: the password of the old one goes, and so does every cached page, which
// may belong to it.
void ForgetIdentityPages() {
  SetVar(CUtf8String("PWD"), CUtf8String());
  ClearPageCache();
}

const char kIntroduction[] =
    "Taviro是Halvex基于自身优势推出的全新业务，通过无线网络平台为Halvex用户提供全新模式的证券应用服务。简单地说，"
    "Taviro就是让手机变成随身的“大户室”，用手机来随时随地“炒股”。 只要您是Halvex的用户，您的手机支持且开通了GPRS功能，"
    "您就可以马上使用Taviro业务。客服电话：56708";

// The network set-up guide, around the six lines that name the WAP proxy.
const char kGuideHead[] =
    "TaviroPPC版本网络设置指导\n"
    "\n"
    "1.用户未开通HalvexGPRS上网业务：\n"
    "请致电56708或通过其他途径开通GPRS上网业务。\n"
    "\n"
    "以下问题均基于用户已经开通GPRS上网业务.\n"
    "2.用户在Taviro使用中，所有请求都提示网络失败的错误:\n"
    "原因:用户GPRS网络tolvi设置错误\n"
    "解决办法:依次点击 \"开始\"->\"设置\"->\"连接\"->\"连接\"->\"高级\"->\"选择网络\"\n"
    "进入[选择网络]界面,\n"
    "将[在程序自动连接到Internet时，使用：]选择为 \"单位设置\",\n"
    "将[在程序自动连接到专用网络时，使用：]选择为 \"单位设置\",\n";
const char kGuideTail[] =
    "点\"OK\"结束全部设置,部分手机要重新启动一次才能使设置生效。\n"
    "\n"
    "3.问题2经过严格按照解决办法操作后，Taviro的使用仍然失败,请参考以下解决途径:\n"
    "1)咨询手机销售商或手机厂家的技术支持人员，让对方指导进行GPRS网络设置,确保可以通过tolvi方式连网;\n"
    "2)咨询Taviro客服电话:56708。\n";
// The same guide as the network help shows it: without its heading and its empty lines, the
// menu path on a line of its own.
const char kHelpHead[] =
    "1.用户未开通HalvexGPRS上网业务：\n"
    "请致电56708或通过其他途径开通GPRS上网业务。\n"
    "以下问题均基于用户已经开通GPRS上网业务.\n"
    "2.用户在Taviro使用中，所有请求都提示网络失败的错误:\n"
    "原因:用户GPRS网络tolvi设置错误\n"
    "解决办法:\n"
    "依次点击 \"开始\"-\"设置\"-\"连接\"-\"连接\"-\"高级\"-\"选择网络\"\n"
    "进入[选择网络]界面,\n"
    "将[在程序自动连接到Internet时，使用：选择为 \"单位设置\",\n"
    "将[在程序自动连接到专用网络时，使用：选择为 \"单位设置\",\n";
const char kHelpTail[] =
    "点\"OK\"结束全部设置,部分手机要重新启动一次才能使设置生效。\n"
    "3.问题2经过严格按照解决办法操作后，Taviro的使用仍然失败,请参考以下解决途径:\n"
    "1)咨询手机销售商或手机厂家的技术支持人员，让对方指导进行GPRS网络设置,确保可以通过tolvi方式连网;\n"
    "2)咨询Taviro客服电话:56708。\n";
// The steps both forms share, between the path and the proxy lines.
const char kGuideSteps[] =
    "点\"OK\"返回到[任务]界面,\n"
    "选择进入[管理现有连接]界面，\n"
    "删除所有wap相关的连接(如:名称包含tolvi的),\n"
    "点击\"新建\",\n"
    "请为连接输入名称：\"tolvi\"\n"
    "选择调制解调器：\n"
    "\"蜂窝电话线路(gprs)\"\n"
    "点击\"下一步\"\n"
    "访问点名称：\"tolvi\"\n"
    "点击\"下一步\"\n"
    "点击\"完成\"\n"
    "返回到\"任务\"\n"
    "选择进入\"编辑我的代理服务器\"，\n"
    "点击\"高级\"按钮,\n";

// The six lines that name the WAP proxy's host, with the ports of its three services.
CUtf8String ProxyLines() {
  CUtf8String host = g_wapProxy;
  const int colon = host.Find(CUtf8String(":"));
  if (colon >= 0) host = host.Substring(0, colon);
  struct Service {
    const char* name;
    const char* port;
  } const services[] = {{"HTTP", "80"}, {"WAP", "9201"}, {"安全WAP", "9203"}};
  CUtf8String lines;
  for (const Service& s : services) {
    lines.Append(CUtf8String("点击列表中\"") + s.name + "\"\n");
    lines.Append(CUtf8String("添加代理为:") + host + " 端口:" + s.port + "\n");
  }
  return lines;
}

CUtf8String GuideText(const char* head, const char* tail) {
  return CUtf8String(head) + kGuideSteps + ProxyLines() + tail;
}

}  // namespace

bool RefreshChoiceFor(const CUtf8String& selection, CUtf8String* code, CUtf8String* label) {
  if (selection.GetLength() <= 4) return false;
  int row = 4;
  for (int i = 0; i < 4; ++i) {
    if (selection.GetAt(i) == '1') {
      row = i;
      break;
    }
  }
  *code = CUtf8String::FromInt(row + 1);
  *label = kRefreshLabels[row];
  return true;
}

CPage* BranchChoice(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CListPage(CUtf8String("CFG_SetStation"), CUtf8String("设置营业部代码"));
  page->backType = 1;
  page->AddItem(CAction(CUtf8String("SetStation"), CUtf8String("列表选择营业部")));
  CAction typed(CUtf8String("CFG_SetStationOK"), CUtf8String("手工输入营业部"));
  typed.preType = 1;
  typed.preText = "请输入营业部代码:";
  typed.preTextName = "_STATIONCODE";
  typed.preTextType = 2;
  typed.preTextLen = 6;
  typed.preValue = Var("_STATIONCODE");
  page->AddItem(typed);
  return page;
}

CPage* SetBranch(CPageManager& manager, CAction& action) {
  const CUtf8String code = action.GetParamValue(CUtf8String("_STATIONCODE"));
  SetVar(CUtf8String("_STATIONCODE"), code);
  ForgetIdentityPages();
  return SettingDone(manager, "营业部代码", CUtf8String("提示:\n您的营业部代码已设置为: ") + code, "CFG_SetStationOK");
}

CPage* SetFundAccount(CPageManager& manager, CAction& action) {
  const CUtf8String account = action.GetParamValue(CUtf8String("_ACOUNT1"));
  SetVar(CUtf8String("_ACOUNT1"), account);
  ForgetIdentityPages();
  return SettingDone(manager, "资金帐号：", CUtf8String("提示:\n您的资金帐号已经绑定为:") + account, "CFG_Acount1");
}

CPage* SetPersonalKey(CPageManager& manager, CAction& action) {
  const CUtf8String key = action.GetParamValue(CUtf8String("_RC4KEY"));
  // No key given keeps the one set: a parameter without a value is never filled with the key,
  // so an empty value says nothing about it.
  if (!key.IsEmpty()) {
    SetVar(CUtf8String("_RC4KEY"), key);
    SetVar(CUtf8String("KV"), EncryptAndEncode(key, CUtf8String(g_keyCheckText)));
  }
  CPage* page = SettingDone(manager, "加密密钥：", CUtf8String("提示:\n您的在线交易个人专用加密密钥已经设置成功！"), "_SELF");
  page->backType = 0;
  return page;
}

CPage* RefreshChoice(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CListPage(CUtf8String("CFG_SetRefreshQ"), CUtf8String("设置行情刷新频率"));
  page->backType = 1;
  for (const char* label : kRefreshLabels) {
    CAction row(CUtf8String("CFG_DoSetRefreshQ"), CUtf8String(label));
    row.AddParamName(CUtf8String("S"));
    page->AddItem(row);
  }
  CAction confirm(CUtf8String("CFG_DoSetRefreshQ"), CUtf8String("确定"));
  confirm.AddParamName(CUtf8String("S"));
  page->AddAction(confirm);
  CAction cancel(CUtf8String("CFG_CFG"), CUtf8String("取消"));
  cancel.AddParamName(CUtf8String("S"));
  page->AddAction(cancel);
  return page;
}

CPage* SetRefresh(CPageManager& manager, CAction& action) {
  CUtf8String code;
  CUtf8String label;
  if (!RefreshChoiceFor(action.GetParamValue(CUtf8String("S")), &code, &label)) return nullptr;
  SetVar(CUtf8String("_REFRESHQ"), code);
  return SettingDone(manager, "提示", CUtf8String("行情刷新频率已经设置为:\n") + label, "CFG_DoSetRefreshQ");
}

CPage* ResetQuestion(CPageManager& manager, CAction& /*action*/) {
  CPage* page = Notice(manager, "系统复位将会造成您的Taviro设置和已经增加的本地收藏信息(如自选股等)丢失，是否继续？");
  page->AddAction(CUtf8String("CFG_ClearSysVar"), CUtf8String("继续"));
  page->AddAction(CUtf8String("CFG_CFG"), CUtf8String("取消"));
  return page;
}

CPage* Reset(CPageManager& manager, CAction& /*action*/) {
  ClearAllStores();
  // A stored key that could not be opened is kept only until the user replaces or resets it:
  // after a reset the next save must not write it back.
  theApp.m_strUnopenedKey = CUtf8String();
  CPage* page = Notice(manager, "系统已复位，您需要退出系统重新启动。");
  page->backType = 0;
  page->AddAction(CUtf8String("reset"), CUtf8String("确定"));
  return page;
}

CPage* NetworkGuide(CPageManager& /*manager*/, CAction& /*action*/) {
  auto* page = new CFormPage(CUtf8String("CFG_NETFAQ"), CUtf8String("网络设置指导"));
  page->backType = 1;
  page->AddItem(CFormItem(0, GuideText(kGuideHead, kGuideTail)));
  page->AddAction(CUtf8String("START"), CUtf8String("首页"));
  return page;
}

CPage* HelpMenu(CPageManager& /*manager*/, CAction& action) {
  auto* page = new CListPage(CUtf8String("CFG_HELP"), CUtf8String("系统管理"));
  page->backType = 1;
  page->url = action.BuildUrl();
  page->AddItem(CAction(CUtf8String("ZID_URIDUZODUVA"), CUtf8String("Taviro介绍")));
  page->AddItem(CAction(CUtf8String("CFG_NETRESOLVE"), CUtf8String("网络连接指导")));
  CAction online(CUtf8String("Help"), CUtf8String("在线帮助"));
  online.AddParam(CUtf8String("_Help"), CUtf8String());
  page->AddItem(online);
  page->AddItem(CAction(CUtf8String("CFG_TELSERVICE"), CUtf8String("客服电话")));
  return page;
}

CPage* ProductIntroduction(CPageManager& manager, CAction& /*action*/) { return Notice(manager, kIntroduction); }

CPage* NetworkHelp(CPageManager& manager, CAction& /*action*/) {
  return Notice(manager, GuideText(kHelpHead, kHelpTail));
}

CPage* ServiceNumber(CPageManager& manager, CAction& /*action*/) { return Notice(manager, "客服电话:56708"); }

CPage* BrowserFailure(CPageManager& manager, CAction& /*action*/) { return Notice(manager, "打开手机浏览器失败！"); }

}  // namespace localpages
