// The HTTP client against an in-process page server: every request goes to the gateway (the
// WAP proxy) with the real server in "X-Online-Host".
#include "core/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/globals.h"
#include "core/name_value.h"
#include "core/variable_store.h"
#include "platform/win/host.h"
#include "tests/support/wait_until.h"
#include "tools/pageserver/page_server.h"

namespace {

using quilla::pageserver::Fault;
using quilla::test_support::WaitUntil;
using quilla::pageserver::LoggedRequest;
using quilla::pageserver::PageServer;

// This name never has to be listening: the client connects to g_wapProxy, and the page server uses
// the name to choose the site, its pages and its faults.
const char kPages[] = "127.2.0.5:8080";
const char kDistributor1[] = "127.2.0.1:8080";
const char kDistributor2[] = "127.2.0.2:80";

// A text that does not parse is reported with EXPECT_TRUE, which does not stop the test; the
// caller then goes on with whatever Parse left in the fault.
Fault MakeFault(const std::string& text) {
  Fault f;
  EXPECT_TRUE(Fault::Parse(text, &f)) << text;
  return f;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.AddServer(kPages, "pages");
    server_.SetPage(kPages, "HOME", "<package><type>1</type></package>");
    std::string error;
    ASSERT_TRUE(server_.StartOnFreeAddress(8080, &error)) << error;
    g_wapProxy = CUtf8String(server_.Address().c_str());
    ClearVariables();
    SetVar("CVER", "3.2");
    SetVar("IMEI", "356938035643809");
    SetHttpConnectionHooks({});
    quilla::net::SetTimeouts(5000, 5000, 5000);
    g_httpClient.Reset();
  }
  void TearDown() override {
    SetHttpConnectionHooks({});
    ClearVariables();
    quilla::net::ResetSettings();
  }

  // A GET of the page server's URL; the body as text, or "(null)".
  std::string Fetch(const std::string& path) {
    // Reset lifts an earlier cancel, without which Request would refuse to start. It does not
    // clear the error text.
    g_httpClient.Reset();
    const std::string full = std::string("http://") + kPages + path;
    const char* body = g_httpClient.Request(CUtf8String(full.c_str()).ToWide(), FALSE, nullptr, 0);
    // A std::string must not be built from a null pointer, and the marker keeps a failed request
    // apart from an empty body.
    return body ? std::string(body) : std::string("(null)");
  }
  LoggedRequest Last() {
    // With an empty log the caller gets a blank request, so its comparisons fail instead of back()
    // being called on an empty vector.
    const auto all = server_.Requests();
    return all.empty() ? LoggedRequest{} : all.back();
  }

  PageServer server_{""};
};

TEST_F(HttpClientTest, SendsThroughTheProxyWithTheAccountKeyOnce) {
  SetVar("AK", "K77");
  struct Case {
    const char* path;
    const char* target;
  };
  // The key is joined with "&" when the URL already has a query and with "?" when it has none. A
  // URL that brings its own AK keeps it, and the variable's value is not added a second time.
  const Case cases[] = {
      {"/K9/HOME?a=1", "/K9/HOME?a=1&AK=K77"},
      {"/K9/HOME", "/K9/HOME?AK=K77"},
      {"/K9/HOME?a=1&AK=mine", "/K9/HOME?a=1&AK=mine"},
      {"/K9/HOME?AK=mine", "/K9/HOME?AK=mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this, a fetch that sent nothing would be judged by the request of the case before
    // it.
    server_.ClearRequests();
    EXPECT_EQ(Fetch(c.path), "<package><type>1</type></package>");
    const LoggedRequest r = Last();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.server, kPages);
  }
}

