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

// The scanner reads up to 64 bytes at a time: the document's storage holds that many more
// bytes after its end and the sentinel byte there.
constexpr size_t kScanPadding = 64;
constexpr size_t kSentinels = 1;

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

// Puts every name of the two tables into a table, with its tag and spelling.
template <typename Table>
constexpr void PutEveryName(Table& table) {
  for (int i = 0; i < kAliasedTags; ++i) {
    table.Put(kTagAliases[i].longName, static_cast<PageTag>(i + 1), false);
    table.Put(kTagAliases[i].shortName, static_cast<PageTag>(i + 1), true);
  }
  int next = kAliasedTags + 1;
  for (const char* name : kPlainNames) table.Put(name, static_cast<PageTag>(next++), false);
}

// Every name of the two tables by its key, in 256 slots with linear probing.
struct TagTable {
  struct Entry {
    NameKey key{0, 0, 0};
    ResolvedName name{PageTag::kOther, false};
  };
  Entry slots[256]{};

  constexpr TagTable() { PutEveryName(*this); }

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

#if defined(__SSE2__) && defined(__x86_64__)
#define QUILLA_VECTOR_NAMES 1
// The names of the two tables once more, for a lookup from the 16 bytes a name starts with:
// each in a slot of its own, found from its first eight bytes and its length by one
// multiplication (the table checks when it is made that no two share a slot).
struct VectorTagTable {
  static constexpr int kSlotBits = 9;
  struct alignas(32) Entry {
    unsigned char bytes[16];
    std::uint8_t length;  // 0: an empty slot, which no name matches
    ResolvedName name;
  };
  Entry slots[1 << kSlotBits]{};
  bool collisionFree = true;

  static constexpr unsigned Slot(std::uint64_t low, int length) {
    return static_cast<unsigned>(((low ^ (std::uint64_t(length) << 56)) * 0xd8addc9595040bf3ull) >> (64 - kSlotBits));
  }

  constexpr VectorTagTable() { PutEveryName(*this); }

  constexpr void Put(const char* text, PageTag tag, bool shortName) {
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    Entry& entry = slots[Slot(KeyOfBytes(text, length).low, length)];
    if (entry.length != 0) collisionFree = false;
    for (int i = 0; i < length; ++i) entry.bytes[i] = static_cast<unsigned char>(text[i]);
    entry.length = static_cast<std::uint8_t>(length);
    entry.name = ResolvedName{tag, shortName};
  }
};
constexpr VectorTagTable kVectorTagTable;
static_assert(kVectorTagTable.collisionFree, "every name has a slot of its own");

// 16 bytes 0xFF, then 16 bytes 0: the 16 bytes from 16 - n keep the first n bytes of a vector.
alignas(32) constexpr unsigned char kPrefixMasks[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline __m128i FirstBytes(__m128i bytes, int n) {
  return _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPrefixMasks + 16 - n)));
}

// The name of length bytes (at least 1) that the vector starts with; the bytes after it are
// anything.
inline ResolvedName ResolveNameFromVector(__m128i bytes, int length) {
  if (length > kMaxTagLength) return ResolvedName{PageTag::kOther, false};
  // The name alone, zero after it like the table's names (a name here has no NUL bytes).
  const __m128i name = FirstBytes(bytes, length);
  const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(name));
  const VectorTagTable::Entry& entry = kVectorTagTable.slots[VectorTagTable::Slot(low, length)];
  const __m128i stored = _mm_load_si128(reinterpret_cast<const __m128i*>(entry.bytes));
  const bool same = _mm_movemask_epi8(_mm_cmpeq_epi8(name, stored)) == 0xFFFF;
  return same ? entry.name : ResolvedName{PageTag::kOther, false};
}
#endif

