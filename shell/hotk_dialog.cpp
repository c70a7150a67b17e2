// The quick-entry dialog: keypads, the hot-key list, the prompt and the action it hands to its
// opener.
#include "shell/hotk_dialog.h"

#include <algorithm>

#include "core/command_ids.h"
#include "core/download_queue.h"
#include "core/globals.h"
#include "core/page_parser.h"
#include "core/page_reader.h"
#include "core/skin.h"
#include "core/variable_store.h"
#include "forms/full_screen.h"
#include "forms/text_scroll.h"
#include "platform/gdi/memory_dc.h"

const char16_t* const HOTK_PROMPT_ENTER = u"请输入股票信息!";
const char16_t* const HOTK_PROMPT_EMPTY = u"输入不能为空!";

namespace {


constexpr COLORREF kKeyPen = 0xF2F2F2;
constexpr COLORREF kKeyFill = 0x01048A;
constexpr COLORREF kKeyFillOkCancel = 0x0104C8;
constexpr COLORREF kCommandBand = 0x464743;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The built-in commands, ahead of the server's hot keys without a code of their own.
const char16_t kDistributorCommand[] = u"H5W7N0-自定义分发服务器";
const char16_t kSwitchCommand[] = u"05-分时/日K线切换";
const char16_t kDistributorCode[] = u"H5W7N0";
const char16_t kSwitchCode[] = u"05";

const char16_t* const kDigitKeys[HOTK_DIGIT_KEY_COUNT] = {
    u"600", u"000", u"0", u"←",  u"1",   u"2",   u"3",   u"拼",   u"4",  u"5",   u"6",   u"确定",
    u"7",   u"8",   u"9", u"取消", u"K线", u"走势", u"F10", u"交易", u"报价", u"明细", u"自选+", u"资讯",
};

const char16_t* const kLetterKeys[HOTK_LETTER_KEY_COUNT] = {
    u"1",   u"2",   u"3",   u"4",  u"5",   u"6",   u"7",   u"8",   u"9",  u"0",   u"Q",   u"W",
    u"E",   u"R",   u"T",   u"Y",  u"U",   u"I",   u"O",   u"P",   u"A",  u"S",   u"D",   u"F",
    u"G",   u"H",   u"J",   u"K",  u"L",   u"Z",   u"X",   u"C",   u"V",  u"B",   u"N",   u"M",
    u"确定", u"取消", u"数",  u"←",  u"K线", u"走势", u"F10", u"交易", u"报价", u"明细", u"自选+", u"资讯",
};

// The page elements a page package may carry, in the order they are looked for.
const char* const kPageElements[] = {"list", "canvas", "form", "page"};

CUtf8String Utf8(const CString& text) { return CUtf8String::FromWide(text); }

BOOL StartsWith(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()) == prefix;
}

// The first entry of the list that begins with the prefix; NULL when none.
const CString* FindEntry(const CStringList& list, const CString& prefix) {
  POSITION pos = list.GetHeadPosition();
  while (pos != nullptr) {
    const CString& entry = const_cast<CStringList&>(list).GetNext(pos);
    if (StartsWith(entry, prefix)) return &entry;
  }
  return nullptr;
}

CAction* NewAction(const char* code, const char* label) { return new CAction(CUtf8String(code), CUtf8String(label)); }

void AddVarParam(CAction* action, const char* name) { action->AddParam(CUtf8String(name), GetVar(CUtf8String(name))); }

// The trading log-on: "_logon" empty, then the account fields from the variable store.
CAction* LogonAction(const char* label) {
  CAction* a = NewAction("logon", label);
  a->AddParam("_logon", "");
  AddVarParam(a, "_STATIONCODE");
  AddVarParam(a, "_ACOUNT1");
  AddVarParam(a, "PWD");
  AddVarParam(a, "KV");
  return a;
}

}  // namespace

// ---- Keys ------------------------------------------------------------------------------------

int HotKeyCount(int layout) {
  if (layout == HOTK_DIGIT_KEYPAD) return HOTK_DIGIT_KEY_COUNT;
  if (layout == HOTK_LETTER_KEYPAD) return HOTK_LETTER_KEY_COUNT;
  return 0;
}

CString HotKeyLabel(int layout, int key) {
  if (key < 0 || key >= HotKeyCount(layout)) return CString();
  return CString(layout == HOTK_DIGIT_KEYPAD ? kDigitKeys[key] : kLetterKeys[key]);
}