TEST_F(HttpClientTest, HeadersInTheirOrder) {
  struct Case {
    const char* name;
    const char* imei;
    const char* agent;
    // Compared as a whole vector, so a changed order, a missing line or an additional line fails
    // the case.
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // Host names the proxy, since that is where the connection goes; the server that holds the page
  // appears only in X-Online-Host.
  const std::string host = server_.Address();
  const Case cases[] = {
      {"with IMEI",
       "356938035643809",
       nullptr,
       {{"Host", host},
        {"User-Agent", "QuillaPPC 320*240"},
        {"Accept", "*/*"},
        {"X-Online-Host", kPages},
        {"CVER", "3.2"},
        {"IMEI", "356938035643809"}}},
      {"without IMEI, own agent",
       "",
       "Agent/2",
       {{"Host", host},
        {"User-Agent", "Agent/2"},
        {"Accept", "*/*"},
        {"X-Online-Host", kPages},
        {"CVER", "3.2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty IMEI drops its header line altogether, while an empty USERAGENT makes the client
    // fall back to its built-in agent text.
    SetVar("IMEI", c.imei);
    SetVar("USERAGENT", c.agent ? c.agent : "");
    Fetch("/K9/HOME");
    EXPECT_EQ(Last().headers, c.headers);
  }
}

TEST_F(HttpClientTest, LongUrlsArePostedWithTheQueryAsBody) {
  // The limit applies to the URL with the proxy's address in it, not to the one handed to Fetch,
  // so the length is measured with server_.Address().
  const std::string prefix = std::string("http://") + server_.Address() + "/K9/HOME?q=";
  struct Case {
    int urlLength;  // the URL as sent to the proxy
    const char* method;
  };
  // 1256 characters is the longest URL still sent as a GET; one more turns it into a POST.
  const Case cases[] = {{1256, "GET"}, {1257, "POST"}, {1300, "POST"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urlLength);
    // The "q=" is already counted in the prefix, so only the x's fill the rest. With a
    // 14-character proxy address the prefix has 32 characters, and a length of 1256 takes 1224
    // x's.
    const std::string query = "q=" + std::string(static_cast<size_t>(c.urlLength) - prefix.size(), 'x');
    server_.ClearRequests();
    EXPECT_EQ(Fetch("/K9/HOME?" + query), "<package><type>1</type></package>");
    const LoggedRequest r = Last();
    EXPECT_EQ(r.method, c.method);
    if (std::string(c.method) == "POST") {
      // The question mark stays in the target and everything after it moves to the body. The POST
      // also carries a different User-Agent from the GET's default.
      EXPECT_EQ(r.target, "/K9/HOME?");
      EXPECT_EQ(r.body, query);
      EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
      EXPECT_EQ(r.Header("User-Agent"), "ZOZAVUZAD/1.0");
      EXPECT_EQ(r.Header("X-Online-Host"), kPages);
    } else {
      EXPECT_EQ(r.target, "/K9/HOME?" + query);
    }
  }
}

TEST_F(HttpClientTest, AnswersAndFailures) {
  struct Case {
    const char* name;
    const char* fault;
    bool ok;
    const char* errorText;  // nullptr: unchanged
    // Shows whether the client asked again: a gateway page leads to one repeat and no more, so
    // "wml 1" and "wml 2" both end at 2 requests.
    size_t requests;
  };
  // A body of 49,000 bytes is the largest accepted, and one byte more loses the whole answer. A
  // status error puts its number behind "GET2-", so 404 reads "GET2-404"; a server that is down
  // shows up as the gateway's 502.
  const Case cases[] = {
      {"49,000 bytes", "oversize 49000", true, nullptr, 1},
      {"49,001 bytes", "oversize 49001", false, nullptr, 1},
      {"404", "status 404", false, "GET2-404", 1},
      {"gateway page, then the answer", "wml 1", true, nullptr, 2},
      {"gateway page twice: returned as it is", "wml 2", true, nullptr, 2},
      {"server down", "down", false, "GET2-502", 1},
      {"body cut short", "cut", false, nullptr, 1},
      {"slow but complete", "slow 5 200", true, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetFault(kPages, "", MakeFault(c.fault));
    server_.ClearRequests();
    const std::string body = Fetch("/K9/HOME");
    EXPECT_EQ(body != "(null)", c.ok);
    // Rows without an expected text leave the error text unchecked, as it may still hold the code
    // of an earlier row.
    if (c.errorText) {
      EXPECT_EQ(g_httpClient.GetErrorText(), CUtf8String(c.errorText).ToWide());
    }
    EXPECT_EQ(server_.Requests().size(), c.requests);
    // Success alone does not tell which body came back, so these rows also check that it is
    // complete, or whether it is the gateway's page or the real one.
    const std::string fault = c.fault;
    if (fault == "oversize 49000") {
      EXPECT_EQ(body.size(), 49000u);
    } else if (fault == "wml 2") {
      EXPECT_NE(body.find("<wml>"), std::string::npos);
    } else if (fault == "wml 1") {
      EXPECT_EQ(body, "<package><type>1</type></package>");
    }
  }
}

// Neither Reset, nor an oversize answer, nor a later success clears the text. It therefore cannot
// be used to tell whether the latest request failed; the returned body tells that.
TEST_F(HttpClientTest, ErrorTextKeepsTheLastCodeThatWasSet) {
  server_.SetFault(kPages, "", MakeFault("status 404"));
  Fetch("/K9/HOME");
  EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"GET2-404"));
  server_.SetFault(kPages, "", MakeFault("oversize 49001"));
  EXPECT_EQ(Fetch("/K9/HOME"), "(null)");
  EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"GET2-404"));
  server_.SetFault(kPages, "", Fault{});
  EXPECT_NE(Fetch("/K9/HOME"), "(null)");
  EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"GET2-404"));
}

