// Loading libcurl on first use, and its errors in the layer's terms.
#include "platform/net/curl_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <type_traits>

#include "platform/net/wininet.h"

#ifndef QUILLA_CURL_LIBRARY
#define QUILLA_CURL_LIBRARY "libcurl.so.4"
#endif

namespace quilla::net::detail {

// Null when the library cannot be loaded.
const CurlLibrary* Curl() {
  static const CurlLibrary* library = []() -> const CurlLibrary* {
    void* handle = ::dlopen(QUILLA_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto* c = new CurlLibrary;
    bool all = true;
    auto resolve = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
      all = all && fn != nullptr;
    };
    resolve(c->globalInit, "curl_global_init");
    resolve(c->init, "curl_easy_init");
    resolve(c->setopt, "curl_easy_setopt");
    resolve(c->perform, "curl_easy_perform");
    resolve(c->getinfo, "curl_easy_getinfo");
    resolve(c->send, "curl_easy_send");
    resolve(c->recv, "curl_easy_recv");
    resolve(c->cleanup, "curl_easy_cleanup");
    if (!all || c->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      delete c;
      return nullptr;
    }
    return c;
  }();
  return library;
}

DWORD MapCurlError(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PEER_FAILED_VERIFICATION:
      // libcurl names the reason only in its message.
      if (std::strstr(detail, "expired") || std::strstr(detail, "not yet valid")) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
      if (std::strstr(detail, "subject name") || std::strstr(detail, "host name")) return ERROR_INTERNET_SEC_CERT_CN_INVALID;
      return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
      if (std::strstr(detail, "expired") || std::strstr(detail, "not yet valid")) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
      if (std::strstr(detail, "certificate")) return ERROR_INTERNET_INVALID_CA;
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_SSL_CACERT_BADFILE:
      return ERROR_INTERNET_INVALID_CA;
    default:
      return ERROR_INTERNET_CANNOT_CONNECT;
  }
}

}  // namespace quilla::net::detail
