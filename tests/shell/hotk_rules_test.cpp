// The quick-entry dialog's rules without a window: key tables, keypad geometry, the prompt
// lookup on the hot-key list, the action of an entry by mode, command keys and bar commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/variable_store.h"
#include "shell/hotk_dialog.h"

namespace {

std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }

// "code label name=value&name=value" of an action, "-" for none.
std::string Describe(const CAction* a) {
  if (a == nullptr) return "-";
  std::string out = std::string(a->code.GetString()) + " " + a->label.GetString();
  for (int i = 0; i < a->GetParamCount(); ++i) {
    out += i == 0 ? " " : "&";
    out += std::string(a->GetParam(i)->name.GetString()) + "=" + a->GetParam(i)->value.GetString();
  }
  return out;
}

// A "HotK" reply: one page package with the given actions (label, SecuCode or nullptr for an
// action without the parameter, "" for an empty one).
struct HotKey {
  const char* code;
  const char* label;
  const char* secuCode;
};

CUtf8String HotKeyReply(const std::vector<HotKey>& keys) {
  std::string body = "<package><type>1</type><page><pageType>3</pageType><pageCode>HotK</pageCode>";
  for (const HotKey& k : keys) {
    body += std::string("<zvkAction><actionCode>") + k.code + "</actionCode><shortLabel>" + k.label + "</shortLabel>";
    if (k.secuCode != nullptr)
      body += std::string("<getVar><varName>SecuCode</varName><varValue>") + k.secuCode + "</varValue></getVar>";
    body += "</zvkAction>";
  }
  body += "</page></package>";
  return CUtf8String(body.c_str());
}

const std::vector<HotKey> kServerKeys = {
    {"h_quote", "1-上证指数", "1A0001"},
    {"h_quote", "2-深证成指", "2A01"},
    {"kline", "KK-本股K线", ""},
    {"F10", "FF-本股资料", ""},
    {"info_main", "ZX-财经资讯", nullptr},
    {"h_quote", "05-服务器的切换", "9"},
};

// ---- Key tables --------------------------------------------------------------------------------

TEST(HotKKeys, LabelsAndTypingKeys) {
  struct Case {
    int layout;
    int key;
    const char16_t* label;
    BOOL typing;
  };
  const Case cases[] = {
      {HOTK_DIGIT_KEYPAD, 0, u"600", TRUE},   {HOTK_DIGIT_KEYPAD, 1, u"000", TRUE},
      {HOTK_DIGIT_KEYPAD, 2, u"0", TRUE},     {HOTK_DIGIT_KEYPAD, 3, u"←", FALSE},
      {HOTK_DIGIT_KEYPAD, 7, u"拼", FALSE},   {HOTK_DIGIT_KEYPAD, 11, u"确定", FALSE},
      {HOTK_DIGIT_KEYPAD, 14, u"9", TRUE},    {HOTK_DIGIT_KEYPAD, 15, u"取消", FALSE},
      {HOTK_DIGIT_KEYPAD, 16, u"K线", FALSE}, {HOTK_DIGIT_KEYPAD, 23, u"资讯", FALSE},
      {HOTK_DIGIT_KEYPAD, 24, u"", FALSE},    {HOTK_DIGIT_KEYPAD, -1, u"", FALSE},
      {HOTK_LETTER_KEYPAD, 9, u"0", TRUE},    {HOTK_LETTER_KEYPAD, 10, u"Q", TRUE},
      {HOTK_LETTER_KEYPAD, 20, u"A", TRUE},   {HOTK_LETTER_KEYPAD, 29, u"Z", TRUE},
      {HOTK_LETTER_KEYPAD, 35, u"M", TRUE},   {HOTK_LETTER_KEYPAD, 36, u"确定", FALSE},
      {HOTK_LETTER_KEYPAD, 38, u"数", FALSE}, {HOTK_LETTER_KEYPAD, 39, u"←", FALSE},
      {HOTK_LETTER_KEYPAD, 40, u"K线", FALSE}, {HOTK_LETTER_KEYPAD, 47, u"资讯", FALSE},
      {HOTK_LETTER_KEYPAD, 48, u"", FALSE},
  };
  EXPECT_EQ(HotKeyCount(HOTK_DIGIT_KEYPAD), 24);
  EXPECT_EQ(HotKeyCount(HOTK_LETTER_KEYPAD), 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout) + "/" + std::to_string(c.key));
    EXPECT_EQ(Utf8(HotKeyLabel(c.layout, c.key)), Utf8(c.label));
    EXPECT_EQ(IsHotTypingKey(c.layout, c.key), c.typing);
  }
}

