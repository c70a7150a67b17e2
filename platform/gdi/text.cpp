// Text: FreeType over the WenQuanYi font (every face name maps to it), a glyph cache per
// realised size, line breaking and DrawText / ExtTextOut / GetTextExtentPoint32.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/text_layout.h"
#include "platform/unicode.h"

namespace quilla::gdi {

struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position
  int top = 0;   // above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // 0..255, rows × width
};

class RealFont {
 public:
  // The face is shared by every realised size; each has a size object of its own.
  // The cell (ascent, descent) comes with the em; the glyphs are scaled to the em.
  RealFont(FT_Face face, int em, int ascent, int descent, int xPixels, bool bold) : bold_(bold) {
    metrics_.height = ascent + descent;
    metrics_.ascent = ascent;
    metrics_.descent = descent;
    metrics_.internalLeading = std::max(0, metrics_.height - em);
    metrics_.aveWidth = std::max(1, (xPixels + 1) / 2);
    metrics_.maxWidth = std::max(1, xPixels);
    xPixels_ = xPixels;
    if (face != nullptr && FT_New_Size(face, &size_) == 0) {
      face_ = face;
      FT_Activate_Size(size_);
      FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(xPixels) * 64, static_cast<FT_F26Dot6>(em) * 64, 72, 72);
    }
  }
  ~RealFont() {
    if (size_ != nullptr) FT_Done_Size(size_);
  }
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;

  const FontMetrics& metrics() const { return metrics_; }

  const Glyph& Get(char32_t ch) {
    auto it = cache_.find(ch);
    if (it != cache_.end()) return it->second;
    Glyph g = Load(ch);
    return cache_.emplace(ch, std::move(g)).first->second;
  }

 private:
  static bool IsWide(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) || (ch >= 0xAC00 && ch <= 0xD7A3) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
           (ch >= 0xFFE0 && ch <= 0xFFE6) || ch >= 0x20000;
  }

  Glyph Load(char32_t ch) {
    Glyph g;
    const int fallback = IsWide(ch) ? xPixels_ : std::max(1, xPixels_ / 2);
    if (ch == u'\r' || ch == u'\n') return g;
    if (face_ == nullptr) {
      g.advance = fallback;
      return g;
    }
    FT_Activate_Size(size_);
    const FT_UInt index = FT_Get_Char_Index(face_, ch);
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) {
      g.advance = fallback;
      return g;
    }
    FT_GlyphSlot slot = face_->glyph;
    if (bold_) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
      g.advance = fallback;
      return g;
    }
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (g.advance <= 0 && ch >= 0x20) g.advance = fallback;  // no glyph measures 0 wide
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    if (g.width <= 0 || g.rows <= 0 || bm.buffer == nullptr) {
      g.width = g.rows = 0;
      return g;
    }
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
    const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        unsigned v;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = ((row[x >> 3] >> (7 - (x & 7))) & 1u) ? 255u : 0u;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) v = std::min(255u, static_cast<unsigned>(row[x]) * 255u / static_cast<unsigned>(levels));
        else v = 0;
        g.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(v);
      }
    }
    return g;
  }

  FT_Face face_ = nullptr;
  FT_Size size_ = nullptr;
  int xPixels_ = 0;
  bool bold_;
  FontMetrics metrics_;
  std::unordered_map<char32_t, Glyph> cache_;
};

namespace {

struct FontFile {
  std::string path;
  int faceIndex = 0;
};

// The WenQuanYi font, found at run time: Zen Hei's "Sharp" face carries bitmap strikes that
// are crisp at 12-16 px; Micro Hei is the second choice.
FontFile FindFontFile() {
  const std::pair<const char*, int> names[] = {{"wqy-zenhei.ttc", 2}, {"wqy-microhei.ttc", 0}};
  const char* dirs[] = {"/usr/share/fonts/truetype/wqy", "/usr/share/fonts", "/usr/local/share/fonts"};
  std::error_code ec;
  for (const auto& [name, index] : names) {
    for (const char* dir : dirs) {
      std::filesystem::path direct = std::filesystem::path(dir) / name;
      if (std::filesystem::is_regular_file(direct, ec)) return FontFile{direct.string(), index};
    }
    for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
      if (!std::filesystem::is_directory(dir, ec)) continue;
      for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == name) return FontFile{it->path().string(), index};
      }
    }
  }
  return FontFile{};
}

