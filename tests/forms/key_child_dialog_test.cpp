// The soft keyboard: key table and geometry, typing into the focused edit control (selection,
// caret, digits-only, read-only, the text limit), backspace, the toggle key and its message to
// the form, collapsing and expanding, re-placement after a rotation, and its screens.
#include "forms/key_child_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/skin.h"
#include "forms_fixture.h"
#include "shell/quilla_app.h"

namespace {

using formstest::Pixel;
using formstest::Rgb;

constexpr UINT kTestFormTemplate = 9311;

// A full-screen popup with no controls of its own: the form the keyboard sits on.
const quilla::win::DialogTemplate kTestForm = {
    kTestFormTemplate, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 156, 129, u"Form", u"Arial", 9, {},
};
const quilla::win::ResourceRegistrar g_testForm(kTestForm);

std::string Utf8(const CString& s) { return CUtf8String::FromWide(s).GetString(); }

constexpr DWORD kPlainEdit = 0x50800080;     // WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL
constexpr DWORD kNumberEdit = 0x50802080;    // ... | ES_NUMBER
constexpr DWORD kPasswordEdit = 0x508000A0;  // ... | ES_PASSWORD

class TestForm : public CDialog {
 public:
  TestForm() : CDialog(kTestFormTemplate) {}
  int toggles = 0;
  BOOL toggledSeen = -1;  // the keyboard's state when the form heard of it
  CKeyChildDlg* keyboard = nullptr;
  LRESULT OnKeyboardToggled(WPARAM wParam, LPARAM lParam) {
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(lParam, 0);
    ++toggles;
    if (keyboard != nullptr) toggledSeen = keyboard->m_toggled;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestForm, CDialog)
  ON_MESSAGE(WM_KEYBOARD_TOGGLED, &TestForm::OnKeyboardToggled)
END_MESSAGE_MAP()

class KeyChildTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    Screen(240, 320);
  }
  void TearDown() override {
    edits_.clear();
    if (keyboard_.m_hWnd != nullptr) keyboard_.DestroyWindow();
    if (form_.m_hWnd != nullptr) form_.DestroyWindow();
    ClearSkinImages();
    FormsTest::TearDown();
  }

  void Screen(int width, int height) {
    formstest::SetScreen(width, height);
    ClearSkinImages();
    LoadSkinImages(theApp.m_strImageFolder);
  }

  // The form full screen with the keyboard over it.
  void Open() {
    ASSERT_TRUE(form_.Create(kTestFormTemplate));
    form_.MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    form_.keyboard = &keyboard_;
    ASSERT_TRUE(keyboard_.Create(IDD_KEYCHILD, &form_));
    formstest::Pump();
  }

  CEdit* AddEdit(DWORD style, int y, const char16_t* text) {
    auto edit = std::make_unique<CEdit>();
    const RECT r = {10, y, 200, y + 20};
    EXPECT_TRUE(edit->Create(style, r, &form_, 6000 + static_cast<UINT>(edits_.size())));
    edit->SetWindowText(text);
    edits_.push_back(std::move(edit));
    return edits_.back().get();
  }

  static std::string Text(CEdit* edit) {
    CString s;
    edit->GetWindowText(s);
    return Utf8(s);
  }

  // The keyboard key's centre in screen coordinates.
  POINT KeyCentre(int key) {
    const RECT r = keyboard_.GetKeyRect(key);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    keyboard_.ClientToScreen(&p);
    return p;
  }

  void TapKey(int key) {
    const POINT p = KeyCentre(key);
    quilla::win::InjectPenDown(p.x, p.y);
    quilla::win::InjectPenUp(p.x, p.y);
    formstest::Pump();
  }

  TestForm form_;
  CKeyChildDlg keyboard_{&form_};
  std::vector<std::unique_ptr<CEdit>> edits_;
};

void ExpectRect(const RECT& got, const RECT& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

// ---- Keys and geometry -----------------------------------------------------------------------

TEST(KeyChildKeys, FortyOneLabels) {
  const std::u16string all = u"1234567890";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Utf8(KeyChildLabel(i)), Utf8(CString(all.substr(i, 1))));
  struct Case {
    int key;
    const char16_t* label;
  };
  const Case cases[] = {{10, u"<--"}, {11, u"Q"}, {20, u"P"}, {21, u"A"}, {29, u"L"}, {30, u"Z"},
                        {36, u"M"},   {37, u"."}, {38, u"▼"}, {39, u"▲"}, {40, u"A"}, {41, u""},
                        {-1, u""}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(KeyChildLabel(c.key)), Utf8(c.label)) << c.key;
}

