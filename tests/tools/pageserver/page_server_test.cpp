#include "tools/pageserver/page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/tilde_codec.h"
#include "tests/support/wait_until.h"

namespace {

using quilla::pageserver::Fault;
using quilla::pageserver::PageServer;

struct Reply {
  bool answered = false;  // anything came back before the time-out
  bool closed = false;    // the server closed the connection
  int status = 0;
  std::string head;
  std::string body;
};

// One raw exchange with the gateway, reading until the server closes or timeoutMs passes.
Reply Fetch(const PageServer& server, const std::string& request, int timeoutMs = 3000) {
  Reply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
  inet_pton(AF_INET, server.Host().c_str(), &addr.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return reply;
  }
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string in;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[8192];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      reply.closed = true;
      break;
    }
    in.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  const size_t end = in.find("\r\n\r\n");
  reply.answered = !in.empty();
  if (end == std::string::npos) return reply;
  reply.head = in.substr(0, end + 2);
  reply.body = in.substr(end + 4);
  if (reply.head.size() > 12) reply.status = std::atoi(reply.head.c_str() + 9);
  return reply;
}

std::string Get(const std::string& host, const std::string& target) {
  return "GET " + target + " HTTP/1.0\r\nHost: gw\r\nX-Online-Host: " + host + "\r\nCVER: 1\r\n\r\n";
}

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quilla-pages-XXXXXX";
    dir_ = mkdtemp(pattern);
    Write("servers.ini",
          "# test servers\n"
          "[127.1.0.1:8080]\nkind = distributor\nresult = 0\nserver1 = 127.1.0.5:8080\nserver2 = 127.1.0.6:8090\n"
          "[127.1.0.5:8080]\nkind = pages\nfault.BROKEN = status 500\n"
          "[127.1.0.6:8090]\nkind = pages\nfolder = other\nfault = down\n");
    std::filesystem::create_directories(dir_ + "/pages");
    std::filesystem::create_directories(dir_ + "/other");
    Write("pages/HOME.page", "<package><type>1</type><title>~{行情}</title><code>${q:SC}</code></package>");
    Write("pages/Data.page", "<drawData>${lines:MN:minutes.txt}</drawData><n>${count:minutes.txt}</n>");
    Write("pages/minutes.txt", "m0;\nm1;\nm2;\nm3;\n");
    Write("pages/routes.txt", "# code query file\nHOME SC=600000&X=1 special.page\n");
    Write("pages/special.page", "special ${q:SC}");
    Write("pages/BROKEN.page", "broken body");
    Write("pages/Fav.page", "<v>${codes:_SA+SecuCode}</v>");
    Write("pages/Tick.page", "<a9>${cycle:ticks.txt}</a9>");
    Write("pages/ticks.txt", "t0 ~{甲} ${q:SC}\nt1\n");
    server_ = std::make_unique<PageServer>(dir_, dir_ + "/log.jsonl");
    std::string error;
    ASSERT_TRUE(server_->StartOnFreeAddress(8080, &error)) << error;
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string dir_;
  std::unique_ptr<PageServer> server_;
};

TEST_F(PageServerTest, ListensOnALoopbackAddressOfItsOwnAtTheAskedPort) {
  EXPECT_EQ(server_->Port(), 8080);
  EXPECT_EQ(server_->Host().rfind("127.0.0.", 0), 0u);
  PageServer second(dir_);
  ASSERT_TRUE(second.StartOnFreeAddress(8080));
  EXPECT_NE(second.Host(), server_->Host());
}