// The font file is read through a stream of its own (pread on one descriptor), not mapped:
// FreeType keeps the few tables it needs in memory (character map, glyph locations, the bitmap
// strikes' index) and reads each glyph once, when it is first drawn. A mapping of the 16 MB
// file would instead bring into the process the pages around every glyph it touched, several
// megabytes for one screen of Chinese text. FreeType reads a glyph's metrics two bytes at a
// time, so small reads are served from a few cached blocks of the file.
class FontStream {
 public:
  // A new stream over the file (FreeType closes it with its face, or when opening fails).
  static FT_Stream Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) {
      ::close(fd);
      return nullptr;
    }
    auto* file = new FontStream(fd);
    file->stream_.size = static_cast<unsigned long>(info.st_size);
    file->stream_.descriptor.pointer = file;
    file->stream_.read = &Read;
    file->stream_.close = &Close;
    return &file->stream_;
  }

 private:
  static constexpr unsigned long kBlockSize = 4096;
  static constexpr int kBlocks = 32;
  struct Block {
    unsigned long start = 0;
    unsigned long size = 0;  // 0: empty
    unsigned long lastUse = 0;
    unsigned char bytes[kBlockSize];
  };

  explicit FontStream(int fd) : fd_(fd) {}
  static FontStream* Of(FT_Stream stream) { return static_cast<FontStream*>(stream->descriptor.pointer); }

  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: non-zero is an error
    return Of(stream)->ReadAt(offset, buffer, count);
  }
  static void Close(FT_Stream stream) { delete Of(stream); }
  ~FontStream() { ::close(fd_); }

  unsigned long ReadAt(unsigned long offset, unsigned char* buffer, unsigned long count) {
    const unsigned long start = offset - offset % kBlockSize;
    if (offset + count > start + kBlockSize) return ReadFile(offset, buffer, count);
    Block* block = nullptr;
    for (Block& b : blocks_) {
      if (b.size != 0 && b.start == start) block = &b;
    }
    if (block == nullptr) {
      block = &blocks_[0];
      for (Block& b : blocks_) {
        if (b.lastUse < block->lastUse) block = &b;
      }
      block->start = start;
      block->size = ReadFile(start, block->bytes, kBlockSize);
    }
    block->lastUse = ++uses_;
    if (offset >= start + block->size) return 0;
    const unsigned long n = std::min(count, start + block->size - offset);
    std::memcpy(buffer, block->bytes + (offset - start), n);
    return n;
  }

  unsigned long ReadFile(unsigned long offset, unsigned char* buffer, unsigned long count) const {
    unsigned long done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<unsigned long>(n);
    }
    return done;
  }

  FT_StreamRec stream_{};
  int fd_;
  unsigned long uses_ = 0;
  Block blocks_[kBlocks];
};

// The face's cell in font units: the extents above and below the baseline that a font is
// measured by (the OS/2 table's Windows ascent and descent), against the em.
struct Cell {
  long long em = 100, ascent = 84, descent = 16;  // no face: a cell without leading
};

// A realised size in pixels.
struct FontCell {
  int em = 0;
  int ascent = 0;
  int descent = 0;
};

struct FontLibrary {
  FT_Library library = nullptr;
  FontFile file;
  FT_Face face = nullptr;  // opened with the first font; every size shares it
  bool faceOpened = false;
  Cell cell;
  bool cellRead = false;
  std::map<std::tuple<int, int, int, int, bool>, std::unique_ptr<RealFont>> fonts;

  FontLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    file = FindFontFile();
  }

  FT_Face OpenFace(int index) {
    FT_Stream stream = FontStream::Open(file.path);
    if (stream == nullptr) return nullptr;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face opened = nullptr;
    return FT_Open_Face(library, &args, index, &opened) == 0 ? opened : nullptr;
  }

  FT_Face Face() {
    if (!faceOpened) {
      faceOpened = true;
      if (library != nullptr && !file.path.empty()) {
        face = OpenFace(file.faceIndex);
        if (face == nullptr && file.faceIndex != 0) face = OpenFace(0);
      }
    }
    return face;
  }

  const Cell& FaceCell() {
    if (!cellRead) {
      cellRead = true;
      if (FT_Face f = Face(); f != nullptr && f->units_per_EM > 0) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        long long a = os2 != nullptr ? os2->usWinAscent : f->ascender;
        long long d = os2 != nullptr ? os2->usWinDescent : -static_cast<long long>(f->descender);
        if (a > 0 && d >= 0) cell = Cell{f->units_per_EM, a, d};
      }
    }
    return cell;
  }

  RealFont* Get(int em, int ascent, int descent, int xPixels, bool bold) {
    auto key = std::make_tuple(em, ascent, descent, xPixels, bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    auto font = std::make_unique<RealFont>(Face(), em, ascent, descent, xPixels, bold);
    RealFont* raw = font.get();
    fonts.emplace(key, std::move(font));
    return raw;
  }
};

