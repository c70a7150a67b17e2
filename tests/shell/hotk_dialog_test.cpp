// The quick-entry dialog on the device: opening, the "HotK" request and reply, typing by taps,
// backspace, the six-character limit, command keys, bar commands, the layout kept between
// openings, rotation, the ticker borrowed and given back, and its screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/command_ids.h"
#include "core/globals.h"
#include "core/skin.h"
#include "forms/text_scroll.h"
#include "hotk_fixture.h"
#include "shell/hotk_dialog.h"

namespace {

using hotktest::HotKTest;
using hotktest::Pixel;
using hotktest::Rgb;
using hotktest::Shot;
using hotktest::Steps;
using hotktest::Tap;

std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }

std::string EditText(CHotKDlg& dlg) {
  CString text;
  dlg.m_editCode.GetWindowText(text);
  return Utf8(text);
}

std::string PromptText(CHotKDlg& dlg) {
  CString text;
  if (CWnd* prompt = dlg.GetDlgItem(IDC_HOTK_PROMPT)) prompt->GetWindowText(text);
  return Utf8(text);
}

// The index of the key with that label in the current layout.
int KeyIndex(CHotKDlg& dlg, const char16_t* label) {
  for (int i = 0; i < HotKeyCount(dlg.m_keypadLayout); ++i)
    if (HotKeyLabel(dlg.m_keypadLayout, i) == label) return i;
  ADD_FAILURE() << "no key " << Utf8(label);
  return 0;
}

void TapKey(CHotKDlg& dlg, const char16_t* label) { Tap(dlg.GetKeyRect(KeyIndex(dlg, label))); }

const char kHotKeys[] =
    "<package><type>1</type><page><pageType>3</pageType><pageCode>HotK</pageCode>"
    "<zvkAction><actionCode>h_quote</actionCode><shortLabel>1-上证指数</shortLabel>"
    "<getVar><varName>SecuCode</varName><varValue>1A0001</varValue></getVar></zvkAction>"
    "<zvkAction><actionCode>kline</actionCode><shortLabel>KK-本股K线</shortLabel>"
    "<getVar><varName>SecuCode</varName></getVar></zvkAction>"
    "</page></package>";

// ---- Opening and the hot-key list --------------------------------------------------------------

TEST_F(HotKTest, FirstOpeningAsksForTheHotKeysAndTheReplyFillsThePrompt) {
  CHotKDlg dlg;
  HWND first = nullptr;
  Steps steps;
  steps
      .Then([&] {
        first = dlg.m_hWnd;
        const auto requests = hotktest::RequestsFor(first);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(Utf8(requests[0]->url), "http://127.0.0.7:8080/K9/HotK");
        EXPECT_EQ(requests[0]->kind, DOWNLOAD_BACKGROUND);
        EXPECT_EQ(PromptText(dlg), "请输入股票信息!");
        EXPECT_EQ(::GetFocus(), dlg.m_editCode.m_hWnd);
        EXPECT_TRUE(hotktest::Serve(first, requests[0]->url, CUtf8String(kHotKeys)));
      })
      .Then([&] {
        EXPECT_TRUE(dlg.m_hotKeysLoaded);
        TapKey(dlg, u"1");
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "1");
        EXPECT_EQ(PromptText(dlg), "上证指数");
        TapKey(dlg, u"确定");
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(steps.Finished());
  std::unique_ptr<CAction> result(dlg.m_pResult);
  dlg.m_pResult = nullptr;
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->code.GetString(), "h_quote");
  EXPECT_STREQ(result->GetParamValue("SecuCode").GetString(), "1A0001");

  // The next opening asks no more and still knows the hot keys.
  hotktest::ClearRequests();
  Steps again;
  again
      .Then([&] {
        EXPECT_NE(dlg.m_hWnd, first);
        EXPECT_TRUE(hotktest::RequestsFor(dlg.m_hWnd).empty());
        TapKey(dlg, u"1");
      })
      .Then([&] {
        EXPECT_EQ(PromptText(dlg), "上证指数");
        TapKey(dlg, u"取消");
      });
  again.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_pResult, nullptr);
}

