// The canvas command interpreter, its colour syntax and the one-pixel frame routine.
#include "forms/canvas.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr COLORREF EMPTY_COLOUR = 0xF7E300;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Clamp(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// a + b kept inside the int range: server coordinates may be anything.
int Add(int a, int b) { return Clamp(static_cast<std::int64_t>(a) + b); }

// atoi over the bytes [p, p + n): blanks, one sign, digits; saturating.
int ReadNumber(const char* p, int n) {
  int i = 0;
  while (i < n && IsBlank(p[i])) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  std::int64_t v = 0;
  while (i < n && IsDigit(p[i])) {
    v = v * 10 + (p[i++] - '0');
    if (v > static_cast<std::int64_t>(INT_MAX) + 1) v = static_cast<std::int64_t>(INT_MAX) + 1;
  }
  return Clamp(negative ? -v : v);
}

// strtol base 16 over at most the two bytes of one colour pair.
int ReadHexPair(const char* p, int n) {
  int i = 0;
  while (i < n && IsBlank(p[i])) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int v = 0;
  while (i < n && HexValue(p[i]) >= 0) v = v * 16 + HexValue(p[i++]);
  return negative ? -v : v;
}

COLORREF ColourOf(const char* p, int n) {
  if (n <= 0) return EMPTY_COLOUR;
  if (p[0] != '#') return static_cast<COLORREF>(ReadNumber(p, n));
  int channel[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const int first = 1 + 2 * k;
    if (first >= n) break;  // this pair and the next lie past the end
    channel[k] = ReadHexPair(p + first, n - first < 2 ? n - first : 2);
  }
  return RGB(static_cast<BYTE>(channel[0]), static_cast<BYTE>(channel[1]), static_cast<BYTE>(channel[2]));
}

// Reads the fields of one command from a position in the text; every read moves past its
// delimiter, so a command always consumes at least its letter and delimiters.
class FieldReader {
 public:
  FieldReader(const char* text, int length, int pos) : text_(text), length_(length), pos_(pos) {}

  int Position() const { return pos_; }
  bool AtDigit() const { return pos_ < length_ && IsDigit(text_[pos_]); }

  // The next field, ended by delim; false (and nothing consumed) when the rest has none.
  bool Field(char delim, const char** begin, int* size) {
    if (pos_ >= length_) return false;
    const void* hit = std::memchr(text_ + pos_, delim, static_cast<size_t>(length_ - pos_));
    if (hit == nullptr) return false;
    const int end = static_cast<int>(static_cast<const char*>(hit) - text_);
    *begin = text_ + pos_;
    *size = end - pos_;
    pos_ = end + 1;
    return true;
  }
  bool Number(char delim, int* value) {
    const char* begin = nullptr;
    int size = 0;
    if (!Field(delim, &begin, &size)) return false;
    *value = ReadNumber(begin, size);
    return true;
  }
  // n numbers, the first n - 1 ended by "," and the last by ";".
  bool Numbers(int* values, int n) {
    for (int i = 0; i < n; ++i) {
      if (!Number(i + 1 < n ? ',' : ';', &values[i])) return false;
    }
    return true;
  }
  bool Point(POINT* p) {
    int v[2];
    if (!Numbers(v, 2)) return false;
    p->x = v[0];
    p->y = v[1];
    return true;
  }

 private:
  const char* text_;
  int length_;
  int pos_;
};

// The pen and brush of one command, selected into the DC for its life.
class CommandTools {
 public:
  CommandTools(CDC* dc, COLORREF colour) : dc_(dc), pen_(PS_SOLID, 1, colour), brush_(colour) {
    oldPen_ = dc_->SelectObject(&pen_);
    oldBrush_ = dc_->SelectObject(&brush_);
    dc_->SetTextColor(colour);
  }
  ~CommandTools() {
    dc_->SelectObject(oldPen_);
    dc_->SelectObject(oldBrush_);
  }
  CommandTools(const CommandTools&) = delete;
  CommandTools& operator=(const CommandTools&) = delete;

  CBrush* Brush() { return &brush_; }
  // Outline-only shapes draw with no brush.
  void Hollow() { dc_->SelectStockObject(NULL_BRUSH); }