TEST_F(PageServerTest, RoutesByOnlineHost) {
  struct Case {
    const char* name;
    std::string request;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"distributor", Get("127.1.0.1:8080", "/DB"), 200,
       "<result>0</result><server1>127.1.0.5:8080</server1><server2>127.1.0.6:8090</server2>"},
      {"page with query", Get("127.1.0.5:8080", "/K9/HOME?SC=000001&AK=7"), 200,
       "<package><type>1</type><title>" + std::string(TildeEncode("行情").GetString()) +
           "</title><code>000001</code></package>"},
      {"route by query", Get("127.1.0.5:8080", "/K9/HOME?X=1&SC=600000"), 200, "special 600000"},
      {"minutes after MN", Get("127.1.0.5:8080", "/K9/Data?TP=1&MN=2&SC=1"), 200,
       "<drawData>m2;m3;</drawData><n>4</n>"},
      {"POST query in the body",
       "POST /K9/HOME? HTTP/1.1\r\nX-Online-Host: 127.1.0.5:8080\r\nContent-Length: 9\r\n\r\nSC=123456", 200,
       "<package><type>1</type><title>" + std::string(TildeEncode("行情").GetString()) +
           "</title><code>123456</code></package>"},
      {"codes of two parameters, each once", Get("127.1.0.5:8080", "/K9/Fav?_SA=600000,,000001,600000,&SecuCode=000002"),
       200, "<v>600000,000001,000002,</v>"},
      {"a code already in the list", Get("127.1.0.5:8080", "/K9/Fav?SecuCode=000001&_SA=000001,"), 200, "<v>000001,</v>"},
      {"no codes", Get("127.1.0.5:8080", "/K9/Fav?_SA="), 200, "<v></v>"},
      {"unknown page", Get("127.1.0.5:8080", "/K9/NOPE"), 404, "not found"},
      {"no way out of the folder", Get("127.1.0.5:8080", "/K9/../servers.ini"), 404, "not found"},
      {"unknown server", Get("127.9.9.9:80", "/K9/HOME"), 502, "unknown server 127.9.9.9:80"},
      {"no online host", "GET /K9/HOME HTTP/1.0\r\n\r\n", 400, "no X-Online-Host"},
      {"page fault", Get("127.1.0.5:8080", "/K9/BROKEN"), 500, "broken body"},
      {"server down", Get("127.1.0.6:8090", "/K9/HOME"), 502, "server down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = Fetch(*server_, c.request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_NE(r.head.find("Content-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos);
  }
  // The armoured title decodes back with the deployment's alphabets.
  EXPECT_EQ(std::string(TildeDecode(TildeEncode("行情")).GetString()), "行情");
}

TEST_F(PageServerTest, CycleGivesTheNextLineOnEveryAnswerToTheCode) {
  const std::string first = "<a9>t0 " + std::string(TildeEncode("甲").GetString()) + " 7</a9>";
  const std::string expected[] = {first, "<a9>t1</a9>", first};
  for (const std::string& body : expected) EXPECT_EQ(Fetch(*server_, Get("127.1.0.5:8080", "/K9/Tick?SC=7")).body, body);
  // Another code, or another server, counts on its own.
  EXPECT_EQ(Fetch(*server_, Get("127.1.0.5:8080", "/K9/HOME?SC=1")).status, 200);
  EXPECT_EQ(Fetch(*server_, Get("127.1.0.5:8080", "/K9/Tick?SC=7")).body, "<a9>t1</a9>");
}

