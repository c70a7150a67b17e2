// The list view as the link lists use it: one column, an image list setting the row height,
// selection by keys and taps, NM_CLICK and NM_RETURN, item positions, scrolling.
#include "tests/platform/controls/controls_fixture.h"

namespace ctltest {
namespace {

using ListViewTest = ControlsTest;

constexpr DWORD kLinkList = 0x5000E001;    // with LVS_NOSCROLL
constexpr DWORD kScrolling = 0x5000C001;

struct List {
  CListCtrl list;
  CImageList images;
  CBitmap icon;
};

void Fill(CWnd* parent, List& l, DWORD style, const CRect& rect, int count, int rowHeight) {
  ASSERT_TRUE(l.list.Create(style, rect, parent, 5500));
  l.list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
  l.list.InsertColumn(0, u"", LVCFMT_LEFT, rect.Width());
  ASSERT_TRUE(l.images.Create(rowHeight, rowHeight, ILC_COLORDDB | ILC_MASK, 1, 1));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  ASSERT_TRUE(l.icon.CreateCompatibleBitmap(&dc, rowHeight, rowHeight));
  EXPECT_EQ(l.images.Add(&l.icon, nullptr), 0);
  l.list.SetImageList(&l.images, LVSIL_SMALL);
  for (int i = 0; i < count; ++i) {
    CString text;
    text.Format(u"link %d", i);
    l.list.InsertItem(LVIF_TEXT | LVIF_IMAGE, i, text, 0, 0, 0, 0);
  }
}

int Selected(const CListCtrl& list) { return static_cast<int>(list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

TEST_F(ListViewTest, RowsFollowTheImageListAndPositionsExtrapolatePastTheLastItem) {
  List l;
  Fill(&form, l, kLinkList, CRect(0, 40, 240, 240), 5, 24);
  EXPECT_EQ(l.list.GetItemCount(), 5);
  EXPECT_EQ(l.list.GetCountPerPage(), 200 / 24);
  for (int i : {0, 1, 4, 5, 12}) {
    POINT p{-1, -1};
    EXPECT_TRUE(l.list.GetItemPosition(i, &p));
    EXPECT_EQ(p.y, 24 * i) << i;
  }
  EXPECT_EQ(l.list.GetItemText(3, 0), CString(u"link 3"));
  EXPECT_EQ(Selected(l.list), -1);
  EXPECT_EQ(l.list.GetSelectionMark(), -1);
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndEnterSendsNmReturn) {
  List l;
  Fill(&form, l, kLinkList, CRect(0, 40, 240, 240), 4, 20);
  l.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.list.SetFocus();
  struct Case {
    UINT vk;
    int selected;
  } const cases[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}};
  for (const Case& c : cases) {
    Key(c.vk);
    Pump();
    EXPECT_EQ(Selected(l.list), c.selected);
    EXPECT_EQ(l.list.GetSelectionMark(), c.selected);
    EXPECT_EQ(l.list.GetNextItem(c.selected, LVNI_SELECTED), -1);  // one item only
  }
  form.seen.clear();
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(form.Count(WM_NOTIFY, NM_RETURN), 1);
  EXPECT_EQ(form.seen.back().from, 5500u);
  Shot("listview");
}

TEST_F(ListViewTest, TapSelectsTheRowAndSendsNmClick) {
  List l;
  Fill(&form, l, kLinkList, CRect(0, 40, 240, 240), 4, 20);
  struct Case {
    int y;
    int selected;
  } const cases[] = {{40 + 2 * 20 + 5, 2}, {40 + 0 * 20 + 19, 0}, {40 + 3 * 20, 3}, {40 + 150, 3}};  // below the rows: no change
  for (const Case& c : cases) {
    form.seen.clear();
    Tap(100, c.y);
    Pump();
    EXPECT_EQ(form.Count(WM_NOTIFY, NM_CLICK), 1) << c.y;
    EXPECT_EQ(Selected(l.list), c.selected) << c.y;
    EXPECT_EQ(l.list.GetSelectionMark(), c.selected);
  }
  EXPECT_EQ(::GetFocus(), l.list.m_hWnd);
}

class ListDialog : public CDialog {
 public:
  ListDialog() : CDialog(9105) {}
  int returns = 0, oks = 0;

 protected:
  void OnReturn(NMHDR*, LRESULT*) { ++returns; }
  void OnOK() override { ++oks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListDialog, CDialog)
ON_NOTIFY(NM_RETURN, 5500, &ListDialog::OnReturn)
END_MESSAGE_MAP()

TEST_F(ListViewTest, EnterInsideADialogReachesTheListNotOk) {
  quilla::win::DialogTemplate t;
  t.id = 9105;
  t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
  t.cx = 150;
  t.cy = 120;
  t.fontFace = u"System";
  t.fontPoints = 9;
  t.controls.push_back({u"SysListView32", u"", 5500, kLinkList & ~WS_CHILD, 0, 0, 0, 150, 100});
  quilla::win::RegisterDialogTemplate(t);
  ListDialog dialog;
  ASSERT_TRUE(dialog.Create(9105, &form));
  CWnd* list = dialog.GetDlgItem(5500);
  ASSERT_NE(list, nullptr);
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"only");
  list->SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  ::SetFocus(list->m_hWnd);
  // The pump runs the dialog manager: Enter stays with the list.
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(dialog.returns, 1);
  EXPECT_EQ(dialog.oks, 0);
  dialog.DestroyWindow();
}

TEST_F(ListViewTest, ScrollingListMovesItsItemsAndShowsABar) {
  List l;
  Fill(&form, l, kScrolling, CRect(0, 0, 240, 100), 12, 20);
  l.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.list.SetFocus();
  for (int i = 0; i < 7; ++i) Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Selected(l.list), 7);
  EXPECT_EQ(l.list.GetTopIndex(), 3);  // five rows a page: 7 is the last one shown
  POINT p{};
  l.list.GetItemPosition(7, &p);
  EXPECT_EQ(p.y, 80);
  Shot("listview_scrolling");
  // Without LVS_NOSCROLL the rows can move; with it they never do.
  List fixed;
  Fill(&form, fixed, kLinkList, CRect(0, 120, 240, 220), 12, 20);
  fixed.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  fixed.list.SetFocus();
  for (int i = 0; i < 7; ++i) Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Selected(fixed.list), 7);
  EXPECT_EQ(fixed.list.GetTopIndex(), 0);
}

// A list that paints its whole surface itself.
class OwnList : public CListCtrl {
 protected:
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(0, 200, 0));
  }
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnList, CListCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST_F(ListViewTest, SubclassPaintsEverythingButKeepsTheBehaviour) {
  OwnList list;
  ASSERT_TRUE(list.Create(kLinkList, CRect(0, 0, 240, 100), &form, 5500));
  list.InsertItem(0, u"a");
  list.InsertItem(1, u"b");
  Pump();
  EXPECT_EQ(Pixel(120, 50), 0x00C800u);
  Tap(120, list.GetCountPerPage() > 0 ? 1 : 1);
  Pump();
  EXPECT_EQ(Selected(list), 0);
  EXPECT_EQ(form.Count(WM_NOTIFY, NM_CLICK), 1);
}

}  // namespace
}  // namespace ctltest