FontLibrary& Library() {
  static auto* lib = new FontLibrary();
  return *lib;
}

char32_t Decode(const char16_t* s, int n, int& i) { return unicode::NextCodePoint(s, n, i); }

bool IsCjk(char32_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFFEF) || (ch >= 0x20000 && ch <= 0x3FFFF);
}
bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == 0x3000; }
bool IsLineEnd(char16_t ch) { return ch == u'\r' || ch == u'\n'; }

int Width(RealFont* f, const char16_t* s, int n) {
  int w = 0;
  for (int i = 0; i < n;) w += f->Get(Decode(s, n, i)).advance;
  return w;
}

thread_local std::uint64_t g_wrapAdvances = 0;

// A glyph's advance as the wrapping measures it (counted, so that tests can see the work).
int WrapAdvance(RealFont* f, char32_t ch) {
  ++g_wrapAdvances;
  return f->Get(ch).advance;
}

// Lines of one paragraph [begin, end) broken to width. Each unit (a run of blanks, one CJK
// character or a word) is measured only as far as the line has room for it, so a word much
// longer than the line costs its length once, not once per line.
void WrapParagraph(RealFont* f, const char16_t* s, int begin, int end, int width, std::vector<TextLine>& out) {
  if (begin == end) {
    out.push_back(TextLine{begin, 0, end, 0});
    return;
  }
  int i = begin;
  while (i < end) {
    const int lineStart = i;
    int cur = 0;              // width up to i, trailing blanks included
    int contentEnd = i;       // end of the last non-blank unit on the line
    int contentWidth = 0;
    bool broke = false;
    while (i < end) {
      int j = i;
      if (IsBlank(s[j])) {
        while (j < end && IsBlank(s[j])) cur += WrapAdvance(f, Decode(s, end, j));
        i = j;
        continue;
      }
      // The unit's width, measured until it is known not to fit: when it fits, j is its end;
      // otherwise j is where the measuring stopped.
      const int room = width - cur;
      const char32_t first = Decode(s, end, j);
      int unitWidth = WrapAdvance(f, first);
      if (!IsCjk(first)) {
        while (j < end && !IsBlank(s[j]) && unitWidth <= room) {
          int m = j;
          const char32_t c = Decode(s, end, m);
          if (IsCjk(c)) break;
          unitWidth += WrapAdvance(f, c);
          j = m;
        }
      }
      if (unitWidth <= room) {
        cur += unitWidth;
        contentWidth = cur;
        contentEnd = j;
        i = j;
        continue;
      }
      if (contentEnd > lineStart) {
        broke = true;  // the unit goes to the next line
        break;
      }
      // A unit wider than the line on a line without content: break inside it, keeping at
      // least one character on the line. The break comes at or before j.
      int m = i;
      int w = cur;
      while (m < j) {
        int n = m;
        const int a = WrapAdvance(f, Decode(s, end, n));
        if (w + a > width && m > i) break;
        w += a;
        m = n;
        if (w > width) break;
      }
      contentEnd = m;
      contentWidth = w;
      i = m;
      broke = true;
      break;
    }
    out.push_back(TextLine{lineStart, contentEnd - lineStart, 0, contentWidth});
    // Blanks where the line broke are dropped.
    if (broke)
      while (i < end && IsBlank(s[i])) ++i;
    out.back().next = i;
    if (!broke) break;
  }
}

