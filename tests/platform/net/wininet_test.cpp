#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/net.h"
#include "platform/win/host.h"
#include "tests/platform/net/raw_server.h"

namespace {

using nettest::Piece;
using nettest::RawServer;
using nettest::Script;

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The three handles of one exchange with the raw server.
struct Exchange {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

  Exchange(int port, const char16_t* verb = u"GET", const char16_t* target = u"/K9/x?a=1",
           const char16_t* version = u"HTTP/1.0", const char16_t* accept = u"*/*", DWORD flags = 0,
           const char16_t* agent = u"QuillaPPC 320*240", const char16_t* host = u"127.0.0.1") {
    session = InternetOpen(agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection = InternetConnect(session, host, static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
    LPCWSTR types[] = {accept, nullptr};
    request = HttpOpenRequest(connection, verb, target, version, nullptr, accept ? types : nullptr, flags, 0);
  }
  ~Exchange() {
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (session) InternetCloseHandle(session);
  }

  // Reads the body in pieces of at most `piece` bytes. FALSE when a read fails.
  bool ReadAll(std::string* body, DWORD piece = 512, DWORD* error = nullptr) {
    char buf[1024];
    for (;;) {
      DWORD got = 12345;
      if (!InternetReadFile(request, buf, piece, &got)) {
        if (error) *error = GetLastError();
        return false;
      }
      EXPECT_LE(got, piece);
      if (got == 0) return true;
      body->append(buf, got);
    }
  }
};

const char kHeaders[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";

TEST(WinInetRequest, LeavesExactlyAsBuilt) {
  struct Case {
    const char* name;
    const char16_t* verb;
    const char16_t* version;
    const char16_t* accept;
    const char16_t* headers;
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"get", u"GET", u"HTTP/1.0", u"*/*", u"X-Online-Host: 127.0.0.5:8080\r\nCVER: 3.1\r\nIMEI: 356938035643809\r\n",
       nullptr,
       "GET /K9/x?a=1 HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: QuillaPPC 320*240\r\nAccept: */*\r\n"
       "X-Online-Host: 127.0.0.5:8080\r\nCVER: 3.1\r\nIMEI: 356938035643809\r\n\r\n"},
      {"empty value kept", u"GET", u"HTTP/1.0", u"*/*", u"X-Online-Host: h:80\r\nCVER: \r\n", nullptr,
       "GET /K9/x?a=1 HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: QuillaPPC 320*240\r\nAccept: */*\r\n"
       "X-Online-Host: h:80\r\nCVER: \r\n\r\n"},
      {"post with its own agent", u"POST", nullptr, u"application/x-www-form-urlencoded",
       u"X-Online-Host: h:8080\r\nCVER: 1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       u"User-Agent: ZOZAVUZAD/1.0\r\n",
       "a=1&b=2",
       "POST /K9/x?a=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nAccept: application/x-www-form-urlencoded\r\n"
       "Content-Length: 7\r\nConnection: close\r\nX-Online-Host: h:8080\r\nCVER: 1\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: ZOZAVUZAD/1.0\r\n\r\na=1&b=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(Script{{{kHeaders, 0}, {"hello", 0}}});
    Exchange ex(server.Port(), c.verb, u"/K9/x?a=1", c.version, c.accept);
    ASSERT_NE(ex.request, nullptr);
    const DWORD bodyLength = c.body ? static_cast<DWORD>(std::strlen(c.body)) : 0;
    ASSERT_TRUE(HttpSendRequest(ex.request, c.headers, static_cast<DWORD>(-1), const_cast<char*>(c.body), bodyLength))
        << GetLastError();
    std::string body;
    EXPECT_TRUE(ex.ReadAll(&body));
    EXPECT_EQ(body, "hello");
    std::string expected = c.expected;
    expected.replace(expected.find("PORT"), 4, std::to_string(server.Port()));
    EXPECT_EQ(server.Request(), expected);
  }
}

// A plain request to an address is dialled directly, one to a server named by its host name
// goes through the resolver: both send the same bytes and read the same answer.
TEST(WinInetRequest, AnAddressAndAHostNameMakeTheSameExchange) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    RawServer server(Script{{{kHeaders, 0}, {"hello", 0}}});
    const std::u16string wideHost(host, host + std::strlen(host));
    Exchange ex(server.Port(), u"GET", u"/K9/x?a=1", u"HTTP/1.0", u"*/*", 0, u"QuillaPPC 320*240", wideHost.c_str());
    ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0)) << GetLastError();
    std::string body;
    EXPECT_TRUE(ex.ReadAll(&body));
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(server.Request(), "GET /K9/x?a=1 HTTP/1.0\r\nHost: " + std::string(host) + ":" +
                                    std::to_string(server.Port()) + "\r\nUser-Agent: QuillaPPC 320*240\r\nAccept: */*\r\n\r\n");
  }
}

