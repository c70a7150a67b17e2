#include "core/page_parser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/tilde_codec.h"

namespace {

// The scanner reads 16 bytes at a time: the document's storage holds that many more bytes
// after its end.
constexpr size_t kScanPadding = 16;

struct TagAlias {
  const char* longName;
  const char* shortName;
  int longLength;
};

constexpr TagAlias Alias(const char* longName, const char* shortName) {
  return TagAlias{longName, shortName, static_cast<int>(std::char_traits<char>::length(longName))};
}

constexpr TagAlias kTagAliases[36] = {
    Alias("varName", "a"),       Alias("varValue", "b"),     Alias("pageCode", "c"),
    Alias("pageTitle", "d"),     Alias("pageType", "e"),     Alias("pageVer", "f"),
    Alias("bufferType", "g"),    Alias("backType", "h"),     Alias("zvkAction", "i"),
    Alias("setVar", "j"),        Alias("shortLabel", "k"),   Alias("commandType", "l"),
    Alias("priority", "m"),      Alias("actionCode", "n"),   Alias("GetType", "o"),
    Alias("preType", "p"),       Alias("preText", "q"),      Alias("preTextName", "r"),
    Alias("preTextType", "s"),   Alias("preTextLen", "t"),   Alias("getVar", "u"),
    Alias("itemType", "v"),      Alias("itemText", "w"),     Alias("itemTextType", "x"),
    Alias("itemName", "y"),      Alias("itemValue", "z"),    Alias("itemLen", "a1"),
    Alias("formItem", "a2"),     Alias("listItem", "a3"),    Alias("drawData", "a4"),
    Alias("dataCode", "a5"),     Alias("dataID", "a6"),      Alias("refreshType", "a7"),
    Alias("refreshInter", "a8"), Alias("data", "a9"),        Alias("dataType", "a0"),
};

constexpr const char* kPlainNames[] = {
    "url", "enter", "at", "tl", "tm", "ct", "nt", "RFAction", "RFUrl", "mi", "sh", "sz", "sf",
    "pt", "hd", "ld", "rd", "a10", "mypack", "package", "type", "list", "canvas", "form", "page", "info",
};
constexpr int kAliasedTags = 36;
constexpr int kMaxTagLength = 12;  // the longest name of the tables

bool HasAlias(PageTag tag) { return static_cast<int>(tag) >= 1 && static_cast<int>(tag) <= kAliasedTags; }

// A name of 1 to kMaxTagLength bytes as a key: its bytes in two words and its length.
struct NameKey {
  std::uint64_t low;
  std::uint32_t high;
  int length;
};

constexpr NameKey KeyOfBytes(const char* p, int length) {
  NameKey key{0, 0, length};
  for (int i = 0; i < length && i < 8; ++i) key.low |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  for (int i = 8; i < length; ++i) key.high |= std::uint32_t{static_cast<unsigned char>(p[i])} << (8 * (i - 8));
  return key;
}

// The same key from two loads; p must have 16 readable bytes.
inline NameKey KeyOfPadded(const char* p, int length) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t low;
    std::uint32_t high;
    std::memcpy(&low, p, sizeof low);
    std::memcpy(&high, p + 8, sizeof high);
    low &= length >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    high = length <= 8 ? 0 : high & static_cast<std::uint32_t>((std::uint64_t{1} << (8 * (length - 8))) - 1);
    return NameKey{low, high, length};
  } else {
    return KeyOfBytes(p, length);
  }
}

constexpr unsigned Slot(const NameKey& key) {
  const std::uint64_t mixed = key.low ^ (std::uint64_t{key.high} << 29) ^ (std::uint64_t(key.length) << 58);
  return static_cast<unsigned>((mixed * 0x9E3779B97F4A7C15ull) >> 56);
}

struct ResolvedName {
  PageTag tag;
  bool shortName;
};

// Every name of the two tables by its key, in 256 slots with linear probing.
struct TagTable {
  struct Entry {
    NameKey key{0, 0, 0};
    ResolvedName name{PageTag::kOther, false};
  };
  Entry slots[256]{};