// The first 16 bytes of a name as the scanner loaded them, where it loads them.
struct NameHead {
#if QUILLA_VECTOR_NAMES
  __m128i bytes;
#endif
};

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

  // The document: the pieces in a row, then room for the scanner's sentinel. The
  // arena's first block follows the bytes, sized for the nodes a document of that length
  // usually holds.
  void Load(std::string_view head, std::string_view body, std::string_view tail) {
    const size_t size = head.size() + body.size() + tail.size();
    if (size > static_cast<size_t>(INT32_MAX) - 1) throw std::bad_alloc();
    const size_t dataSize = (size + kSentinels + kScanPadding + 7) & ~size_t{7};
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

  // The arena's free stretch, for the tree builder, which allocates from it in its own loop
  // and gives back what it did not use.
  struct Span {
    char* next;
    char* end;
  };
  Span FreeSpan() const { return Span{m_next, m_end}; }
  void SetFree(char* next) { m_next = next; }
  // A stretch of at least size bytes in a new block.
  Span NewSpan(size_t size) {
    m_next = NewBlock(std::max(size, 2 * m_lastBlockSize));
    return Span{m_next, m_end};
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
#define QUILLA_INLINE_LAMBDA __attribute__((always_inline))
#else
#define QUILLA_INLINE inline
#define QUILLA_INLINE_LAMBDA
#endif

// A ">" follows the data while a tree is built: every scan for that byte, and every tag-name
// scan, stops there without a bound of its own.
#if defined(__SSE2__)
// The first ">" at or after p, 16 bytes at a time; the padding after the sentinel makes every
// load safe.
inline const char* FindGt(const char* p) {
  const __m128i needle = _mm_set1_epi8('>');
  for (;; p += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), needle));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
}

// The first blank or ">" at or after p.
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
inline const char* FindGt(const char* p) {
  while (*p != '>') ++p;
  return p;
}

inline const char* FindNameEnd(const char* p) {
  while (*p != ' ' && *p != '>') ++p;
  return p;
}
#endif

// The index of the "<" bytes: their positions in order, built 64 bytes at a time before the
// tree is, so that finding the next "<" while building it is a step along an array rather
// than a scan whose result the step after it waits for.
#if defined(__SSE2__)
inline std::uint64_t LtBits(const char* p) {
  const __m128i lt = _mm_set1_epi8('<');
  auto bitsAt = [&](int i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lt)))};
  };
  return bitsAt(0) | bitsAt(1) << 16 | bitsAt(2) << 32 | bitsAt(3) << 48;
}
#else
inline std::uint64_t LtBits(const char* p) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= std::uint64_t{p[i] == '<'} << i;
  return bits;
}
#endif

// The positions of the set bits of a block at base, written eight at a time whatever their
// count (the ones past it are written over by the next block); gives the end of the ones
// that count. out has room for 64 positions.
template <bool kBitInstructions>
QUILLA_INLINE std::int32_t* WritePositions(std::uint64_t bits, int base, std::int32_t* out) {
  const int count = kBitInstructions ? __builtin_popcountll(bits) : std::popcount(bits);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    out[k] = base + std::countr_zero(bits);
    bits &= bits - 1;
  }
  for (int k = 8; k < count; ++k) {
    out[k] = base + std::countr_zero(bits);
    bits &= bits - 1;
  }
  return out + count;
}

// Storage for positions, not cleared when made or grown.
class PositionArray {
 public:
  std::int32_t* Data() const { return m_data.get(); }
  size_t Capacity() const { return m_capacity; }
  // Room for at least capacity positions; the first kept ones are kept.
  void Reserve(size_t capacity, size_t kept) {
    if (capacity <= m_capacity) return;
    auto grown = std::make_unique_for_overwrite<std::int32_t[]>(capacity);
    if (kept > 0) std::memcpy(grown.get(), m_data.get(), kept * sizeof(std::int32_t));
    m_data = std::move(grown);
    m_capacity = capacity;
  }

 private:
  std::unique_ptr<std::int32_t[]> m_data;
  size_t m_capacity = 0;
};

