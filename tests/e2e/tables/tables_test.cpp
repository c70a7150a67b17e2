// The table form of the real program, headless on the virtual clock against the page server with
// the demo content: the "行情" list leads to the quote table (60 rows, 12 columns) and to the
// configurable table. The quote table is photographed at both sizes and after a turn, moved by
// keys and by its vertical scroll bar, and a row opened with its security code; a refresh every
// 15 s brings the demo's next prices onto the screen; the configurable table's colours are read
// back from the pixels; a table whose rows do not match its columns gives the error page, whose
// "重试" asks the server again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fixture.h"

namespace {

using namespace e2e;

constexpr unsigned kSelection = 0x33ADD4;  // RGB(51, 173, 212), the quote table's selection
constexpr unsigned kHeaderGrey = 0x646464;
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kGreen = 0x00FF00;
constexpr unsigned kYellow = 0xFFFF00;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator)) out.push_back(piece);
  return out;
}

// The rows of variant `line` of the demo's quote table, each split into its cells.
std::vector<std::vector<std::string>> DemoRows(const fs::path& content, int line) {
  std::ifstream in(content / "pages" / "quote_table.txt");
  std::string text;
  for (int i = 0; i <= line; ++i) std::getline(in, text);
  const std::vector<std::string> sections = Split(text, '|');
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 4; i < sections.size(); ++i) rows.push_back(Split(sections[i], ','));
  return rows;
}

int CountColour(const Picture& p, const Rect& r, unsigned rgb) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += p.Pixel(x, y) == rgb;
  return n;
}

// Pixels of a text in the colour: within 48 of it in every channel (the big screen's glyphs are
// smoothed at their edges).
int CountText(const Picture& p, const Rect& r, unsigned rgb) {
  auto near = [](unsigned a, unsigned b, int shift) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    return d >= -48 && d <= 48;
  };
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const unsigned v = p.Pixel(x, y);
      n += near(v, rgb, 16) && near(v, rgb, 8) && near(v, rgb, 0);
    }
  return n;
}

// Where the table stands in a picture: its top below the title bar, the header band's height
// (measured as the grey band of a quote table, or given), and the bands of one-line rows.
struct Table {
  int top = 0;
  int header = 0;
  int width = 0;
  Rect Row(int line) const { return Rect{2, top + header + line * header, 2 + width, top + header + (line + 1) * header}; }
};

Table QuoteTableIn(const Picture& p, const Screen& s) {
  Table t;
  t.top = DeviceTest::SkinBars(s).titleHeight + 2;
  t.width = s.width - 4 - 2 * DeviceTest::ButtonBarHeight(s) / 3;
  int y = t.top;
  while (y < p.height && CountColour(p, Rect{2, y, 2 + t.width, y + 1}, kHeaderGrey) > t.width / 2) ++y;
  t.header = y - t.top;
  return t;
}

class Tables : public DeviceTest {
 protected:
  // The demo's tables: the last two rows of the "行情" list.
  static constexpr int kQuoteTableRow = 6;
  static constexpr int kConfigurableTableRow = 7;
  // Home, icon 1 ("行情"), row `row` of its list: the table form is up.
  static std::string ToTheTable(int row, const Screen& s) {
    return UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + Tap(ListRow(row, s)) +
           "wait-window CTableForm 20000\nidle 10000\n";
  }
  static std::string Shot(const fs::path& file) { return "shot " + file.string() + "\n"; }
};