TEST_F(HttpClientTest, ProgressIsPublished) {
  server_.SetPage(kPages, "BIG", std::string(3000, 'b'));
  EXPECT_EQ(Fetch("/K9/BIG").size(), 3000u);
  // The counters keep their final values after the exchange has ended. The status text is worked
  // out from them: 3000 of 3000 gives 100.00 with two decimals.
  EXPECT_EQ(g_httpContentLength.load(), 3000);
  EXPECT_EQ(g_httpBytesReceived.load(), 3000);
  EXPECT_EQ(GetHttpStatusText(), CString(u"正在下载数据100.00%"));
}

TEST_F(HttpClientTest, RefusedWithoutAConnectionAndAUrl) {
  // Static locals can be used in the hooks' lambdas without a capture. They outlive the test, so
  // the counter is set to zero again below for a repeated run.
  static int provisions = 0;
  static HRESULT provisionResult = S_OK;
  provisions = 0;
  HttpConnectionHooks hooks;
  // Reporting no connection every time sends each fetch through provisioning, which is why two
  // fetches count two provisions further down.
  hooks.isConnected = [] { return FALSE; };
  hooks.provisionNetwork = [] {
    ++provisions;
    return provisionResult;
  };
  hooks.establishConnection = [] { return static_cast<HRESULT>(S_OK); };
  SetHttpConnectionHooks(hooks);

  // When provisioning fails, the request ends before anything reaches the gateway, and the error
  // code is -1.
  provisionResult = E_FAIL;
  EXPECT_EQ(Fetch("/K9/HOME"), "(null)");
  EXPECT_EQ(g_httpClient.GetLastErrorCode(), -1);
  EXPECT_TRUE(server_.Requests().empty());

  provisionResult = S_OK;
  EXPECT_NE(Fetch("/K9/HOME"), "(null)");
  EXPECT_EQ(provisions, 2);
  EXPECT_EQ(server_.Requests().size(), 1u);

  EXPECT_EQ(g_httpClient.Request(nullptr, FALSE, nullptr, 0), nullptr);
  EXPECT_EQ(g_httpClient.GetLastErrorCode(), -1);

  // A URL that does not fit is not sent.
  EXPECT_EQ(Fetch("/K9/HOME?q=" + std::string(4100, 'x')), "(null)");
  // The log has not been cleared since the successful fetch, so a count of 1 means that neither
  // the null URL nor the long one was sent.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(HttpClientTest, CancelFromAnotherThreadEndsAHangingExchange) {
  for (const char* fault : {"hang", "stall"}) {
    SCOPED_TRACE(fault);
    server_.SetFault(kPages, "", MakeFault(fault));
    std::string body;
    const size_t seen = server_.Requests().size();
    std::thread worker([&] { body = Fetch("/K9/HOME"); });
    // The request is at the server, which holds the exchange.
    EXPECT_TRUE(WaitUntil([&] { return server_.Requests().size() > seen; }, std::chrono::seconds(5)));
    EXPECT_TRUE(g_httpClient.IsBusy());
    const auto start = std::chrono::steady_clock::now();
    g_httpClient.SetCancel(TRUE);
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(body, "(null)");
    EXPECT_FALSE(g_httpClient.IsBusy());
  }
  // A cancelled client refuses to start until it is reset.
  server_.SetFault(kPages, "", Fault{});
  EXPECT_EQ(g_httpClient.Request(u"http://127.2.0.5:8080/K9/HOME", FALSE, nullptr, 0), nullptr);
  EXPECT_NE(Fetch("/K9/HOME"), "(null)");
}