TEST(WinInetRequest, RefusesHeaderBlocksAndTargetsThatWouldSplitTheRequest) {
  const char16_t* blocks[] = {
      u"X-Online-Host: a\rb\r\n",       u"X-Online-Host: a\nInjected: 1\r\n", u"NoColon\r\n",
      u": no name\r\n",                 u"A: 1\r\n\r\nB: 2\r\n",               u"Bad Name: 1\r\n",
  };
  RawServer server(Script{{{kHeaders, 0}, {"hello", 0}}});
  for (const char16_t* block : blocks) {
    Exchange ex(server.Port());
    ASSERT_NE(ex.request, nullptr);
    SetLastError(0);
    EXPECT_FALSE(HttpSendRequest(ex.request, block, static_cast<DWORD>(-1), nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // A block with its length may hold a NUL, which would cut the line short: refused too.
  const std::u16string withNul(u"CVER: 3.2\0X-Online-Host: 127.0.0.66:80\r\n", 40);
  ASSERT_EQ(withNul[9], u'\0');
  {
    Exchange ex(server.Port());
    EXPECT_FALSE(HttpSendRequest(ex.request, withNul.data(), static_cast<DWORD>(withNul.size()), nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(server.Connections(), 0);

  const char16_t* targets[] = {u"/K9/a\r\nX: 1", u"/K9/a\nb", u"/K9/\x01"};
  for (const char16_t* target : targets) {
    Exchange ex(server.Port(), u"GET", target);
    EXPECT_EQ(ex.request, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(WinInetRequest, EscapesBlanksInTheTarget) {
  RawServer server(Script{{{kHeaders, 0}, {"hello", 0}}});
  Exchange ex(server.Port(), u"GET", u"/K9/a b?q=中");
  ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(server.Request().substr(0, server.Request().find("\r\n")), "GET /K9/a%20b?q=%E4%B8%AD HTTP/1.0");
}

TEST(WinInetRead, BodiesEndAtTheirFraming) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    bool closeAfter;
    bool ok;
    DWORD error;
    const char* body;
  };
  const Case cases[] = {
      {"content-length, connection kept open",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789", 0}, {"abcdefghij", 30}},
       false, true, 0, "0123456789abcdefghij"},
      {"content-length ignores bytes after the body",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", 0}}, false, true, 0, "abc"},
      {"chunked, in pieces, with extension and trailer",
       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n", 0},
        {"A\r\n0123456789\r\n0\r\nTrailer: t\r\n\r\n", 20}},
       false, true, 0, "hello0123456789"},
      {"unframed ends at close", {{"HTTP/1.0 200 OK\r\n\r\nuntil close", 0}}, true, true, 0, "until close"},
      {"bare LF headers", {{"HTTP/1.0 200 OK\nContent-Length: 2\n\nok", 0}}, false, true, 0, "ok"},
      {"content-length cut short", {{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nshort", 0}}, true, false,
       ERROR_INTERNET_CONNECTION_ABORTED, "short"},
      {"chunked cut short", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 0}}, true, false,
       ERROR_INTERNET_CONNECTION_ABORTED, "hel"},
      {"chunked without the last chunk", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", 0}},
       true, false, ERROR_INTERNET_CONNECTION_ABORTED, "ab"},
      {"bad chunk size", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", 0}}, true, false,
       ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
  };
  quilla::net::SetTimeouts(5000, 5000, 5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.pieces};
    script.closeAfter = c.closeAfter;
    RawServer server(script);
    Exchange ex(server.Port());
    ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0)) << GetLastError();
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    DWORD error = 0;
    EXPECT_EQ(ex.ReadAll(&body, 7, &error), c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(body, c.body);
    EXPECT_LT(ElapsedMs(start), 2000);  // the end is seen without waiting for a time-out
  }
  quilla::net::ResetSettings();
}

TEST(WinInetQuery, RawHeadersAsWideTextWithTheStatusAtNine) {
  RawServer server(Script{{{"HTTP/1.1 404 Not Found\nContent-Length: 0\nX-A: b\n\n", 0}}});
  Exchange ex(server.Port());
  ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
  const std::u16string expected = u"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nX-A: b\r\n\r\n";
  char16_t small[8];
  DWORD size = sizeof small;
  EXPECT_FALSE(HttpQueryInfo(ex.request, HTTP_QUERY_RAW_HEADERS_CRLF, small, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, (expected.size() + 1) * 2);
  char16_t buf[2048] = {};
  size = sizeof buf;
  ASSERT_TRUE(HttpQueryInfo(ex.request, HTTP_QUERY_RAW_HEADERS_CRLF, buf, &size, nullptr));
  EXPECT_EQ(size, expected.size() * 2);
  EXPECT_EQ(std::u16string(buf), expected);
  EXPECT_EQ(std::u16string(buf + 9, 3), u"404");
  std::string body;
  EXPECT_TRUE(ex.ReadAll(&body));
  EXPECT_EQ(body, "");
}

TEST(WinInetQuery, LongHeadersDoNotFitTheProgramsBuffer) {
  std::string head = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(3000, 'x') + "\r\nContent-Length: 0\r\n\r\n";
  RawServer server(Script{{{head, 0}}});
  Exchange ex(server.Port());
  ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
  char16_t buf[2048];
  DWORD size = 4096;
  EXPECT_FALSE(HttpQueryInfo(ex.request, HTTP_QUERY_RAW_HEADERS_CRLF, buf, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_GT(size, 4096u);
}

TEST(WinInetFailure, ConnectionRefusedAndInvalidAnswers) {
  int freePort;
  { RawServer probe(Script{}); freePort = probe.Port(); }
  {
    Exchange ex(freePort);
    EXPECT_FALSE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  }
  // A header block longer than 64 KB is refused also when it arrives whole at once.
  const std::string answers[] = {"garbage\r\n\r\n", "HTTP/1.1 2x0 OK\r\n\r\n",
                                 "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
                                 "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(70000, 'x') + "\r\nContent-Length: 0\r\n\r\n"};
  for (const std::string& answer : answers) {
    RawServer server(Script{{{answer, 0}}});
    Exchange ex(server.Port());
    EXPECT_FALSE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0)) << answer.substr(0, 40);
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE) << answer.substr(0, 40);
  }
  {
    // A secure request to a server that speaks plain HTTP fails in the handshake.
    quilla::net::SetTimeouts(1000, 1000, 1000);
    RawServer server(Script{{{kHeaders, 0}, {"hello", 0}}});
    Exchange ex(server.Port(), u"GET", u"/", u"HTTP/1.0", u"*/*", INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_CACHE_WRITE);
    EXPECT_FALSE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
    quilla::net::ResetSettings();
  }
}

TEST(WinInetTimeouts, ASilentServerTimesOut) {
  quilla::net::SetTimeouts(1000, 1000, 300);
  Script silent;
  silent.answer = false;
  RawServer server(silent);
  Exchange ex(server.Port());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_LT(ElapsedMs(start), 2000);

  Script stalled{{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0}}};
  stalled.closeAfter = false;
  RawServer server2(stalled);
  Exchange ex2(server2.Port());
  ASSERT_TRUE(HttpSendRequest(ex2.request, nullptr, 0, nullptr, 0));
  std::string body;
  DWORD error = 0;
  EXPECT_FALSE(ex2.ReadAll(&body, 512, &error));
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
  EXPECT_EQ(body, "abc");
  quilla::net::ResetSettings();
}

TEST(WinInetTimeouts, ResetSettingsBringsBackTheDefaults) {
  quilla::net::SetTimeouts(1000, 1000, 100);
  quilla::net::ResetSettings();
  // An answer slower than the short time-out still arrives.
  RawServer server(Script{{{kHeaders, 400}, {"hello", 0}}});
  Exchange ex(server.Port());
  ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0)) << GetLastError();
  std::string body;
  EXPECT_TRUE(ex.ReadAll(&body));
  EXPECT_EQ(body, "hello");
}

const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// Interim answers before the real one are skipped, up to sixteen; a server that floods them is
// refused at once instead of holding the caller.
TEST(WinInetTimeouts, InterimAnswersAreSkippedUpToALimit) {
  struct Case {
    const char* name;
    int interim;
    bool ok;
  };
  const Case cases[] = {{"one", 1, true}, {"sixteen", 16, true}, {"seventeen", 17, false}, {"a flood", 20000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer;
    for (int i = 0; i < c.interim; ++i) answer += i % 2 ? "HTTP/1.1 102 Processing\r\n\r\n" : kContinue;
    Script script{{{answer, 0}, {std::string(kHeaders) + "hello", 0}}};
    script.closeAfter = false;
    RawServer server(script);
    Exchange ex(server.Port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0), c.ok ? TRUE : FALSE);
    EXPECT_LT(ElapsedMs(start), 5000);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
      continue;
    }
    std::string body;
    EXPECT_TRUE(ex.ReadAll(&body));
    EXPECT_EQ(body, "hello");
    char16_t raw[256] = {};
    DWORD size = sizeof raw;
    ASSERT_TRUE(HttpQueryInfo(ex.request, HTTP_QUERY_RAW_HEADERS_CRLF, raw, &size, nullptr));
    EXPECT_EQ(std::u16string(raw), u"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
  }
}

// The whole header phase has one receive time-out: interim answers every 200 ms, or a header
// block that arrives a byte at a time, end it when the time-out has passed since the request
// went out, however often something arrives. Headers that come in pieces within the time-out
// are read as usual.
TEST(WinInetTimeouts, TheHeaderPhaseHasOneDeadline) {
  quilla::net::SetTimeouts(1000, 1000, 1000);
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    bool ok;
  };
  std::vector<Piece> interim;
  for (int i = 0; i < 15; ++i) interim.push_back({kContinue, 200});
  interim.push_back({std::string(kHeaders) + "hello", 0});
  std::vector<Piece> drip{{"HTTP/1.1 200 OK\r\nX-Slow: ", 0}};
  for (int i = 0; i < 40; ++i) drip.push_back({"x", 100});
  drip.push_back({"\r\nContent-Length: 5\r\n\r\nhello", 0});
  const std::vector<Piece> pieces{{"HTTP/1.1 200 OK\r\n", 0}, {"Content-Type: text/plain\r\n", 100}, {"Content-Length: 5\r\n", 100},
                                  {"\r\nhello", 100}};
  const Case cases[] = {
      {"interim answers every 200 ms", interim, false},
      {"headers a byte every 100 ms", drip, false},
      {"headers in pieces within the time-out", pieces, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.pieces};
    script.closeAfter = false;
    RawServer server(script);
    Exchange ex(server.Port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0), c.ok ? TRUE : FALSE);
    const long long spent = ElapsedMs(start);
    if (c.ok) {
      std::string body;
      EXPECT_TRUE(ex.ReadAll(&body));
      EXPECT_EQ(body, "hello");
      continue;
    }
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_GE(spent, 900);
    EXPECT_LT(spent, 2500);  // the server would go on for 3 s and more
  }
  quilla::net::ResetSettings();
}

// Closing a handle from another thread ends the blocking call on it (or on its children) at
// once: a worker that is asked to stop always stops.
TEST(WinInetCancel, CloseFromAnotherThreadEndsABlockingCall) {
  enum class Target { Request, Session };
  enum class Step { Send, Read };
  struct Case {
    const char* name;
    Target target;
    Step step;
  };
  const Case cases[] = {{"request during send", Target::Request, Step::Send},
                        {"session during send", Target::Session, Step::Send},
                        {"request during read", Target::Request, Step::Read}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab", 0}}};
    script.answer = c.step == Step::Read;
    script.closeAfter = false;
    RawServer server(script);
    Exchange ex(server.Port());
    if (c.step == Step::Read) {
      ASSERT_TRUE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
    }
    const HINTERNET victim = c.target == Target::Request ? ex.request : ex.session;
    std::thread closer([victim] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      InternetCloseHandle(victim);
    });
    const auto start = std::chrono::steady_clock::now();
    DWORD error = 0;
    if (c.step == Step::Send) {
      EXPECT_FALSE(HttpSendRequest(ex.request, nullptr, 0, nullptr, 0));
      error = GetLastError();
    } else {
      std::string body;
      EXPECT_FALSE(ex.ReadAll(&body, 512, &error));
    }
    closer.join();
    EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_LT(ElapsedMs(start), 1000);
    // The closed handle is gone; closing it again fails quietly.
    EXPECT_FALSE(InternetCloseHandle(victim));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    if (c.target == Target::Request) ex.request = nullptr;
    if (c.target == Target::Session) ex.session = ex.connection = ex.request = nullptr;
  }
}

TEST(WinInetHandles, OpenRequestsAreCountedAndParentsCloseChildren) {
  const int before = quilla::net::OpenRequestCount();
  const int idleBefore = quilla::win::OpenRequestCount().load();  // what the host's idle test reads
  HINTERNET session = InternetOpen(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection =
      InternetConnect(session, u"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET r1 = HttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0);
  HINTERNET r2 = HttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_TRUE(r1 && r2);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(quilla::net::OpenRequestCount(), before + 2);
  EXPECT_EQ(quilla::win::OpenRequestCount().load(), idleBefore + 2);
  EXPECT_TRUE(InternetCloseHandle(r1));
  EXPECT_EQ(quilla::net::OpenRequestCount(), before + 1);
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_EQ(quilla::net::OpenRequestCount(), before);
  EXPECT_EQ(quilla::win::OpenRequestCount().load(), idleBefore);
  EXPECT_FALSE(InternetCloseHandle(r2));
  EXPECT_FALSE(InternetCloseHandle(connection));
  // A handle of the wrong kind.
  HINTERNET s2 = InternetOpen(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  DWORD got = 0;
  char buf[4];
  EXPECT_FALSE(InternetReadFile(s2, buf, 4, &got));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  InternetCloseHandle(s2);
}

TEST(WinInetCrackUrl, SplitsHostPortAndPathWithQuery) {
  struct Case {
    const char16_t* url;
    bool ok;
    const char16_t* host;
    INTERNET_PORT port;
    const char16_t* path;
  };
  const Case cases[] = {
      {u"http://127.0.0.1:80/K9/a?b=1&AK=2", true, u"127.0.0.1", 80, u"/K9/a?b=1&AK=2"},
      {u"http://host/DB", true, u"host", 80, u"/DB"},
      {u"https://host:8443/x", true, u"host", 8443, u"/x"},
      {u"http://host:8080", true, u"host", 8080, u""},
      {u"http://host:99999/x", false, nullptr, 0, nullptr},
      {u"http://host:8a/x", false, nullptr, 0, nullptr},
      {u"ftp://host/x", false, nullptr, 0, nullptr},
      {u"no scheme", false, nullptr, 0, nullptr},
      {u"http:///x", false, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    char16_t host[64] = {};
    char16_t path[64] = {};
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof uc;
    uc.lpszHostName = host;
    uc.dwHostNameLength = 64;
    uc.lpszUrlPath = path;
    uc.dwUrlPathLength = 64;
    ASSERT_EQ(InternetCrackUrl(c.url, 0, 0, &uc), c.ok ? TRUE : FALSE);
    if (!c.ok) continue;
    EXPECT_EQ(std::u16string(host), c.host);
    EXPECT_EQ(uc.nPort, c.port);
    EXPECT_EQ(std::u16string(path), c.path);
    EXPECT_EQ(uc.dwUrlPathLength, std::u16string(c.path).size());
  }
  // Pointers into the URL, and a buffer too small.
  const char16_t* url = u"http://h:8090/p?q";
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof uc;
  uc.dwHostNameLength = 1;
  uc.dwUrlPathLength = 1;
  uc.dwExtraInfoLength = 1;
  ASSERT_TRUE(InternetCrackUrl(url, 0, 0, &uc));
  EXPECT_EQ(std::u16string(uc.lpszHostName, uc.dwHostNameLength), u"h");
  EXPECT_EQ(std::u16string(uc.lpszUrlPath, uc.dwUrlPathLength), u"/p");
  EXPECT_EQ(std::u16string(uc.lpszExtraInfo, uc.dwExtraInfoLength), u"?q");
  char16_t tiny[2];
  URL_COMPONENTS small{};
  small.lpszHostName = tiny;
  small.dwHostNameLength = 2;
  EXPECT_FALSE(InternetCrackUrl(u"http://host:8090/p", 0, 0, &small));
  EXPECT_EQ(small.dwHostNameLength, 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