// ---- Geometry ----------------------------------------------------------------------------------

TEST(HotKGeometry, KeyRectanglesAtBothScreenSizesAndOrientations) {
  struct Case {
    const char* name;
    int width, height, titleBar, bottomBar, edit;
    int layout;
    int key;
    RECT expected;
  };
  const Case cases[] = {
      // QVGA portrait: band 235 below y 49.
      {"qvga digit first", 240, 320, 24, 36, 20, 0, 0, {5, 52, 55, 85}},
      {"qvga digit backspace", 240, 320, 24, 36, 20, 0, 3, {185, 52, 235, 85}},
      {"qvga digit pinyin", 240, 320, 24, 36, 20, 0, 7, {185, 91, 235, 124}},
      {"qvga digit last", 240, 320, 24, 36, 20, 0, 23, {185, 247, 235, 280}},
      {"qvga letter first", 240, 320, 24, 36, 20, 1, 0, {2, 51, 22, 80}},
      {"qvga letter P", 240, 320, 24, 36, 20, 1, 19, {218, 84, 238, 113}},
      {"qvga letter A half offset", 240, 320, 24, 36, 20, 1, 20, {14, 117, 34, 146}},
      {"qvga letter L", 240, 320, 24, 36, 20, 1, 28, {206, 117, 226, 146}},
      {"qvga letter Z", 240, 320, 24, 36, 20, 1, 29, {38, 150, 58, 179}},
      {"qvga letter M", 240, 320, 24, 36, 20, 1, 35, {182, 150, 202, 179}},
      {"qvga letter ok", 240, 320, 24, 36, 20, 1, 36, {5, 183, 55, 212}},
      {"qvga letter last", 240, 320, 24, 36, 20, 1, 47, {185, 249, 235, 278}},
      // QVGA landscape: band 155.
      {"qvga-l digit first", 320, 240, 24, 36, 20, 0, 0, {5, 52, 75, 71}},
      {"qvga-l digit last", 320, 240, 24, 36, 20, 0, 23, {245, 177, 315, 196}},
      {"qvga-l letter first", 320, 240, 24, 36, 20, 1, 0, {2, 51, 30, 69}},
      {"qvga-l letter A", 320, 240, 24, 36, 20, 1, 20, {18, 95, 46, 113}},
      {"qvga-l letter Z", 320, 240, 24, 36, 20, 1, 29, {50, 117, 78, 135}},
      {"qvga-l letter last", 320, 240, 24, 36, 20, 1, 47, {245, 183, 315, 201}},
      // VGA portrait: band 470 below y 98.
      {"vga digit first", 480, 640, 48, 72, 40, 0, 0, {5, 101, 115, 173}},
      {"vga digit last", 480, 640, 48, 72, 40, 0, 23, {365, 491, 475, 563}},
      {"vga letter first", 480, 640, 48, 72, 40, 1, 0, {2, 100, 46, 163}},
      {"vga letter A", 480, 640, 48, 72, 40, 1, 20, {26, 234, 70, 297}},
      {"vga letter Z", 480, 640, 48, 72, 40, 1, 29, {74, 301, 118, 364}},
      {"vga letter last", 480, 640, 48, 72, 40, 1, 47, {365, 502, 475, 565}},
      // VGA landscape: band 310.
      {"vga-l digit first", 640, 480, 48, 72, 40, 0, 0, {5, 101, 155, 146}},
      {"vga-l digit last", 640, 480, 48, 72, 40, 0, 23, {485, 356, 635, 401}},
      {"vga-l letter first", 640, 480, 48, 72, 40, 1, 0, {2, 100, 62, 140}},
      {"vga-l letter A", 640, 480, 48, 72, 40, 1, 20, {34, 188, 94, 228}},
      {"vga-l letter Z", 640, 480, 48, 72, 40, 1, 29, {98, 232, 158, 272}},
      {"vga-l letter last", 640, 480, 48, 72, 40, 1, 47, {485, 364, 635, 404}},
      // Outside the layout: nothing to hit.
      {"digit beyond", 240, 320, 24, 36, 20, 0, 24, {0, 0, 0, 0}},
      {"letter negative", 240, 320, 24, 36, 20, 1, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT client = {0, 0, c.width, c.height};
    const RECT r = HotKeyRect(c.layout, c.key, client, c.titleBar, c.bottomBar, c.edit);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

// No key of a layout overlaps another or leaves the band between the edit row and the bottom bar.
TEST(HotKGeometry, KeysStayInsideTheBandAndApart) {
  for (const RECT client : {RECT{0, 0, 240, 320}, RECT{0, 0, 320, 240}, RECT{0, 0, 480, 640}, RECT{0, 0, 640, 480}}) {
    for (int layout : {HOTK_DIGIT_KEYPAD, HOTK_LETTER_KEYPAD}) {
      SCOPED_TRACE(std::to_string(client.right) + "x" + std::to_string(client.bottom) + " layout " +
                   std::to_string(layout));
      const int bar = client.right * client.bottom > 76800 ? 48 : 24;
      const int bottom = bar * 3 / 2;
      const int edit = bar * 5 / 6;
      for (int i = 0; i < HotKeyCount(layout); ++i) {
        const RECT a = HotKeyRect(layout, i, client, bar, bottom, edit);
        EXPECT_LT(a.left, a.right);
        EXPECT_GE(a.top, bar + edit + edit / 4);
        EXPECT_LE(a.bottom, client.bottom - bottom);
        EXPECT_GE(a.left, 0);
        EXPECT_LE(a.right, client.right);
        for (int j = i + 1; j < HotKeyCount(layout); ++j) {
          const RECT b = HotKeyRect(layout, j, client, bar, bottom, edit);
          RECT both;
          EXPECT_FALSE(IntersectRect(&both, &a, &b)) << i << " and " << j;
        }
      }
    }
  }
}

// ---- The prompt --------------------------------------------------------------------------------

TEST(HotKPrompt, LookupOnTheHotKeyList) {
  CHotKDlg dlg;
  dlg.ReadHotKeyReply(HotKeyReply(kServerKeys));
  ASSERT_TRUE(dlg.m_hotKeysLoaded);
  struct Case {
    const char16_t* text;
    const char16_t* prompt;
  };
  const Case cases[] = {
      {u"", u"请输入股票信息!"},
      {u"1", u"上证指数"},                // a hot key with its own code
      {u"2", u"深证成指"},
      {u"KK", u"本股K线"},                // a hot key without a code sits in the command list
      {u"ZX", u"财经资讯"},               // no "SecuCode" at all: carries nothing, a hot-key name
      {u"05", u"服务器的切换"},           // the server's hot key comes before the built-in command
      {u"3", u""},
      {u"kk", u""},                       // case-sensitive
      {u"1-", u""},                       // "1--" begins no entry
      {u"H5W", u""},                      // three characters: no prefix of the command
      {u"H5W7N0", u"自定义分发服务器"},  // longer than three: only this exact code
      {u"1234", u""},
      {u"600000", u""},
      {u"H5W7N", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    EXPECT_EQ(Utf8(dlg.LookUpPrompt(c.text)), Utf8(c.prompt));
  }
}

TEST(HotKPrompt, BuiltInCommandsWithoutAReply) {
  CHotKDlg dlg;
  EXPECT_EQ(dlg.m_commandList.GetCount(), 2);
  EXPECT_EQ(Utf8(dlg.LookUpPrompt(u"05")), "分时/日K线切换");
  EXPECT_EQ(Utf8(dlg.LookUpPrompt(u"H5W7N0")), "自定义分发服务器");
  EXPECT_EQ(Utf8(dlg.LookUpPrompt(u"1")), "");
}

TEST(HotKPrompt, RepliesWithoutAPageLeaveTheListsAlone) {
  const char* const bodies[] = {
      "",
      "no package here",
      "<package><type>2</type><page><pageType>3</pageType><pageCode>X</pageCode></page></package>",
      "<package><type>1</type><page><pageType>3</pageType></page></package>",  // no page code
      "<package><type>1</type><other/></package>",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    CHotKDlg dlg;
    dlg.ReadHotKeyReply(CUtf8String(body));
    EXPECT_FALSE(dlg.m_hotKeysLoaded);
    EXPECT_EQ(dlg.m_pHotKeyPage, nullptr);
    EXPECT_EQ(dlg.m_commandList.GetCount(), 2);
    EXPECT_EQ(dlg.m_hotKeyNames.GetCount(), 0);
  }
}

TEST(HotKPrompt, TheFirstPagePackageCountsAndTheListsFillOnce) {
  CHotKDlg dlg;
  const std::string two = std::string(HotKeyReply({{"a", "7-first", "1"}}).GetString()) +
                          HotKeyReply({{"b", "8-second", "2"}}).GetString();
  dlg.ReadHotKeyReply(CUtf8String(two.c_str()));
  ASSERT_NE(dlg.m_pHotKeyPage, nullptr);
  EXPECT_EQ(dlg.m_pHotKeyPage->GetActionCount(), 1);
  EXPECT_EQ(Utf8(dlg.LookUpPrompt(u"7")), "first");
  EXPECT_EQ(Utf8(dlg.LookUpPrompt(u"8")), "");
  // A second reply changes nothing.
  dlg.ReadHotKeyReply(HotKeyReply(kServerKeys));
  EXPECT_EQ(dlg.m_hotKeyNames.GetCount(), 1);
  EXPECT_EQ(dlg.m_commandList.GetCount(), 2);
}

// ---- The action of an entry ----------------------------------------------------------------

TEST(HotKEntry, ActionByModeAndInput) {
  SetVar("_distributor", "127.1.2.3:8080");
  struct Case {
    const char* name;
    bool serverKeys;
    int mode;
    const char* curCode;
    const char16_t* text;
    const char* expected;
  };
  const Case cases[] = {
      {"switch, intraday chart", false, 1, "600000", u"05", "kline K KN=&SecuCode="},
      {"switch, K-line chart", false, 2, "600000", u"05", "h_quote HQ MN=&SecuCode="},
      {"switch, no chart, a code", false, 0, "600000", u"05", "h_quote HQ MN=&SecuCode=600000"},
      {"switch, no chart, no code", false, 0, "", u"05", "h_quote HQ MN=&SecuCode=05"},
      {"a code", false, 0, "", u"1234", "h_quote HQ MN=&SecuCode=1234"},
      {"a code in a chart", false, 2, "600000", u"000001", "h_quote HQ MN=&SecuCode=000001"},
      {"letters", false, 0, "", u"PA", "h_quote HQ MN=&SecuCode=PA"},
      {"unknown short code", true, 0, "", u"3", "h_quote HQ MN=&SecuCode=3"},
      {"hot key with its own code", true, 0, "600000", u"1", "h_quote 1-上证指数 SecuCode=1A0001"},
      {"hot key with its own code, chart", true, 1, "", u"2", "h_quote 2-深证成指 SecuCode=2A01"},
      {"hot key takes the opener's code", true, 0, "600036", u"KK", "kline KK-本股K线 SecuCode=600036"},
      {"hot key without any code: none", true, 0, "", u"KK", "-"},
      {"hot key in a chart keeps it empty", true, 1, "", u"FF", "F10 FF-本股资料 SecuCode="},
      {"hot key in a K-line chart", true, 2, "600036", u"FF", "F10 FF-本股资料 SecuCode="},
      {"hot key without the parameter", true, 0, "", u"ZX", "info_main ZX-财经资讯"},
      {"the server's 05 wins", true, 1, "", u"05", "h_quote 05-服务器的切换 SecuCode=9"},
      {"four characters skip the hot keys", true, 0, "", u"1A00", "h_quote HQ MN=&SecuCode=1A00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHotKDlg dlg;
    if (c.serverKeys) dlg.ReadHotKeyReply(HotKeyReply(kServerKeys));
    dlg.m_mode = c.mode;
    dlg.m_curCode = c.curCode;
    dlg.m_strPrompt = dlg.LookUpPrompt(c.text);
    std::unique_ptr<CAction> a(dlg.BuildEntryAction(c.text));
    EXPECT_EQ(Describe(a.get()), c.expected);
  }
  SetVar("_distributor", "");
}

TEST(HotKEntry, DistributorCommandAsksForTheServer) {
  SetVar("_distributor", "127.1.2.3:8080");
  CHotKDlg dlg;
  dlg.m_strPrompt = dlg.LookUpPrompt(u"H5W7N0");
  std::unique_ptr<CAction> a(dlg.BuildEntryAction(u"H5W7N0"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Describe(a.get()), "CFG_urlDBRoot 自定义分发服务器");
  EXPECT_EQ(a->preType, 1);
  EXPECT_STREQ(a->preText.GetString(), "请输入分发服务器IP地址和端口号:");
  EXPECT_STREQ(a->preTextName.GetString(), "_distributor");
  EXPECT_STREQ(a->preValue.GetString(), "127.1.2.3:8080");
  EXPECT_EQ(a->preTextLen, 20);
  EXPECT_EQ(a->preTextType, 0);
  SetVar("_distributor", "");
}

// A hot key is looked up only while a prompt shows: an empty prompt means a plain code.
TEST(HotKEntry, HotKeyNeedsAShownPrompt) {
  CHotKDlg dlg;
  dlg.ReadHotKeyReply(HotKeyReply(kServerKeys));
  dlg.m_strPrompt = u"";
  std::unique_ptr<CAction> a(dlg.BuildEntryAction(u"1"));
  EXPECT_EQ(Describe(a.get()), "h_quote HQ MN=&SecuCode=1");
}

// The copy belongs to the caller: the hot-key page keeps its own action unchanged.
TEST(HotKEntry, TheResultIsACopy) {
  CHotKDlg dlg;
  dlg.ReadHotKeyReply(HotKeyReply(kServerKeys));
  dlg.m_curCode = "600036";
  dlg.m_strPrompt = dlg.LookUpPrompt(u"KK");
  std::unique_ptr<CAction> a(dlg.BuildEntryAction(u"KK"));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a.get(), dlg.m_pHotKeyPage->GetAction(2));
  EXPECT_STREQ(dlg.m_pHotKeyPage->GetAction(2)->GetParamValue("SecuCode").GetString(), "");
}

// ---- Command keys and bar commands ---------------------------------------------------------

TEST(HotKCommands, CommandKeyActions) {
  SetVar("_STATIONCODE", "ST1");
  SetVar("_ACOUNT1", "8800");
  SetVar("PWD", "secret");
  SetVar("KV", "k9");
  SetVar("_SA", "600000,000001");
  struct Case {
    const char16_t* label;
    bool needsText;
    const char* expected;  // with the edit text "600036"
  };
  const Case cases[] = {
      {u"K线", true, "kline K KN=&SecuCode=600036"},
      {u"走势", true, "h_quote K MN=&SecuCode=600036"},
      {u"F10", true, "F10 F10 SecuCode=600036"},
      {u"交易", false, "logon trade _logon=&_STATIONCODE=ST1&_ACOUNT1=8800&PWD=secret&KV=k9"},
      {u"报价", true, "h_bj baojia SecuCode=600036"},
      {u"明细", true, "Detail Detail SecuCode=600036"},
      {u"自选+", true, "QXR add_SA T=1&TA=2&SecuCode=600036&_SA=600000,000001"},
      {u"资讯", false, "info_main caijing _info_main="},
      {u"确定", true, "-"},
      {u"拼", false, "-"},
      {u"数", false, "-"},
      {u"取消", false, "-"},
      {u"600", false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.label));
    EXPECT_EQ(HotCommandKeyNeedsText(c.label), c.needsText ? TRUE : FALSE);
    std::unique_ptr<CAction> a(BuildHotCommandKeyAction(c.label, u"600036"));
    EXPECT_EQ(Describe(a.get()), c.expected);
  }
  for (const char* name : {"_STATIONCODE", "_ACOUNT1", "PWD", "KV", "_SA"}) SetVar(name, "");
}

TEST(HotKCommands, BarCommands) {
  SetVar("_SA", "600000");
  SetVar("_ACOUNT1", "8800");
  struct Case {
    UINT id;
    int end;
    const char* expected;
  };
  const Case cases[] = {
      {ID_BOTTOMBAR_FAVOURITES, IDOK, "QXR osecu _QXR=&T=1&_SA=600000"},
      {ID_BOTTOMBAR_QUOTES, IDOK, "DefaultPage 行情 _DefaultPage=&T=0"},
      {ID_BOTTOMBAR_TRADING, IDOK, "logon 在线交易 _logon=&_STATIONCODE=&_ACOUNT1=8800&PWD=&KV="},
      {ID_BOTTOMBAR_MARKET, IDOK, "QXR 沪深A T=2&TA=0&TB=910&PG=0"},
      {6654, IDOK, "-"},
      {6689, IDOK, "-"},
      {6690, 0, "-"},
      {6600, 0, "-"},
      {6649, 0, "-"},
      {ID_TOPBAR_BACK, IDCANCEL, "-"},
      {ID_TOPBAR_QUICKENTRY, IDCANCEL, "-"},
      {ID_TOPBAR_EXIT, 0, "-"},
      {ID_TOPBAR_MINIMIZE, 0, "-"},
      {ID_HOME_BUTTON, IDOK, "START "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int end = -1;
    std::unique_ptr<CAction> a(BuildHotNavAction(c.id, &end));
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(Describe(a.get()), c.expected);
  }
  SetVar("_SA", "");
  SetVar("_ACOUNT1", "");
}

TEST(HotKCommands, RequestUrl) {
  SetCurrentServer("127.0.0.9:8090");
  EXPECT_EQ(Utf8(CHotKDlg::HotKeyRequestUrl()), "http://127.0.0.9:8090/K9/HotK");
}

}  // namespace