BOOL IsHotTypingKey(int layout, int key) {
  if (layout == HOTK_DIGIT_KEYPAD) return key >= 0 && key < 16 && key % 4 != 3;
  if (layout == HOTK_LETTER_KEYPAD) return key >= 0 && key <= 35;
  return FALSE;
}

RECT HotKeyRect(int layout, int key, const RECT& client, int titleBar, int bottomBar, int editHeight) {
  RECT r = {0, 0, 0, 0};
  if (key < 0 || key >= HotKeyCount(layout)) return r;
  const int width = client.right - client.left;
  const int d = editHeight + editHeight / 4;
  const int band = client.bottom - bottomBar - titleBar - client.top - d;
  const int top = titleBar + d;
  if (layout == HOTK_DIGIT_KEYPAD) {
    const int column = key % 4;
    const int row = key / 4;
    const int w = width / 4;
    const int k = band / 6;
    SetRect(&r, column * w + 5, top + row * k + 3, column * w + w - 5, top + row * k + k - 3);
    return r;
  }
  const int k = band / 7;
  if (key >= 36) {
    const int w = width / 4;
    const int row = 4 + (key - 36) / 4;
    const int column = (key - 36) % 4;
    SetRect(&r, column * w + 5, top + row * k + 2, column * w + w - 5, top + row * k + k - 2);
    return r;
  }
  const int u = width / 10;
  int row = 0;
  int column = 0;
  int offset = 0;
  if (key < 20) {
    row = key / 10;
    column = key % 10;
  } else if (key < 29) {
    row = 2;
    column = key - 20;
    offset = u / 2;
  } else {
    row = 3;
    column = key - 29;
    offset = 3 * u / 2;
  }
  SetRect(&r, offset + column * u + 2, top + row * k + 2, offset + column * u + u - 2, top + row * k + k - 2);
  return r;
}

BOOL HotCommandKeyNeedsText(const CString& label) {
  return label == u"确定" || label == u"K线" || label == u"走势" || label == u"F10" || label == u"报价" ||
         label == u"明细" || label == u"自选+";
}

CAction* BuildHotCommandKeyAction(const CString& label, const CString& text) {
  const CUtf8String code = Utf8(text);
  CAction* a = nullptr;
  if (label == u"K线") {
    a = NewAction("kline", "K");
    a->AddParam("KN", "");
    a->AddParam("SecuCode", code);
  } else if (label == u"走势") {
    a = NewAction("h_quote", "K");
    a->AddParam("MN", "");
    a->AddParam("SecuCode", code);
  } else if (label == u"F10") {
    a = NewAction("F10", "F10");
    a->AddParam("SecuCode", code);
  } else if (label == u"交易") {
    a = LogonAction("trade");
  } else if (label == u"报价") {
    a = NewAction("h_bj", "baojia");
    a->AddParam("SecuCode", code);
  } else if (label == u"明细") {
    a = NewAction("Detail", "Detail");
    a->AddParam("SecuCode", code);
  } else if (label == u"自选+") {
    a = NewAction("QXR", "add_SA");
    a->AddParam("T", "1");
    a->AddParam("TA", "2");
    a->AddParam("SecuCode", code);
    AddVarParam(a, "_SA");
  } else if (label == u"资讯") {
    a = NewAction("info_main", "caijing");
    a->AddParam("_info_main", "");
  }
  return a;
}

CAction* BuildHotNavAction(UINT id, int* endResult) {
  int end = 0;
  CAction* a = nullptr;
  switch (id) {
    case ID_BOTTOMBAR_FAVOURITES:
      a = NewAction("QXR", "osecu");
      a->AddParam("_QXR", "");
      a->AddParam("T", "1");
      AddVarParam(a, "_SA");
      end = IDOK;
      break;
    case ID_BOTTOMBAR_QUOTES:
      a = NewAction("DefaultPage", "行情");
      a->AddParam("_DefaultPage", "");
      a->AddParam("T", "0");
      end = IDOK;
      break;
    case ID_BOTTOMBAR_TRADING:
      a = LogonAction("在线交易");
      end = IDOK;
      break;
    case ID_BOTTOMBAR_MARKET:
      a = NewAction("QXR", "沪深A");
      a->AddParam("T", "2");
      a->AddParam("TA", "0");
      a->AddParam("TB", "910");
      a->AddParam("PG", "0");
      end = IDOK;
      break;
    case ID_TOPBAR_BACK:
    case ID_TOPBAR_QUICKENTRY:
      end = IDCANCEL;
      break;
    case ID_HOME_BUTTON:
      a = new CAction(CUtf8String("START"));
      end = IDOK;
      break;
    default:
      if (id >= 6654 && id <= 6689) end = IDOK;
      break;
  }
  if (endResult != nullptr) *endResult = end;
  return a;
}