TEST_F(Tables, TheQuoteTableAtBothSizesAndAfterATurn) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path upright = ScreenFile("quote-table-" + s.Name());
    const fs::path turned = ScreenFile("quote-table-" + s.Name() + "-turned");
    const HostRun run = Run(ToTheTable(kQuoteTableRow, s) + "windows\n" + Shot(upright) + "rotate\nidle 10000\nwindows\n" +
                                Shot(turned) + "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_EQ(Count(run.lines, "modal-begin CTableForm"), 1);
    ASSERT_EQ(run.PageRequests("QuoteTable").size(), 1u);
    // Both scroll bars: 60 rows and 12 columns do not fit.
    const std::optional<Rect> rows = ControlRect(run.lines, 7002);
    const std::optional<Rect> columns = ControlRect(run.lines, 7001);
    ASSERT_TRUE(rows && columns) << run.Log();
    EXPECT_EQ(rows->right, s.width - 2 * ButtonBarHeight(s) / 3 - 2 + (s.Big() ? 2 * ButtonBarHeight(s) / 3 : 14));

    for (const fs::path& file : {upright, turned}) {
      SCOPED_TRACE(file.filename().string());
      Picture p;
      ASSERT_TRUE(ReadPng(file, &p));
      const Screen now{p.width, p.height};
      const Table t = QuoteTableIn(p, now);
      EXPECT_GE(t.header, 12 * now.Scale());
      // The selection on the first row; codes and names in yellow; the first rows hold both a
      // rise (red) and a fall (green).
      EXPECT_GT(CountColour(p, t.Row(0), kSelection), t.Row(0).Width() * t.Row(0).Height() / 2);
      EXPECT_EQ(CountColour(p, t.Row(1), kSelection), 0);
      int red = 0, green = 0;
      for (int line = 0; line < 6; ++line) {
        red += CountText(p, t.Row(line), kRed);
        green += CountText(p, t.Row(line), kGreen);
        EXPECT_GT(CountText(p, t.Row(line), kYellow), 0) << line;
      }
      EXPECT_GT(red, 0);
      EXPECT_GT(green, 0);
    }
    // After the turn the table spans the new width.
    const std::vector<ListedWindow> forms = Listed(run.lines, " CTableForm ");
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.back().rect.Width(), s.height);
  }
}

TEST_F(Tables, KeysAndTheScrollBarMoveTheSelectionAndTheRows) {
  const Screen s = kQvga;
  // First the place of the vertical bar, then the script that uses it.
  const HostRun listing = Run(ToTheTable(kQuoteTableRow, s) + "windows\nquit\n", s);
  ASSERT_EQ(listing.status, 0) << listing.Log();
  const std::optional<Rect> bar = ControlRect(listing.lines, 7002);
  ASSERT_TRUE(bar);
  const fs::path wrapped = ScreenFile("quote-table-up-wraps");
  const fs::path top = ScreenFile("quote-table-down-wraps");
  const fs::path scrolled = ScreenFile("quote-table-scroll-bar");
  const HostRun run = Run(ToTheTable(kQuoteTableRow, s) + "key UP\nidle 10000\n" + Shot(wrapped) + "key DOWN\nidle 10000\n" + Shot(top) +
                              Tap(bar->Centre().x, bar->bottom - 3) + "idle 10000\n" + Shot(scrolled) + "quit\n",
                          s);
  ASSERT_EQ(run.status, 0) << run.Log();
  Picture up, down, moved;
  ASSERT_TRUE(ReadPng(wrapped, &up) && ReadPng(top, &down) && ReadPng(scrolled, &moved));
  const Table t = QuoteTableIn(down, s);
  ASSERT_GT(t.header, 0);
  // Up on the first row selects the last one, at the bottom of the rows drawn.
  const int lines = (bar->bottom - (t.top + t.header)) / t.header;
  ASSERT_GT(lines, 3);
  int last = -1;
  for (int line = 0; line < lines + 2; ++line)
    if (CountColour(up, t.Row(line), kSelection) > t.Row(line).Width()) last = line;
  EXPECT_GE(last, lines - 2);
  EXPECT_EQ(CountColour(up, t.Row(0), kSelection), 0);
  // Down on the last row is back at the top.
  EXPECT_GT(CountColour(down, t.Row(0), kSelection), t.Row(0).Width());
  // The bar's arrow scrolls by one row: the selection follows onto the first drawn row, which
  // now shows the second data row.
  EXPECT_GT(CountColour(moved, t.Row(0), kSelection), t.Row(0).Width());
  int differing = 0;
  const Rect first = t.Row(0);
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) differing += down.Pixel(x, y) != moved.Pixel(x, y);
  EXPECT_GT(differing, 0);
}

