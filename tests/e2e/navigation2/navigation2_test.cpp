// The navigation loop's remaining roads on the real program, headless on the virtual clock
// against the page server: a list row tapped becomes its request and its page; an input form is
// filled with the soft keyboard and submitted with the typed value; "取消" in the wait strip while
// a request hangs keeps the form open. Tap places come from the layout rules of the forms and the
// window rectangles the host reports ("windows"); every step is photographed at both sizes.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/pageserver/page_server.h"
#include "tests/e2e/e2e_harness.h"

namespace {

using namespace e2e;

namespace fs = std::filesystem;
struct Box {
  int left, top, right, bottom;
};
struct Spot {
  int x, y;
};
using quilla::pageserver::Fault;
using quilla::pageserver::LoggedRequest;
using quilla::pageserver::PageServer;

constexpr const char* kServer1 = "127.0.0.1:8080";
constexpr const char* kServer2 = "127.0.0.1:8090";
constexpr const char* kDistributor = "127.0.0.1:80";

// A screen size and the places on it that the scripts tap.
struct Screen {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
  int Scale() const { return width * height > 76800 ? 2 : 1; }
};

class Navigation2 : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("quilla-nav2-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                         "-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "root";
    content_ = base_ / "content";
    fs::create_directories(content_ / "pages");
    // The demo's pages, on two page servers of this test's own.
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLA_SOURCE_DIR) / "tools/pageserver/content/demo/pages"))
      fs::copy_file(entry.path(), content_ / "pages" / entry.path().filename());
    std::ofstream(content_ / "servers.ini") << "[" << kServer1 << "]\nkind = pages\n"
                                            << "[" << kServer2 << "]\nkind = pages\n"
                                            << "[" << kDistributor << "]\nkind = distributor\nresult = 0\n"
                                            << "server1 = " << kServer1 << "\nserver2 = " << kServer2 << "\n";
    server_ = std::make_unique<PageServer>(content_.string());
    std::string error;
    ASSERT_TRUE(server_->StartOnFreeAddress(8080, &error)) << error;
    std::ofstream(base_ / "deployment.ini") << "[deployment]\nwap_proxy = " << server_->Address() << "\n"
                                            << "distributor1 = " << kDistributor << "/DB\n"
                                            << "distributor2 = " << kDistributor << "/DB\n"
                                            << "page_server = " << kServer1 << "\nserver1 = " << kServer1 << "\n"
                                            << "server2 = " << kServer2 << "\n";
    screens_ = fs::path(QUILLA_SCREENS) / "navigation2";
    fs::create_directories(screens_);
  }
  void TearDown() override {
    if (server_) server_->Stop();
    fs::remove_all(base_);
  }

  // Runs the program with the script at the screen size; while it runs, during() is called
  // every 10 ms on the test's thread.
  HostRun Run(const std::string& script, const Screen& screen, const std::function<void()>& during = {}) {
    fs::remove_all(root_);
    const fs::path file = base_ / "run.script";
    std::ofstream(file) << script;
    const std::string command = std::string(QUILLA_BINARY) + " --headless --virtual-clock --root '" + root_.string() +
                                "' --script '" + file.string() + "' --deployment '" +
                                (base_ / "deployment.ini").string() + "' --screen " + screen.Name() + " 2>&1";
    HostRun run;
    std::string out;
    std::atomic<bool> done{false};
    std::thread host([&] {
      FILE* pipe = popen(command.c_str(), "r");
      if (pipe) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int raw = pclose(pipe);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      done = true;
    });
    while (!done) {
      if (during) during();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.join();
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }

  // The splash with both version requests answered, the skin loaded, then the 30 s after which
  // the splash goes: the home screen.
  static std::string UpToTheHomeScreen() {
    return "wait-window CStartUpDlg 10000\n"
           "advance 200\n"
           "sleep 1500\n"
           "idle 10000\n"
           "advance 1000\n"
           "idle 10000\n"
           "advance 29000\n"
           "idle 10000\n";
  }

  // The centre of home icon 1 (the second of the top row), from the skin's sizes.
  static std::string TapIconOne(const Screen& s) {
    const bool big = s.Scale() == 2;
    const fs::path folder = fs::path(QUILLA_SKIN_DIR) / (big ? "ImageBig" : "ImageSmall");
    int iw = 0, ih = 0, tw = 0, th = 0;
    EXPECT_TRUE(ImageSize(folder / (big ? "BIG_01.png" : "01.png"), &iw, &ih));
    EXPECT_TRUE(ImageSize(folder / (big ? "BIG_top0.png" : "top0.png"), &tw, &th));
    const int gx = (s.width - 3 * iw) / 4;
    const int gy = (s.height - 3 * th - 3 * ih) / 4;
    const int x = gx + (iw + gx) + iw / 2;
    const int y = th + gy + ih / 2;
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  // The first action button ("重试" on the error page), just above the bottom bar.
  static std::string TapFirstButton(const Screen& s) {
    return "tap " + std::to_string(18 * s.Scale()) + " " + std::to_string(s.height - 49 * s.Scale()) + "\n";
  }

  std::vector<LoggedRequest> PageRequests(const std::string& code) const {
    std::vector<LoggedRequest> out;
    for (const LoggedRequest& r : server_->Requests())
      if (r.target.rfind("/K9/" + code, 0) == 0) out.push_back(r);
    return out;
  }

  // The screen rectangle of the first visible window whose "windows" line has the class and,
  // when id is not 0, the control id.
  static bool WindowRect(const std::vector<std::string>& lines, const std::string& cls, int id, Box* out) {
    for (const std::string& line : lines) {
      const std::string l = line.substr(std::min(line.find_first_not_of(' '), line.size()));
      if (l.rfind("window ", 0) != 0 || (!cls.empty() && l.find(" " + cls + " ") == std::string::npos) || l.find(" visible") == std::string::npos) continue;
      if (id != 0 && l.find(" id=" + std::to_string(id)) == std::string::npos) continue;
      const size_t quote = l.rfind('"');
      if (quote == std::string::npos) continue;
      int x = 0, y = 0, w = 0, h = 0;
      if (std::sscanf(l.c_str() + quote + 1, " %d,%d %dx%d", &x, &y, &w, &h) != 4) continue;
      *out = Box{x, y, x + w, y + h};
      return true;
    }
    return false;
  }
  static std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
  static bool Visible(const std::vector<std::string>& lines, const std::string& cls) {
    for (const std::string& l : lines)
      if (l.find("window 0x") != std::string::npos && l.find(" " + cls + " ") != std::string::npos && l.find(" visible") != std::string::npos)
        return true;
    return false;
  }

  // The demo's own test pages on the first page server: a list whose first row leads to
  // "RowOne", an input form whose action is "FormDo", and the pages they lead to.
  void ServeList() {
    server_->SetPage(kServer1, "DefaultPage",
                     "<package><type>1</type><list><c>DefaultPage</c><e>2</e><pageTitle>List</pageTitle>"
                     "<listItem><actionCode>RowOne?R=1</actionCode><shortLabel>Row one</shortLabel></listItem>"
                     "<listItem><actionCode>RowTwo?R=2</actionCode><shortLabel>Row two</shortLabel></listItem>"
                     "</list></package>");
    server_->SetPage(kServer1, "RowOne", kLeafPage);
    server_->SetPage(kServer1, "RowTwo", kLeafPage);
  }
  void ServeForm() {
    server_->SetPage(kServer1, "DefaultPage",
                     "<package><type>1</type><form><c>DefaultPage</c><e>3</e><g>1</g><pageTitle>Form</pageTitle>"
                     "<formItem><itemType>1</itemType><itemText>Code</itemText><itemTextType>2</itemTextType>"
                     "<itemName>CODE</itemName><itemLen>6</itemLen></formItem>"
                     "<zvkAction><actionCode>FormDo?F=1</actionCode><shortLabel>OK</shortLabel></zvkAction>"
                     "</form></package>");
    server_->SetPage(kServer1, "FormDo", kLeafPage);
  }
  static constexpr const char* kLeafPage =
      "<package><type>1</type><list><c>Leaf</c><e>2</e><pageTitle>Leaf</pageTitle>"
      "<listItem><actionCode>A</actionCode><shortLabel>A</shortLabel></listItem>"
      "<listItem><actionCode>B</actionCode><shortLabel>B</shortLabel></listItem>"
      "<listItem><actionCode>C</actionCode><shortLabel>C</shortLabel></listItem></list></package>";

  fs::path base_, root_, content_, screens_;
  std::unique_ptr<PageServer> server_;
};

const Screen kScreens[] = {{240, 320}, {480, 640}};

// The centre of a digit key of the expanded soft keyboard in its own coordinates, by the
// keyboard's layout: eleven columns over the width less one key unit, four rows over its height.
Spot DigitKeyCentre(int digitKey, int screenWidth, int keyUnit, int keyboardHeight) {
  const int c = (screenWidth - keyUnit) / 11;
  const int rowHeight = keyboardHeight / 4;
  return Spot{c * digitKey + c / 2, rowHeight / 2};
}

// Home, icon 1, the page shown, the windows listed: the probe that gives the tap places.
std::string ToThePage(const std::string& home, const std::string& icon) {
  return home + icon + "wait-window CCustomForm 20000\nidle 10000\n";
}

TEST_F(Navigation2, AListRowTappedBecomesItsRequestAndItsPage) {
  ServeList();
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.Name());
    const int k = s.Scale();
    const HostRun probe = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + "windows\nquit\n", s);
    Box list{};
    ASSERT_TRUE(WindowRect(probe.lines, "", 5500, &list));
    server_->ClearRequests();
    const fs::path before = screens_ / ("list-" + s.Name() + ".png");
    const fs::path after = screens_ / ("row-page-" + s.Name() + ".png");
    for (const fs::path& p : {before, after}) fs::remove(p);
    // The first row starts at the list's top; a few pixels below it is inside the row.
    const HostRun run = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + "shot " + before.string() + "\n" +
                                Tap((list.left + list.right) / 2, list.top + 5 * k) +
                                "sleep 500\nidle 10000\nshot " + after.string() + "\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0);
    const std::vector<LoggedRequest> asked = PageRequests("RowOne");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target.rfind("/K9/RowOne?R=1", 0), 0u) << asked[0].target;
    EXPECT_EQ(asked[0].status, 200);
    EXPECT_TRUE(PageRequests("RowTwo").empty());
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm",
                                    "modal-end CCustomForm IDCANCEL", "modal-begin CCustomForm"}));
    Picture p;
    ASSERT_TRUE(ReadPng(after, &p));
    EXPECT_EQ(p.width, s.width);
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 30 * k);  // the leaf page's rows
  }
}

