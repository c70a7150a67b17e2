// The navigation history (request URLs, newest last, at most g_historyLimit) and the URL
// comparison that the history and the page cache share.
#pragma once

#include "core/utf8_string.h"

// Two non-empty URLs of equal length that are identical, or that have the same text before the
// first "?" and every "&"-separated piece of a's query somewhere in b's query. Not symmetric.
bool IsSameUrl(const CUtf8String& a, const CUtf8String& b);

// Records the URL unless it is the same as the newest entry; the oldest entry goes when the
// history grows beyond its limit.
void PushHistoryUrl(const CUtf8String& url);
// Drops every newest entry that is the same as the page on screen, then removes and returns the
// next one; the empty string when the history runs out.
CUtf8String PopHistory(const CUtf8String& currentUrl);
// Deletes every entry.
void ClearHistory();
