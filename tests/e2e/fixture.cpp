#include "tests/e2e/fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "HomeScreen" -> "home-screen"; a parameterised suite's prefix is left out.
std::string FolderName(std::string suite) {
  const size_t slash = suite.rfind('/');
  if (slash != std::string::npos) suite = suite.substr(slash + 1);
  std::string out;
  for (char c : suite) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      out += '-';
    }
  }
  return out;
}

std::string SafeName(const std::string& text) {
  std::string out;
  for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

bool IsCode(const LoggedRequest& r, const std::string& code) {
  const std::string path = "/K9/" + code;
  return r.target == path || r.target.rfind(path + "?", 0) == 0;
}

// Script lines the fixture keeps for itself: "@await-requests CODE COUNT", "@await N".
constexpr const char kAwaitRequests[] = "@await-requests ";
constexpr const char kAwait[] = "@await ";

// The script in pieces: the host's lines up to each pause, and the pause after them.
struct ScriptPiece {
  std::string lines;  // for the host
  std::string pause;  // the pause's line ("" after the last piece)
  std::string code;   // @await-requests: the page code
  size_t count = 0;   // @await-requests: asked for this often in the run; @await: the condition
};

std::vector<ScriptPiece> SplitScript(const std::string& script) {
  std::vector<ScriptPiece> pieces(1);
  for (const std::string& line : SplitLines(script)) {
    if (line.rfind(kAwaitRequests, 0) == 0) {
      std::istringstream words(line.substr(sizeof kAwaitRequests - 1));
      words >> pieces.back().code >> pieces.back().count;
    } else if (line.rfind(kAwait, 0) == 0) {
      std::istringstream words(line.substr(sizeof kAwait - 1));
      words >> pieces.back().count;
    } else {
      pieces.back().lines += line + "\n";
      continue;
    }
    pieces.back().pause = line;
    pieces.emplace_back();
  }
  return pieces;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// ---- HostRun ----------------------------------------------------------------------------------

std::string HostRun::Log() const {
  std::string all;
  for (const std::string& l : lines) all += "  " + l + "\n";
  return all;
}

std::vector<LoggedRequest> HostRun::PageRequests(const std::string& code) const {
  std::vector<LoggedRequest> out;
  for (const LoggedRequest& r : requests)
    if (IsCode(r, code)) out.push_back(r);
  return out;
}

std::vector<LoggedRequest> HostRun::ServerRequests(const std::string& hostPort) const {
  std::vector<LoggedRequest> out;
  for (const LoggedRequest& r : requests)
    if (r.server == hostPort) out.push_back(r);
  return out;
}

int HostRun::CountPrefix(const std::string& prefix) const {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

bool HostRun::Has(const std::string& line) const { return Count(lines, line) > 0; }

bool HostRun::HasPrefix(const std::string& prefix) const { return CountPrefix(prefix) > 0; }

// ---- Window listings --------------------------------------------------------------------------

bool ParseWindowLine(const std::string& line, ListedWindow* out) {
  const size_t start = line.find("window 0x");
  if (start == std::string::npos) return false;
  const size_t open = line.find('"', start);
  const size_t close = line.rfind('"');
  if (open == std::string::npos || close == open) return false;
  std::istringstream head(line.substr(start, open - start));
  std::string word, handle;
  head >> word >> handle >> out->windowClass;
  out->text = line.substr(open + 1, close - open - 1);
  int l = 0, t = 0, w = 0, h = 0;
  if (std::sscanf(line.c_str() + close + 1, " %d,%d %dx%d", &l, &t, &w, &h) != 4) return false;
  out->rect = Rect{l, t, l + w, t + h};
  const std::string tail = line.substr(close + 1);
  out->visible = tail.find(" visible") != std::string::npos;
  const size_t id = tail.find(" id=");
  out->id = id == std::string::npos ? 0 : std::atoi(tail.c_str() + id + 4);
  return true;
}

std::vector<ListedWindow> Listed(const std::vector<std::string>& lines, const std::string& mark) {
  std::vector<ListedWindow> out;
  for (const std::string& l : lines) {
    ListedWindow w;
    if (ParseWindowLine(l, &w)) {
      const size_t close = l.rfind('"');
      // A class mark is looked for before the text, an id mark after it.
      const bool idMark = mark.rfind(" id=", 0) == 0;
      const std::string where = idMark ? l.substr(close) + " " : l.substr(0, l.find('"'));
      if (where.find(idMark ? mark + " " : mark) != std::string::npos) out.push_back(w);
    }
  }
  return out;
}

std::optional<Rect> DeviceTest::WindowRect(const std::vector<std::string>& lines, const std::string& windowClass) {
  for (const ListedWindow& w : Listed(lines, " " + windowClass + " "))
    if (w.visible) return w.rect;
  return std::nullopt;
}

std::optional<Rect> DeviceTest::ControlRect(const std::vector<std::string>& lines, int id) {
  for (const ListedWindow& w : Listed(lines, " id=" + std::to_string(id)))
    if (w.visible) return w.rect;
  return std::nullopt;
}

bool DeviceTest::Visible(const std::vector<std::string>& lines, const std::string& windowClass) {
  return WindowRect(lines, windowClass).has_value();
}

std::vector<std::string> DeviceTest::WindowTexts(const std::vector<std::string>& lines, const std::string& windowClass) {
  const std::string mark = windowClass.rfind("id=", 0) == 0 ? " " + windowClass : " " + windowClass + " ";
  std::vector<std::string> out;
  for (const ListedWindow& w : Listed(lines, mark)) out.push_back(w.text);
  return out;
}

// ---- The fixture ------------------------------------------------------------------------------

DeviceTest::DeviceTest() = default;
DeviceTest::~DeviceTest() = default;

void DeviceTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  base_ = fs::temp_directory_path() / ("quilla-e2e-" + SafeName(info->test_suite_name()) + "-" +
                                       SafeName(info->name()) + "-" + std::to_string(::getpid()));
  fs::remove_all(base_);
  root_ = base_ / "root";
  content_ = base_ / "content";
  fs::create_directories(content_ / "pages");
  const fs::path demo = fs::path(QUILLA_SOURCE_DIR) / "tools/pageserver/content/demo";
  for (const auto& entry : fs::directory_iterator(demo / "pages"))
    fs::copy_file(entry.path(), content_ / "pages" / entry.path().filename());
  fs::copy_file(demo / "servers.ini", content_ / "servers.ini");
  std::string error;
  ASSERT_TRUE(StartServer(&error)) << error;
}

void DeviceTest::TearDown() {
  if (server_) server_->Stop();
  server_.reset();
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

bool DeviceTest::StartServer(std::string* error) {
  server_ = std::make_unique<PageServer>(content_.string(), RequestLog().string());
  return server_->StartOnFreeAddress(8080, error);
}

void DeviceTest::AddPage(const std::string& fileName, const std::string& text) { AddFile("pages/" + fileName, text); }

void DeviceTest::RemovePage(const std::string& fileName) { fs::remove(content_ / "pages" / fileName); }

void DeviceTest::AddFile(const std::string& relativePath, const std::string& bytes) {
  const fs::path path = content_ / relativePath;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void DeviceTest::SetServersIni(const std::string& text) {
  AddFile("servers.ini", text);
  if (server_) server_->Stop();
  std::string error;
  ASSERT_TRUE(StartServer(&error)) << error;
}

void DeviceTest::SetFault(const std::string& hostPort, const std::string& page, const std::string& fault) {
  Fault f;
  ASSERT_TRUE(Fault::Parse(fault, &f)) << "not a fault: " << fault;
  Server().SetFault(hostPort, page, f);
}

fs::path DeviceTest::Program() { return QUILLA_BINARY; }

PageServer& DeviceTest::Server() { return *server_; }

std::vector<LoggedRequest> DeviceTest::PageRequests(const std::string& code) const {
  std::vector<LoggedRequest> out;
  for (const LoggedRequest& r : server_->Requests())
    if (IsCode(r, code)) out.push_back(r);
  return out;
}

void DeviceTest::WriteDeployment() const {
  const std::string proxy = deployment.wapProxy.empty() ? server_->Address() : deployment.wapProxy;
  std::ofstream(base_ / "deployment.ini") << "[deployment]\nwap_proxy = " << proxy << "\n"
                                          << "distributor1 = " << deployment.distributor1 << "\n"
                                          << "distributor2 = " << deployment.distributor2 << "\n"
                                          << "page_server = " << deployment.pageServer << "\n"
                                          << "server1 = " << deployment.server1 << "\n"
                                          << "server2 = " << deployment.server2 << "\n";
}

std::vector<std::string> DeviceTest::LinesSoFar() const {
  std::lock_guard<std::mutex> lock(outputLock_);
  return SplitLines(output_);
}

HostRun DeviceTest::Run(const std::string& script, const Screen& screen, const std::function<void()>& during) {
  HostRun run;
  run.screens = ScreenFolder();
  if (!keepRoot_) fs::remove_all(root_);
  WriteDeployment();
  // The script goes through the host's standard input, a piece at a time (see AwaitRequests).
  std::vector<std::string> args = {QUILLA_BINARY, "--headless", "--virtual-clock", "--root", root_.string(),
                                   "--script",    "-", "--deployment", (base_ / "deployment.ini").string(),
                                   "--screen",    screen.Name()};
  args.insert(args.end(), hostOptions.begin(), hostOptions.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const size_t before = server_->Requests().size();
  {
    std::lock_guard<std::mutex> lock(outputLock_);
    output_.clear();
  }
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  if (pipe2(in, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return run;
  }
  // A host that ended early leaves the script's pipe without a reader.
  signal(SIGPIPE, SIG_IGN);
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  if (pid < 0) {
    close(out[0]);
    close(in[1]);
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return run;
  }
  hostPid_ = pid;
  // The script's pieces, each once the pause before it has ended. A pause that does not end in
  // time fails the test and ends the script with "quit".
  const std::vector<ScriptPiece> pieces = SplitScript(script);
  size_t piece = 0;
  int scriptFd = in[1];
  std::string awaitFailure;
  auto pauseOver = [&](const ScriptPiece& p) {
    if (!p.code.empty()) {
      const std::vector<LoggedRequest> all = server_->Requests();
      size_t n = 0;
      for (size_t i = before; i < all.size(); ++i) n += IsCode(all[i], p.code);
      return n >= p.count;
    }
    return p.count < awaits_.size() && awaits_[p.count]();
  };
  const auto pauseTime = std::chrono::milliseconds(static_cast<int>(20000 * kRealTimeFactor));
  auto pauseEnds = std::chrono::steady_clock::now();
  // Hands the host the pieces whose pauses are over; the pipe is closed after the last.
  auto feed = [&] {
    while (scriptFd >= 0) {
      if (piece > 0 && !pauseOver(pieces[piece - 1])) {
        if (std::chrono::steady_clock::now() < pauseEnds) return;
        awaitFailure = "fixture-timeout " + pieces[piece - 1].pause;
        WriteAll(scriptFd, "quit\n");
        piece = pieces.size();
      } else if (piece < pieces.size()) {
        WriteAll(scriptFd, pieces[piece].lines);
        ++piece;
        pauseEnds = std::chrono::steady_clock::now() + pauseTime;
        if (piece < pieces.size()) continue;
      }
      close(scriptFd);
      scriptFd = -1;
    }
  };
  feed();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(outputLock_);
      output_.append(buffer, static_cast<size_t>(n));
    }
    done = true;
  });
  int raw = 0;
  bool reaped = false;
  while (!done || !reaped) {
    if (!reaped && waitpid(pid, &raw, WNOHANG) == pid) reaped = true;
    if (reaped && !done) {  // the host is gone; what is still in the pipe comes at once
      reader.join();
      break;
    }
    if (during && !reaped) during();
    feed();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!reaped && !run.killed && elapsed > runLimitSeconds) {
      kill(pid, SIGKILL);
      run.killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (reader.joinable()) reader.join();
  if (scriptFd >= 0) close(scriptFd);
  awaits_.clear();
  close(out[0]);
  hostPid_ = 0;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  run.status = WIFEXITED(raw) && !run.killed ? WEXITSTATUS(raw) : -1;
  {
    std::lock_guard<std::mutex> lock(outputLock_);
    run.lines = SplitLines(output_);
  }
  if (run.killed) run.lines.push_back("host-killed after " + std::to_string(static_cast<int>(runLimitSeconds)) + " s");
  if (!awaitFailure.empty()) {
    run.lines.push_back(awaitFailure);
    ADD_FAILURE() << awaitFailure;
  }
  const std::vector<LoggedRequest> all = server_->Requests();
  if (all.size() >= before) run.requests.assign(all.begin() + static_cast<long>(before), all.end());
  return run;
}

fs::path DeviceTest::ScreenFolder() const {
  return fs::path(QUILLA_SCREENS) /
         FolderName(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
}

fs::path DeviceTest::ScreenFile(const std::string& name) {
  const fs::path folder = ScreenFolder();
  fs::create_directories(folder);
  const fs::path path = folder / (name + ".png");
  fs::remove(path);
  return path;
}

// ---- Script pieces ----------------------------------------------------------------------------

std::string DeviceTest::UpToTheHomeScreen() { return UpToTheHomeScreen(fs::path()); }

std::string DeviceTest::UpToTheHomeScreen(const fs::path& splashShot) {
  // The start-up requests queued with the splash are answered before the clock moves: the
  // version check that the main dialog queues 100 ms later would otherwise take the connection
  // over from a slow one (the ticker's first text lost, the client's error text "3").
  std::string s =
      "wait-window CStartUpDlg 10000\n"
      "idle 10000\n"
      "advance 200\n"
      "idle 10000\n";
  if (!splashShot.empty()) s += "shot " + splashShot.string() + "\n";
  s +=
      "advance 1000\n"
      "idle 10000\n"
      "advance 29000\n"
      "idle 10000\n";
  return s;
}

std::string DeviceTest::UpToTheHomeScreenWhileBusy() {
  return "wait-window CStartUpDlg 10000\n"
         "advance 200\n" +
         IdleUi() +
         "advance 1000\n" +
         IdleUi() +
         "advance 29000\n"
         "wait-window CQuillaMainDialog 10000\n" +
         IdleUi();
}

std::string DeviceTest::AwaitRequests(const std::string& code, size_t count) {
  return kAwaitRequests + code + " " + std::to_string(count) + "\n";
}

std::string DeviceTest::Await(std::function<bool()> done) {
  awaits_.push_back(std::move(done));
  return kAwait + std::to_string(awaits_.size() - 1) + "\n";
}

std::string DeviceTest::IdleUi() { return "advance 0\n"; }

std::string DeviceTest::Tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

std::string DeviceTest::WaitForPage(int ms) { return "wait-window CCustomForm " + std::to_string(ms) + "\nidle 10000\n"; }

bool DeviceTest::SkinImageSize(const Screen& s, const std::string& name, int* width, int* height) {
  const fs::path folder = fs::path(QUILLA_SKIN_DIR) / (s.Big() ? "ImageBig" : "ImageSmall");
  return ImageSize(folder / ((s.Big() ? "BIG_" : "") + name), width, height);
}

Bars DeviceTest::SkinBars(const Screen& s) {
  Bars b;
  int w = 0, h = 0;
  EXPECT_TRUE(SkinImageSize(s, "top0.png", &w, &b.titleHeight));
  EXPECT_TRUE(SkinImageSize(s, "btbg.png", &w, &b.bottomHeight));
  EXPECT_TRUE(SkinImageSize(s, "bt.png", &b.homeWidth, &h));
  return b;
}

Point DeviceTest::HomeIcon(int index, const Screen& s) {
  int iw = 0, ih = 0, tw = 0, th = 0;
  EXPECT_TRUE(SkinImageSize(s, "01.png", &iw, &ih));
  EXPECT_TRUE(SkinImageSize(s, "top0.png", &tw, &th));
  const int gx = (s.width - 3 * iw) / 4;
  const int gy = (s.height - 3 * th - 3 * ih) / 4;
  const int row = index / 3, column = index % 3;
  return Point{gx + column * (iw + gx) + iw / 2, th + gy + row * (ih + gy) + ih / 2};
}

int DeviceTest::ButtonBarHeight(const Screen& s) { return s.Big() ? 51 : 20; }

Point DeviceTest::ListRow(int row, const Screen& s) {
  const int h = ButtonBarHeight(s);
  return Point{s.width / 2, SkinBars(s).titleHeight + row * h + h / 2};
}

Point DeviceTest::BarButton(int index, const Screen& s) {
  EXPECT_EQ(index, 0) << "take the places of further buttons from a \"windows\" listing (ControlRect)";
  const int h = ButtonBarHeight(s);
  return Point{2 + h / 2, s.height - SkinBars(s).bottomHeight - h / 2};
}

Point DeviceTest::Back(const Screen& s) { return Point{s.width - 12 * s.Scale(), 11 * s.Scale()}; }

Point DeviceTest::KeyboardButton(const Screen& s) { return Point{s.width / 2, SkinBars(s).titleHeight / 2}; }

}  // namespace e2e