TEST_F(Navigation2, AnInputFormFilledWithTheSoftKeyboardSendsTheTypedValue) {
  ServeForm();
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.Name());
    const HostRun probe = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + "windows\nquit\n", s);
    Box keyboard{}, form{}, edit{};
    ASSERT_TRUE(WindowRect(probe.lines, "CKeyChildDlg", 0, &keyboard));
    ASSERT_TRUE(WindowRect(probe.lines, "CCustomForm", 0, &form));
    ASSERT_TRUE(WindowRect(probe.lines, "", 6000, &edit));
    // The keyboard's key unit from its place: it sits a unit and two pixels above the bottom bar.
    int bw = 0, bh = 0;
    const bool big = s.Scale() == 2;
    ASSERT_TRUE(ImageSize(fs::path(QUILLA_SKIN_DIR) / (big ? "ImageBig" : "ImageSmall") / (big ? "BIG_btbg.png" : "btbg.png"),
                          &bw, &bh));
    const int height = keyboard.bottom - keyboard.top;
    const int unit = form.bottom - keyboard.bottom - bh - 2;
    ASSERT_GE(unit, 20);
    std::string keys;
    for (int key : {0, 1, 2, 6}) {  // "1", "2", "3", "7"
      const Spot c = DigitKeyCentre(key, s.width, unit, height);
      keys += Tap(keyboard.left + c.x, keyboard.top + c.y) + "idle 10000\n";
    }
    server_->ClearRequests();
    const fs::path shown = screens_ / ("form-" + s.Name() + ".png");
    const fs::path typed = screens_ / ("form-typed-" + s.Name() + ".png");
    const fs::path sent = screens_ / ("form-sent-" + s.Name() + ".png");
    for (const fs::path& p : {shown, typed, sent}) fs::remove(p);
    const HostRun run = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + "shot " + shown.string() + "\n" +
                                Tap((edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2) + "idle 10000\n" + keys +
                                "shot " + typed.string() + "\n" + TapFirstButton(s) +
                                "sleep 500\nidle 10000\nshot " + sent.string() + "\nquit\n",
                            s);
    EXPECT_EQ(run.status, 0);
    const std::vector<LoggedRequest> asked = PageRequests("FormDo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target.rfind("/K9/FormDo?F=1", 0), 0u) << asked[0].target;
    EXPECT_NE(asked[0].target.find("CODE=1237"), std::string::npos) << asked[0].target;
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 2);
  }
}

