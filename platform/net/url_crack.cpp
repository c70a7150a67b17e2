// URL cracking: an http or https URL split into its parts, as pointers into the URL or copies.
#include <cstring>
#include <string>

#include "platform/net/wininet.h"

// Works out the offset and length of each URL part first and writes to the caller's structure only
// afterwards. The text is parsed on a copy whose offsets match the caller's string, so the same
// numbers serve for pointers into that string. A bad scheme, port or empty host ends the call with
// the last error set and the structure untouched. One helper then fills the parts in a fixed order
// and stops at the first buffer that is too small, when earlier parts are already written.
BOOL InternetCrackUrl(LPCWSTR url, DWORD urlLength, DWORD /*flags*/, URL_COMPONENTS* uc) {
  if (!url || !uc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string text = urlLength ? std::u16string(url, urlLength) : std::u16string(url);
  const size_t schemeEnd = text.find(u"://");
  if (schemeEnd == std::u16string::npos || schemeEnd == 0) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  std::u16string scheme = text.substr(0, schemeEnd);
  for (char16_t& ch : scheme)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  INTERNET_SCHEME nScheme;
  INTERNET_PORT port;
  if (scheme == u"http") {
    nScheme = INTERNET_SCHEME_HTTP;
    port = INTERNET_DEFAULT_HTTP_PORT;
  } else if (scheme == u"https") {
    nScheme = INTERNET_SCHEME_HTTPS;
    port = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  const size_t authStart = schemeEnd + 3;
  size_t authEnd = text.find_first_of(u"/?#", authStart);
  if (authEnd == std::u16string::npos) authEnd = text.size();
  std::u16string authority = text.substr(authStart, authEnd - authStart);
  size_t userPos = 0, userLen = 0, passPos = 0, passLen = 0;
  // The last @ ends the user information and the first colon before it splits it: a:b:c@h gives
  // user a, password b:c and host h.
  const size_t at = authority.rfind(u'@');
  size_t hostPos = authStart;
  if (at != std::u16string::npos) {
    const size_t colon = authority.find(u':');
    userPos = authStart;
    if (colon != std::u16string::npos && colon < at) {
      userLen = colon;
      passPos = authStart + colon + 1;
      passLen = at - colon - 1;
    } else {
      userLen = at;
    }
    hostPos = authStart + at + 1;
    authority = authority.substr(at + 1);
  }
  size_t hostLen = authority.size();
  const size_t portColon = authority.rfind(u':');
  // A colon with a ] after it belongs to a bracketed address: [::1] has no port, while [::1]:8080
  // has 8080.
  if (portColon != std::u16string::npos && authority.find(u']', portColon) == std::u16string::npos) {
    const std::u16string digits = authority.substr(portColon + 1);
    unsigned long v = 0;
    if (digits.empty() || digits.size() > 5) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    for (char16_t d : digits) {
      if (d < u'0' || d > u'9') {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
      }
      v = v * 10 + static_cast<unsigned long>(d - u'0');
    }
    if (v == 0 || v > 65535) {
      SetLastError(ERROR_INTERNET_INVALID_URL);
      return FALSE;
    }
    port = static_cast<INTERNET_PORT>(v);
    hostLen = portColon;
  }
  if (hostLen == 0) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  size_t pathEnd = text.find_first_of(u"?#", authEnd);
  if (pathEnd == std::u16string::npos) pathEnd = text.size();
  // Read before the parts are filled, because filling overwrites the length. When the caller does
  // not ask for the extra part, the query and fragment stay in the path.
  const bool wantExtra = uc->dwExtraInfoLength != 0;
  const size_t pathPos = authEnd;
  const size_t pathLen = (wantExtra ? pathEnd : text.size()) - authEnd;
  const size_t extraPos = pathEnd;
  const size_t extraLen = text.size() - pathEnd;

  // Fills one part: a pointer into the caller's URL, or a copy into the caller's buffer.
  auto part = [&](LPWSTR* ptr, DWORD* len, size_t pos, size_t n) -> bool {
    if (*len == 0) return true;
    // The pointer leads into the caller's URL, so the part has no terminator of its own and lives
    // only as long as that string.
    if (*ptr == nullptr) {
      *ptr = const_cast<LPWSTR>(url) + pos;
      *len = static_cast<DWORD>(n);
      return true;
    }
    // Room for the terminator is required: a host of 5 characters needs a length of 6, which is
    // what the caller gets back on failure.
    if (n + 1 > *len) {
      *len = static_cast<DWORD>(n + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    std::memcpy(*ptr, text.data() + pos, n * sizeof(char16_t));
    (*ptr)[n] = 0;
    *len = static_cast<DWORD>(n);
    return true;
  };
  uc->nScheme = nScheme;
  uc->nPort = port;
  if (!part(&uc->lpszScheme, &uc->dwSchemeLength, 0, schemeEnd)) return FALSE;
  if (!part(&uc->lpszHostName, &uc->dwHostNameLength, hostPos, hostLen)) return FALSE;
  if (!part(&uc->lpszUserName, &uc->dwUserNameLength, userPos, userLen)) return FALSE;
  if (!part(&uc->lpszPassword, &uc->dwPasswordLength, passPos, passLen)) return FALSE;
  if (!part(&uc->lpszUrlPath, &uc->dwUrlPathLength, pathPos, pathLen)) return FALSE;
  if (!part(&uc->lpszExtraInfo, &uc->dwExtraInfoLength, extraPos, extraLen)) return FALSE;
  return TRUE;
}
