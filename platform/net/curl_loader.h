// libcurl, loaded when the first connection needs it rather than with the program: a run that
// only speaks plain HTTP never maps it nor what it brings (two TLS stacks, Kerberos, LDAP, SSH).
#pragma once

#include <curl/curl.h>

#include "platform/wintypes.h"

namespace quilla::net::detail {

// The libcurl functions in use, from the library loaded (and initialised) once, on first use.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) init = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  decltype(&::curl_easy_send) send = nullptr;
  decltype(&::curl_easy_recv) recv = nullptr;
  decltype(&::curl_easy_cleanup) cleanup = nullptr;
};

// Null when the library cannot be loaded.
const CurlLibrary* Curl();

// The layer's error for a failed connect through libcurl; `detail` is libcurl's message.
DWORD MapCurlError(CURLcode code, const char* detail);

}  // namespace quilla::net::detail
