// Editing the favourites: the security codes of "_SA", each followed by ",", which every
// favourites request carries. Adding, deleting and moving a code happen here; the server then
// shows the list again for the new "_SA".
#include <algorithm>
#include <memory>

#include "core/favourites_list.h"
#include "core/globals.h"
#include "core/http_client.h"
#include "core/variable_store.h"
#include "shell/local_pages.h"
#include "shell/page_manager.h"

namespace {

CUtf8String Var(const char* name) { return GetVar(CUtf8String(name)); }

const CUtf8String kComma(",");

// A code that can stand in the list: not empty, and without "," (which would make it two
// entries of "_SA") or "|" (which ends a field of the stored settings).
bool IsListableCode(const CUtf8String& code) {
  return !code.IsEmpty() && code.Find(kComma) < 0 && code.Find(CUtf8String("|")) < 0;
}

// Whether a piece of the list, cut at each ",", is the code; text after the last "," is the
// last piece.
bool ListHolds(const CUtf8String& list, const CUtf8String& code) {
  int start = 0;
  while (start <= list.GetLength()) {
    int end = list.Find(kComma, start);
    if (end < 0) end = list.GetLength();
    if (list.Substring(start, end) == code) return true;
    start = end + 1;
  }
  return false;
}

// The list with its last code followed by "," like the others (a page may have written it
// without): appending to it must not run two codes together.
CUtf8String WithLastComma(const CUtf8String& list) {
  if (list.IsEmpty() || list.GetAt(list.GetLength() - 1) == ',') return list;
  return list + kComma;
}

// The list without the code: every ",code," of ","list"," becomes ",", then the outer commas
// go. The rest keeps its order, each code still followed by ",".
CUtf8String ListWithout(const CUtf8String& list, const CUtf8String& code) {
  CUtf8String work = kComma + WithLastComma(list) + kComma;
  const CUtf8String needle = kComma + code + kComma;
  for (int at = work.Find(needle); at >= 0; at = work.Find(needle, at)) work.Delete(at + 1, needle.GetLength() - 1);
  work.Delete(0, 1);
  if (!work.IsEmpty()) work.Delete(work.GetLength() - 1, 1);
  return work;
}

// The list without empty pieces (",," that a page may have written): the work list ends at an
// empty entry, and the codes after one would be lost.
CUtf8String WithoutEmptyPieces(const CUtf8String& list) {
  CUtf8String compact;
  int start = 0;
  while (start < list.GetLength()) {
    int end = list.Find(kComma, start);
    if (end < 0) end = list.GetLength();
    if (end > start) compact.Append(list.Substring(start, end) + kComma);
    start = end + 1;
  }
  return compact;
}

// The request that asks the server for the favourites list (by default the current "_SA").
CAction RefreshAction(const CUtf8String& list = Var("_SA")) {
  CAction refresh(CUtf8String("QXR"), CUtf8String("osecu"));
  refresh.AddParam(CUtf8String("_QXR"), CUtf8String());
  refresh.AddParam(CUtf8String("T"), CUtf8String("1"));
  refresh.AddParam(CUtf8String("_SA"), list);
  return refresh;
}

// Whether the favourites request for the list fits in the longest URL the HTTP client sends
// (with the "AK" it adds, to the current server and through the WAP proxy): a list beyond it
// could never be shown again.
bool FavouritesRequestFits(const CUtf8String& list) {
  CString path = (CUtf8String("/K9/") + RefreshAction(list).BuildUrl()).ToWide();
  const CUtf8String ak = Var("AK");
  if (!ak.IsEmpty() && path.Find(u"?AK=") < 0 && path.Find(u"&AK=") < 0) path += CString(u"&AK=") + ak.ToWide();
  const int host = std::max(GetCurrentServer().ToWide().GetLength(), g_wapProxy.ToWide().GetLength());
  return CString(u"http://").GetLength() + host + path.GetLength() <= CHttpClient::kUrlChars - 1;
}

CPage* BadCode(CPageManager& manager) { return localpages::Notice(manager, "股票代码有误"); }

// "没有自选股!" with the way home, under the code of the operation.
CPage* NoFavourites(CPageManager& manager, const char* code) {
  CPage* page = localpages::Notice(manager, "没有自选股!");
  page->code = code;
  page->backType = 0;
  page->AddAction(CUtf8String("START"), CUtf8String("首页"));
  return page;
}

}  // namespace