// Every "<" of data[0, end) into index, then end. The data has 64 readable bytes after end.
template <bool kBitInstructions>
void IndexLtBody(const char* data, int end, PositionArray* index) {
  constexpr size_t kRoom = 64 + 8;  // a block's positions and the scratch after them
  // About one "<" in eight bytes is usual for a page.
  index->Reserve(static_cast<size_t>(end / 8) + kRoom, 0);
  std::int32_t* out = index->Data();
  std::int32_t* limit = out + index->Capacity() - kRoom;
  for (int base = 0; base < end; base += 64) {
    if (out > limit) {
      const size_t written = static_cast<size_t>(out - index->Data());
      index->Reserve(2 * index->Capacity(), written);
      out = index->Data() + written;
      limit = index->Data() + index->Capacity() - kRoom;
    }
    std::uint64_t bits = LtBits(data + base);
    if (end - base < 64) bits &= (std::uint64_t{1} << (end - base)) - 1;
    out = WritePositions<kBitInstructions>(bits, base, out);
  }
  *out = end;
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("popcnt,bmi"))) void IndexLtWithBitInstructions(const char* data, int end,
                                                                       PositionArray* index) {
  IndexLtBody<true>(data, end, index);
}

void IndexLt(const char* data, int end, PositionArray* index) {
  static const bool bitInstructions = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
  if (bitInstructions) {
    IndexLtWithBitInstructions(data, end, index);
  } else {
    IndexLtBody<false>(data, end, index);
  }
}
#else
void IndexLt(const char* data, int end, PositionArray* index) { IndexLtBody<false>(data, end, index); }
#endif

// Whether the length bytes at a (in the data, padded for the loads) are the name at b.
// Without NUL bytes in the data the name's first 16 bytes are at hand as well.
template <bool kHasNul>
QUILLA_INLINE bool SameName(const char* a, const char* b, int length, const NameHead& head) {
#if QUILLA_VECTOR_NAMES
  if (!kHasNul && length <= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, head.bytes)));
    const unsigned wanted = (1u << length) - 1;
    return (equal & wanted) == wanted;
  }
#else
  (void)head;
#endif
  return std::memcmp(a, b, static_cast<size_t>(length)) == 0;
}

// Puts the sentinel after the data and the byte it covers back again.
class Sentinel {
 public:
  explicit Sentinel(char* at) : m_at(at), m_covered(*at) { *m_at = '>'; }
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  ~Sentinel() { *m_at = m_covered; }

 private:
  char* m_at;
  char m_covered;
};

}  // namespace

// The parse of one document. It reads the elements in one loop: the open elements on a stack
// of their own, the children read so far of all of them on another, the position, the arena's
// free stretch and both stacks' tops in locals.
class CPageTreeBuilder {
 public:
  explicit CPageTreeBuilder(CPageDocument* document) : m_document(document) {}

  // The root, heap-made, or null; it takes the document over.
  CPageNode* Parse() { return m_document->HasNul() ? Build<true>() : Build<false>(); }

 private:
  struct OpenTag {
    const char* name;
    int nameLength;
    bool selfClosing;
    NameHead head;  // the 16 bytes the name starts with (without NUL bytes in the data)
  };

  // An element whose children are being read, and where they begin on the children's stack.
  struct OpenElement {
    CPageNode* node;
    const char* name;
    int nameLength;
    size_t firstChild;
    NameHead head;
  };

  template <bool kHasNul>
  CPageNode* Build();

  CPageDocument* m_document;
  std::vector<CPageNode*> m_children;  // the storage of the children's stack
  PositionArray m_lt;  // the positions of the "<" bytes, then the end
};