TEST(KeyChildGeometry, KeyRectanglesExpandedAndCollapsed) {
  struct Case {
    const char* name;
    int screen, unit, height;
    BOOL collapsed;
    int key;
    RECT expected;
  };
  const Case cases[] = {
      // QVGA portrait: unit 20, keyboard 106 high, key width 20, row height 26.
      {"qvga 1", 240, 20, 106, FALSE, 0, {2, 2, 18, 24}},
      {"qvga backspace", 240, 20, 106, FALSE, 10, {202, 2, 218, 24}},
      {"qvga Q half a key in", 240, 20, 106, FALSE, 11, {12, 28, 28, 50}},
      {"qvga A one key in", 240, 20, 106, FALSE, 21, {22, 54, 38, 76}},
      {"qvga Z one and a half in", 240, 20, 106, FALSE, 30, {32, 80, 48, 102}},
      {"qvga dot", 240, 20, 106, FALSE, 37, {172, 80, 188, 102}},
      {"qvga fold", 240, 20, 106, FALSE, 38, {223, 89, 237, 103}},
      {"qvga toggle", 240, 20, 106, FALSE, 40, {223, 64, 237, 78}},
      {"qvga collapsed toggle", 240, 20, 106, TRUE, 40, {3, 3, 17, 17}},
      {"qvga collapsed fold", 240, 20, 106, TRUE, 38, {3, 28, 17, 42}},
      {"qvga collapsed typing key", 240, 20, 106, TRUE, 0, {0, 0, 0, 0}},
      {"qvga collapsed dot", 240, 20, 106, TRUE, 37, {0, 0, 0, 0}},
      {"index 39 is no key", 240, 20, 106, FALSE, 39, {0, 0, 0, 0}},
      {"beyond the table", 240, 20, 106, FALSE, 41, {0, 0, 0, 0}},
      // QVGA landscape: keyboard 80 high.
      {"qvga-l 1", 320, 20, 80, FALSE, 0, {2, 2, 25, 18}},
      {"qvga-l Q", 320, 20, 80, FALSE, 11, {15, 22, 38, 38}},
      {"qvga-l fold", 320, 20, 80, FALSE, 38, {303, 63, 317, 77}},
      {"qvga-l toggle", 320, 20, 80, FALSE, 40, {303, 38, 317, 52}},
      // VGA portrait: unit 42, keyboard 213 high.
      {"vga 1", 480, 42, 213, FALSE, 0, {2, 2, 37, 51}},
      {"vga Q", 480, 42, 213, FALSE, 11, {21, 55, 56, 104}},
      {"vga A", 480, 42, 213, FALSE, 21, {41, 108, 76, 157}},
      {"vga Z", 480, 42, 213, FALSE, 30, {60, 161, 95, 210}},
      {"vga fold", 480, 42, 213, FALSE, 38, {441, 174, 477, 210}},
      {"vga toggle", 480, 42, 213, FALSE, 40, {441, 127, 477, 163}},
      {"vga collapsed toggle", 480, 42, 213, TRUE, 40, {3, 3, 39, 39}},
      {"vga collapsed fold", 480, 42, 213, TRUE, 38, {3, 50, 39, 86}},
      // VGA landscape: keyboard 160 high.
      {"vga-l 1", 640, 42, 160, FALSE, 0, {2, 2, 52, 38}},
      {"vga-l Z", 640, 42, 160, FALSE, 30, {83, 122, 133, 158}},
      {"vga-l fold", 640, 42, 160, FALSE, 38, {601, 121, 637, 157}},
      {"vga-l toggle", 640, 42, 160, FALSE, 40, {601, 74, 637, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRect(KeyChildKeyRect(c.key, c.screen, c.unit, c.height, c.collapsed), c.expected);
  }
}

// ---- Initialisation and placement --------------------------------------------------------------

TEST_F(KeyChildTest, InitialisationMeasuresAndPlacesTheKeyboard) {
  struct Case {
    const char* name;
    int width, height;
    int portrait, landscape;
    int bottomBar;
  };
  const Case cases[] = {
      {"qvga portrait", 240, 320, 320, 240, 36},
      {"qvga landscape", 320, 240, 320, 240, 36},
      {"vga portrait", 480, 640, 640, 480, 72},
      {"vga landscape", 640, 480, 640, 480, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen(c.width, c.height);
    TestForm form;
    ASSERT_TRUE(form.Create(kTestFormTemplate));
    form.MoveWindow(0, 0, c.width, c.height);
    CKeyChildDlg keyboard(&form);
    ASSERT_TRUE(keyboard.Create(IDD_KEYCHILD, &form));
    const bool big = c.width * c.height > 76800;
    if (big)
      EXPECT_GT(keyboard.m_keyUnit, 20);  // the taller text of the big screen widens the unit
    else
      EXPECT_EQ(keyboard.m_keyUnit, 20);
    EXPECT_EQ(keyboard.m_keyboardHeight, c.height / 3);
    EXPECT_EQ(keyboard.m_parentHeightPortrait, c.portrait);
    EXPECT_EQ(keyboard.m_parentHeightLandscape, c.landscape);
    EXPECT_EQ(keyboard.m_bottomBarHeight, c.bottomBar);
    EXPECT_EQ(keyboard.m_titleBarHeight, big ? 48 : 24);
    EXPECT_TRUE(keyboard.IsWindowVisible());
    CRect r;
    keyboard.GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, c.height - c.height / 3 - c.bottomBar - keyboard.m_keyUnit - 2);
    EXPECT_EQ(r.Width(), c.width);
    EXPECT_EQ(r.Height(), c.height / 3);
    EXPECT_EQ(keyboard.m_collapsed, 0);
    EXPECT_TRUE(keyboard.m_toggled);
    keyboard.DestroyWindow();
    form.DestroyWindow();
  }
}

// ---- Typing ------------------------------------------------------------------------------------

TEST_F(KeyChildTest, TypingIntoTheFocusedEdit) {
  Open();
  struct Case {
    const char* name;
    DWORD style;
    const char16_t* text;
    int selStart, selEnd;
    int limit;  // 0: the control's default
    int key;
    const char* expected;
    int caret;
  };
  const Case cases[] = {
      {"insert at the caret", kPlainEdit, u"1234", 2, 2, 0, 4, "12534", 3},
      {"replace the selection", kPlainEdit, u"1234", 1, 3, 0, 8, "194", 2},
      {"append", kPlainEdit, u"12", 2, 2, 0, 37, "12.", 3},
      {"at the start", kPlainEdit, u"AB", 0, 0, 0, 11, "QAB", 1},
      {"empty", kPlainEdit, u"", 0, 0, 0, 36, "M", 1},
      {"dot into digits only is ignored", kNumberEdit, u"12", 2, 2, 0, 37, "12", 2},
      {"digit into digits only", kNumberEdit, u"12", 1, 1, 0, 9, "102", 2},
      {"password", kPasswordEdit, u"ab", 2, 2, 0, 21, "abA", 3},
      {"read-only text is left alone", kPlainEdit | ES_READONLY, u"xy", 1, 1, 0, 4, "xy", 1},
      {"fits the limit exactly", kPlainEdit, u"123", 3, 3, 4, 4, "1235", 4},
      {"beyond the limit is refused whole", kPlainEdit, u"1234", 2, 2, 4, 4, "1234", 2},
      {"a selection makes room", kPlainEdit, u"1234", 1, 3, 4, 4, "154", 2},
      {"the whole text selected", kPlainEdit, u"1234", 0, 4, 4, 0, "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEdit* edit = AddEdit(c.style, 30, c.text);
    if (c.limit > 0) edit->LimitText(c.limit);
    edit->SetFocus();
    edit->SetSel(c.selStart, c.selEnd);
    keyboard_.PressKey(c.key);
    EXPECT_EQ(Text(edit), c.expected);
    int start = -1;
    int end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    edit->DestroyWindow();
  }
}

TEST_F(KeyChildTest, EveryTypingKeyTypesItsLabel) {
  Open();
  CEdit* edit = AddEdit(kPlainEdit, 30, u"");
  edit->SetFocus();
  std::string expected;
  for (int key = 0; key <= KEYCHILD_LAST_TYPING_KEY; ++key) {
    if (key == KEYCHILD_BACKSPACE) continue;
    keyboard_.PressKey(key);
    expected += Utf8(KeyChildLabel(key));
  }
  EXPECT_EQ(Text(edit), expected);
  EXPECT_EQ(expected, "1234567890QWERTYUIOPASDFGHJKLZXCVBNM.");
}

TEST_F(KeyChildTest, TapsTypeIntoTheEditThatKeepsTheFocus) {
  Open();
  CEdit* first = AddEdit(kPlainEdit, 30, u"");
  CEdit* second = AddEdit(kNumberEdit, 60, u"");
  second->SetFocus();
  TapKey(0);   // "1"
  TapKey(37);  // "." refused by the digits-only field
  TapKey(1);   // "2"
  EXPECT_EQ(::GetFocus(), second->m_hWnd);
  EXPECT_EQ(Text(second), "12");
  EXPECT_EQ(Text(first), "");
  first->SetFocus();
  TapKey(15);  // "T"
  EXPECT_EQ(Text(first), "T");
  EXPECT_EQ(Text(second), "12");
}

TEST_F(KeyChildTest, BackspaceGoesToTheSystemAndTheFocusedEditDeletes) {
  Open();
  CEdit* edit = AddEdit(kPlainEdit, 30, u"1234");
  edit->SetFocus();
  edit->SetSel(3, 3);
  keyboard_.PressKey(KEYCHILD_BACKSPACE);
  EXPECT_EQ(Text(edit), "1234");  // the key events are still queued
  formstest::Pump();
  EXPECT_EQ(Text(edit), "124");
  TapKey(KEYCHILD_BACKSPACE);
  EXPECT_EQ(Text(edit), "14");
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
}

TEST_F(KeyChildTest, WithoutAFocusedEditNothingIsTyped) {
  Open();
  CEdit* edit = AddEdit(kPlainEdit, 30, u"ab");
  CButton button;
  ASSERT_TRUE(button.Create(u"OK", WS_CHILD | WS_VISIBLE, CRect(10, 60, 80, 80), &form_, 7001));
  button.SetFocus();
  keyboard_.PressKey(0);
  keyboard_.PressKey(KEYCHILD_BACKSPACE);
  formstest::Pump();
  EXPECT_EQ(Text(edit), "ab");
  ::SetFocus(nullptr);
  keyboard_.PressKey(0);
  formstest::Pump();
  EXPECT_EQ(Text(edit), "ab");
  button.DestroyWindow();
}

// ---- The toggle key ------------------------------------------------------------------------------

TEST_F(KeyChildTest, ToggleKeyTellsTheFormAtOnce) {
  Open();
  CEdit* edit = AddEdit(kPlainEdit, 30, u"");
  edit->SetFocus();
  keyboard_.PressKey(KEYCHILD_TOGGLE);
  EXPECT_EQ(form_.toggles, 1);  // sent, not posted
  EXPECT_FALSE(keyboard_.m_toggled);
  EXPECT_EQ(form_.toggledSeen, FALSE);
  TapKey(KEYCHILD_TOGGLE);
  EXPECT_EQ(form_.toggles, 2);
  EXPECT_TRUE(keyboard_.m_toggled);
  EXPECT_EQ(Text(edit), "");  // the toggle "A" types nothing; the letter "A" does
  keyboard_.PressKey(21);
  EXPECT_EQ(Text(edit), "A");
  EXPECT_EQ(form_.toggles, 2);
}

// ---- Collapsing and expanding ------------------------------------------------------------------

TEST_F(KeyChildTest, CollapseToTwoKeysAndExpandAgain) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"qvga", 240, 320}, {"vga", 480, 640}, {"qvga-landscape", 320, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen(c.width, c.height);
    Open();
    CEdit* edit = AddEdit(kPlainEdit, 40, u"600000");
    edit->SetFocus();
    edit->SetSel(6, 6);
    formstest::Pump();
    const int u = keyboard_.m_keyUnit;
    const int bar = keyboard_.m_bottomBarHeight;
    CRect expanded;
    keyboard_.GetWindowRect(&expanded);
    // The fill of a typing key and the black between keys.
    const RECT one = keyboard_.GetKeyRect(0);
    EXPECT_EQ(Pixel(expanded.left + one.left + 3, expanded.top + (one.top + one.bottom) / 2), Rgb(0x01048A));
    EXPECT_EQ(Pixel(expanded.left, expanded.top + (one.top + one.bottom) / 2), 0u);
    formstest::Shot(std::string("keyboard-") + c.name);

    TapKey(KEYCHILD_FOLD);
    EXPECT_EQ(keyboard_.m_collapsed, 1);
    CRect folded;
    keyboard_.GetWindowRect(&folded);
    EXPECT_EQ(folded.left, c.width - u);
    EXPECT_EQ(folded.top, c.height - 3 * u - bar - 7);
    EXPECT_EQ(folded.Width(), u);
    EXPECT_EQ(folded.Height(), 2 * u + 5);
    // Only the toggle and the unfold key remain, one above the other.
    ExpectRect(keyboard_.GetKeyRect(KEYCHILD_TOGGLE), {3, 3, u - 3, u - 3});
    ExpectRect(keyboard_.GetKeyRect(KEYCHILD_FOLD), {3, u + 8, u - 3, 2 * u + 2});
    const RECT fold = keyboard_.GetKeyRect(KEYCHILD_FOLD);
    EXPECT_EQ(Pixel(folded.left + fold.left + 2, folded.top + (fold.top + fold.bottom) / 2), Rgb(0x01048A));
    formstest::Shot(std::string("keyboard-collapsed-") + c.name);
    EXPECT_EQ(Text(edit), "600000");  // folding types nothing

    TapKey(KEYCHILD_FOLD);
    EXPECT_EQ(keyboard_.m_collapsed, 0);
    CRect again;
    keyboard_.GetWindowRect(&again);
    EXPECT_EQ(again.left, 0);
    EXPECT_EQ(again.top, expanded.top);
    EXPECT_EQ(again.Width(), c.width);
    EXPECT_EQ(again.Height(), keyboard_.m_keyboardHeight);
    TapKey(0);
    EXPECT_EQ(Text(edit), "6000001");
    EXPECT_TRUE(keyboard_.m_toggled);  // folding leaves the toggle alone

    edits_.clear();
    keyboard_.DestroyWindow();
    form_.DestroyWindow();
  }
}

TEST_F(KeyChildTest, ReplacedAfterARotationInBothStates) {
  Open();
  const int u = keyboard_.m_keyUnit;
  const int bar = keyboard_.m_bottomBarHeight;
  // Expanded: the form sets the height for the new orientation and places the keyboard.
  quilla::win::Rotate();
  form_.MoveWindow(0, 0, 320, 240);
  keyboard_.m_keyboardHeight = 240 / 3;
  keyboard_.PlaceOverParent();
  CRect r;
  keyboard_.GetWindowRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 240 - 80 - bar - u - 2);
  EXPECT_EQ(r.Width(), 320);
  EXPECT_EQ(r.Height(), 80);
  formstest::Pump();
  formstest::Shot("keyboard-rotated-qvga");

  // Collapsed: a column three units tall; the two keys keep their places in it.
  keyboard_.PressKey(KEYCHILD_FOLD);
  const RECT toggle = keyboard_.GetKeyRect(KEYCHILD_TOGGLE);
  const RECT fold = keyboard_.GetKeyRect(KEYCHILD_FOLD);
  quilla::win::Rotate();
  form_.MoveWindow(0, 0, 240, 320);
  keyboard_.m_keyboardHeight = 320 / 3;
  keyboard_.PlaceOverParent();
  keyboard_.GetWindowRect(&r);
  EXPECT_EQ(r.left, 240 - u);
  EXPECT_EQ(r.top, 320 - 3 * u - bar - 7);
  EXPECT_EQ(r.Width(), u);
  EXPECT_EQ(r.Height(), 3 * u);
  ExpectRect(keyboard_.GetKeyRect(KEYCHILD_TOGGLE), toggle);
  ExpectRect(keyboard_.GetKeyRect(KEYCHILD_FOLD), fold);
  // Expanding goes back to the full width of the portrait screen.
  keyboard_.PressKey(KEYCHILD_FOLD);
  keyboard_.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 240);
  EXPECT_EQ(r.top, 320 - 106 - bar - u - 2);
}

TEST_F(KeyChildTest, APressedKeyIsInvertedUntilThePenLifts) {
  Open();
  CEdit* edit = AddEdit(kPlainEdit, 30, u"");
  edit->SetFocus();
  formstest::Pump();
  const POINT p = KeyCentre(4);
  const RECT key = keyboard_.GetKeyRect(4);
  POINT probe = {key.left + 3, (key.top + key.bottom) / 2};
  keyboard_.ClientToScreen(&probe);
  quilla::win::InjectPenDown(p.x, p.y);
  quilla::win::PumpPending();
  EXPECT_EQ(keyboard_.m_pressedKey, 4);
  EXPECT_EQ(Pixel(probe.x, probe.y), Rgb(0x01048A) ^ 0xFFFFFFu);
  quilla::win::InjectPenUp(p.x, p.y);
  quilla::win::PumpPending();
  EXPECT_EQ(keyboard_.m_pressedKey, -1);
  EXPECT_EQ(Pixel(probe.x, probe.y), Rgb(0x01048A));
  EXPECT_EQ(Text(edit), "5");
}

}  // namespace
