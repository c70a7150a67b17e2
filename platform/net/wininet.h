// The HTTP calls the program makes (the device's internet library), carried by libcurl.
//
// What the layer does with a request:
// - It goes out exactly as the program built it: "<verb> <target> <version>\r\n", then the
//   layer's own lines in this order: "Host: <host>[:<port>]" (the port only when it is not the
//   scheme's default), "User-Agent: <agent>" (the session's agent; left out when the program's
//   own block carries a User-Agent line, or the agent is empty), "Accept: <types>" (the
//   request's accept types joined by ", "; left out when there are none), "Content-Length: <n>"
//   (with POST, or when a body is given), "Connection: close" (HTTP/1.1 requests only; every
//   exchange uses a connection of its own); then the program's header lines unchanged and in
//   its order; then the blank line and the body.
// - A header block line holding a lone CR or LF, a NUL, or no "name:" is refused
//   (ERROR_INVALID_PARAMETER), as is a request target holding CR, LF or another control
//   character. A blank in the target is sent as "%20", a non-ASCII character as its UTF-8
//   bytes percent-escaped.
// - There is no cache: INTERNET_FLAG_RELOAD and INTERNET_FLAG_NO_CACHE_WRITE are accepted and
//   change nothing. Both access types connect directly; no proxy of the host is used.
// - INTERNET_FLAG_SECURE makes it a TLS request; the certificate's chain, name and dates are
//   verified and a failure fails the send.
// - Reads are pulls: InternetReadFile gives what has arrived, at most the size asked, waiting
//   only when nothing is there. It answers TRUE with 0 bytes exactly at the end of the body:
//   Content-Length reached, the last chunk of a chunked body, or the close of an unframed one.
//   A connection that closes before the body's end fails the read
//   (ERROR_INTERNET_CONNECTION_ABORTED).
// - The answer's header phase, interim answers ("100 Continue" and the like) included, takes at
//   most one receive time-out in all, at most 16 interim answers and 64 KB of header blocks;
//   beyond that the send fails (ERROR_INTERNET_TIMEOUT, ERROR_HTTP_INVALID_SERVER_RESPONSE).
// - Every blocking step (resolve and connect, send, each wait for data) has a time-out
//   (ERROR_INTERNET_TIMEOUT), and InternetCloseHandle from another thread ends a blocking call
//   on that handle or on one of its children at once (ERROR_INTERNET_OPERATION_CANCELLED).
//   Closing a handle closes its children. Handle values are never reused in a run.
#pragma once

#include <string>

#include "platform/sys/errors.h"
#include "platform/wintypes.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;

constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000u;

constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;

// Error codes (GetLastError) of the layer.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

enum INTERNET_SCHEME { INTERNET_SCHEME_UNKNOWN = -1, INTERNET_SCHEME_HTTP = 1, INTERNET_SCHEME_HTTPS = 2 };

// InternetCrackUrl's parts. For each text part: a null pointer with a non-zero length asks for
// a pointer into the URL and its length; a buffer with its size in characters (terminator
// included) asks for a copy, and the length becomes the characters copied; a length of 0 leaves
// the part out. When the extra information (the query) is not asked for, it stays in the path.
struct URL_COMPONENTS {
  DWORD dwStructSize;
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};
using URL_COMPONENTSW = URL_COMPONENTS;
using LPURL_COMPONENTS = URL_COMPONENTS*;

// Only http and https URLs; a URL length of 0 means the text is NUL-terminated.
BOOL InternetCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);

HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                          LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
// A null verb is "GET", a null version "HTTP/1.1", a null target "/". acceptTypes is a
// null-terminated list (or null).
HINTERNET HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                          LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// headersLength: characters, or (DWORD)-1 for a NUL-terminated block. Connects, sends and
// reads the answer's headers. Sending again on the same request starts a new exchange.
BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                     DWORD optionalLength);
// HTTP_QUERY_RAW_HEADERS_CRLF: the answer's headers as wide text, status line first, each line
// ending "\r\n" and a blank line last. bufferLength is in bytes; on success it becomes the bytes
// written without the terminator. A buffer too small: FALSE, ERROR_INSUFFICIENT_BUFFER and the
// bytes needed (terminator included). Other levels: ERROR_HTTP_HEADER_NOT_FOUND.
BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
BOOL InternetCloseHandle(HINTERNET handle);

namespace quilla::net {

// Request handles open now (opened and not closed), for the device host's idle test.
int OpenRequestCount();

// The time-outs of every blocking step, in milliseconds (defaults: 30,000 each). For tests and
// the device host.
void SetTimeouts(int connectMs, int sendMs, int receiveMs);

// The certificate authorities secure requests trust: the system's (empty path, the default),
// or the PEM file named (tests).
void SetCaBundle(const std::string& pemPath);

// The time-outs and the certificate authorities back at their defaults (tests).
void ResetSettings();

}  // namespace quilla::net