TEST_F(HotKTest, WithoutAReplyEveryOpeningAsksAgain) {
  CHotKDlg dlg;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Steps steps;
    steps.Then([&] {
      EXPECT_EQ(hotktest::RequestsFor(dlg.m_hWnd).size(), 1u);
      TapKey(dlg, u"取消");
    });
    steps.Start();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_FALSE(dlg.m_hotKeysLoaded);
}

// The opener takes the action over: the dialog forgets it at the next opening without deleting
// it (the sanitizer build would see a double delete).
TEST_F(HotKTest, TheResultPassesToTheOpenerUncopied) {
  CHotKDlg dlg;
  auto* mine = new CAction(CUtf8String("mine"), CUtf8String("x"));
  dlg.m_pResult = mine;
  Steps steps;
  steps.Then([&] {
    EXPECT_EQ(dlg.m_pResult, nullptr);
    TapKey(dlg, u"取消");
  });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_pResult, nullptr);
  delete mine;
}

// Full screen without the shell's bars, and the shell's cancel button ends the dialog.
TEST_F(HotKTest, FullScreenAndTheDoneButtonCancels) {
  quilla::controls::ResetShellForTests();
  CHotKDlg dlg;
  Steps steps;
  steps.Then([&] {
    const quilla::controls::ShellState& shell = quilla::controls::GetShellState();
    EXPECT_EQ(shell.fullScreenWindow, dlg.m_hWnd);
    EXPECT_EQ(shell.fullScreenFlags, 42u);
    EXPECT_EQ(quilla::controls::DoneButtonState(dlg.m_hWnd), SHDB_SHOWCANCEL);
    CRect window;
    dlg.GetWindowRect(&window);
    EXPECT_EQ(window, CRect(0, 0, 240, 320));
    TapKey(dlg, u"5");
  });
  steps.Then([&] { EXPECT_TRUE(quilla::controls::PressDoneButton()); });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_pResult, nullptr);
}

// ---- Typing by taps ------------------------------------------------------------------------------

TEST_F(HotKTest, TypingByTapsBackspaceAndTheSeventhDigitRefused) {
  CHotKDlg dlg;
  dlg.m_mode = 0;
  Steps steps;
  steps.Then([&] { TapKey(dlg, u"600"); })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "600");
        EXPECT_EQ(PromptText(dlg), "");
        TapKey(dlg, u"000");
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "600000");
        TapKey(dlg, u"1");
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "600000");  // the seventh digit is not added
        int start = -1;
        int end = -1;
        dlg.m_editCode.GetSel(start, end);
        EXPECT_EQ(start, 6);
        EXPECT_EQ(end, 6);
        TapKey(dlg, u"←");
      })
      .Settle()
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "60000");
        TapKey(dlg, u"←");
      })
      .Settle()
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "6000");
        TapKey(dlg, u"3");
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "60003");
        quilla::win::PaintAll();
        Shot("typed-qvga");
        TapKey(dlg, u"确定");
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  std::unique_ptr<CAction> result(dlg.m_pResult);
  dlg.m_pResult = nullptr;
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->code.GetString(), "h_quote");
  EXPECT_STREQ(result->GetParamValue("SecuCode").GetString(), "60003");
}