TEST_F(HttpClientTest, TimesOutWithCodeThree) {
  // The platform's own wait for data ends the exchange as the client's time-out.
  quilla::net::SetTimeouts(5000, 5000, 300);
  server_.SetFault(kPages, "", MakeFault("stall"));
  EXPECT_EQ(Fetch("/K9/HOME"), "(null)");
  EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"3"));
}

// The client's 30-second limit runs on the device clock: with the virtual clock, a server that
// keeps dripping gives up exactly when 30 s of device time have passed.
TEST_F(HttpClientTest, ADrippingServerGivesThreeAfterThirtySecondsOfDeviceTime) {
  quilla::win::BindUiThread();
  quilla::win::UseVirtualClock(true);
  server_.SetPage(kPages, "DRIP", std::string(4000, 'd'));
  server_.SetFault(kPages, "DRIP", MakeFault("slow 20 1"));
  std::string body;
  const size_t seen = server_.Requests().size();
  std::thread worker([&] { body = Fetch("/K9/DRIP"); });
  // The exchange has begun (its 30 s count from before the request went out).
  EXPECT_TRUE(WaitUntil([&] { return server_.Requests().size() > seen; }, std::chrono::seconds(5)));
  ASSERT_TRUE(quilla::win::AdvanceClock(29990));
  // 10 ms short of the limit it keeps going.
  EXPECT_FALSE(WaitUntil([] { return !g_httpClient.IsBusy(); }, std::chrono::milliseconds(200)));
  ASSERT_TRUE(quilla::win::AdvanceClock(20));
  const auto start = std::chrono::steady_clock::now();
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(body, "(null)");
  EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"3"));
  quilla::win::UseVirtualClock(false);
}

TEST_F(HttpClientTest, FetchServerListFallsBackToTheSecondDistributor) {
  struct Case {
    const char* name;
    const char* result1;
    bool down1;
    const char* result2;
    bool learnt;
    const char* server1;
  };
  const Case cases[] = {
      {"first answers", "0", false, "0", true, "127.2.0.5:8080"},
      {"first says 1", "1", false, "0", true, "127.2.0.9:8080"},
      {"first down", "0", true, "0", true, "127.2.0.9:8080"},
      {"both say 1", "1", false, "1", false, ""},
  };
  g_defaultDistributor1 = CUtf8String((std::string(kDistributor1) + "/DB").c_str());
  g_defaultDistributor2 = CUtf8String((std::string(kDistributor2) + "/DB").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A _GetServersOK left from the row before would make FetchServerList return without asking
    // anyone.
    ClearVariables();
    SetCurrentServer("127.2.0.77:8080");
    server_.AddServer(kDistributor1, "distributor",
                      {{"result", c.result1}, {"server1", "127.2.0.5:8080"}, {"server2", "127.2.0.6:8090"},
                       {"fault", c.down1 ? "down" : ""}});
    server_.AddServer(kDistributor2, "distributor", {{"result", c.result2}, {"server1", "127.2.0.9:8080"}});
    server_.ClearRequests();
    g_httpClient.FetchServerList();
    EXPECT_EQ(GetVar("_GetServersOK") == CUtf8String("true"), c.learnt);
    if (c.learnt) {
      EXPECT_EQ(std::string(GetVar("_Svr1").GetString()), c.server1);
      EXPECT_EQ(std::string(GetCurrentServer().GetString()), c.server1);
    } else {
      EXPECT_EQ(std::string(GetCurrentServer().GetString()), "127.2.0.77:8080");
    }
    const auto requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].server, kDistributor1);
    EXPECT_EQ(requests[0].target, "/DB");
    // A distributor that is down still counts as asked, because its request reaches the gateway
    // and is logged there.
    EXPECT_EQ(requests.size(), std::string(c.name) == "first answers" ? 1u : 2u);
    // Once learnt, nothing more is asked.
    server_.ClearRequests();
    g_httpClient.FetchServerList();
    // A failed round leaves no mark, so the second call asks again; after a learnt list the log
    // stays empty.
    EXPECT_EQ(server_.Requests().empty(), c.learnt);
  }
  // The user's distributor is the only one asked.
  ClearVariables();
  // The second distributor still answers "1" from the last row, yet one request is all that is
  // made: with _distributor set, a refusal does not lead on to the default addresses.
  SetVar("_distributor", kDistributor2);
  g_distributorUrl = CUtf8String((std::string(kDistributor2) + "/DB").c_str());
  server_.ClearRequests();
  g_httpClient.FetchServerList();
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].server, kDistributor2);
  // A missing server2 pair removes "_Svr2".
  EXPECT_TRUE(GetVar("_Svr2").IsEmpty());
}