  constexpr TagTable() {
    for (int i = 0; i < kAliasedTags; ++i) {
      Put(kTagAliases[i].longName, static_cast<PageTag>(i + 1), false);
      Put(kTagAliases[i].shortName, static_cast<PageTag>(i + 1), true);
    }
    int next = kAliasedTags + 1;
    for (const char* name : kPlainNames) Put(name, static_cast<PageTag>(next++), false);
  }

  constexpr void Put(const char* text, PageTag tag, bool shortName) {
    const NameKey key = KeyOfBytes(text, static_cast<int>(std::char_traits<char>::length(text)));
    unsigned slot = Slot(key);
    while (slots[slot].key.length != 0) slot = (slot + 1) & 255;
    slots[slot] = Entry{key, ResolvedName{tag, shortName}};
  }

  ResolvedName Find(const NameKey& key) const {
    for (unsigned slot = Slot(key);; slot = (slot + 1) & 255) {
      const Entry& entry = slots[slot];
      if (entry.key.length == 0) return ResolvedName{PageTag::kOther, false};
      if (entry.key.low == key.low && entry.key.high == key.high && entry.key.length == key.length) return entry.name;
    }
  }
};
constexpr TagTable kTagTable;

ResolvedName ResolveName(const char* name, int length) {
  if (length < 1 || length > kMaxTagLength) return ResolvedName{PageTag::kOther, false};
  return kTagTable.Find(KeyOfBytes(name, length));
}

// The same for a name with 16 readable bytes.
inline ResolvedName ResolvePaddedName(const char* name, int length) {
  if (length > kMaxTagLength) return ResolvedName{PageTag::kOther, false};
  return kTagTable.Find(KeyOfPadded(name, length));
}

// The short name of a long name from the table, or null.
const char* FindAlias(const CUtf8String& longName) {
  const ResolvedName name = ResolveName(longName.GetString(), longName.GetLength());
  return HasAlias(name.tag) && !name.shortName ? kTagAliases[static_cast<int>(name.tag) - 1].shortName : nullptr;
}

std::string_view ViewOf(const CUtf8String& text) {
  return std::string_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

CPageNode* FirstTagged(const CPageNode* parent, PageTag tag, bool shortName) {
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    CPageNode* child = parent->GetChild(i);
    if (child && child->Tag() == tag && child->IsShortName() == shortName) return child;
  }
  return nullptr;
}

void AddTagged(const CPageNode* parent, PageTag tag, bool shortName, CItemArray* out) {
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    CPageNode* child = parent->GetChild(i);
    if (child && child->Tag() == tag && child->IsShortName() == shortName) out->Add(child);
  }
}

CPageNode* FindNamed(const CPageNode* parent, std::string_view name) {
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    CPageNode* child = parent->GetChild(i);
    if (child && child->Name() == name) return child;
  }
  return nullptr;
}

