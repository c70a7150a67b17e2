// The demo's market: the snapshot of its trading day and the pages written from it.
#include "tools/minutegen/market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/tilde_codec.h"

namespace market {

namespace {

// Only marks the text; the page server does the encoding when it sends the page. That keeps the
// files readable, unlike the K-line pages, whose text is encoded as they are written.
std::string Armour(const std::string& text) { return "~{" + text + "}"; }

// "<cr>TEXT</cr>" when v is above the reference, "<cg>…</cg>" below, TEXT alone when equal.
std::string Coloured(double v, double reference, const std::string& text) {
  // The tolerance keeps the rounding noise of doubles from colouring a price that equals the
  // reference.
  if (std::fabs(v - reference) < 0.0005) return text;
  return v > reference ? "<cr>" + text + "</cr>" : "<cg>" + text + "</cg>";
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The securities the demo only lists (no chart pages of their own).
const std::vector<minutegen::Security>& Listed() {
  // Built once and never changed, so references and pointers to its elements stay valid for the
  // whole run.
  static const std::vector<minutegen::Security> listed = {
      {"608519", "沁珩酒业", "0", 0, "0930,121,1300,120,1500", 608519u, 1712.00, -1},
      {"008858", "翎渚酒业", "0", 0, "0930,121,1300,120,1500", 8858u, 160.45, -1},
  };
  return listed;
}

// The label goes in as it stands, so the caller armours it and may leave placeholders outside the
// mark. Button armours its label itself and must be given plain text.
std::string ListRow(const std::string& action, const std::string& label) {
  return "<listItem><actionCode>" + action + "</actionCode><shortLabel>" + label + "</shortLabel></listItem>";
}
std::string Button(const std::string& action, const std::string& label) {
  return "<zvkAction><actionCode>" + action + "</actionCode><shortLabel>" + Armour(label) + "</shortLabel></zvkAction>";
}

// "608035 岚川科技  10.52 +0.38%": a list row's text.
std::string QuoteLabel(const minutegen::Security& s) {
  const Quote q = Snapshot(s);
  char buf[160];
  // The price is padded to eight places, so 10.52 gets three spaces in front and short prices line
  // up. The temporary strings live until the call ends, which keeps their c_str() pointers valid.
  std::snprintf(buf, sizeof buf, "%s %s %8s %s", s.code, s.name, Price(q.price).c_str(), Percent(q.ChangePercent()).c_str());
  return buf;
}

// The two-column quote of a security (page type 13): the header, the day's figures on the left,
// ten asks and ten bids on the right.
std::string TwoColumnPage(const minutegen::Security& s, const std::string& code, const std::string& title,
                          const std::string& buttons) {
  const Quote q = Snapshot(s);
  const double p = q.prevClose;
  // Each price is coloured against the previous close, not against the price before it.
  auto price = [&](double v) { return Coloured(v, p, Price(v)); };
  // One lot is 100 shares.
  const double lots = q.volume / 100.0;
  // The fields are told apart by position and each ends with a bar. Change and percentage take
  // their colour from the price against the previous close, so all three figures agree.
  std::string hd = std::string(s.name) + "|" + s.code + "|" + price(q.price) + "|" + Coloured(q.price, p, Signed(q.Change())) +
                   "|" + Coloured(q.price, p, Percent(q.ChangePercent())) + "|<cw>" + Fixed(lots, 0) + "</cw>|开盘 " +
                   price(q.open) + "|昨收 " + Price(p) + "|";
  // The average is amount over volume, or the price itself when nothing was traded, which avoids
  // dividing by zero. Large figures are scaled to their unit: an amount of 250,000,000 shows as
  // 2.50亿. The two limits are 10% above and below the previous close.
  std::string ld = "开盘 " + price(q.open) + "|最高 " + price(q.high) + "|最低 " + price(q.low) + "|昨收 " + Price(p) +
                   "|均价 " + price(q.volume > 0 ? q.amount / q.volume : q.price) + "|成交量 <cw>" + Fixed(lots / 10000.0, 1) +
                   "</cw>万|成交额 <cw>" + Fixed(q.amount / 1e8, 2) + "</cw>亿|涨停 <cr>" + Price(p * 1.1) +
                   "</cr>|跌停 <cg>" + Price(p * 0.9) + "</cg>|";
  static const char* const kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  std::string rd;
  unsigned size = s.seed;
  // A small generator seeded from the security invents the order sizes, 50 to 2549 lots, so
  // repeated runs write the same page. The unsigned arithmetic wraps around by definition, and the
  // upper bits are used.
  auto lotsAt = [&] {
    size = size * 1103515245u + 12345u;
    return std::to_string(50 + (size >> 16) % 2500);
  };
  // The asks run from the tenth down to the first and the bids from the first on, so the column
  // falls steadily in price: at 10.52 it goes from 10.62 to 10.53, then from 10.51 to 10.42.
  for (int i = 9; i >= 0; --i) rd += std::string("卖") + kNumbers[i] + " " + price(q.price + 0.01 * (i + 1)) + " " + lotsAt() + "|";
  for (int i = 0; i < 10; ++i) rd += std::string("买") + kNumbers[i] + " " + price(q.price - 0.01 * (i + 1)) + " " + lotsAt() + "|";
  // The buttons come as finished markup and are not armoured again.
  return "<package><type>1</type><page><c>" + code + "</c><e>13</e><pageTitle>" + Armour(title) + "</pageTitle><pt><hd>" +
         Armour(hd) + "</hd><ld>" + Armour(ld) + "</ld><rd>" + Armour(rd) + "</rd></pt>" + buttons + "</page></package>\n";
}

// The trades of the last minutes before the snapshot (明细): time, price, lots.
std::string DetailPage(const minutegen::Security& s) {
  // The loop below indexes this day with kSnapshotMinute directly, so the day must reach that far.
  const auto day = minutegen::Day(s);
  std::string page = "<package><type>1</type><form><c>Detail</c><e>3</e><g>1</g><pageTitle>" +
                     Armour(std::string(s.name) + " 成交明细") + "</pageTitle>";
  auto item = [](const std::string& text) {
    return "<formItem><itemType>0</itemType><itemText>" + Armour(text) + "</itemText></formItem>";
  };
  page += item("时间    成交价    成交量(手)");
  // Lists the newest minute first, ten at most; the test against zero ends the list early when the
  // snapshot lies within the first ten minutes.
  for (int m = kSnapshotMinute; m > kSnapshotMinute - 10 && m >= 0; --m) {
    // A minute's volume is the running total of the day, so its own trades are the difference to
    // the minute before: 123,400 after 120,000 is 34 lots. The first minute has nothing to
    // subtract.
    const double before = m > 0 ? day[static_cast<size_t>(m - 1)].volume : 0.0;
    page += item(MinuteTime(s, m) + "    " + Price(day[static_cast<size_t>(m)].price) + "    " +
                 Fixed((day[static_cast<size_t>(m)].volume - before) / 100.0, 0));
  }
  page += Button(std::string("h_bj?SecuCode=") + s.code, "报价") + Button("DefaultPage", "行情");
  return page + "</form></package>\n";
}

// Leaves out the colour, because the ticker wraps the whole text in a single one.
std::string IndexText(const minutegen::Security& s) {
  const Quote q = Snapshot(s);
  return std::string(s.name) + " " + Price(q.price) + " " + Percent(q.ChangePercent());
}

}  // namespace

// Replays the day from its first minute up to the given one, so that the high, low and amount hold
// nothing from later minutes.
Quote QuoteAt(const minutegen::Security& security, int minute) {
  const auto day = minutegen::Day(security);
  Quote q;
  q.prevClose = security.prevClose;
  // A minute outside the day is moved to its nearest end. The day must have at least one minute,
  // since the limits and the opening price depend on it.
  minute = std::clamp(minute, 0, static_cast<int>(day.size()) - 1);
  q.open = q.high = q.low = day[0].price;
  double before = 0;
  for (int m = 0; m <= minute; ++m) {
    const minutegen::Minute& at = day[static_cast<size_t>(m)];
    q.high = std::max(q.high, at.price);
    q.low = std::min(q.low, at.price);
    // Each minute's own volume is valued at that minute's price: totals of 1000 and 1500 at 10.00
    // and 10.10 give 10,000 + 5,050 = 15,050.
    q.amount += (at.volume - before) * at.price;
    before = at.volume;
  }
  q.price = day[static_cast<size_t>(minute)].price;
  // The volume is a running total already, so it is read, not summed.
  q.volume = day[static_cast<size_t>(minute)].volume;
  q.amount = std::round(q.amount);
  return q;
}

// With the table 0930,121,1300,120,1500 minute 0 is 09:30, minute 120 is 11:30 and minute 121 is
// 13:00. The closing time at the end of the table is not used.
std::string MinuteTime(const minutegen::Security& security, int minute) {
  // The sessions of the table ("start,minutes,start,minutes,end"), or the default day's.
  const std::string table = *security.sessionTable ? security.sessionTable : "0930,121,1300,120,1500";
  std::vector<int> fields;
  size_t pos = 0;
  while (pos <= table.size()) {
    // The last field has no comma after it, so the end of the text takes its place; pos then
    // passes the size and ends the loop.
    const size_t comma = std::min(table.find(',', pos), table.size());
    // atoi reads decimal digits, so the leading zero of 0930 does no harm and gives 930.
    fields.push_back(std::atoi(table.substr(pos, comma - pos).c_str()));
    pos = comma + 1;
  }
  int start = fields[0], length = fields.size() > 1 ? fields[1] : minutegen::kDayMinutes;
  // The minutes of the first session are taken off before counting from the second start. No
  // further session is looked at.
  if (minute >= length && fields.size() > 2) {
    minute -= length;
    start = fields[2];
  }
  // The start is hours and minutes in one number: 930 becomes 9 * 60 + 30 = 570 minutes, to which
  // the minute is added. The hour wraps at 24 below.
  const int clock = start / 100 * 60 + start % 100 + minute;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", clock / 60 % 24, clock % 60);
  return buf;
}

// The order matters: the panel page puts the first index into sh and the second into sz.
const std::vector<minutegen::Security>& Indexes() {
  static const std::vector<minutegen::Security> indexes = {
      {"990001", "岚海综指", "0", 1, "0930,121,1300,120,1500", 3246u, 3246.05, -1},
      {"990002", "岚海成指", "0", 1, "0930,121,1300,120,1500", 10520u, 10520.82, -1},
  };
  return indexes;
}

// The charted securities come first, then the listed ones. The list is copied together on first
// use and then kept.
const std::vector<minutegen::Security>& TableSecurities() {
  static const std::vector<minutegen::Security> all = [] {
    std::vector<minutegen::Security> v = minutegen::DemoSecurities();
    for (const auto& s : Listed()) v.push_back(s);
    return v;
  }();
  return all;
}

// Comes from the same snapshot as the quote pages, so the last bar of a K-line agrees with the
// prices shown there.
klinegen::WalkBar TodayBar(const minutegen::Security& security) {
  const Quote q = Snapshot(security);
  return {kTradingDate, static_cast<float>(q.open), static_cast<float>(q.high), static_cast<float>(q.low),
          static_cast<float>(q.price), q.amount, q.volume};
}

const std::vector<klinegen::Security>& KLineSecurities() {
  // A negative klineFormat marks a security without a K-line page. The seed and previous close are
  // passed on, so the walk ends on the close that the quotes are compared with.
  static const std::vector<klinegen::Security> out = [] {
    std::vector<klinegen::Security> v;
    for (const auto& s : minutegen::DemoSecurities())
      if (s.klineFormat >= 0) v.push_back({s.code, s.name, s.klineFormat, s.seed, s.prevClose});
    return v;
  }();
  return out;
}

// The matching security is needed for today's bar, and it is found by the text of its code. An
// unknown code gives no bars.
std::vector<klinegen::WalkBar> KLineBars(const klinegen::Security& k) {
  for (const auto& s : minutegen::DemoSecurities())
    if (std::string(s.code) == k.code) return klinegen::Walk(k, klinegen::kDemoBars, TodayBar(s));
  return {};
}

std::vector<File> KLinePages() {
  std::vector<File> files;
  for (const klinegen::Security& k : KLineSecurities()) files.push_back({klinegen::PageFileName(k), klinegen::PageFile(k, KLineBars(k))});
  return files;
}

std::string Price(double v) { return Fixed(v, 2); }
// Zero counts as a gain and gets its plus sign: +0.00.
std::string Signed(double v) { return (v >= 0 ? "+" : "") + Fixed(v, 2); }
// The value is in percent already, so 0.38 gives +0.38%.
std::string Percent(double v) { return (v >= 0 ? "+" : "") + Fixed(v, 2) + "%"; }

// The file names made here must match the routes written at the end, and the charted list must not
// be empty, nor be without a K-line security, as the first of each is used directly.
std::vector<File> QuotePages() {
  std::vector<File> files;
  const auto& charted = minutegen::DemoSecurities();
  const auto& listed = Listed();
  const minutegen::Security& first = charted[0];

  // 沪深A股: the A-share securities, each K-line security opening its chart, the others their
  // quote text, in turns.
  std::vector<const minutegen::Security*> withKLine;
  for (const auto& s : charted)
    if (s.klineFormat >= 0) withKLine.push_back(&s);
  std::string market = "<package><type>1</type><list><c>QXR</c><e>2</e><pageTitle>" + Armour("沪深A股") + "</pageTitle>";
  // The loop runs to the longer list and each list stops when it is used up: three K-line
  // securities and two listed ones give K, L, K, L, K.
  for (size_t i = 0; i < std::max(withKLine.size(), listed.size()); ++i) {
    if (i < withKLine.size())
      market += ListRow(std::string("kline?KN=&SecuCode=") + withKLine[i]->code, Armour(QuoteLabel(*withKLine[i])));
    if (i < listed.size())
      market += ListRow(std::string("StockInfo?SC=") + listed[i].code + "&SN=" + Armour(listed[i].name),
                        Armour(QuoteLabel(listed[i])));
  }
  files.push_back({"QXR_A.page", market + "</list></package>\n"});

  // 自选股: the favourites list. Its first row names the codes it was asked for; the rows below
  // open the securities' quote pages; the buttons add, delete and move favourites. With "TA"=2
  // (the quick entry's 自选+) the typed code is added: the list holds it and gives the phone the
  // new "_SA".
  auto favourites = [&](bool adding) {
    std::string page = "<package><type>1</type><list><c>QXR</c><e>2</e><pageTitle>" + Armour("自选股") + "</pageTitle>";
    if (adding) page += "<setVar><varName>_SA</varName><varValue>${codes:_SA+SecuCode}</varValue></setVar>";
    // The codes are placeholders, so they stand outside any armour mark.
    page += ListRow("QXR?_QXR=&T=1&_SA=", std::string("代码: ") + (adding ? "${codes:_SA+SecuCode}" : "${q:_SA}"));
    if (adding) page += ListRow("StockInfo?SC=${q:SecuCode}", "${q:SecuCode} " + Armour("已加入自选股"));
    // With a single K-line security its row is repeated, so the list has three rows in either
    // case.
    std::vector<const minutegen::Security*> rows = {withKLine[0], withKLine.size() > 1 ? withKLine[1] : withKLine[0], &listed[0]};
    for (const auto* s : rows)
      page += ListRow(std::string("StockInfo?SC=") + s->code + "&SN=" + Armour(s->name), Armour(std::string(s->code) + " " + s->name));
    page += ListRow("DefaultPage", Armour("行情"));
    page += "<zvkAction><actionCode>CFG_MySecu?SecuCode=" + std::string(listed[1].code) + "&SecuName=" + Armour(listed[1].name) +
            "</actionCode><shortLabel>" + Armour(std::string("加") + listed[1].name) + "</shortLabel></zvkAction>";
    page += "<zvkAction><actionCode>DelMySecu?S=" + std::string(first.code) + "</actionCode><shortLabel>" +
            Armour(std::string("删") + first.code) + "</shortLabel></zvkAction>";
    page += "<zvkAction><actionCode>QXO?S=" + std::string(listed[1].code) + "</actionCode><shortLabel>" +
            Armour(std::string("排序") + listed[1].code) + "</shortLabel></zvkAction>";
    page += Button("DefaultPage", "行情");
    return page + "</list></package>\n";
  };
  // A QXR request that no route matches gets the page named after its code; TA=2 leads to the
  // adding page through routes.txt.
  files.push_back({"QXR.page", favourites(false)});
  files.push_back({"QXR_add.page", favourites(true)});

  // 分时走势: the intraday charts.
  std::string minutes = "<package><type>1</type><list><c>MinuteViews</c><e>2</e><pageTitle>" + Armour("分时走势") + "</pageTitle>";
  // Market 1 securities carry a note in their label that the data is 15 minutes late.
  for (const auto& s : charted)
    minutes += ListRow(std::string("minute?SecuCode=") + s.code,
                       Armour(std::string(s.code) + " " + s.name + " 分时" + (std::string(s.market) == "1" ? "(延时15分)" : "")));
  files.push_back({"MinuteViews.page", minutes + "</list></package>\n"});

  // 个股报价 of the first security, and 报价 (h_bj) and 明细 (Detail) of every charted one.
  files.push_back({"DemoColumns.page", TwoColumnPage(first, "DemoColumns", "个股报价",
                                                     Button("DemoVersion", "版本") + Button("DefaultPage", "行情"))});
  // The code in each file name lets one request code, h_bj or Detail, lead to a page per security
  // through the routes below.
  for (const auto& s : charted) {
    files.push_back({std::string("h_bj_") + s.code + ".page",
                     TwoColumnPage(s, "h_bj", "报价", Button(std::string("Detail?SecuCode=") + s.code, "明细") +
                                                          Button(std::string("minute?SecuCode=") + s.code, "分时") +
                                                          Button("DefaultPage", "行情"))});
    files.push_back({std::string("Detail_") + s.code + ".page", DetailPage(s)});
  }

  // 大盘指数: the two indexes, and the ticker with the same figures.
  auto panel = [](const minutegen::Security& s) {
    const Quote q = Snapshot(s);
    const double p = q.prevClose;
    auto price = [&](double v) { return Coloured(v, p, Price(v)); };
    return std::string(s.name) + "|" + s.code + "|" + price(q.price) + "|" + Coloured(q.price, p, Signed(q.Change())) + "|" +
           Coloured(q.price, p, Percent(q.ChangePercent())) + "|最高 " + price(q.high) + "|最低 " + price(q.low) + "|昨收 " +
           Price(p) + "|成交 " + Fixed(q.amount / 1e8, 0) + "亿|";
  };
  const auto& indexes = Indexes();
  files.push_back({"DemoPanels.page", "<package><type>1</type><page><c>DemoPanels</c><e>11</e><pageTitle>" + Armour("大盘指数") +
                                          "</pageTitle><mi><sh>" + Armour(panel(indexes[0])) + "</sh><sz>" +
                                          Armour(panel(indexes[1])) + "</sz><sf>" +
                                          Armour("演示数据，点击面板查看该指数的行情|") + "</sf></mi>" +
                                          Button("DemoColumns", "个股报价") + Button("DefaultPage", "行情") +
                                          "</page></package>\n"});
  std::string ticker = "<cy>Taviro 演示</cy> 沪深行情";
  for (const auto& s : indexes) {
    const Quote q = Snapshot(s);
    // The whole index text takes one colour, decided by its price against the previous close, and
    // the ticker is armoured once when its file is made.
    ticker += " " + Coloured(q.price, q.prevClose, IndexText(s)) + " ";
  }
  files.push_back({"RollInfo.page", "<content>" + Armour(ticker + " 欢迎使用") + "</content>"});

  // Which file answers which request of a security.
  std::string routes =
      "QXR T=2 QXR_A.page\nQXR TA=2 QXR_add.page\nQuoteTable RF=1 QuoteTable_refresh.page\nCfgTable RF=1 CfgTable_refresh.page\n";
  // These lines also name files written elsewhere: the minute_ and data_ pages come from
  // quilla-minutegen's own loop and the kline_ pages from quilla-klinegen, so both tools must
  // write into the same folder.
  for (const auto& s : charted) {
    const std::string c = s.code;
    // Uses the same test as KLineSecurities, so a route exists just for those securities that get
    // a K-line page.
    if (s.klineFormat >= 0) routes += "kline SecuCode=" + c + " kline_" + c + ".page\n";
    routes += "minute SecuCode=" + c + " minute_" + c + ".page\n";
    // h_quote shows the same intraday page as minute, so the two share a file.
    routes += "h_quote SecuCode=" + c + " minute_" + c + ".page\n";
    routes += "Data SC=" + c + " data_" + c + ".page\n";
    routes += "h_bj SecuCode=" + c + " h_bj_" + c + ".page\n";
    routes += "Detail SecuCode=" + c + " Detail_" + c + ".page\n";
  }
  files.push_back({"routes.txt", routes});
  return files;
}

}  // namespace market