template <bool kHasNul>
CPageNode* CPageTreeBuilder::Build() {
  char* const data = m_document->Data();
  const int end = m_document->Length();
  const Sentinel sentinel(data + end);
  int pos = 0;

  // The arena's free stretch, given back at the end.
  CPageDocument::Span arena = m_document->FreeSpan();
  auto allocate = [&](size_t size) QUILLA_INLINE_LAMBDA -> char* {
    size = (size + 7) & ~size_t{7};
    if (static_cast<size_t>(arena.end - arena.next) < size) arena = m_document->NewSpan(size);
    char* p = arena.next;
    arena.next += size;
    return p;
  };

  m_children.resize(256);
  CPageNode** stack = m_children.data();
  size_t count = 0;
  auto push = [&](CPageNode* node) QUILLA_INLINE_LAMBDA {
    if (count == m_children.size()) {
      m_children.resize(2 * count);
      stack = m_children.data();
    }
    stack[count++] = node;
  };

  // The bytes without their NUL bytes, kept with the tree.
  auto filtered = [&](const char* bytes, int length) QUILLA_INLINE_LAMBDA -> std::string_view {
    char* out = allocate(static_cast<size_t>(length) + 1);
    int n = 0;
    for (int i = 0; i < length; ++i) {
      if (bytes[i] != 0) out[n++] = bytes[i];
    }
    return {n > 0 ? out : "", static_cast<size_t>(n)};
  };

  // The position of the next "<" from p, or the end of the data. The searches go forward
  // only: each starts at or after where the one before it ended.
  IndexLt(data, end, &m_lt);
  const std::int32_t* nextLt = m_lt.Data();
  auto findLt = [&](int p) QUILLA_INLINE_LAMBDA -> int {
    while (*nextLt < p) ++nextLt;
    return *nextLt;
  };
  // The position of the first ">" from p, or the end of the data.
  auto findGt = [&](int p) QUILLA_INLINE_LAMBDA -> int { return static_cast<int>(FindGt(data + p) - data); };

  // The next open tag. FALSE when a close tag comes (left unread), when the input ends, or
  // when the tag has no name (that tag is consumed). The tag text runs from "<" to the first
  // ">"; the name ends at its first blank; the tag closes itself when its first "/" is the
  // byte before the ">".
  auto readOpenTag = [&](OpenTag* tag) QUILLA_INLINE_LAMBDA -> bool {
    const int lt = findLt(pos);
    pos = lt;
    if (lt >= end) return false;
    if (lt + 1 < end && data[lt + 1] == '/') return false;
#if QUILLA_VECTOR_NAMES
    // The first 16 bytes of the name are kept for the lookup of its tag.
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + lt + 1));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(head, _mm_set1_epi8('>')))));
    const int nameEnd = stops != 0 ? lt + 1 + __builtin_ctz(stops) : static_cast<int>(FindNameEnd(data + lt + 17) - data);
    tag->head.bytes = head;
#else
    const int nameEnd = static_cast<int>(FindNameEnd(data + lt + 1) - data);
