// The favourites work list: security codes used while the favourites are reordered.
#pragma once

#include "core/item_array.h"
#include "core/utf8_string.h"

// Appends every code of a comma list ("A,B,C,") to g_favouriteCodes; an empty entry ends the
// list and text after the last comma is ignored. Returns a shallow copy of the whole list: the
// codes stay the list's.
CItemArray ParseFavourites(const CUtf8String& list);
// Deletes every code and empties the list.
void ClearFavourites();
// Every code followed by ",", in list order.
CUtf8String FormatFavourites();