CPage* CPageManager::RefreshFavourites() {
  CAction refresh = RefreshAction();
  return AnswerFromServer(&refresh);
}

CPage* CPageManager::AddToFavourites(CAction* action) {
  if (action == nullptr) return nullptr;
  const CUtf8String code = action->GetParamValue(CUtf8String("SecuCode"));
  const CUtf8String name = action->GetParamValue(CUtf8String("SecuName"));
  if (!IsListableCode(code)) return BadCode(*this);
  const CUtf8String list = Var("_SA");
  if (ListHolds(list, code)) {
    return localpages::Notice(*this, CUtf8String("股票") + name + "(" + code + ")" + "已经在您的自选股中.");
  }
  const CUtf8String longer = WithLastComma(list) + code + kComma;
  if (!FavouritesRequestFits(longer)) return localpages::Notice(*this, "自选股已满，请先删除部分自选股");
  SetVar(CUtf8String("_SA"), longer);
  return localpages::Notice(*this, CUtf8String("操作成功！\n已经将") + name + "(" + code + ")" + "加入您的自选股.");
}

CPage* CPageManager::DeleteFavourite(CAction* action) {
  if (action == nullptr) return nullptr;
  const CUtf8String code = action->GetParamValue(CUtf8String("S"));
  if (code.IsEmpty()) return nullptr;
  if (!IsListableCode(code)) return BadCode(*this);
  const CUtf8String list = Var("_SA");
  if (list.IsEmpty()) return NoFavourites(*this, "DelMySecu");
  const CUtf8String rest = ListWithout(list, code);
  SetVar(CUtf8String("_SA"), rest);
  if (rest.IsEmpty()) return NoFavourites(*this, "DelMySecu");
  return RefreshFavourites();
}

CPage* CPageManager::MakeSortFavouritesPage(CAction* action) {
  if (action == nullptr) return nullptr;
  auto* page = new CFormPage(CUtf8String("_SELF"), CUtf8String("自选股排序"));
  page->backType = 0;
  page->AddItem(CFormItem(1, CUtf8String("指定位置:"), 2, 3, CUtf8String("inp"), CUtf8String()));
  CAction confirm(CUtf8String("StkManage"), CUtf8String("确定"));
  confirm.AddParam(CUtf8String("ssc"), action->GetParamValue(CUtf8String("S")));
  page->AddAction(confirm);
  CAction cancel = RefreshAction();
  cancel.label = "取消";
  page->AddAction(cancel);
  return page;
}

CPage* CPageManager::MoveFavourite(CAction* action) {
  if (action == nullptr) return nullptr;
  std::unique_ptr<CFormPage> page(new CFormPage(CUtf8String("_SELF"), CUtf8String("自选股排序")));
  page->backType = 0;
  const CUtf8String position = action->GetParamValue(CUtf8String("QXONUM"));
  const CUtf8String code = action->GetParamValue(CUtf8String("StockCodeSelect"));
  int pos = position.ToInt();
  if (position.IsEmpty() || pos < 0) {
    page->AddItem(CFormItem(0, CUtf8String("输入不能为空")));
    page->code = "QXO";
    // Asking again is for the same code.
    CAction again(CUtf8String("QXO"), CUtf8String("设定自选股位置"));
    if (!code.IsEmpty()) again.AddParam(CUtf8String("S"), code);
    page->AddAction(again);
    CAction cancel = RefreshAction();
    cancel.label = "取消";
    page->AddAction(cancel);
    return page.release();
  }
  if (code.IsEmpty()) return page.release();
  if (!IsListableCode(code)) return BadCode(*this);
  const CUtf8String list = Var("_SA");
  if (list.IsEmpty()) return NoFavourites(*this, "QXO");

  // A code that is not in the list yet is placed at the position like a listed one.
  ClearFavourites();
  ParseFavourites(WithoutEmptyPieces(ListWithout(list, code)));
  if (pos > g_favouriteCodes.GetCount()) pos = g_favouriteCodes.GetCount();
  AddOwned(g_favouriteCodes, std::make_unique<CUtf8String>(code), pos);
  SetVar(CUtf8String("_SA"), FormatFavourites());
  ClearFavourites();
  return RefreshFavourites();
}