 private:
  CDC* dc_;
  CPen pen_;
  CBrush brush_;
  CPen* oldPen_ = nullptr;
  CBrush* oldBrush_ = nullptr;
};

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// One command at the reader's position (just after its letter); false when the string ends
// here because a delimiter is missing.
bool RunCommand(CDC* dc, char letter, FieldReader& in) {
  if (letter == 'A') {
    int ignored = 0;
    return in.Number(';', &ignored);
  }
  const char* colourText = nullptr;
  int colourSize = 0;
  if (!in.Field(',', &colourText, &colourSize)) return false;
  const COLORREF colour = ColourOf(colourText, colourSize);

  int v[6];
  switch (letter) {
    case 'C': {
      const char* text = nullptr;
      int size = 0;
      if (!in.Field(',', &text, &size) || !in.Numbers(v, 4)) return false;
      CommandTools tools(dc, colour);
      const CRect r(v[0], v[3], v[1], v[2]);
      dc->FillRect(&r, tools.Brush());
      return true;
    }
    case 'E': {
      const char* text = nullptr;
      int size = 0;
      if (!in.Field(',', &text, &size) || !in.Numbers(v, 3)) return false;
      CommandTools tools(dc, colour);
      dc->SetBkMode(TRANSPARENT);
      CRect r(v[0], Add(v[1], -10), Add(v[0], 150), Add(v[1], 15));
      const CString wide = CUtf8String(CStringA(text, size)).ToWide();
      dc->DrawText(wide, &r, DT_SINGLELINE | DT_BOTTOM);
      return true;
    }
    case 'L': {
      POINT p;
      if (!in.Point(&p)) return false;
      CommandTools tools(dc, colour);
      Line(dc, p.x, p.y, Add(p.x, 1), p.y);
      while (in.AtDigit()) {
        POINT next;
        if (!in.Point(&next)) return false;
        Line(dc, p.x, p.y, next.x, next.y);
        p = next;
      }
      return true;
    }
    case 'H': {
      if (!in.Numbers(v, 2)) return false;
      const int base = v[0];
      const bool vertical = v[1] == 0;
      CommandTools tools(dc, colour);
      while (in.AtDigit()) {
        POINT p;
        if (!in.Point(&p)) return false;
        if (vertical) {
          Line(dc, p.x, base, p.x, p.y);
        } else {
          Line(dc, base, p.y, p.x, p.y);
        }
      }
      return true;
    }
    case 'O':
    case 'P': {
      if (!in.Numbers(v, 6)) return false;
      CommandTools tools(dc, colour);
      if (letter == 'P') tools.Hollow();
      dc->RoundRect(v[0], v[1], Add(v[0], v[2]), Add(v[1], v[3]), v[4], v[5]);
      return true;
    }
    case 'B': {
      if (!in.Numbers(v, 4)) return false;
      CommandTools tools(dc, colour);
      const CRect r(v[0], v[1], Add(v[0], v[2]), Add(v[1], v[3]));
      DrawFrameRect(dc, &r, tools.Brush());
      dc->FillRect(&r, tools.Brush());
      return true;
    }
    case 'G': {
      if (!in.Numbers(v, 4)) return false;
      CommandTools tools(dc, colour);
      Line(dc, v[0], v[1], v[2], v[3]);
      return true;
    }
    case 'M':
    case 'N': {
      if (!in.Numbers(v, 4)) return false;
      CommandTools tools(dc, colour);
      if (letter == 'N') tools.Hollow();
      dc->Ellipse(v[0], v[1], Add(v[0], v[2]), Add(v[1], v[3]));
      return true;
    }
    default: {
      // An unknown command: its four fields are read and nothing is drawn.
      if (!in.Numbers(v, 4)) return false;
      CommandTools tools(dc, colour);
      return true;
    }
  }
}

}  // namespace

COLORREF ParseColor(const CUtf8String& text) { return ColourOf(text.GetString(), text.GetLength()); }

BOOL DrawFrameRect(CDC* dc, LPCRECT rect, CBrush* brush) {
  if (dc == nullptr || rect == nullptr || brush == nullptr) return FALSE;
  const HDC hdc = dc->GetSafeHdc();
  const HBRUSH hbrush = static_cast<HBRUSH>(*brush);
  RECT strips[4];
  const BOOL made = ::SetRect(&strips[0], rect->left, rect->top, rect->right, Add(rect->top, 1)) &&
                    ::SetRect(&strips[1], Add(rect->right, -1), rect->top, rect->right, rect->bottom) &&
                    ::SetRect(&strips[2], rect->left, Add(rect->bottom, -1), rect->right, rect->bottom) &&
                    ::SetRect(&strips[3], rect->left, rect->top, Add(rect->left, 1), rect->bottom);
  if (!made) return FALSE;
  BOOL result = FALSE;
  for (const RECT& strip : strips) {
    result = ::FillRect(hdc, &strip, hbrush) != 0 ? TRUE : FALSE;
    if (!result) return FALSE;
  }
  return result;
}

namespace canvas {

void RunCommands(CDC* dc, const char* text, int length) {
  if (dc == nullptr || text == nullptr) return;
  int pos = 0;
  while (pos < length) {
    const char letter = text[pos];
    FieldReader in(text, length, pos + 1);
    if (!RunCommand(dc, letter, in)) return;
    pos = in.Position();
  }
}

Scope::Scope(CDC* target, CMemoryDC* canvas, int width, int height) : canvas_(canvas) {
  if (target == nullptr || width <= 0 || height <= 0) return;
  if (canvas_->IsOpen() || !canvas_->Create(target, width, height)) return;
  canvas_->PatBlt(0, 0, width, height, BLACKNESS);
  open_ = true;
}

Scope::~Scope() {
  if (open_) canvas_->Release();
}

void PaintRecord(CDC* target, CMemoryDC* canvas, int width, int height, int top, int copyHeight,
                 const CUtf8String& commands) {
  Scope scope(target, canvas, width, height);
  if (!scope.IsOpen()) return;
  if (!commands.IsEmpty()) RunCommands(canvas, commands);
  canvas->CopyTo(target, 0, top, width, copyHeight);
}

CSize SingleLineSize(CDC* dc, const CString& text) {
  CRect r(0, 0, 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Size();
}

int WrappedHeight(CDC* dc, const CString& text, int width, UINT flags) {
  if (text.IsEmpty()) return 0;
  CRect r(0, 0, width > 0 ? width : 0, 0);
  dc->DrawText(text, &r, DT_CALCRECT | DT_WORDBREAK | flags);
  return r.Height();
}

}  // namespace canvas