// ---- Hostile server text ---------------------------------------------------------------------

int CountHeaders(const LoggedRequest& r, const std::string& name) {
  int n = 0;
  for (const auto& [key, value] : r.headers) n += key == name;
  return n;
}

// A page's variables holding line breaks would add header lines to every later request: the
// store refuses them, and the requests go out with the values they had.
TEST_F(HttpClientTest, HeaderValuesFromAPageCannotAddHeaderLines) {
  SetVar("USERAGENT", "Agent/2");
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"CVER", "3.2\r\nX-Online-Host: 127.2.0.66:8080"},
      {"CVER", "3.3\nX-Online-Host: 127.2.0.66:8080"},
      {"IMEI", "1\r\nX-Online-Host: 127.2.0.66:8080"},
      {"IMEI", "1\rX: y"},
      {"USERAGENT", "Agent/3\r\nX-Online-Host: 127.2.0.66:8080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CItemArray page;
    CNameValue hostile(c.name, c.value);
    // Added after the refused item to show that the refusal covers that one item and the rest of
    // the page is still imported.
    CNameValue plain("PAGEVAR", "kept");
    page.Add(&hostile);
    page.Add(&plain);
    ImportVars(&page);
    EXPECT_EQ(GetVar("PAGEVAR"), CUtf8String("kept"));
    server_.ClearRequests();
    Fetch("/K9/HOME");
    const LoggedRequest r = Last();
    EXPECT_EQ(CountHeaders(r, "X-Online-Host"), 1);
    EXPECT_EQ(r.Header("X-Online-Host"), kPages);
    EXPECT_EQ(r.Header("CVER"), "3.2");
    EXPECT_EQ(r.Header("IMEI"), "356938035643809");
    EXPECT_EQ(r.Header("User-Agent"), "Agent/2");
    // Host, User-Agent, Accept, X-Online-Host, CVER and IMEI make six; this also catches an added
    // line with another name, such as "X: y".
    EXPECT_EQ(r.headers.size(), 6u);
    // Emptied so that "kept" in the next row can only come from that row's own import.
    SetVar("PAGEVAR", "");
  }
}

