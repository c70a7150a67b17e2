#include "core/favourites_list.h"

#include "core/globals.h"

CItemArray ParseFavourites(const CUtf8String& list) {
  CUtf8String rest = list;
  const CUtf8String comma(",");
  for (int at = rest.Find(comma); at > 0; at = rest.Find(comma)) {
    AddOwned(g_favouriteCodes, std::make_unique<CUtf8String>(rest.Substring(0, at)));
    rest.Delete(0, at + 1);
  }
  return g_favouriteCodes;
}

void ClearFavourites() {
  for (int i = 0; i < g_favouriteCodes.GetCount(); ++i) delete static_cast<CUtf8String*>(g_favouriteCodes.GetAt(i));
  g_favouriteCodes.RemoveAll();
}

CUtf8String FormatFavourites() {
  CUtf8String text;
  for (int i = 0; i < g_favouriteCodes.GetCount(); ++i) {
    const auto* code = static_cast<const CUtf8String*>(g_favouriteCodes.GetAt(i));
    if (code == nullptr) continue;
    text.Append(*code);
    text.Append(",");
  }
  return text;
}