void AddNamed(const CPageNode* parent, std::string_view name, CItemArray* out) {
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    CPageNode* child = parent->GetChild(i);
    if (child && child->Name() == name) out->Add(child);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPageDocument: the storage of one tree

class CPageDocument {
 public:
  CPageDocument() = default;
  CPageDocument(const CPageDocument&) = delete;
  CPageDocument& operator=(const CPageDocument&) = delete;

  ~CPageDocument() {
    for (CPageNode* node : m_adopted) delete node;
    while (m_blocks) {
      Block* block = m_blocks;
      m_blocks = block->next;
      std::free(block);
    }
  }

  // The document: the pieces in a row, then one byte more for the scanner's stop mark. The
  // arena's first block follows the bytes, sized for the nodes a document of that length
  // usually holds.
  void Load(std::string_view head, std::string_view body, std::string_view tail) {
    const size_t size = head.size() + body.size() + tail.size();
    if (size > static_cast<size_t>(INT32_MAX) - 1) throw std::bad_alloc();
    const size_t dataSize = (size + 1 + kScanPadding + 7) & ~size_t{7};
    char* block = NewBlock(dataSize + std::max<size_t>(3 * size, 1024));
    m_data = block;
    m_next = block + dataSize;
    char* p = m_data;
    for (std::string_view piece : {head, body, tail}) {
      if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
      p += piece.size();
    }
    std::memset(p, 0, dataSize - size);
    const void* stop = std::memchr(m_data, 0xFF, size);
    m_length = stop ? static_cast<int>(static_cast<const char*>(stop) - m_data) : static_cast<int>(size);
    m_hasNul = std::memchr(m_data, 0, static_cast<size_t>(m_length)) != nullptr;
  }

  char* Data() const { return m_data; }
  int Length() const { return m_length; }
  bool HasNul() const { return m_hasNul; }

  // Storage for the tree, 8-byte aligned; it lives as long as the document.
  void* Allocate(size_t size) {
    size = (size + 7) & ~size_t{7};
    if (static_cast<size_t>(m_end - m_next) < size) {
      m_next = NewBlock(std::max(size, 2 * m_lastBlockSize));
    }
    void* p = m_next;
    m_next += size;
    return p;
  }

  const char* CopyBytes(const char* bytes, size_t length) {
    if (length == 0) return "";
    char* p = static_cast<char*>(Allocate(length));
    std::memcpy(p, bytes, length);
    return p;
  }

  // A node of its own taken into the tree: deleted with the document.
  void Adopt(CPageNode* node) { m_adopted.push_back(node); }

 private:
  struct Block {
    Block* next;
  };
  static constexpr size_t kHeader = (sizeof(Block) + 7) & ~size_t{7};

  // A block of at least size usable bytes; the allocation ends where the block does.
  char* NewBlock(size_t size) {
    void* raw = std::malloc(kHeader + size);
    if (!raw) throw std::bad_alloc();
    Block* block = static_cast<Block*>(raw);
    block->next = m_blocks;
    m_blocks = block;
    m_lastBlockSize = size;
    char* start = static_cast<char*>(raw) + kHeader;
    m_end = start + size;
    return start;
  }

  Block* m_blocks = nullptr;
  char* m_next = nullptr;
  char* m_end = nullptr;
  size_t m_lastBlockSize = 128;
  char* m_data = nullptr;
  int m_length = 0;
  bool m_hasNul = false;
  std::vector<CPageNode*> m_adopted;
};

// ---------------------------------------------------------------------------------------------
// CPageNode

CPageNode::CPageNode(const CUtf8String& nodeName) : m_document(new CPageDocument), m_ownsDocument(true) {
  m_nameLength = nodeName.GetLength();
  m_name = m_document->CopyBytes(nodeName.GetString(), static_cast<size_t>(m_nameLength));
  const ResolvedName name = ResolveName(m_name, m_nameLength);
  m_tag = name.tag;
  m_shortName = name.shortName;
}

CPageNode::~CPageNode() {
  if (m_ownsDocument) delete m_document;
}

CUtf8String CPageNode::GetName() const { return CUtf8String(CStringA(Name())); }

CUtf8String CPageNode::GetText() const { return TildeDecodeText(m_text, m_textLength); }

CPageNode* CPageNode::FindChild(PageTag tag) const {
  if (HasAlias(tag)) {
    if (CPageNode* child = FirstTagged(this, tag, true)) return child;
  }
  return FirstTagged(this, tag, false);
}

CPageNode* CPageNode::FindChild(const CUtf8String& longName) const {
  const ResolvedName name = ResolveName(longName.GetString(), longName.GetLength());
  if (name.tag == PageTag::kOther) return FindNamed(this, ViewOf(longName));
  // A short name asked for is only itself.
  return name.shortName ? FirstTagged(this, name.tag, true) : FindChild(name.tag);
}

CUtf8String CPageNode::GetChildText(PageTag tag) const {
  const CPageNode* child = FindChild(tag);
  if (!child || !child->m_leaf) return CUtf8String();
  return child->GetText();
}

CUtf8String CPageNode::GetChildText(const CUtf8String& longName) const {
  const CPageNode* child = FindChild(longName);
  if (!child || !child->m_leaf) return CUtf8String();
  return child->GetText();
}

std::string_view CPageNode::GetChildRawText(PageTag tag) const {
  const CPageNode* child = FindChild(tag);
  if (!child || !child->m_leaf) return {};
  return child->RawText();
}

CPageChildFields::CPageChildFields(const CPageNode* element) {
  const int count = element->GetChildCount();
  for (int i = 0; i < count; ++i) {
    const CPageNode* child = element->GetChild(i);
    if (!child) continue;
    const uint64_t bit = Bit(child->Tag());
    if (child->IsShortName()) {
      // The first short spelling wins over any long one.
      if ((m_foundShort & bit) != 0) continue;
      m_foundShort |= bit;
    } else if ((m_found & bit) != 0) {
      continue;  // a first long one, or a short one, is already there
    }
    m_found |= bit;
    m_child[static_cast<int>(child->Tag())] = child;
  }
}

CUtf8String CPageChildFields::Text(PageTag tag) const {
  const std::string_view raw = RawText(tag);
  return TildeDecodeText(raw.data(), static_cast<int>(raw.size()));
}

CItemArray* CPageNode::FindChildren(const CUtf8String& longName) const {
  if (m_childCount == 0) return nullptr;
  std::unique_ptr<CItemArray> found(new CItemArray);
  const ResolvedName name = ResolveName(longName.GetString(), longName.GetLength());
  if (name.tag == PageTag::kOther) {
    AddNamed(this, ViewOf(longName), found.get());
  } else {
    AddTagged(this, name.tag, name.shortName, found.get());
    if (!name.shortName && HasAlias(name.tag)) AddTagged(this, name.tag, true, found.get());
  }
  return found.release();
}

void CPageNode::SetText(const CUtf8String& value) {
  if (m_childCount > 0) return;
  m_textLength = value.GetLength();
  m_text = m_document->CopyBytes(value.GetString(), static_cast<size_t>(m_textLength));
  m_leaf = true;
}

void CPageNode::AddChild(CPageNode* child) {
  if (m_childCount == m_childCapacity) {
    const int capacity = m_childCapacity < 4 ? 4 : 2 * m_childCapacity;
    auto** grown = static_cast<CPageNode**>(m_document->Allocate(sizeof(CPageNode*) * static_cast<size_t>(capacity)));
    if (m_childCount > 0) std::memcpy(grown, m_children, sizeof(CPageNode*) * static_cast<size_t>(m_childCount));
    m_children = grown;
    m_childCapacity = capacity;
  }
  m_children[m_childCount++] = child;
  m_leaf = false;
  if (child && child->m_ownsDocument) m_document->Adopt(child);
}

CUtf8String GetTagAlias(const CUtf8String& longName) {
  const char* alias = FindAlias(longName);
  return alias ? CUtf8String(alias) : longName;
}

// ---------------------------------------------------------------------------------------------
// The tree builder: the scanner and the parse of one document

namespace {

// The scanner's steps, inlined into the parse loop.
#if defined(__GNUC__)
#define QUILLA_INLINE __attribute__((always_inline)) inline
#else
#define QUILLA_INLINE inline
#endif

// The byte after the data is a ">", so that a tag name scan stops there.
#if defined(__SSE2__)
// The offset of the first byte c at or after p (16 bytes at a time); the padding after the
// data makes every load safe, and the caller clips the result to the data.
inline const char* FindByte(const char* p, const char* end, char c) {
  const __m128i needle = _mm_set1_epi8(c);
  for (; p < end; p += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return end;
}

// The first blank or ">" at or after p; the ">" after the data ends every scan.
inline const char* FindNameEnd(const char* p) {
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i gt = _mm_set1_epi8('>');
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, gt)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
}
#else
inline const char* FindByte(const char* p, const char* end, char c) {
  if (p >= end) return end;
  const void* found = std::memchr(p, c, static_cast<size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}

// Bytes that end a tag name: the blank and ">".
struct NameStops {
  bool stop[256] = {};
  constexpr NameStops() {
    stop[static_cast<unsigned char>(' ')] = true;
    stop[static_cast<unsigned char>('>')] = true;
  }
};
constexpr NameStops kNameStops;

inline const char* FindNameEnd(const char* p) {
  while (!kNameStops.stop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}
#endif

}  // namespace

class CPageTreeBuilder {
 public:
  explicit CPageTreeBuilder(CPageDocument* document)
      : m_document(document), m_data(document->Data()), m_end(document->Length()), m_hasNul(document->HasNul()) {
    m_data[m_end] = '>';
    m_stack.reserve(256);
  }
  ~CPageTreeBuilder() { m_data[m_end] = 0; }

  // The root, heap-made, or null; it takes the document over.
  CPageNode* Parse() {
    OpenTag tag;
    if (!ReadOpenTag(&tag)) return nullptr;
    std::unique_ptr<CPageNode> root(new CPageNode(m_document, tag.name, tag.nameLength));
    SetTag(root.get());
    ParseChildren(root.get(), 1);
    root->m_ownsDocument = true;
    return root.release();
  }

 private:
  struct OpenTag {
    const char* name;
    int nameLength;
    bool selfClosing;
  };

  void ParseChildren(CPageNode* parent, int depth) {
    const size_t first = m_stack.size();
    for (;;) {
      OpenTag tag;
      if (!ReadOpenTag(&tag)) break;
      if (depth > CPageParser::kMaxDepth) {
        // Hostile nesting: the document ends here.
        m_position = m_end;
        break;
      }
      CPageNode* node = NewNode(tag);
      if (!tag.selfClosing) {
        const char* text;
        int length;
        if (ReadText(&text, &length)) {
          if (length > 0) SetRawText(node, text, length);
        } else {
          ParseChildren(node, depth + 1);
        }
        ReadCloseTag(tag.name, tag.nameLength);
      }
      m_stack.push_back(node);
    }
    const size_t count = m_stack.size() - first;
    if (count > 0) {
      auto** children = static_cast<CPageNode**>(m_document->Allocate(sizeof(CPageNode*) * count));
      CPageNode* const* read = m_stack.data() + first;
      for (size_t i = 0; i < count; ++i) children[i] = read[i];
      parent->m_children = children;
      parent->m_childCount = static_cast<int>(count);
      parent->m_childCapacity = static_cast<int>(count);
      parent->m_leaf = false;
      m_stack.resize(first);
    }
  }

  CPageNode* NewNode(const OpenTag& tag) {
    CPageNode* node = new (m_document->Allocate(sizeof(CPageNode))) CPageNode(m_document, tag.name, tag.nameLength);
    SetTag(node);
    return node;
  }

  // Without NUL bytes the name lies in the data, padded for the loads; filtered names lie in
  // the arena.
  void SetTag(CPageNode* node) const {
    const ResolvedName name = m_hasNul ? ResolveName(node->m_name, node->m_nameLength)
                                       : ResolvePaddedName(node->m_name, node->m_nameLength);
    node->m_tag = name.tag;
    node->m_shortName = name.shortName;
  }

  void SetRawText(CPageNode* node, const char* text, int length) {
    if (m_hasNul) {
      const std::string_view filtered = Filtered(text, length);
      node->m_text = filtered.data();
      node->m_textLength = static_cast<int>(filtered.size());
    } else {
      node->m_text = text;
      node->m_textLength = length;
    }
  }

  // The bytes without their NUL bytes, kept with the tree.
  std::string_view Filtered(const char* bytes, int length) {
    char* out = static_cast<char*>(m_document->Allocate(static_cast<size_t>(length) + 1));
    int n = 0;
    for (int i = 0; i < length; ++i) {
      if (bytes[i] != 0) out[n++] = bytes[i];
    }
    return {n > 0 ? out : "", static_cast<size_t>(n)};
  }

  // The position of the next "<" from pos, or the end of the data.
  int FindLt(int pos) const {
    if (pos >= m_end || m_data[pos] == '<') return pos;
    return std::min(static_cast<int>(FindByte(m_data + pos, m_data + m_end, '<') - m_data), m_end);
  }

  // The position of the first ">" from pos, or the end of the data.
  int FindGt(int pos) const {
    return std::min(static_cast<int>(FindByte(m_data + pos, m_data + m_end, '>') - m_data), m_end);
  }

  // The next open tag. FALSE when a close tag comes (left unread), when the input ends, or
  // when the tag has no name (that tag is consumed). The tag text runs from "<" to the first
  // ">"; the name ends at its first blank; the tag closes itself when its first "/" is the
  // byte before the ">".
  QUILLA_INLINE bool ReadOpenTag(OpenTag* tag) {
    const int pos = FindLt(m_position);
    m_position = pos;
    if (pos >= m_end) return false;
    if (pos + 1 < m_end && m_data[pos + 1] == '/') return false;
    const char* data = m_data;
    int i = std::min(static_cast<int>(FindNameEnd(data + pos + 1) - data), m_end);
    const int nameEnd = i;
    if (i < m_end && data[i] == ' ') i = FindGt(i);
    if (i >= m_end) {
      m_position = m_end;
      return false;
    }
    m_position = i + 1;
    if (m_hasNul) return FilterTag(pos, i, tag);
    if (nameEnd == pos + 1) return false;
    tag->name = data + pos + 1;
    tag->nameLength = nameEnd - pos - 1;
    tag->selfClosing = false;
    if (data[i - 1] == '/') {
      const void* slash = std::memchr(data + pos, '/', static_cast<size_t>(i - pos));
      tag->selfClosing = slash == data + i - 1;
    }
    return true;
  }

  // The open tag from "<" at pos to ">" at gt, taken without its NUL bytes.
  bool FilterTag(int pos, int gt, OpenTag* tag) {
    const std::string_view text = Filtered(m_data + pos, gt + 1 - pos);
    const size_t blank = text.find(' ');
    const size_t nameEnd = blank == std::string_view::npos ? text.size() - 1 : blank;
    if (nameEnd <= 1) return false;
    const size_t slash = text.find('/');
    tag->name = text.data() + 1;
    tag->nameLength = static_cast<int>(nameEnd - 1);
    tag->selfClosing = slash != std::string_view::npos && slash == text.size() - 2;
    return true;
  }

  // The text up to the next "<" (or the end); TRUE when a close tag follows.
  bool ReadText(const char** text, int* length) {
    const int start = m_position;
    const int stop = FindLt(start);
    *text = m_data + start;
    *length = stop - start;
    m_position = stop;
    return stop + 1 < m_end && m_data[stop + 1] == '/';
  }

  // Consumes whatever tag comes next: through the first ">" after its "<". The close tag of
  // the element (named as the document spells it, no ">" in it) is the usual one.
  void ReadCloseTag(const char* name, int nameLength) {
    const int pos = FindLt(m_position);
    if (pos >= m_end) {
      m_position = m_end;
      return;
    }
    const int gt = pos + 2 + nameLength;
    if (gt < m_end && m_data[gt] == '>' && m_data[pos + 1] == '/' && SameName(m_data + pos + 2, name, nameLength)) {
      m_position = gt + 1;
      return;
    }
    const int found = FindGt(pos + 1);
    m_position = found < m_end ? found + 1 : m_end;
  }

  // The name bytes at a (in the data) and at b.
  bool SameName(const char* a, const char* b, int length) const {
#if defined(__SSE2__)
    // Without NUL bytes every name lies in the data, padded for the loads.
    if (!m_hasNul && length <= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
      const unsigned wanted = (1u << length) - 1;
      return (equal & wanted) == wanted;
    }
#endif
    return std::memcmp(a, b, static_cast<size_t>(length)) == 0;
  }

  CPageDocument* m_document;
  char* m_data;
  int m_end;
  int m_position = 0;
  bool m_hasNul;
  std::vector<CPageNode*> m_stack;  // the children read so far, of every open element
};

// ---------------------------------------------------------------------------------------------
// CPageParser

CPageParser::CPageParser(const CUtf8String& document)
    : CPageParser(std::string_view(document.GetString(), static_cast<size_t>(document.GetLength())), {}, {}) {}

CPageParser::CPageParser(std::string_view head, std::string_view body, std::string_view tail)
    : m_document(new CPageDocument) {
  try {
    m_document->Load(head, body, tail);
  } catch (...) {
    delete m_document;
    throw;
  }
}

CPageParser::~CPageParser() { delete m_document; }

CPageNode* CPageParser::Parse() {
  if (!m_document) return nullptr;
  CPageTreeBuilder builder(m_document);
  CPageNode* root = builder.Parse();
  // The tree keeps the document; without a tree there is nothing more to read either.
  if (root) m_document = nullptr;
  return root;
}

CPageNode* ParsePackageReply(const CUtf8String& body) {
  if (body.Find("<package>") < 0) return nullptr;
  CPageParser parser("<mypack>", std::string_view(body.GetString(), static_cast<size_t>(body.GetLength())),
                     "</mypack>");
  return parser.Parse();
}