std::vector<TextLine> Layout(RealFont* f, const char16_t* s, int n, int width, bool wordBreak, bool singleLine) {
  std::vector<TextLine> lines;
  if (singleLine) {  // one line, even when empty
    n = std::max(n, 0);
    lines.push_back(TextLine{0, n, n, Width(f, s, n)});
    return lines;
  }
  if (n <= 0) return lines;
  int i = 0;
  while (i < n) {
    int e = i;
    while (e < n && !IsLineEnd(s[e])) ++e;
    int next = e;
    if (next < n) {
      if (s[next] == u'\r' && next + 1 < n && s[next + 1] == u'\n') next += 2;
      else next += 1;
    }
    if (wordBreak) {
      WrapParagraph(f, s, i, e, width, lines);
    } else {
      lines.push_back(TextLine{i, e - i, next, Width(f, s + i, e - i)});
    }
    lines.back().next = next;
    i = next;
  }
  return lines;
}

RealFont* FontOf(DeviceContext* dc) {
  static FontObject fallback;
  return Realize(dc != nullptr && dc->font != nullptr ? dc->font : &fallback);
}

int Length(LPCWSTR text, int length) {
  if (text == nullptr) return 0;
  if (length >= 0) return length;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The coverages of the last text colour over the last opaque background, kept for the next line.
const CoverageTable& TableFor(std::uint32_t colour, std::uint32_t background) {
  thread_local std::optional<CoverageTable> last;
  if (!last || last->colour() != colour || last->background() != background) last.emplace(colour, background);
  return *last;
}

// One glyph's coverage drawn in colour over the rows of the target inside [l, r) x [t, b).
template <typename Over>
void PaintCoverage(const Target& target, const Glyph& g, long long gx, long long gy, long long l, long long r,
                   long long t, long long b, std::uint32_t colour, const Over& over) {
  for (long long yy = t; yy < b; ++yy) {
    std::uint32_t* row = target.Row(static_cast<int>(yy));
    const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(yy - gy) * static_cast<std::size_t>(g.width);
    for (long long xx = l; xx < r; ++xx) {
      const unsigned a = cov[xx - gx];
      if (a == 0) continue;
      row[xx] = a == 255 ? colour : over(row[xx], a);
    }
  }
}

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// One line of text with its cell's top-left at (x, y) in device coordinates.
void DrawLineText(DeviceContext& dc, Painter& p, RealFont* f, const char16_t* s, int n, long long x, long long y,
                  const Rect& clip, const std::vector<int>* underline, int underlineBase, const int* dx) {
  const FontMetrics& m = f->metrics();
  const std::uint32_t fg = ToRgb(dc.textColor);
  const long long width = [&] {
    if (dx == nullptr) return static_cast<long long>(Width(f, s, n));
    long long w = 0;
    for (int i = 0; i < n; ++i) w += dx[i];
    return w;
  }();
  if (dc.bkMode == OPAQUE) {
    Rect cell{ClampCoord(x), ClampCoord(y), ClampCoord(x + width), ClampCoord(y + m.height)};
    p.Fill(Intersect(cell, clip), ToRgb(dc.bkColor));
  }
  const long long baseline = y + m.ascent;
  // On its own opaque cell a glyph mostly meets the cell's background: those mixes are looked up.
  const CoverageTable* table = dc.bkMode == OPAQUE ? &TableFor(fg, ToRgb(dc.bkColor)) : nullptr;
  long long pen = x;
  for (int i = 0; i < n;) {
    const int at = i;
    const char32_t ch = Decode(s, n, i);
    const Glyph& g = f->Get(ch);
    const long long advance = dx != nullptr ? dx[at] : g.advance;
    if (g.width > 0 && pen + g.left < clip.right && pen + g.left + g.width > clip.left) {
      const long long gx = pen + g.left, gy = baseline - g.top;
      for (const Rect& c0 : p.clip()) {
        const Rect c = Intersect(c0, clip);
        const long long l = std::max<long long>(gx, c.left), r = std::min<long long>(gx + g.width, c.right);
        const long long t = std::max<long long>(gy, c.top), b = std::min<long long>(gy + g.rows, c.bottom);
        if (table != nullptr)
          PaintCoverage(p.target(), g, gx, gy, l, r, t, b, fg,
                        [table](std::uint32_t d, unsigned a) { return table->Over(d, a); });
        else
          PaintCoverage(p.target(), g, gx, gy, l, r, t, b, fg,
                        [fg](std::uint32_t d, unsigned a) { return BlendOver(fg, d, a); });
      }
    }
    // The underlined positions are in ascending order.
    if (underline != nullptr && std::binary_search(underline->begin(), underline->end(), underlineBase + at)) {
      Rect u{ClampCoord(pen), ClampCoord(baseline + 1), ClampCoord(pen + advance), ClampCoord(baseline + 2)};
      p.Fill(Intersect(u, clip), fg);
    }
    pen += advance;
  }
  if (dc.font != nullptr && (dc.font->log.lfUnderline || dc.font->log.lfStrikeOut)) {
    if (dc.font->log.lfUnderline)
      p.Fill(Intersect(Rect{ClampCoord(x), ClampCoord(baseline + 1), ClampCoord(x + width), ClampCoord(baseline + 2)}, clip), fg);
    if (dc.font->log.lfStrikeOut) {
      const long long sy = baseline - m.ascent / 3;
      p.Fill(Intersect(Rect{ClampCoord(x), ClampCoord(sy), ClampCoord(x + width), ClampCoord(sy + 1)}, clip), fg);
    }
  }
}

// A LOGFONT height realised in the face: positive, the cell height (ascent plus descent, the
// internal leading included); negative, the character height (the em); 0, the default size.
FontCell CellOf(long lfHeight, const Cell& face) {
  const long long unitsPerEm = face.em, ascentUnits = face.ascent, descentUnits = face.descent;
  const long long units = ascentUnits + descentUnits;
  const auto scale = [](long long v, long long num, long long den) { return (v * num + den / 2) / den; };
  FontCell c;
  if (lfHeight > 0) {
    // The cell height: the em is what remains without the internal leading.
    const long long h = std::clamp<long long>(lfHeight, 1, scale(512, units, unitsPerEm));
    c.em = static_cast<int>(std::clamp<long long>(scale(h, unitsPerEm, units), 1, 512));
    c.ascent = static_cast<int>(scale(h, ascentUnits, units));
    c.descent = static_cast<int>(h - c.ascent);
  } else {
    // The character height (0: the default size); the cell adds the face's leading.
    long long em = lfHeight < 0 ? -static_cast<long long>(lfHeight) : (9LL * ScreenDpi() + 36) / 72;
    em = std::clamp<long long>(em, 1, 512);
    c.em = static_cast<int>(em);
    c.ascent = static_cast<int>(std::max<long long>(1, scale(em, ascentUnits, unitsPerEm)));
    c.descent = static_cast<int>(scale(em, descentUnits, unitsPerEm));
  }
  return c;
}

constexpr Rect kNoClip{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

}  // namespace

RealFont* Realize(const FontObject* font) {
  const LOGFONT& lf = font->log;
  const FontCell c = CellOf(lf.lfHeight, Library().FaceCell());
  long long x = lf.lfWidth > 0 ? 2LL * lf.lfWidth : c.em;
  x = std::clamp<long long>(x, 1, 1024);
  return Library().Get(c.em, c.ascent, c.descent, static_cast<int>(x), lf.lfWeight >= FW_SEMIBOLD);
}

FontMetrics Metrics(RealFont* font) { return font->metrics(); }
int Advance(RealFont* font, char32_t ch) { return font->Get(ch).advance; }

std::vector<TextLine> LayoutText(HDC handle, std::u16string_view text, int width, bool wordBreak, bool singleLine) {
  RealFont* f = FontOf(LookupDC(handle));
  return Layout(f, text.data(), static_cast<int>(text.size()), width, wordBreak, singleLine);
}

int LineHeight(HDC handle) { return FontOf(LookupDC(handle))->metrics().height; }

std::uint64_t WrapAdvanceCount() { return g_wrapAdvances; }

}  // namespace quilla::gdi