TEST_F(Navigation2, CancelInTheWaitStripKeepsTheForm) {
  ServeList();
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.Name());
    const int k = s.Scale();
    // The strip's place, found while the row's page comes slowly.
    Fault slow;
    ASSERT_TRUE(Fault::Parse("slow 150 64", &slow));
    server_->SetFault(kServer1, "RowOne", slow);
    const HostRun listProbe = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + "windows\nquit\n", s);
    Box list{};
    ASSERT_TRUE(WindowRect(listProbe.lines, "", 5500, &list));
    const std::string row = Tap((list.left + list.right) / 2, list.top + 5 * k);
    const HostRun stripProbe = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + row +
                                       "wait-window CHttpWaitForm 10000\nwindows\nidle 10000\nquit\n",
                                   s);
    Box cancel{};
    ASSERT_TRUE(WindowRect(stripProbe.lines, "", 265, &cancel));

    Fault hang;
    ASSERT_TRUE(Fault::Parse("hang", &hang));
    server_->SetFault(kServer1, "RowOne", hang);
    server_->ClearRequests();
    const fs::path waiting = screens_ / ("cancel-wait-" + s.Name() + ".png");
    const fs::path kept = screens_ / ("cancel-kept-" + s.Name() + ".png");
    for (const fs::path& p : {waiting, kept}) fs::remove(p);
    const HostRun run = Run(ToThePage(UpToTheHomeScreen(), TapIconOne(s)) + row +
                                "wait-window CHttpWaitForm 10000\nsleep 300\nshot " + waiting.string() + "\n" +
                                Tap((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2) +
                                "sleep 300\nwait-window CCustomForm 10000\nshot " + kept.string() +
                                "\nwindows\nquit\n",
                            s);
    // (No "idle" after the cancel: the hanging request stays open until the server lets go.)
    server_->SetFault(kServer1, "RowOne", Fault{});
    std::string all;
    for (const std::string& l : run.lines) all += "  " + l + "\n";
    EXPECT_EQ(run.status, 0) << all;
    EXPECT_GE(PageRequests("RowOne").size(), 1u);
    EXPECT_TRUE(InOrder(run.lines, {"modal-begin CCustomForm", "modal-begin CHttpWaitForm", "modal-end CHttpWaitForm IDCANCEL"}));
    EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 1);  // no other page opened
    EXPECT_FALSE(Visible(run.lines, "CHttpWaitForm"));
    EXPECT_TRUE(Visible(run.lines, "CCustomForm"));
    Picture p;
    ASSERT_TRUE(ReadPng(kept, &p));
    EXPECT_GT(p.Lit(0, 30 * k, s.width, 120 * k), s.width * 30 * k);  // the list is still there
  }
}

}  // namespace