TEST_F(Tables, ARowOpensItsQuote) {
  const std::vector<std::vector<std::string>> rows = DemoRows(ContentDir(), 0);
  ASSERT_GE(rows.size(), 60u);
  struct Case {
    const char* name;
    bool enter;  // Enter on the selected row; otherwise a second tap
  } const cases[] = {{"second tap", false}, {"enter", true}};
  for (const Case& c : cases) {
    for (const Screen& s : kBothSizes) {
      SCOPED_TRACE(std::string(c.name) + " " + s.Name());
      const int header = s.Big() ? 32 : 18;  // one line of the table's font + 2
      const Point row2{s.width / 4, SkinBars(s).titleHeight + 2 + header + 2 * header + header / 2};
      const fs::path quote = ScreenFile(std::string("quote-opened-") + (c.enter ? "enter-" : "tap-") + s.Name());
      const HostRun run = Run(ToTheTable(kQuoteTableRow, s) + Tap(row2.x, row2.y) + "idle 10000\n" +
                                  (c.enter ? std::string("key RETURN\n") : Tap(row2.x, row2.y)) +
                                  "idle 10000\n" + WaitForPage() + Shot(quote) + "quit\n",
                              s);
      EXPECT_EQ(run.status, 0) << run.Log();
      EXPECT_TRUE(InOrder(run.lines, {"modal-begin CTableForm", "modal-end CTableForm IDCANCEL", "modal-begin CCustomForm"}));
      const std::vector<LoggedRequest> asked = run.PageRequests("h_quote");
      ASSERT_EQ(asked.size(), 1u) << run.Log();
      EXPECT_NE(asked[0].target.find("SecuCode=" + rows[2][0]), std::string::npos) << asked[0].target;
    }
  }
}

TEST_F(Tables, ARefreshBringsTheNextPricesOntoTheScreen) {
  // The demo's table with the refresh interval set to 15 s by the page.
  std::ifstream in(ContentDir() / "pages" / "QuoteTable.page");
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t code = page.find("<c>QuoteTable</c>");
  ASSERT_NE(code, std::string::npos);
  page.insert(code, "<j><a>_REFRESHQ</a><b>1</b></j>");
  AddPage("QuoteTable.page", page);

  auto rises = [](const std::vector<std::string>& row) { return std::stod(row[2]) > std::stod(row[3]); };
  auto falls = [](const std::vector<std::string>& row) { return std::stod(row[2]) < std::stod(row[3]); };
  int variant = 0;
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    // Each answer to the page gives the demo's next variant: this run sees variants 2k and
    // 2k + 1. A row among the first ones whose price turns from a rise into a fall.
    const auto before = DemoRows(ContentDir(), 2 * variant), after = DemoRows(ContentDir(), 2 * variant + 1);
    ++variant;
    int flip = -1;
    for (int i = 1; i < 10 && flip < 0; ++i)
      if (rises(before[static_cast<size_t>(i)]) && falls(after[static_cast<size_t>(i)])) flip = i;
    ASSERT_GE(flip, 0);
    const fs::path first = ScreenFile("quote-table-before-refresh-" + s.Name());
    const fs::path second = ScreenFile("quote-table-after-refresh-" + s.Name());
    const HostRun run = Run(ToTheTable(kQuoteTableRow, s) + Shot(first) + "advance 14000\nidle 10000\n" +
                                "advance 1000\nidle 10000\n" + Shot(second) + "quit\n",
                            s);
    EXPECT_EQ(run.status, 0) << run.Log();
    const std::vector<LoggedRequest> asked = run.PageRequests("QuoteTable");
    ASSERT_EQ(asked.size(), 2u) << run.Log();
    EXPECT_EQ(asked[1].target.rfind("/K9/QuoteTable?RF=1", 0), 0u) << asked[1].target;
    Picture p, q;
    ASSERT_TRUE(ReadPng(first, &p) && ReadPng(second, &q));
    const Table t = QuoteTableIn(p, s);
    // The row's price was red and is green now; the selection stayed on the first row.
    EXPECT_GT(CountText(p, t.Row(flip), kRed), 0);
    EXPECT_EQ(CountText(p, t.Row(flip), kGreen), 0);
    EXPECT_EQ(CountText(q, t.Row(flip), kRed), 0);
    EXPECT_GT(CountText(q, t.Row(flip), kGreen), 0);
    EXPECT_GT(CountColour(q, t.Row(0), kSelection), t.Row(0).Width());
  }
}

