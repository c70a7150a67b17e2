#include "core/history.h"

#include "core/globals.h"

bool IsSameUrl(const CUtf8String& a, const CUtf8String& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  if (a.GetLength() != b.GetLength()) return false;
  if (a == b) return true;
  const int qa = a.Find(CUtf8String("?"));
  const int qb = b.Find(CUtf8String("?"));
  if (qa < 0 || qb < 0) return false;
  if (!(a.Substring(0, qa) == b.Substring(0, qb))) return false;
  const CUtf8String queryA = a.Substring(qa + 1, a.GetLength());
  const CUtf8String queryB = b.Substring(qb + 1, b.GetLength());
  int start = 0;
  while (start < queryA.GetLength()) {
    int end = queryA.Find(CUtf8String("&"), start);
    if (end < 0) end = queryA.GetLength();
    if (queryB.Find(queryA.Substring(start, end)) < 0) return false;
    start = end + 1;
  }
  return true;
}

void PushHistoryUrl(const CUtf8String& url) {
  const int count = g_history.GetCount();
  if (count > 0) {
    const auto* newest = static_cast<const CUtf8String*>(g_history.GetAt(count - 1));
    if (newest != nullptr && IsSameUrl(url, *newest)) return;
  }
  AddOwned(g_history, std::make_unique<CUtf8String>(url));
  if (g_history.GetCount() > g_historyLimit) {
    delete static_cast<CUtf8String*>(g_history.GetAt(0));
    g_history.RemoveAt(0);
  }
}

CUtf8String PopHistory(const CUtf8String& currentUrl) {
  while (!g_history.IsEmpty()) {
    const int last = g_history.GetCount() - 1;
    auto* entry = static_cast<CUtf8String*>(g_history.GetAt(last));
    g_history.RemoveAt(last);
    if (entry == nullptr) continue;
    if (IsSameUrl(*entry, currentUrl)) {
      delete entry;
      continue;
    }
    CUtf8String url = *entry;
    delete entry;
    return url;
  }
  return CUtf8String();
}

void ClearHistory() {
  for (int i = 0; i < g_history.GetCount(); ++i) delete static_cast<CUtf8String*>(g_history.GetAt(i));
  g_history.RemoveAll();
}
