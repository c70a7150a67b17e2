// The main road through a real gateway: nginx plays the operator's WAP proxy on a free
// 127.0.0.N:8080 and routes every request by its "X-Online-Host" header to the real servers,
// each a page server of its own on its own loopback address (the first and second page server
// and the distribution server of the demo content). The phone goes home → "行情" → its list →
// "back" through it. nginx runs in the foreground as this test's child, with a configuration,
// prefix, temporary folders, pid file and logs of its own under the test's folder, and is
// stopped after the run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The nginx program: on PATH, or where Debian puts it (sbin is not on every PATH).
std::string FindNginx() {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::istringstream in(path);
    for (std::string dir; std::getline(in, dir, ':');) dirs.push_back(dir);
  }
  for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin"}) dirs.push_back(dir);
  for (const std::string& dir : dirs) {
    const std::string file = dir + "/nginx";
    if (!dir.empty() && access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

// Whether a connection to host:port is accepted, or (bindIt) the address can be bound.
bool Reachable(const std::string& host, int port, bool bindIt) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  const sockaddr* a = reinterpret_cast<const sockaddr*>(&addr);
  const bool ok = (bindIt ? bind(fd, a, sizeof addr) : connect(fd, a, sizeof addr)) == 0;
  close(fd);
  return ok;
}
bool CanConnect(const std::string& host, int port) { return Reachable(host, port, false); }
bool CanBind(const std::string& host, int port) { return Reachable(host, port, true); }

// nginx as the operator's gateway, a child of the test in the foreground.
class Nginx {
 public:
  struct Route {
    std::string onlineHost;  // the "X-Online-Host" value
    std::string origin;      // host:port of the real server
  };

  ~Nginx() { Stop(); }

  // Starts on the first free 127.0.0.N:port (N from a place of this process's own) with a
  // configuration that sends each route's requests to its origin and answers others with 502.
  bool Start(const std::string& program, const fs::path& prefix, const std::vector<Route>& routes, int port,
             std::string* error) {
    prefix_ = prefix;
    for (const char* dir : {"", "body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      fs::create_directories(prefix / dir);
      // Worker processes of a master started by root run as "nobody": their temporary folders
      // are theirs to write.
      chmod((prefix / dir).c_str(), 0777);
    }
    const int first = static_cast<int>((getpid() + 125) % 250);
    for (int i = 0; i < 250; ++i) {
      const std::string host = "127.0.0." + std::to_string(2 + (first + i) % 250);
      if (!CanBind(host, port)) continue;
      WriteConfig(host, port, routes);
      if (Launch(program, error) && WaitUntilListening(host, port, error)) {
        address_ = host + ":" + std::to_string(port);
        return true;
      }
      Stop();
      if (ReadFile(prefix_ / "error.log").find("bind()") == std::string::npos) return false;  // not a busy address
    }
    if (error->empty()) *error = "no free loopback address for nginx";
    return false;
  }

  // Ends nginx (a fast shutdown) and waits for it.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Address() const { return address_; }
  std::string AccessLog() const { return ReadFile(prefix_ / "access.log"); }
  std::string ErrorLog() const { return ReadFile(prefix_ / "error.log"); }

 private:
  void WriteConfig(const std::string& host, int port, const std::vector<Route>& routes) const {
    const std::string p = prefix_.string();
    std::ofstream conf(prefix_ / "nginx.conf");
    conf << "daemon off;\n"
            "worker_processes 1;\n"
         << (geteuid() == 0 ? "user nobody nogroup;\n" : "") << "pid " << p << "/nginx.pid;\n"
         << "error_log " << p << "/error.log info;\n"
         << "events { worker_connections 64; }\n"
            "http {\n"
            "  log_format road '\"$request\" $status online=$http_x_online_host upstream=$upstream_addr';\n"
         << "  access_log " << p << "/access.log road;\n"
         << "  client_body_temp_path " << p << "/body;\n"
         << "  proxy_temp_path " << p << "/proxy;\n"
         << "  fastcgi_temp_path " << p << "/fastcgi;\n"
         << "  uwsgi_temp_path " << p << "/uwsgi;\n"
         << "  scgi_temp_path " << p << "/scgi;\n";
    for (size_t i = 0; i < routes.size(); ++i)
      conf << "  upstream origin" << i << " { server " << routes[i].origin << "; }\n";
    conf << "  map $http_x_online_host $origin {\n"
            "    default \"\";\n";
    for (size_t i = 0; i < routes.size(); ++i) conf << "    \"" << routes[i].onlineHost << "\" origin" << i << ";\n";
    conf << "  }\n"
            "  server {\n"
         << "    listen " << host << ":" << port << ";\n"
         << "    location / {\n"
            "      if ($origin = \"\") { return 502; }\n"
            "      proxy_pass http://$origin;\n"
            "    }\n"
            "  }\n"
            "}\n";
  }

  bool Launch(const std::string& program, std::string* error) {
    const std::string p = prefix_.string();
    std::vector<std::string> args = {program, "-p", p + "/", "-c", p + "/nginx.conf", "-e", p + "/error.log"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = p + "/nginx.out";
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ < 0) {
      *error = "fork failed";
      pid_ = 0;
      return false;
    }
    return true;
  }

  bool WaitUntilListening(const std::string& host, int port, std::string* error) {
    for (int i = 0; i < 500; ++i) {
      if (CanConnect(host, port)) return true;
      if (!Running()) {
        pid_ = 0;
        *error = "nginx ended: " + ReadFile(prefix_ / "nginx.out") + ErrorLog();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *error = "nginx does not listen on " + host + ":" + std::to_string(port) + ": " + ErrorLog();
    return false;
  }

  fs::path prefix_;
  pid_t pid_ = 0;
  std::string address_;
};

class Gateway : public DeviceTest {
 protected:
  // One real server behind the gateway: a page server answering as that virtual server.
  std::unique_ptr<PageServer> StartOrigin(const std::string& server) {
    auto origin = std::make_unique<PageServer>(ContentDir().string());
    origin->ServeAs(server);
    std::string error;
    EXPECT_TRUE(origin->StartOnFreeAddress(8080, &error)) << error;
    return origin;
  }
};

std::vector<LoggedRequest> ForCode(const std::vector<LoggedRequest>& requests, const std::string& code) {
  std::vector<LoggedRequest> out;
  for (const LoggedRequest& r : requests)
    if (r.target.rfind("/K9/" + code, 0) == 0) out.push_back(r);
  return out;
}

TEST_F(Gateway, TheMainRoadThroughNginxRoutingByOnlineHost) {
  const std::string program = FindNginx();
  if (program.empty()) GTEST_SKIP() << "nginx is not installed (scripts/setup installs Debian's nginx-light)";

  std::unique_ptr<PageServer> first = StartOrigin(kServer1);
  std::unique_ptr<PageServer> second = StartOrigin(kServer2);
  std::unique_ptr<PageServer> distributor = StartOrigin(kDistributor);
  Nginx nginx;
  std::string error;
  ASSERT_TRUE(nginx.Start(program, Base() / "nginx",
                          {{kServer1, first->Address()}, {kServer2, second->Address()}, {kDistributor, distributor->Address()}},
                          8080, &error))
      << error;
  deployment.wapProxy = nginx.Address();

  const Screen s = kQvga;
  const int k = s.Scale();
  const fs::path list = ScreenFile("list-through-nginx");
  const fs::path home = ScreenFile("back-home-through-nginx");
  const HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + "shot " + list.string() + "\n" +
                              Tap(Back(s)) + "idle 10000\nshot " + home.string() + "\nquit\n",
                          s);
  const bool stillRunning = nginx.Running();
  nginx.Stop();
  EXPECT_TRUE(stillRunning) << nginx.ErrorLog();

  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_TRUE(InOrder(run.lines, {"modal-begin CQuillaMainDialog", "modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL",
                                  "modal-begin CCustomForm", "modal-end CCustomForm IDCANCEL",
                                  "modal-end CQuillaMainDialog IDCANCEL", "exit 0"}))
      << run.Log();
  EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);  // "back" led home
  // Nothing went to the fixture's own gateway: the phone's proxy was nginx.
  EXPECT_TRUE(run.requests.empty());

  // The first server answered the version check and the list page, with the phone's headers
  // passed on; the second and the distribution server were never asked for them.
  const std::vector<LoggedRequest> served = first->Requests();
  const std::vector<LoggedRequest> pages = ForCode(served, "DefaultPage");
  ASSERT_EQ(pages.size(), 1u) << nginx.AccessLog();
  EXPECT_EQ(pages[0].target.rfind("/K9/DefaultPage?T=0", 0), 0u) << pages[0].target;
  EXPECT_EQ(pages[0].status, 200);
  EXPECT_EQ(pages[0].Header("X-Online-Host"), kServer1);
  EXPECT_FALSE(pages[0].Header("CVER").empty());
  EXPECT_FALSE(pages[0].Header("IMEI").empty());
  EXPECT_EQ(pages[0].Header("User-Agent").rfind("QuillaPPC ", 0), 0u);
  const std::vector<LoggedRequest> checks = ForCode(served, "CheckVersion");
  ASSERT_FALSE(checks.empty()) << nginx.AccessLog();
  EXPECT_EQ(checks[0].status, 200);
  EXPECT_TRUE(ForCode(second->Requests(), "DefaultPage").empty());
  EXPECT_TRUE(ForCode(second->Requests(), "CheckVersion").empty());
  EXPECT_TRUE(distributor->Requests().empty());  // a first start uses the built-in servers

  // nginx's own log: the list page's request routed by its header to the first server.
  const std::string log = nginx.AccessLog();
  EXPECT_NE(log.find("\"GET /K9/DefaultPage?T=0"), std::string::npos) << log;
  EXPECT_NE(log.find(" 200 online=" + std::string(kServer1) + " upstream=" + first->Address()), std::string::npos) << log;

  Picture p;
  ASSERT_TRUE(ReadPng(list, &p));
  EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 80 * k);  // the list's rows
  ASSERT_TRUE(ReadPng(home, &p));
  EXPECT_EQ(p.Pixel(3 * k, s.height / 2), 0u);  // black between the icons
}

}  // namespace