TEST_F(PageServerTest, FaultsOnDemand) {
  const std::string host = "127.1.0.5:8080";
  const std::string page = "<package><type>1</type><title>" + std::string(TildeEncode("行情").GetString()) +
                           "</title><code></code></package>";
  struct Case {
    const char* fault;
    int status;
    size_t bodySize;  // what arrives
    bool closed;      // the server closed before the client's time-out
  };
  const Case cases[] = {
      {"status 404", 404, page.size(), true},
      {"oversize 49001", 200, 49001, true},
      {"cut", 200, page.size() / 2, true},
      {"stall", 200, page.size() / 2, false},
      {"hang", 0, 0, false},
      {"slow 20 10", 200, page.size(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Fault fault;
    ASSERT_TRUE(Fault::Parse(c.fault, &fault));
    server_->SetFault(host, "", fault);
    const auto start = std::chrono::steady_clock::now();
    const Reply r = Fetch(*server_, Get(host, "/K9/HOME"), 500);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body.size(), c.bodySize);
    EXPECT_EQ(r.closed, c.closed);
    if (fault.kind == Fault::Kind::Slow) {
      EXPECT_GE(ms, static_cast<long>(page.size() / 10 - 1) * 20);
    }
    if (fault.kind == Fault::Kind::Cut) {
      EXPECT_NE(r.head.find("Content-Length: " + std::to_string(page.size())), std::string::npos);
    }
  }
  // The gateway's own page for the next request only.
  server_->SetFault(host, "", Fault{Fault::Kind::Wml, 0, 0, 1, 0});
  EXPECT_NE(Fetch(*server_, Get(host, "/K9/HOME")).body.find("<wml>"), std::string::npos);
  EXPECT_EQ(Fetch(*server_, Get(host, "/K9/HOME")).body, page);

  Fault bad;
  EXPECT_FALSE(Fault::Parse("explode", &bad));
  EXPECT_FALSE(Fault::Parse("status abc", &bad));
  EXPECT_FALSE(Fault::Parse("slow 10 0", &bad));
}

TEST_F(PageServerTest, FaultsThatBreakTheProtocol) {
  const std::string host = "127.1.0.5:8080";
  const std::string page = "<package><type>1</type><title>" + std::string(TildeEncode("行情").GetString()) +
                           "</title><code></code></package>";
  const size_t half = page.size() / 2;
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", half);
  struct Case {
    const char* fault;
    bool answered;
    bool http;        // the reply begins with a status line
    size_t minHead;   // the header block is at least this long
    std::string body;  // what follows the header block
  };
  const Case cases[] = {
      {"reset", false, false, 0, ""},
      {"junk", true, false, 0, ""},
      {"badchunk", true, true, 0, std::string(size) + page.substr(0, half) + "\r\nzz\r\n" + page.substr(half)},
      {"bighead", true, true, 71680, page},
      {"bighead 1000", true, true, 1000, page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Fault fault;
    ASSERT_TRUE(Fault::Parse(c.fault, &fault));
    server_->SetFault(host, "", fault);
    const Reply r = Fetch(*server_, Get(host, "/K9/HOME"), 1000);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.answered, c.answered);
    EXPECT_EQ(r.head.rfind("HTTP/1.0 200 ", 0) == 0, c.http) << r.head.substr(0, 40);
    EXPECT_GE(r.head.size(), c.minHead);
    EXPECT_EQ(r.body, c.body);
    if (fault.kind == Fault::Kind::BadChunk) {
      EXPECT_NE(r.head.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
      EXPECT_EQ(r.head.find("Content-Length"), std::string::npos);
    }
  }
  // The log tells that no answer went out for the reset and the junk.
  const std::vector<quilla::pageserver::LoggedRequest> seen = server_->Requests();
  ASSERT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(seen[0].status, 0);
  EXPECT_EQ(seen[0].fault, "reset");
  EXPECT_EQ(seen[1].status, 0);
  EXPECT_EQ(seen[3].fault, "bighead 71680");
}

TEST_F(PageServerTest, AnInstanceServingAsOneServerAnswersAsThatServer) {
  PageServer origin(dir_);
  origin.ServeAs("127.1.0.5:8080");
  ASSERT_TRUE(origin.StartOnFreeAddress(8080));
  const std::string page = "<package><type>1</type><title>" + std::string(TildeEncode("行情").GetString()) +
                           "</title><code>1</code></package>";
  // Whatever the header names (here the server that is down), or without one.
  EXPECT_EQ(Fetch(origin, Get("127.1.0.6:8090", "/K9/HOME?SC=1")).body, page);
  EXPECT_EQ(Fetch(origin, "GET /K9/HOME?SC=1 HTTP/1.0\r\n\r\n").body, page);
  const std::vector<quilla::pageserver::LoggedRequest> seen = origin.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].server, "127.1.0.5:8080");
  EXPECT_EQ(seen[0].Header("X-Online-Host"), "127.1.0.6:8090");
}

TEST_F(PageServerTest, StopEndsHangingConnections) {
  Fault hang;
  ASSERT_TRUE(Fault::Parse("hang", &hang));
  server_->SetFault("127.1.0.5:8080", "", hang);
  std::thread client([&] { Fetch(*server_, Get("127.1.0.5:8080", "/K9/HOME"), 3000); });
  // The request is in and the connection held.
  EXPECT_TRUE(quilla::test_support::WaitUntil([&] { return server_->Requests().size() == 1; }, std::chrono::seconds(5)));
  const auto start = std::chrono::steady_clock::now();
  server_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  client.join();
}

TEST_F(PageServerTest, LogsEveryRequestAsAJsonLine) {
  Fetch(*server_, "GET /K9/HOME?SC=1 HTTP/1.0\r\nX-Online-Host: 127.1.0.5:8080\r\nCVER: 2\r\nIMEI: 35\"6\r\n\r\n");
  Fetch(*server_, Get("127.1.0.1:8080", "/DB"));
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].server, "127.1.0.5:8080");
  EXPECT_EQ(requests[0].Header("cver"), "2");
  EXPECT_EQ(requests[0].status, 200);
  std::ifstream in(dir_ + "/log.jsonl");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first,
            "{\"method\":\"GET\",\"target\":\"/K9/HOME?SC=1\",\"server\":\"127.1.0.5:8080\",\"headers\":"
            "[[\"X-Online-Host\",\"127.1.0.5:8080\"],[\"CVER\",\"2\"],[\"IMEI\",\"35\\\"6\"]],\"body\":\"\","
            "\"status\":200,\"fault\":\"\"}");
  EXPECT_NE(second.find("\"target\":\"/DB\""), std::string::npos);
}

