// CImageForm: the page form of picture pages (type 18). The page's data text is the symbol part
// of a "~" text whose bytes are a PNG file; the form writes them to a temporary file beside the
// skin, lets the shell load the picture from there, and shows it on white under the title bar.
// A picture larger than the view gets scroll bars; the arrow keys, the bars and finger drags
// move the view over it.
//
// The navigator creates it with new, sets m_pPage and m_pPageManager, runs DoModal, then copies
// m_pPendingAction, takes over m_pNextPage and deletes the form.
#pragma once

#include <vector>

#include "forms/page_form.h"
#include "platform/afx.h"

constexpr UINT IDD_IMAGE_FORM = 105;
constexpr UINT ID_IMAGE_HSCROLL = 7001;
constexpr UINT ID_IMAGE_VSCROLL = 7002;

// The rules of the image form, without a window.
namespace imageform {

constexpr int kBarThickness = 20;  // both scroll bars, and the room each range adds

// The PNG bytes of a picture page's data text (the "~" text without its "~"); empty when the
// text does not decode.
std::vector<unsigned char> DecodeImageData(const CUtf8String& data);

// The temporary picture file in the image folder: one separator between folder and name.
CString TempImagePath(const CString& imageFolder);

enum class LoadResult { Loaded, CannotCreate, NotAPicture };
// Writes the bytes to the temporary file in the image folder, loads it as a picture and removes
// the file again, whatever happened on the way. *picture is the loaded bitmap (the caller's) or
// null.
LoadResult LoadPicture(const CString& imageFolder, const std::vector<unsigned char>& bytes, HBITMAP* picture);

// What the scroll bars look like for a picture in a client area.
struct Metrics {
  int clientWidth = 0;
  int clientHeight = 0;
  int titleBarHeight = 0;
  int bottomBarHeight = 0;
  int buttonBarHeight = 0;  // 0 without actions
  int pictureWidth = 0;
  int pictureHeight = 0;
};
struct ScrollLayout {
  bool horizontal = false;  // the picture is wider than the client area
  int hMax = 0;             // the range is 0..hMax
  RECT hBar{};
  bool vertical = false;    // the picture is higher than the room between the bars
  int vMax = 0;
  RECT vBar{};
};
ScrollLayout LayoutScroll(const Metrics& m);

// The view: below the title bar, above the button and bottom bars and beside the scroll bars.
RECT ViewRect(const Metrics& m, bool horizontalBar, bool verticalBar);

// Where the picture's top-left corner lands in the view: centred when it is smaller than the
// view both ways, else at minus the scroll positions.
POINT PictureOrigin(int viewWidth, int viewHeight, int pictureWidth, int pictureHeight, int hPos, int vPos);

// The position after a scroll-bar code (SB_*) with the thumb's position for SB_THUMBPOSITION.
int ScrollPosition(UINT code, int thumb, int pos, int minPos, int maxPos);

// A drag moves on its dominant axis only: the smaller of the two movements becomes 0 (a tie
// keeps the horizontal one).
POINT DragMovement(int dx, int dy);

}  // namespace imageform

class CImageForm : public CPageForm {
  DECLARE_DYNAMIC(CImageForm)

 public:
  explicit CImageForm(CWnd* parent = nullptr);
  ~CImageForm() override;

  CBitmap m_picture;  // empty when no picture was loaded
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
  BOOL m_initialised = FALSE;
  int m_hMin = 0, m_hMax = 0, m_hPos = 0, m_hStep = 1;
  int m_vMin = 0, m_vMax = 0, m_vPos = 0, m_vStep = 1;
  CPoint m_penPoint;
  CScrollBar m_hBar;  // 7001, created when needed
  CScrollBar m_vBar;  // 7002, created when needed

  // Places the scroll bars for the picture in the client area (both positions back to 0).
  void LayoutScrollBars();
  // Draws the view: the picture at the scroll positions, on white.
  void BlitVisible();
  BOOL HasHorizontalBar() const;
  BOOL HasVerticalBar() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int ButtonBarBottom() const override;

  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  imageform::Metrics CurrentMetrics() const;
  void LoadPagePicture();
  // A scroll code of one of the bars: its position, the bar and the view follow.
  void ScrollOneBar(CScrollBar& bar, int& pos, int minPos, int maxPos, UINT code, UINT thumb);
  // Moves a bar's position by delta within its range; TRUE when it moved.
  BOOL MoveBar(CScrollBar& bar, int& pos, int minPos, int maxPos, int delta);
};