// Typed keys count too: the edit control refuses a seventh character typed on a keyboard.
TEST_F(HotKTest, TheEditControlIsLimitedToSixCharacters) {
  CHotKDlg dlg;
  Steps steps;
  steps
      .Then([&] {
        EXPECT_EQ(dlg.m_editCode.GetLimitText(), 6u);
        for (char16_t ch : std::u16string(u"1234567")) quilla::win::InjectChar(ch);
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "123456");
        dlg.EndDialog(IDCANCEL);
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HotKTest, KLineKeyBuildsTheKlineRequestWithTheCode) {
  CHotKDlg dlg;
  Steps steps;
  steps.Then([&] { TapKey(dlg, u"600"); })
      .Then([&] { TapKey(dlg, u"000"); })
      .Then([&] { TapKey(dlg, u"K线"); });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  std::unique_ptr<CAction> result(dlg.m_pResult);
  dlg.m_pResult = nullptr;
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->BuildUrl().GetString(), "kline?SecuCode=600000");
  EXPECT_EQ(result->GetParamCount(), 2);
}

TEST_F(HotKTest, ActionKeysOnAnEmptyEntryShowTheMessageAndStayOpen) {
  CHotKDlg dlg;
  Steps steps;
  steps.Then([&] { TapKey(dlg, u"F10"); })
      .Then([&] {
        EXPECT_EQ(PromptText(dlg), "输入不能为空!");
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        TapKey(dlg, u"确定");
      })
      .Then([&] {
        EXPECT_EQ(PromptText(dlg), "输入不能为空!");
        TapKey(dlg, u"资讯");  // needs no entry
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  std::unique_ptr<CAction> result(dlg.m_pResult);
  dlg.m_pResult = nullptr;
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->code.GetString(), "info_main");
}

TEST_F(HotKTest, EnterRunsOkAndAnEmptyEntryCancels) {
  struct Case {
    const char* name;
    const char16_t* typed;
    int mode;
    INT_PTR result;
    const char* url;
  };
  const Case cases[] = {
      {"empty", u"", 0, IDCANCEL, nullptr},
      {"switch in the intraday chart", u"05", 1, IDOK, "kline"},
      {"a code", u"1234", 0, IDOK, "h_quote?SecuCode=1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHotKDlg dlg;
    dlg.m_mode = c.mode;
    Steps steps;
    steps
        .Then([&] {
          for (const char16_t* p = c.typed; *p; ++p) quilla::win::InjectChar(*p);
        })
        .Then([&] {
          quilla::win::InjectKey(VK_RETURN, true);
          quilla::win::InjectKey(VK_RETURN, false);
        });
    steps.Start();
    EXPECT_EQ(dlg.DoModal(), c.result);
    std::unique_ptr<CAction> result(dlg.m_pResult);
    dlg.m_pResult = nullptr;
    if (c.url == nullptr) {
      EXPECT_EQ(result, nullptr);
    } else {
      ASSERT_NE(result, nullptr);
      EXPECT_STREQ(result->BuildUrl().GetString(), c.url);
    }
  }
}

// ---- Layouts -------------------------------------------------------------------------------------

TEST_F(HotKTest, TheLetterKeypadStaysForTheNextOpening) {
  CHotKDlg dlg;
  Steps steps;
  steps.Then([&] { TapKey(dlg, u"拼"); })
      .Then([&] {
        EXPECT_EQ(dlg.m_keypadLayout, HOTK_LETTER_KEYPAD);
        TapKey(dlg, u"P");
      })
      .Then([&] {
        TapKey(dlg, u"A");
      })
      .Then([&] {
        EXPECT_EQ(EditText(dlg), "PA");
        TapKey(dlg, u"取消");
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);

  Steps again;
  again
      .Then([&] {
        EXPECT_EQ(dlg.m_keypadLayout, HOTK_LETTER_KEYPAD);
        EXPECT_EQ(EditText(dlg), "");  // a new window, a new entry
        TapKey(dlg, u"数");
      })
      .Then([&] {
        EXPECT_EQ(dlg.m_keypadLayout, HOTK_DIGIT_KEYPAD);
        TapKey(dlg, u"取消");
      });
  again.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// ---- Bars -----------------------------------------------------------------------------------------

TEST_F(HotKTest, BarButtonsEndTheDialog) {
  struct Case {
    const char* name;
    int button;  // bottom bar index, or -1 for the home button
    INT_PTR result;
    const char* code;
  };
  const Case cases[] = {
      {"home button", -1, IDOK, "START"},
      {"favourites", 0, IDOK, "QXR"},
      {"market", 3, IDOK, "QXR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHotKDlg dlg;
    dlg.m_pResult = nullptr;
    Steps steps;
    steps.Then([&] {
      quilla::win::PaintAll();
      const RECT r = c.button < 0 ? GetHomeButtonRect(&dlg) : GetBottomButtonRect(&dlg, c.button);
      ASSERT_LT(r.left, r.right);
      Tap(r);
    });
    steps.Start();
    EXPECT_EQ(dlg.DoModal(), c.result);
    std::unique_ptr<CAction> result(dlg.m_pResult);
    dlg.m_pResult = nullptr;
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->code.GetString(), c.code);
  }
}

TEST_F(HotKTest, BarCommandsReplaceAnEarlierResult) {
  CHotKDlg dlg;
  Steps steps;
  steps.Then([&] {
    dlg.m_pResult = new CAction(CUtf8String("old"), CUtf8String("x"));
    dlg.SendMessage(WM_COMMAND, ID_TOPBAR_QUICKENTRY, 0);
  });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_pResult, nullptr);  // deleted, not leaked (sanitizer build)
}

// ---- The screen ------------------------------------------------------------------------------

struct ScreenCase {
  const char* name;
  int width;
  int height;
  int layout;
};

TEST_F(HotKTest, KeypadsPaintedAtBothSizesAndOrientations) {
  const ScreenCase cases[] = {
      {"digit-qvga", 240, 320, HOTK_DIGIT_KEYPAD},          {"letter-qvga", 240, 320, HOTK_LETTER_KEYPAD},
      {"digit-qvga-landscape", 320, 240, HOTK_DIGIT_KEYPAD}, {"letter-qvga-landscape", 320, 240, HOTK_LETTER_KEYPAD},
      {"digit-vga", 480, 640, HOTK_DIGIT_KEYPAD},           {"letter-vga", 480, 640, HOTK_LETTER_KEYPAD},
      {"digit-vga-landscape", 640, 480, HOTK_DIGIT_KEYPAD}, {"letter-vga-landscape", 640, 480, HOTK_LETTER_KEYPAD},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    hotktest::SetScreen(c.width, c.height);
    const bool big = c.width * c.height > BIG_SCREEN_PIXELS;
    CHotKDlg dlg;
    dlg.m_keypadLayout = c.layout;
    Steps steps;
    steps.Then([&] {
      quilla::win::PaintAll();
      EXPECT_EQ(dlg.m_titleBarHeight, big ? 48 : 24);
      EXPECT_EQ(dlg.m_bottomBarHeight, big ? 72 : 36);
      CRect client;
      dlg.GetClientRect(&client);
      EXPECT_EQ(client.Width(), c.width);
      EXPECT_EQ(client.Height(), c.height);
      // The edit row below the title bar, the prompt right of the edit control.
      CRect edit;
      dlg.m_editCode.GetWindowRect(&edit);
      EXPECT_EQ(edit.left, 2);
      EXPECT_EQ(edit.top, dlg.m_titleBarHeight + edit.Height() / 8);
      CRect prompt;
      dlg.GetDlgItem(IDC_HOTK_PROMPT)->GetWindowRect(&prompt);
      EXPECT_EQ(prompt.left, edit.Width() + 2);
      EXPECT_LE(prompt.right, c.width);
      // Keys: their fill (the two dialog keys brighter), the band behind the command rows, black
      // elsewhere between the bars.
      const int count = HotKeyCount(c.layout);
      for (int i = 0; i < count; ++i) {
        const RECT r = dlg.GetKeyRect(i);
        const CString label = HotKeyLabel(c.layout, i);
        const COLORREF fill = (label == u"确定" || label == u"取消") ? 0x0104C8 : 0x01048A;
        EXPECT_EQ(Pixel(r.left + 3, (r.top + r.bottom) / 2), Rgb(fill)) << "key " << i;
        EXPECT_EQ(Pixel(r.left, (r.top + r.bottom) / 2), Rgb(0xF2F2F2)) << "outline of key " << i;
      }
      const RECT band = dlg.GetKeyRect(count - 8);
      EXPECT_EQ(Pixel(band.left + 1, band.top - 3), Rgb(0x464743));
      const RECT first = dlg.GetKeyRect(0);
      EXPECT_EQ(Pixel(1, (first.top + first.bottom) / 2), 0u);
      Shot(c.name);
      TapKey(dlg, u"取消");
    });
    steps.Start();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(HotKTest, APressedKeyIsShownInvertedUntilThePenLifts) {
  CHotKDlg dlg;
  Steps steps;
  RECT r{};
  steps
      .Then([&] {
        quilla::win::PaintAll();
        r = dlg.GetKeyRect(KeyIndex(dlg, u"5"));
        quilla::win::InjectPenDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      })
      .Then([&] {
        EXPECT_EQ(dlg.m_pressedKey, KeyIndex(dlg, u"5"));
        EXPECT_EQ(Pixel(r.left + 3, (r.top + r.bottom) / 2), Rgb(0x01048A) ^ 0xFFFFFFu);
        Shot("pressed-qvga");
        quilla::win::InjectPenUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      })
      .Then([&] {
        EXPECT_EQ(dlg.m_pressedKey, -1);
        EXPECT_EQ(Pixel(r.left + 3, (r.top + r.bottom) / 2), Rgb(0x01048A));
        EXPECT_EQ(EditText(dlg), "5");
        TapKey(dlg, u"取消");
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(HotKTest, RotationLaysTheKeypadOutAgain) {
  CHotKDlg dlg;
  Steps steps;
  steps
      .Then([&] {
        quilla::win::PaintAll();
        EXPECT_EQ(dlg.m_screenWidth, 240);
        quilla::win::Rotate();
      })
      .Then([&] {
        quilla::win::PaintAll();
        EXPECT_EQ(dlg.m_screenWidth, 320);
        EXPECT_EQ(dlg.m_clientRect.right, 320);
        EXPECT_EQ(dlg.m_clientRect.bottom, 240);
        const RECT last = dlg.GetKeyRect(23);
        EXPECT_EQ(last.right, 315);
        EXPECT_EQ(Pixel(last.left + 3, (last.top + last.bottom) / 2), Rgb(0x01048A));
        Shot("rotated-qvga");
        TapKey(dlg, u"取消");
      });
  steps.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// ---- The ticker ------------------------------------------------------------------------------

TEST_F(HotKTest, TheTickerIsBorrowedAndGivenBackToTheCallingWindow) {
  CDialog home(150);
  ASSERT_TRUE(home.Create(150));
  ASSERT_TRUE(g_ticker.Create(IDD_TEXTSCROLL, &home));
  g_ticker.SetPosition();
  CRect before;
  g_ticker.GetWindowRect(&before);

  struct Case {
    const char* name;
    CWnd* calling;
  };
  const Case cases[] = {{"to the calling window", &home}, {"to no parent", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHotKDlg dlg;
    dlg.m_pCallingForm = c.calling;
    Steps steps;
    steps.Then([&] {
      EXPECT_EQ(g_ticker.GetParent(), &dlg);
      CRect during;
      g_ticker.GetWindowRect(&during);
      EXPECT_EQ(during.top, before.top);
      EXPECT_EQ(during.left, before.left);
      TapKey(dlg, u"取消");
    });
    steps.Start();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_ticker.GetParent(), c.calling);
  }
  g_ticker.DestroyWindow();
  home.DestroyWindow();
}

}  // namespace