// ---- The dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHotKDlg, CDialog)
  ON_COMMAND_RANGE(ID_NAV_COMMAND_FIRST, ID_NAV_COMMAND_LAST, &CHotKDlg::OnNavCommand)
  ON_EN_CHANGE(IDC_HOTK_CODE, &CHotKDlg::OnEnChangeCode)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHotKDlg::CHotKDlg(CWnd* parent) : CDialog(IDD_HOTK_DIALOG, parent) {
  m_commandList.AddTail(CString(kDistributorCommand));
  m_commandList.AddTail(CString(kSwitchCommand));
}

CHotKDlg::~CHotKDlg() {
  delete m_pHotKeyPage;
  m_pHotKeyPage = nullptr;
}

void CHotKDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_HOTK_CODE, m_editCode);
  DDX_Text(dx, IDC_HOTK_PROMPT, m_strPrompt);
}

CString CHotKDlg::HotKeyRequestUrl() {
  return CString(u"http://") + GetCurrentServer().ToWide() + CString(u"/K9/") + CString(u"HotK");
}

void CHotKDlg::ReadBarSizes() {
  const SIZE title = BitmapSize(GetSkinImage(u"top0.png"));
  const SIZE bottom = BitmapSize(GetSkinImage(u"btbg.png"));
  m_titleBarHeight = title.cy;
  m_titleImageWidth = title.cx;
  m_bottomBarHeight = bottom.cy;
  m_bottomImageWidth = bottom.cx;
}

int CHotKDlg::EditHeight() const {
  if (m_editCode.m_hWnd == nullptr) return 0;
  CRect r;
  m_editCode.GetWindowRect(&r);
  return r.Height();
}

BOOL CHotKDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HideShellBars(m_hWnd);
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  ::SHDoneButton(m_hWnd, SHDB_SHOWCANCEL);

  m_pressedKey = -1;
  m_screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  GetClientRect(&m_clientRect);
  ReadBarSizes();

  m_editCode.LimitText(HOTK_CODE_LIMIT);
  m_pResult = nullptr;  // the previous opener owns what was there

  if (!m_hotKeysLoaded) {
    m_strHotKeyUrl = HotKeyRequestUrl();
    QueueDownload(m_hWnd, m_strHotKeyUrl, DOWNLOAD_BACKGROUND);
  }

  m_strPrompt = HOTK_PROMPT_ENTER;
  UpdateData(FALSE);
  m_editCode.SetFocus();

  // The code's edit control below the title bar, the prompt right of it.
  CRect edit;
  m_editCode.GetWindowRect(&edit);
  m_editCode.MoveWindow(2, m_titleBarHeight + edit.Height() / 8, edit.Width(), edit.Height());
  if (CWnd* prompt = GetDlgItem(IDC_HOTK_PROMPT)) {
    CRect text;
    prompt->GetWindowRect(&text);
    prompt->MoveWindow(edit.Width() + 2, m_titleBarHeight + text.Height() / 8, text.Width(), text.Height());
  }

  if (g_ticker.m_hWnd != nullptr) g_ticker.SetParent(this);
  m_layoutDone = TRUE;
  return FALSE;  // the focus is on the edit control
}