#endif
    int gt = nameEnd;
    if (data[gt] == ' ') gt = findGt(gt);
    if (gt >= end) {
      pos = end;
      return false;
    }
    pos = gt + 1;
    if constexpr (kHasNul) {
      // The tag taken without its NUL bytes.
      const std::string_view text = filtered(data + lt, gt + 1 - lt);
      const size_t blank = text.find(' ');
      const size_t filteredEnd = blank == std::string_view::npos ? text.size() - 1 : blank;
      if (filteredEnd <= 1) return false;
      const size_t slash = text.find('/');
      tag->name = text.data() + 1;
      tag->nameLength = static_cast<int>(filteredEnd - 1);
      tag->selfClosing = slash != std::string_view::npos && slash == text.size() - 2;
      return true;
    } else {
      if (nameEnd == lt + 1) return false;
      tag->name = data + lt + 1;
      tag->nameLength = nameEnd - lt - 1;
      tag->selfClosing = false;
      if (data[gt - 1] == '/') {
        const void* slash = std::memchr(data + lt, '/', static_cast<size_t>(gt - lt));
        tag->selfClosing = slash == data + gt - 1;
      }
      return true;
    }
  };

  // Consumes the tag whose "<" is at lt: through the first ">" after it. The close tag of the
  // element (named as the document spells it, no ">" in it) is the usual one.
  auto readCloseTag = [&](int lt, const char* name, int nameLength, const NameHead& head) QUILLA_INLINE_LAMBDA {
    if (lt >= end) {
      pos = end;
      return;
    }
    const int gt = lt + 2 + nameLength;
    if (gt < end && data[gt] == '>' && data[lt + 1] == '/' && SameName<kHasNul>(data + lt + 2, name, nameLength, head)) {
      pos = gt + 1;
      return;
    }
    const int found = findGt(lt + 1);
    pos = found < end ? found + 1 : end;
  };

  // Without NUL bytes the name lies in the data, padded for the loads, and its first 16 bytes
  // are at hand; filtered names lie in the arena.
  auto setTag = [](CPageNode* node, const OpenTag& tag) QUILLA_INLINE_LAMBDA {
#if QUILLA_VECTOR_NAMES
    const ResolvedName name = kHasNul ? ResolveName(tag.name, tag.nameLength)
                                      : ResolveNameFromVector(tag.head.bytes, tag.nameLength);
#else
    const ResolvedName name = kHasNul ? ResolveName(tag.name, tag.nameLength)
                                      : ResolvePaddedName(tag.name, tag.nameLength);
#endif
    node->m_tag = name.tag;
    node->m_shortName = name.shortName;
  };

  // The children on the stack from first are the element's.
  auto adoptChildren = [&](CPageNode* parent, size_t first) QUILLA_INLINE_LAMBDA {
    const size_t n = count - first;
    if (n == 0) return;
    auto** children = reinterpret_cast<CPageNode**>(allocate(sizeof(CPageNode*) * n));
    for (size_t i = 0; i < n; ++i) children[i] = stack[first + i];
    parent->m_children = children;
    parent->m_childCount = static_cast<int>(n);
    parent->m_childCapacity = static_cast<int>(n);
    parent->m_leaf = false;
    count = first;
  };

  OpenTag tag;
  if (!readOpenTag(&tag)) {
    m_document->SetFree(arena.next);
    return nullptr;
  }
  std::unique_ptr<CPageNode> root(new CPageNode(m_document, tag.name, tag.nameLength));
  setTag(root.get(), tag);

  // The root's children are read at depth 1, theirs at depth 2, and so on.
  OpenElement open[CPageParser::kMaxDepth + 1];
  int top = 0;
  open[0] = OpenElement{root.get(), tag.name, tag.nameLength, 0, tag.head};
  for (;;) {
    if (readOpenTag(&tag)) {
      if (top >= CPageParser::kMaxDepth) {
        // Hostile nesting: the document ends here.
        pos = end;
      } else {
        CPageNode* node = new (allocate(sizeof(CPageNode))) CPageNode(m_document, tag.name, tag.nameLength);
        setTag(node, tag);
        if (tag.selfClosing) {
          push(node);
          continue;
        }
        // The text up to the next "<"; a leaf when a close tag follows.
        const int start = pos;
        const int stop = findLt(start);
        pos = stop;
        if (stop + 1 < end && data[stop + 1] == '/') {
          if (stop > start) {
            if constexpr (kHasNul) {
              const std::string_view text = filtered(data + start, stop - start);
              node->m_text = text.data();
              node->m_textLength = static_cast<int>(text.size());
            } else {
              node->m_text = data + start;
              node->m_textLength = stop - start;
            }
          }
          readCloseTag(stop, tag.name, tag.nameLength, tag.head);
          push(node);
          continue;
        }
        open[++top] = OpenElement{node, tag.name, tag.nameLength, count, tag.head};
        continue;
      }
    }
    // The element on top has all its children.
    const OpenElement element = open[top];
    adoptChildren(element.node, element.firstChild);
    if (top == 0) break;
    --top;
    readCloseTag(findLt(pos), element.name, element.nameLength, element.head);
    push(element.node);
  }
  m_document->SetFree(arena.next);
  root->m_ownsDocument = true;
  return root.release();
}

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