// The last check where the header block is built: a value that reached the store some other
// way, or a URL whose host holds a line break, is not sent at all.
TEST_F(HttpClientTest, ARequestCarryingALineBreakInAHeaderIsNotSent) {
  struct Case {
    const char* name;
    const char* variable;  // put into the store behind SetVar's back
    const char16_t* url;
  };
  const Case cases[] = {
      {"CVER", "CVER", nullptr},
      {"IMEI", "IMEI", nullptr},
      {"USERAGENT", "USERAGENT", nullptr},
      {"host of the URL", nullptr, u"http://127.2.0.5:8080\r\nX-Online-Host: 127.2.0.66:8080/K9/HOME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNameValue* injected = nullptr;
    if (c.variable != nullptr) {
      // Takes away the value set earlier, so that a lookup finds the injected entry and not the
      // old one.
      SetVar(c.variable, "");
      injected = new CNameValue(c.variable, "x\r\nX-Online-Host: 127.2.0.66:8080");
      // The store's mutex guards direct access to g_variables. It is released at the end of this
      // block, before Request runs, since std::mutex cannot be locked twice by the same thread.
      std::lock_guard<std::mutex> lock(VariableStoreMutex());
      g_variables.Add(injected);
    }
    server_.ClearRequests();
    g_httpClient.Reset();
    const std::string full = std::string("http://") + kPages + "/K9/HOME";
    // Fetch can build only URLs on kPages, so Request is called directly for the row with its own
    // host. The temporary wide string lives until the call has returned.
    const char* body = g_httpClient.Request(c.url ? c.url : CUtf8String(full.c_str()).ToWide().GetString(), FALSE,
                                            nullptr, 0);
    EXPECT_EQ(body, nullptr);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(g_httpClient.GetErrorText(), CString(u"1-87"));
    if (c.variable != nullptr) SetVar(c.variable, "");
  }
  // The rows left these variables empty. The fetch after this shows that a refused request does
  // not keep the client from sending the next one.
  SetVar("CVER", "3.2");
  SetVar("IMEI", "356938035643809");
  EXPECT_NE(Fetch("/K9/HOME"), "(null)");
}

// Server names from the distribution server are taken only as host:port. A list that holds
// anything else (a line break that would add header lines, a path that would shift every
// request's target) is refused as a whole: the servers in use stay.
TEST_F(HttpClientTest, AServerListWithAHostileNameIsRefused) {
  g_defaultDistributor1 = CUtf8String((std::string(kDistributor1) + "/DB").c_str());
  g_defaultDistributor2 = CUtf8String((std::string(kDistributor2) + "/DB").c_str());
  // With the second distributor answering "1", the fallback cannot supply a list, so any change of
  // servers could come only from the refused one.
  server_.AddServer(kDistributor2, "distributor", {{"result", "1"}});
  const char* hostile[] = {
      "127.2.0.5:8080\r\nX-Online-Host: 127.2.0.66:8080",
      "a/../b",
      "127.2.0.5:8080/../x",
      "127.2.0.5:8080?q=1",
      "127.2.0.5",
      "127.2.0.5:0",
  };
  for (const char* name : hostile) {
    // Each name is tried in both places with a good name in the other, so a list taken by halves
    // would show up.
    for (const char* which : {"server1", "server2"}) {
      SCOPED_TRACE(std::string(which) + " " + name);
      ClearVariables();
      // These servers appear in none of the lists, so even a partial update would be visible.
      SetVar("_Svr1", "127.2.0.11:8080");
      SetVar("_Svr2", "127.2.0.12:8090");
      SetCurrentServer("127.2.0.11:8080");
      const bool first = std::string(which) == "server1";
      server_.AddServer(kDistributor1, "distributor",
                        {{"result", "0"},
                         {"server1", first ? name : "127.2.0.5:8080"},
                         {"server2", first ? "127.2.0.6:8090" : name}});
      g_httpClient.FetchServerList();
      EXPECT_EQ(GetVar("_Svr1"), CUtf8String("127.2.0.11:8080"));
      EXPECT_EQ(GetVar("_Svr2"), CUtf8String("127.2.0.12:8090"));
      EXPECT_EQ(GetCurrentServer(), CUtf8String("127.2.0.11:8080"));
      EXPECT_TRUE(GetVar("_GetServersOK").IsEmpty());
    }
  }
  // A good list is still taken.
  server_.AddServer(kDistributor1, "distributor",
                    {{"result", "0"}, {"server1", "127.2.0.5:8080"}, {"server2", "127.2.0.6:8090"}});
  // No clearing is needed before this call: the refused lists never set _GetServersOK, so the
  // distributors are asked again.
  g_httpClient.FetchServerList();
  EXPECT_EQ(GetCurrentServer(), CUtf8String("127.2.0.5:8080"));
  EXPECT_EQ(GetVar("_Svr2"), CUtf8String("127.2.0.6:8090"));
  // A distribution server's own name out of its form is never asked.
  ClearVariables();
  SetVar("_distributor", "127.2.0.2:80");
  for (const char* address : {"127.2.0.2:80/../DB", "127.2.0.2:80\r\nX: y/DB", "127.2.0.2/DB"}) {
    SCOPED_TRACE(address);
    g_distributorUrl = CUtf8String(address);
    server_.ClearRequests();
    g_httpClient.FetchServerList();
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(GetVar("_GetServersOK").IsEmpty());
  }
  // Neither SetUp nor TearDown touches this global, so the last address is removed here.
  g_distributorUrl = CUtf8String();
}

}  // namespace