BOOL CHotKDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_DOWNLOAD_DONE && msg->hwnd == m_hWnd && m_hWnd != nullptr) {
    OnDownloadDone();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CHotKDlg::OnDownloadDone() {
  if (m_strHotKeyUrl.IsEmpty()) return;
  const CUtf8String body = GetDownloadResult(m_hWnd, m_strHotKeyUrl);
  ReadHotKeyReply(body);
}

void CHotKDlg::ReadHotKeyReply(const CUtf8String& body) {
  if (m_pHotKeyPage != nullptr || body.IsEmpty()) return;
  CPageNode* root = ParsePackageReply(body);
  if (root == nullptr) return;
  for (int i = 0; i < root->GetChildCount() && m_pHotKeyPage == nullptr; ++i) {
    CPageNode* package = root->GetChild(i);
    if (package == nullptr || !(package->GetName() == CUtf8String("package"))) continue;
    if (!(package->GetChildText(CUtf8String("type")) == CUtf8String("1"))) continue;
    CPageNode* element = nullptr;
    for (const char* name : kPageElements) {
      element = package->FindChild(CUtf8String(name));
      if (element != nullptr) break;
    }
    if (element != nullptr) m_pHotKeyPage = CreatePageFromNode(element);
  }
  delete root;
  if (m_pHotKeyPage == nullptr) return;

  m_hotKeysLoaded = TRUE;
  for (int i = 0; i < m_pHotKeyPage->GetActionCount(); ++i) {
    const CAction* action = m_pHotKeyPage->GetAction(i);
    if (action == nullptr) continue;
    const CNameValue* code = action->FindParam(CUtf8String("SecuCode"));
    if (code != nullptr && code->value.IsEmpty())
      m_commandList.AddTail(action->label.ToWide());
    else
      m_hotKeyNames.AddTail(action->label.ToWide());
  }
}

CString CHotKDlg::LookUpPrompt(const CString& text) const {
  const int n = text.GetLength();
  if (n == 0) return CString(HOTK_PROMPT_ENTER);
  const CString prefix = text + CString(u"-");
  const CString* entry = nullptr;
  if (n > 3) {
    if (text == kDistributorCode) entry = FindEntry(m_commandList, prefix);
  } else {
    entry = FindEntry(m_hotKeyNames, prefix);
    if (entry == nullptr) entry = FindEntry(m_commandList, prefix);
  }
  return entry != nullptr ? entry->Mid(n + 1) : CString();
}

void CHotKDlg::OnEnChangeCode() {
  if (m_editCode.m_hWnd == nullptr) return;
  CString text;
  m_editCode.GetWindowText(text);
  m_strPrompt = LookUpPrompt(text);
  UpdateData(FALSE);
}

CAction* CHotKDlg::BuildEntryAction(const CString& text) const {
  const int n = text.GetLength();
  if (n == 0) return nullptr;

  CAction* copy = nullptr;
  if (n <= 3 && m_pHotKeyPage != nullptr && !m_strPrompt.IsEmpty()) {
    const CString prefix = text + CString(u"-");
    for (int i = 0; i < m_pHotKeyPage->GetActionCount() && copy == nullptr; ++i) {
      const CAction* action = m_pHotKeyPage->GetAction(i);
      if (action != nullptr && StartsWith(action->label.ToWide(), prefix)) copy = action->Clone();
    }
  }
  if (copy != nullptr) {
    CNameValue* code = copy->FindParam(CUtf8String("SecuCode"));
    // Without a chart of its own the opener's code stands in; the chart forms leave the value
    // empty, to be filled from the variable store when the action runs.
    if (code != nullptr && code->value.IsEmpty() && m_mode == 0) {
      if (m_curCode.IsEmpty()) {
        delete copy;
        return nullptr;
      }
      code->value = m_curCode;
    }
    return copy;
  }

  if (text == kSwitchCode) {
    CAction* a = nullptr;
    if (m_mode == 1) {
      a = NewAction("kline", "K");
      a->AddParam("KN", "");
      a->AddParam("SecuCode", "");
    } else if (m_mode == 2) {
      a = NewAction("h_quote", "HQ");
      a->AddParam("MN", "");
      a->AddParam("SecuCode", "");
    } else {
      a = NewAction("h_quote", "HQ");
      a->AddParam("MN", "");
      a->AddParam("SecuCode", m_curCode.IsEmpty() ? CUtf8String("05") : m_curCode);
    }
    return a;
  }
  if (text == kDistributorCode) {
    CAction* a = NewAction("CFG_urlDBRoot", "自定义分发服务器");
    a->preType = 1;
    a->preText = "请输入分发服务器IP地址和端口号:";
    a->preTextName = "_distributor";
    a->preValue = GetVar(CUtf8String("_distributor"));
    a->preTextLen = 20;
    a->preTextType = 0;
    return a;
  }
  CAction* a = NewAction("h_quote", "HQ");
  a->AddParam("MN", "");
  a->AddParam("SecuCode", Utf8(text));
  return a;
}

void CHotKDlg::SetResult(CAction* action) {
  if (m_pResult != action) delete m_pResult;
  m_pResult = action;
}

void CHotKDlg::OnOK() {
  CString text;
  if (m_editCode.m_hWnd != nullptr) m_editCode.GetWindowText(text);
  if (text.IsEmpty()) {
    End(IDCANCEL);
    return;
  }
  SetResult(BuildEntryAction(text));
  End(IDOK);
}

void CHotKDlg::OnCancel() { End(IDCANCEL); }

void CHotKDlg::GiveTickerBack() {
  if (g_ticker.m_hWnd != nullptr && g_ticker.GetParent() == this) g_ticker.SetParent(m_pCallingForm);
}

void CHotKDlg::End(int result) {
  // The ticker goes back while this window still stands: a child cannot be taken out of a
  // window tree that is already being destroyed.
  GiveTickerBack();
  if (result == IDOK)
    CDialog::OnOK();
  else
    CDialog::OnCancel();
}

RECT CHotKDlg::GetKeyRect(int key) const {
  return HotKeyRect(m_keypadLayout, key, m_clientRect, m_titleBarHeight, m_bottomBarHeight, EditHeight());
}

void CHotKDlg::InvertKey(int key) {
  const RECT r = GetKeyRect(key);
  CClientDC dc(this);
  if (dc.GetSafeHdc() != nullptr) dc.InvertRect(&r);
}

void CHotKDlg::OnKeyPressed(int key) {
  const CString label = HotKeyLabel(m_keypadLayout, key);
  if (label.IsEmpty()) return;

  if (label == u"←") {
    m_editCode.SetFocus();
    ::keybd_event(static_cast<BYTE>(VK_BACK), 0, 0, 0);
    ::keybd_event(static_cast<BYTE>(VK_BACK), 0, KEYEVENTF_KEYUP, 0);
    return;
  }

  if (IsHotTypingKey(m_keypadLayout, key)) {
    m_editCode.SetFocus();
    CString text;
    m_editCode.GetWindowText(text);
    text += label;
    if (text.GetLength() > HOTK_CODE_LIMIT) text = text.Left(HOTK_CODE_LIMIT);
    m_editCode.SetWindowText(text);  // EN_CHANGE updates the prompt
    const int end = text.GetLength();
    m_editCode.SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
    m_editCode.SendMessage(EM_SCROLLCARET, 0, 0);
    return;
  }

  CString text;
  m_editCode.GetWindowText(text);
  if (label == u"拼" || label == u"数") {
    m_keypadLayout = label == u"拼" ? HOTK_LETTER_KEYPAD : HOTK_DIGIT_KEYPAD;
    Invalidate();
    return;
  }
  if (label == u"取消") {
    End(IDCANCEL);
    return;
  }
  if (HotCommandKeyNeedsText(label) && text.IsEmpty()) {
    m_strPrompt = HOTK_PROMPT_EMPTY;
    UpdateData(FALSE);
    return;
  }
  if (label == u"确定") {
    OnOK();
    return;
  }
  CAction* action = BuildHotCommandKeyAction(label, text);
  if (action == nullptr) return;
  SetResult(action);
  End(IDOK);
}

void CHotKDlg::OnNavCommand(UINT id) {
  delete m_pResult;
  m_pResult = nullptr;
  int end = 0;
  m_pResult = BuildHotNavAction(id, &end);
  if (end != 0) End(end);
}

int CHotKDlg::TitleCharCount(CDC* dc) const {
  const CSize wide = dc->GetTextExtent(CString(u"大"));
  const CSize dots = dc->GetTextExtent(CString(u"..."));
  if (wide.cx <= 0) return 0x7FFFFFFF;  // nothing to divide by: no cut
  const int button = BitmapSize(GetSkinImage(u"keyboard_b.png")).cx;
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  CRect window;
  GetWindowRect(&window);
  const int spare = window.Width() < window.Height() ? wide.cx : dots.cx;
  return ((screen - button) / 2 - spare) / wide.cx;
}

void CHotKDlg::DrawBars() {
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int height = window.Height();
  CClientDC dc(this);
  if (dc.GetSafeHdc() == nullptr) return;
  CMemoryDC memory(&dc, width, height);
  if (!memory.IsOpen()) return;
  memory.FillSolidRect(0, 0, width, height, kBlack);

  HBITMAP top = GetSkinImage(u"top0.png");
  const SIZE topSize = BitmapSize(top);
  CopyImage(&memory, top, 0, 0);
  m_titleBarHeight = topSize.cy;
  m_titleImageWidth = topSize.cx;
  StretchImage(&memory, GetSkinImage(u"bt1px.png"), m_titleImageWidth, 0, width - m_titleImageWidth,
               m_titleBarHeight);

  HBITMAP bottom = GetSkinImage(u"btbg.png");
  const SIZE bottomSize = BitmapSize(bottom);
  CopyImage(&memory, bottom, 0, height - bottomSize.cy);
  m_bottomBarHeight = bottomSize.cy;
  m_bottomImageWidth = bottomSize.cx;
  StretchImage(&memory, GetSkinImage(u"btbg1px.png"), m_bottomImageWidth, height - m_bottomBarHeight,
               width - m_bottomImageWidth, m_bottomBarHeight);

  CString title(u"Taviro");
  const int fit = TitleCharCount(&memory);
  if (title.GetLength() > fit) title = title.Left(std::max(fit, 0)) + CString(u"...");
  memory.SetTextColor(kWhite);
  memory.SetBkMode(TRANSPARENT);
  CRect titleRect(0, 0, width / 2, m_titleBarHeight);
  memory.DrawText(title, &titleRect, DT_VCENTER | DT_SINGLELINE);

  m_showBack = g_history.GetCount() > 0 ? 1 : 0;
  DrawTopButtons(this, &memory, m_titleImageWidth, m_titleBarHeight, m_showBack, FALSE);
  DrawHomeButton(this, &memory);
  DrawBottomButtons(this, &memory, m_bottomBarHeight);

  memory.CopyTo(&dc, 0, 0);
}

BOOL CHotKDlg::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  DrawBars();
  return TRUE;
}

