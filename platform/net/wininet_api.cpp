// The HTTP calls the program makes (wininet.h): opening sessions, connections and requests,
// building and sending a request exactly as the program asked for it, the answer's headers, the
// body read in pulls, and closing handles.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/handles.h"
#include "platform/net/transport.h"
#include "platform/net/wininet.h"
#include "platform/unicode.h"

namespace {

using namespace quilla::net::detail;

std::string Narrow(LPCWSTR text) { return text ? quilla::unicode::Utf16ToUtf8(text) : std::string(); }

bool IsTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool IsValidHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']')) return false;
  return true;
}

// The target as sent: blanks and non-ASCII bytes percent-escaped; control characters refused.
bool EncodeTarget(LPCWSTR object, std::string* out) {
  const std::string raw = object && *object ? Narrow(object) : std::string("/");
  static const char kHex[] = "0123456789ABCDEF";
  out->clear();
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ' || c >= 0x80) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  return true;
}

// Splits the program's header block into lines; FALSE for a block that is refused.
bool ParseHeaderBlock(LPCWSTR headers, DWORD length, std::vector<std::string>* lines) {
  lines->clear();
  if (!headers) return true;
  std::u16string block;
  if (length == static_cast<DWORD>(-1)) {
    block = headers;
  } else {
    block.assign(headers, length);
  }
  size_t pos = 0;
  std::vector<std::u16string> raw;
  while (pos < block.size()) {
    size_t end = block.find(u"\r\n", pos);
    if (end == std::u16string::npos) end = block.size();
    raw.push_back(block.substr(pos, end - pos));
    pos = end + 2;
  }
  while (!raw.empty() && raw.back().empty()) raw.pop_back();  // a closing blank line
  for (const std::u16string& line : raw) {
    if (line.empty()) return false;  // a blank line would end the headers early
    for (char16_t c : line)
      if (c == u'\r' || c == u'\n' || c == 0) return false;
    const size_t colon = line.find(u':');
    if (colon == 0 || colon == std::u16string::npos) return false;
    for (size_t i = 0; i < colon; ++i)
      if (line[i] > 0x7F || !IsTokenChar(static_cast<unsigned char>(line[i]))) return false;
    lines->push_back(quilla::unicode::Utf16ToUtf8(line));
  }
  return true;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
  const size_t n = std::strlen(name);
  for (const std::string& line : lines)
    if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0) return true;
  return false;
}

std::string HostHeader(const Handle& r) {
  const Handle& c = *r.parent;
  const INTERNET_PORT def = r.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  return c.port == def ? c.host : c.host + ":" + std::to_string(c.port);
}

}  // namespace

using namespace quilla::net::detail;

HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_DIRECT && accessType != INTERNET_OPEN_TYPE_PRECONFIG) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = std::make_shared<Handle>(Kind::Session);
  h->agent = Narrow(agent);
  for (char ch : h->agent) {
    if (ch == '\r' || ch == '\n' || ch == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  return Register(h);
}

HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR, LPCWSTR,
                          DWORD service, DWORD, DWORD_PTR) {
  auto s = Lookup(session, Kind::Session);
  if (!s) return nullptr;
  const std::string host = Narrow(serverName);
  if (service != INTERNET_SERVICE_HTTP || !IsValidHost(host)) {
    SetLastError(service != INTERNET_SERVICE_HTTP ? ERROR_INVALID_PARAMETER : ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto h = std::make_shared<Handle>(Kind::Connection);
  h->parent = s;
  h->host = host;
  h->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
  return Register(h);
}

HINTERNET HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR,
                          LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR) {
  auto c = Lookup(connection, Kind::Connection);
  if (!c) return nullptr;
  auto h = std::make_shared<Handle>(Kind::Request);
  h->parent = c;
  h->verb = verb && *verb ? Narrow(verb) : "GET";
  h->version = version && *version ? Narrow(version) : "HTTP/1.1";
  for (unsigned char ch : h->verb)
    if (!IsTokenChar(ch)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  if (h->version != "HTTP/1.0" && h->version != "HTTP/1.1") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!EncodeTarget(objectName, &h->target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (acceptTypes) {
    for (LPCWSTR* t = acceptTypes; *t; ++t) {
      const std::string type = Narrow(*t);
      for (char ch : type)
        if (ch == '\r' || ch == '\n') {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
      if (!h->accept.empty()) h->accept += ", ";
      h->accept += type;
    }
  }
  h->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  return Register(h);
}

BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                     DWORD optionalLength) {
  auto r = Lookup(request, Kind::Request);
  if (!r) return FALSE;
  std::vector<std::string> lines;
  if (!ParseHeaderBlock(headers, headersLength, &lines)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ResetExchange(*r);
  const Handle& session = *r->parent->parent;
  std::string out = r->verb + " " + r->target + " " + r->version + "\r\n";
  out += "Host: " + HostHeader(*r) + "\r\n";
  if (!session.agent.empty() && !HasHeader(lines, "User-Agent")) out += "User-Agent: " + session.agent + "\r\n";
  if (!r->accept.empty()) out += "Accept: " + r->accept + "\r\n";
  const DWORD bodyLength = optional ? optionalLength : 0;
  if (r->verb == "POST" || bodyLength > 0) out += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  if (r->version == "HTTP/1.1") out += "Connection: close\r\n";
  for (const std::string& line : lines) out += line + "\r\n";
  out += "\r\n";
  if (bodyLength) out.append(static_cast<const char*>(optional), bodyLength);

  if (!Connect(*r)) return FALSE;
  if (!SendAll(*r, out)) return FALSE;
  if (!ReceiveHeaders(*r)) return FALSE;
  r->sent = true;
  return TRUE;
}

BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  auto r = Lookup(request, Kind::Request);
  if (!r) return FALSE;
  if (!bufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!r->sent) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) {
    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
    return FALSE;
  }
  const size_t chars = r->answer.rawHeaders.size();
  const DWORD needed = static_cast<DWORD>((chars + 1) * sizeof(char16_t));
  if (!buffer || *bufferLength < needed) {
    *bufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  char16_t* out = static_cast<char16_t*>(buffer);
  for (size_t i = 0; i < chars; ++i) out[i] = static_cast<unsigned char>(r->answer.rawHeaders[i]);  // bytes as Latin-1
  out[chars] = 0;
  *bufferLength = static_cast<DWORD>(chars * sizeof(char16_t));
  return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  if (!bytesRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *bytesRead = 0;
  auto r = Lookup(file, Kind::Request);
  if (!r) return FALSE;
  if (!r->sent) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  if (bytesToRead == 0) return TRUE;
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (;;) {
    if (r->Aborted()) {
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return FALSE;
    }
    size_t n = 0;
    DWORD error = 0;
    switch (quilla::net::wire::ReadBody(r->answer, static_cast<char*>(buffer), bytesToRead, &n, &error)) {
      case quilla::net::wire::BodyStep::Data:
        *bytesRead = static_cast<DWORD>(n);
        return TRUE;
      case quilla::net::wire::BodyStep::End:
        return TRUE;
      case quilla::net::wire::BodyStep::Failed:
        SetLastError(error);
        return FALSE;
      case quilla::net::wire::BodyStep::NeedMore:
        break;
    }
    if (!ReceiveSome(*r, ReceiveDeadline())) return FALSE;
  }
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::lock_guard<std::mutex> lock(Table().lock);
  auto it = Table().handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == Table().handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CloseLocked(it->second);
  return TRUE;
}