using namespace quilla::gdi;

int DrawText(HDC handle, LPCWSTR text, int length, RECT* rect, UINT format) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || rect == nullptr) return 0;
  const int n0 = Length(text, length);
  // Prefix characters: "&x" underlines x, "&&" is one "&".
  std::u16string s;
  std::vector<int> underline;
  if ((format & DT_NOPREFIX) == 0) {
    s.reserve(static_cast<std::size_t>(n0));
    for (int i = 0; i < n0; ++i) {
      if (text[i] == u'&') {
        if (i + 1 < n0 && text[i + 1] == u'&') {
          s += u'&';
          ++i;
        } else if (i + 1 < n0) {
          underline.push_back(static_cast<int>(s.size()));
        }
        continue;
      }
      s += text[i];
    }
  } else if (n0 > 0) {
    s.assign(text, static_cast<std::size_t>(n0));
  }
  RealFont* f = FontOf(dc);
  const int lineHeight = f->metrics().height;
  const bool single = (format & DT_SINGLELINE) != 0;
  const bool wrap = !single && (format & DT_WORDBREAK) != 0;
  const long long rectWidth = static_cast<long long>(rect->right) - rect->left;
  const int wrapWidth = static_cast<int>(std::clamp<long long>(rectWidth, 0, 1 << 28));
  const std::vector<TextLine> lines = Layout(f, s.data(), static_cast<int>(s.size()), wrapWidth, wrap, single);
  const long long total = static_cast<long long>(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    rect->right = ClampCoord(static_cast<long long>(rect->left) + widest);
    rect->bottom = ClampCoord(static_cast<long long>(rect->top) + total);
    return static_cast<int>(std::min<long long>(total, 1 << 28));
  }
  if (lines.empty()) return 0;
  long long y = rect->top;
  if (single && (format & DT_VCENTER)) y = rect->top + (static_cast<long long>(rect->bottom) - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = static_cast<long long>(rect->bottom) - lineHeight;
  Painter p(*dc);
  if (!p.Empty()) {
    const long long ox = dc->origin.x, oy = dc->origin.y;
    Rect clip = (format & DT_NOCLIP) ? kNoClip
                                     : Rect{ClampCoord(rect->left + ox), ClampCoord(rect->top + oy),
                                            ClampCoord(rect->right + ox), ClampCoord(rect->bottom + oy)};
    long long ly = y;
    for (const TextLine& l : lines) {
      if (ly + oy >= p.bounds().bottom || ly + oy >= clip.bottom) break;
      if (ly + oy + lineHeight + f->metrics().height > p.bounds().top && ly + oy + 2LL * lineHeight > clip.top) {
        long long x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rectWidth - l.width) / 2;
        else if (format & DT_RIGHT) x = static_cast<long long>(rect->right) - l.width;
        DrawLineText(*dc, p, f, s.data() + l.start, l.length, x + ox, ly + oy, clip,
                     underline.empty() ? nullptr : &underline, l.start, nullptr);
      }
      ly += lineHeight;
    }
  }
  return static_cast<int>(std::min<long long>(y - rect->top + total, 1 << 28));
}