void CHotKDlg::OnPaint() {
  CPaintDC paint(this);
  const CRect client(m_clientRect);
  const int width = client.Width();
  const int height = client.Height();
  const int bandTop = m_titleBarHeight;
  const int bandBottom = client.bottom - m_bottomBarHeight;
  if (width <= 0 || height <= 0 || bandBottom <= bandTop) {
    m_pressedKey = -1;
    return;
  }
  CMemoryDC memory(&paint, width, height);
  if (!memory.IsOpen()) {
    m_pressedKey = -1;
    return;
  }
  memory.FillSolidRect(0, bandTop, width, bandBottom - bandTop, kBlack);

  const int count = HotKeyCount(m_keypadLayout);
  // The band behind the last eight keys (the command rows).
  CRect band(GetKeyRect(count - 8));
  for (int i = count - 7; i < count; ++i) {
    const RECT r = GetKeyRect(i);
    const CRect sofar(band);
    band.UnionRect(&sofar, &r);
  }
  band.InflateRect(10, 5);
  memory.FillSolidRect(&band, kCommandBand);

  CPen pen(PS_SOLID, 1, kKeyPen);
  CBrush keyBrush(kKeyFill);
  CBrush okBrush(kKeyFillOkCancel);
  CPen* oldPen = memory.SelectObject(&pen);
  CBrush* oldBrush = memory.SelectObject(&keyBrush);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(kWhite);
  for (int i = 0; i < count; ++i) {
    const CString label = HotKeyLabel(m_keypadLayout, i);
    CRect r = GetKeyRect(i);
    memory.SelectObject(label == u"确定" || label == u"取消" ? &okBrush : &keyBrush);
    memory.RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
    memory.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  memory.SelectObject(oldBrush);
  memory.SelectObject(oldPen);

  memory.CopyTo(&paint, 0, bandTop, width, bandBottom - bandTop, 0, bandTop);
  m_pressedKey = -1;
}

HBRUSH CHotKDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (wnd != nullptr && wnd->GetDlgCtrlID() == static_cast<int>(IDC_HOTK_PROMPT) && dc != nullptr) {
    dc->SetTextColor(kWhite);
    dc->SetBkColor(kBlack);
    return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CHotKDlg::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  if (m_pressedKey >= 0) {
    InvertKey(m_pressedKey);
    m_pressedKey = -1;
  }
  m_editCode.SetFocus();
  const int count = HotKeyCount(m_keypadLayout);
  for (int i = 0; i < count; ++i) {
    const RECT r = GetKeyRect(i);
    if (!::PtInRect(&r, point)) continue;
    m_pressedKey = i;
    OnKeyPressed(i);
    InvertKey(i);
    break;
  }
  HitTestButtonBars(this, point.x, point.y, m_showBack, TRUE);
}

void CHotKDlg::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  if (m_pressedKey < 0) {
    HitTestButtonBars(this, point.x, point.y, m_showBack, FALSE);
    return;
  }
  InvertKey(m_pressedKey);
  m_pressedKey = -1;
}

void CHotKDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_layoutDone) return;
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  if (screen == m_screenWidth) return;
  m_screenWidth = screen;
  GetClientRect(&m_clientRect);
  HideShellBars(m_hWnd);
}

void CHotKDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
  HideShellBars(m_hWnd);
}

void CHotKDlg::OnDestroy() {
  CDialog::OnDestroy();
  GiveTickerBack();
}