TEST(PageServerContent, ABadContentFolderIsReported) {
  char pattern[] = "/tmp/quilla-pages-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::string error;
  {
    PageServer missing(dir);
    EXPECT_FALSE(missing.StartOnFreeAddress(8080, &error));
    EXPECT_NE(error.find("servers.ini"), std::string::npos);
  }
  struct Case {
    const char* servers;
    const char* network;  // nullptr: no network.ini
    const char* reason;
  };
  const Case cases[] = {
      {"[127.0.0.1:80]\nkind = pages\nfault = sometimes\n", nullptr, "bad fault"},
      {"[127.0.0.1:80]\nkind = pages\n", "[127.0.0.1:80]\ndelay.CheckVersion = soon\n", "network.ini: [127.0.0.1:80]: bad line"},
      {"[127.0.0.1:80]\nkind = pages\n", "[127.0.0.1:80]\ndelay = -5\n", "network.ini: [127.0.0.1:80]: bad line"},
      {"[127.0.0.1:80]\nkind = pages\n", "[127.0.0.1:80]\nfault = down\n", "network.ini: [127.0.0.1:80]: bad line"},
      {"[127.0.0.1:80]\nkind = pages\n", "[127.0.0.9:80]\ndelay = 100\n", "no such server"},
      {"[127.0.0.1:80]\nkind = pages\n", "delay = 100\n", "network.ini:1: expected key = value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::ofstream(dir + "/servers.ini") << c.servers;
    std::filesystem::remove(dir + "/network.ini");
    if (c.network != nullptr) std::ofstream(dir + "/network.ini") << c.network;
    PageServer bad(dir);
    EXPECT_FALSE(bad.StartOnFreeAddress(8080, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

// network.ini holds answers back as a slow network does: a page code's own delay, else the
// server's; the request is logged at once, the answer itself is whole.
TEST(PageServerContent, NetworkDelaysHoldTheAnswersBack) {
  char pattern[] = "/tmp/quilla-pages-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::filesystem::create_directories(dir + "/pages");
  std::ofstream(dir + "/servers.ini") << "[127.1.0.5:8080]\n[127.1.0.6:8080]\n[127.1.0.7:8080]\n";
  std::ofstream(dir + "/network.ini") << "# the phone's network\n[127.1.0.5:8080]\ndelay.Slow = 400\n"
                                         "[127.1.0.6:8080]\ndelay = 300\ndelay.Fast = 0\n";
  for (const char* page : {"Slow", "Fast", "Other"}) std::ofstream(dir + "/pages/" + page + ".page") << page;
  PageServer server(dir);
  std::string error;
  ASSERT_TRUE(server.StartOnFreeAddress(8080, &error)) << error;
  struct Case {
    const char* host;
    const char* page;
    int atLeastMs, belowMs;
  };
  const Case cases[] = {
      {"127.1.0.5:8080", "Slow", 400, 2000},  // the page's delay
      {"127.1.0.5:8080", "Other", 0, 250},    // no delay of its own, none of the server's
      {"127.1.0.6:8080", "Other", 300, 2000},  // the server's delay
      {"127.1.0.6:8080", "Fast", 0, 250},      // the page's own none wins
      {"127.1.0.7:8080", "Slow", 0, 250},      // a server without a section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.page);
    const auto start = std::chrono::steady_clock::now();
    const Reply r = Fetch(server, Get(c.host, std::string("/K9/") + c.page));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.page);
    EXPECT_GE(ms, c.atLeastMs);
    EXPECT_LT(ms, c.belowMs);
  }
  // Stopping does not wait for a delay to run out.
  std::ofstream(dir + "/network.ini") << "[127.1.0.5:8080]\ndelay = 60000\n";
  PageServer held(dir);
  ASSERT_TRUE(held.StartOnFreeAddress(8080, &error)) << error;
  std::thread client([&] { Fetch(held, Get("127.1.0.5:8080", "/K9/Other"), 5000); });
  for (int i = 0; i < 200 && held.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto stopping = std::chrono::steady_clock::now();
  held.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
  client.join();
  std::filesystem::remove_all(dir);
}

}  // namespace