TEST_F(Tables, TheConfigurableTablesColoursFromItsHeader) {
  for (const Screen& s : kBothSizes) {
    SCOPED_TRACE(s.Name());
    const fs::path file = ScreenFile("configurable-table-" + s.Name());
    const HostRun run = Run(ToTheTable(kConfigurableTableRow, s) + Shot(file) + "quit\n", s);
    EXPECT_EQ(run.status, 0) << run.Log();
    EXPECT_EQ(Count(run.lines, "modal-begin CTableForm"), 1);
    Picture p;
    ASSERT_TRUE(ReadPng(file, &p));
    const int header = s.Big() ? 32 : 18;
    Table t;
    t.top = SkinBars(s).titleHeight + 2;
    t.header = header;
    t.width = s.width - 4 - 2 * ButtonBarHeight(s) / 3;
    // Background, even and odd lines, selection, grid, and the texts by their rules: the codes
    // in #FFC864, the names in the text colour #C8D2DC, the empty name of row 6 as "--" in white.
    const Rect below{4, t.Row(9).top + 4, 40, t.Row(9).top + 4 + header};
    EXPECT_EQ(CountColour(p, below, 0x0A1A2A), below.Width() * below.Height());
    EXPECT_GT(CountColour(p, t.Row(0), 0x1E5A96), t.Row(0).Width());
    EXPECT_GT(CountColour(p, t.Row(1), 0x0A1A2A), t.Row(1).Width());
    EXPECT_GT(CountColour(p, t.Row(2), 0x102438), t.Row(2).Width());
    EXPECT_GT(CountColour(p, t.Row(3), 0x3C5A78), 0);
    EXPECT_GT(CountText(p, t.Row(1), 0xFFC864), 0);
    EXPECT_GT(CountText(p, t.Row(1), 0xC8D2DC), 0);
    EXPECT_GT(CountText(p, t.Row(6), 0xFFFFFF), 0);
  }
}

TEST_F(Tables, ABrokenTableGivesTheErrorPageAndRetryAsksAgain) {
  // A row of four cells under three titles; the page would stay in the page cache.
  AddPage("BadTable.page",
          "<package><type>1</type><page><c>BadTable</c><e>6</e><g>0</g><d>Bad</d>"
          "<a9>x|t|0,1,2|A,B,C|1,2,3|4,5,6,7|</a9></page></package>");
  AddPage("DefaultPage.page",
          "<package><type>1</type><list><c>DefaultPage</c><e>2</e><pageTitle>List</pageTitle>"
          "<listItem><actionCode>BadTable</actionCode><shortLabel>Bad</shortLabel></listItem></list></package>");
  const Screen s = kQvga;
  const fs::path error = ScreenFile("broken-table-error");
  const HostRun run = Run(UpToTheHomeScreen() + Tap(HomeIcon(1, s)) + WaitForPage() + Tap(ListRow(0, s)) +
                              "idle 10000\n" + WaitForPage() + Shot(error) + Tap(BarButton(0, s)) + "idle 10000\n" +
                              WaitForPage() + "quit\n",
                          s);
  EXPECT_EQ(run.status, 0) << run.Log();
  EXPECT_EQ(Count(run.lines, "modal-begin CTableForm"), 0);
  EXPECT_EQ(Count(run.lines, "window-shown CTableForm \"对话框\""), 0);
  // The list, the error page, the error page again after the retry.
  EXPECT_EQ(Count(run.lines, "modal-begin CCustomForm"), 3) << run.Log();
  EXPECT_EQ(run.PageRequests("BadTable").size(), 2u) << run.Log();
}

}  // namespace