BOOL GetTextExtentPoint32(HDC handle, LPCWSTR text, int length, SIZE* size) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || size == nullptr || length < 0) return FALSE;
  RealFont* f = FontOf(dc);
  size->cx = text != nullptr ? Width(f, text, length) : 0;
  size->cy = f->metrics().height;
  return TRUE;
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int* dx) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr) return FALSE;
  Painter p(*dc);
  const long long ox = dc->origin.x, oy = dc->origin.y;
  Rect clip = kNoClip;
  if (rect != nullptr) {
    Rect r{ClampCoord(rect->left + ox), ClampCoord(rect->top + oy), ClampCoord(rect->right + ox),
           ClampCoord(rect->bottom + oy)};
    if (options & ETO_OPAQUE) p.Fill(r, ToRgb(dc->bkColor));
    if (options & ETO_CLIPPED) clip = r;
  }
  const int n = text != nullptr ? static_cast<int>(std::min<UINT>(length, 1u << 24)) : 0;
  if (n > 0 && !p.Empty())
    DrawLineText(*dc, p, FontOf(dc), text, n, static_cast<long long>(x) + ox, static_cast<long long>(y) + oy, clip,
                 nullptr, 0, dx);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int length) {
  if (length < 0) return FALSE;
  return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics) {
  DeviceContext* dc = LookupDC(handle);
  if (dc == nullptr || metrics == nullptr) return FALSE;
  const FontMetrics m = FontOf(dc)->metrics();
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  metrics->tmInternalLeading = m.internalLeading;
  metrics->tmExternalLeading = 0;
  metrics->tmAveCharWidth = m.aveWidth;
  metrics->tmMaxCharWidth = m.maxWidth;
  metrics->tmWeight = dc->font != nullptr ? dc->font->log.lfWeight : FW_NORMAL;
  return TRUE;
}
