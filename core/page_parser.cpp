#include "core/page_parser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/tilde_codec.h"

namespace {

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

// The short name of a long name from the table, or null.
const char* FindAlias(const CUtf8String& longName) {
  const char* name = longName.GetString();
  const int length = longName.GetLength();
  for (const TagAlias& alias : kTagAliases) {
    if (alias.longLength == length && alias.longName[0] == name[0] &&
        std::memcmp(alias.longName, name, static_cast<size_t>(length)) == 0) {
      return alias.shortName;
    }
  }
  return nullptr;
}

bool NameIs(const CPageNode* node, const char* name, int length) {
  return node->name.GetLength() == length &&
         std::memcmp(node->name.GetString(), name, static_cast<size_t>(length)) == 0;
}

CPageNode* FindNamed(const CItemArray& children, const char* name) {
  const int length = static_cast<int>(std::strlen(name));
  for (int i = 0; i < children.GetCount(); ++i) {
    CPageNode* child = static_cast<CPageNode*>(children.GetAt(i));
    if (child && NameIs(child, name, length)) return child;
  }
  return nullptr;
}

void AddNamed(const CItemArray& children, const char* name, CItemArray* out) {
  const int length = static_cast<int>(std::strlen(name));
  for (int i = 0; i < children.GetCount(); ++i) {
    CPageNode* child = static_cast<CPageNode*>(children.GetAt(i));
    if (child && NameIs(child, name, length)) out->Add(child);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPageNode

namespace {

struct FreeNodeBlock {
  FreeNodeBlock* next;
};

struct FreeNodeList {
  ~FreeNodeList() {
    while (head) {
      FreeNodeBlock* block = head;
      head = block->next;
      ::operator delete(block);
    }
  }
  FreeNodeBlock* head = nullptr;
  int count = 0;
};

// Under AddressSanitizer every node goes back to the allocator, so that a use after free is seen.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMaxFreeNodes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kMaxFreeNodes = 0;
#else
constexpr int kMaxFreeNodes = 4096;
#endif
#else
constexpr int kMaxFreeNodes = 4096;
#endif
thread_local FreeNodeList t_freeNodes;

}  // namespace

void* CPageNode::operator new(size_t size) {
  FreeNodeList& list = t_freeNodes;
  if (size == sizeof(CPageNode) && list.head) {
    FreeNodeBlock* block = list.head;
    list.head = block->next;
    --list.count;
    return block;
  }
  return ::operator new(size);
}

void CPageNode::operator delete(void* block, size_t size) {
  FreeNodeList& list = t_freeNodes;
  if (size == sizeof(CPageNode) && list.count < kMaxFreeNodes) {
    FreeNodeBlock* freed = static_cast<FreeNodeBlock*>(block);
    freed->next = list.head;
    list.head = freed;
    ++list.count;
    return;
  }
  ::operator delete(block);
}

CPageNode::~CPageNode() {
  for (int i = 0; i < children.GetCount(); ++i) delete static_cast<CPageNode*>(children.GetAt(i));
}

CUtf8String CPageNode::GetText() const { return TildeDecode(text); }

CPageNode* CPageNode::FindChild(const CUtf8String& longName) const {
  if (const char* alias = FindAlias(longName)) {
    if (CPageNode* child = FindNamed(children, alias)) return child;
  }
  return FindNamed(children, longName.GetString());
}

CUtf8String CPageNode::GetChildText(const CUtf8String& longName) const {
  const CPageNode* child = FindChild(longName);
  if (!child || !child->leaf) return CUtf8String();
  return child->GetText();
}

CItemArray* CPageNode::FindChildren(const CUtf8String& longName) const {
  if (children.IsEmpty()) return nullptr;
  std::unique_ptr<CItemArray> found(new CItemArray);
  AddNamed(children, longName.GetString(), found.get());
  if (const char* alias = FindAlias(longName)) AddNamed(children, alias, found.get());
  return found.release();
}

void CPageNode::SetText(const CUtf8String& value) {
  if (!children.IsEmpty()) return;
  text = value;
  leaf = TRUE;
}

void CPageNode::AddChild(CPageNode* child) {
  children.Add(child);
  leaf = FALSE;
}

CUtf8String GetTagAlias(const CUtf8String& longName) {
  const char* alias = FindAlias(longName);
  return alias ? CUtf8String(alias) : longName;
}

// ---------------------------------------------------------------------------------------------
// The scanner

// A private, NUL-terminated copy of the document. The data ends at the first 0xFF byte (tested
// as an unsigned byte, so that no UTF-8 text ends it) or at the end of the document.
class CParseBuffer {
 public:
  explicit CParseBuffer(const CUtf8String& document) {
    const int size = document.GetLength();
    m_data.reset(new char[static_cast<size_t>(size) + 1]);
    std::memcpy(m_data.get(), document.GetString(), static_cast<size_t>(size));
    m_data[static_cast<size_t>(size)] = 0;
    const void* end = std::memchr(m_data.get(), 0xFF, static_cast<size_t>(size));
    length = end ? static_cast<int>(static_cast<const char*>(end) - m_data.get()) : size;
    hasNul = std::memchr(m_data.get(), 0, static_cast<size_t>(length)) != nullptr;
  }

  char* Data() { return m_data.get(); }
  const char* Data() const { return m_data.get(); }

  int length = 0;
  int position = 0;
  bool hasNul = false;  // NUL bytes inside the data are left out of every text

 private:
  std::unique_ptr<char[]> m_data;
};

class CTagScanner {
 public:
  explicit CTagScanner(const CUtf8String& document) : m_buffer(document) {}

  struct OpenTag {
    const char* name;
    int nameLength;
    bool selfClosing;
  };

  // The next open tag. FALSE when a close tag comes (left unread), when the input ends, or when
  // the tag has no name (that tag is consumed).
  bool ReadOpenTag(OpenTag* tag) {
    const char* text;
    int length;
    int blank;
    int slash;
    if (!ReadTag(true, &text, &length, &blank, &slash)) return false;
    // The tag text runs from "<" to ">" inclusive; the name ends at the first blank.
    const int nameEnd = blank >= 0 ? blank : length - 1;
    if (nameEnd <= 1) return false;
    tag->name = text + 1;
    tag->nameLength = nameEnd - 1;
    tag->selfClosing = slash == length - 2;
    return true;
  }

  // The text up to the next "<" (or the end); TRUE when a close tag follows.
  bool ReadText(const char** text, int* length) {
    const char* data = m_buffer.Data();
    const int start = m_buffer.position;
    const int stop = FindLt(start);
    *text = data + start;
    *length = stop - start;
    m_buffer.position = stop;
    return stop + 1 < m_buffer.length && data[stop + 1] == '/';
  }

  // Consumes whatever tag comes next.
  void ReadCloseTag() {
    const char* text;
    int length;
    int blank;
    int slash;
    ReadTag(false, &text, &length, &blank, &slash);
  }

  // Ends the input here.
  void Stop() { m_buffer.position = m_buffer.length; }

  // A string of the bytes (NUL bytes left out). The bytes lie in the private buffer, which
  // is terminated for the copy and restored.
  CUtf8String MakeString(const char* bytes, int length) {
    if (length <= 0) return CUtf8String();
    char* p = const_cast<char*>(bytes);
    if (m_buffer.hasNul) return MakeFiltered(p, length);
    if (length < 16) return CUtf8String(CStringA(p, length));  // fits the string's own storage
    const char saved = p[length];
    p[length] = 0;
    CUtf8String result(static_cast<const char*>(p));
    p[length] = saved;
    return result;
  }

 private:
  // The position of the next "<" from pos, or the end of the data.
  int FindLt(int pos) const {
    const char* data = m_buffer.Data();
    const int end = m_buffer.length;
    if (pos >= end || data[pos] == '<') return pos;
    const void* lt = std::memchr(data + pos, '<', static_cast<size_t>(end - pos));
    return lt ? static_cast<int>(static_cast<const char*>(lt) - data) : end;
  }

  // Skips to the next "<". With stopBeforeClose a "</" is left unread and gives FALSE. Otherwise
  // reads the tag through its ">" and gives the offsets in the tag text of its first blank and
  // its first "/" (-1 when none); FALSE when the input ends first.
  bool ReadTag(bool stopBeforeClose, const char** text, int* length, int* blank, int* slash) {
    char* data = m_buffer.Data();
    const int end = m_buffer.length;
    const int pos = FindLt(m_buffer.position);
    m_buffer.position = pos;
    if (pos >= end) return false;
    if (stopBeforeClose && pos + 1 < end && data[pos + 1] == '/') return false;
    // The name runs to the first blank or ">"; the rest of the tag is only searched for ">".
    int i = pos + 1;
    while (i < end && data[i] != '>' && data[i] != ' ') ++i;
    const int firstBlank = i < end && data[i] == ' ' ? i - pos : -1;
    if (firstBlank >= 0) {
      const void* gt = std::memchr(data + i, '>', static_cast<size_t>(end - i));
      i = gt ? static_cast<int>(static_cast<const char*>(gt) - data) : end;
    }
    if (i >= end) {
      m_buffer.position = end;
      return false;
    }
    m_buffer.position = i + 1;
    *text = data + pos;
    *length = i + 1 - pos;
    *blank = firstBlank;
    // Only the offset of a first "/" just before the ">" matters to the callers.
    *slash = -1;
    if (data[i - 1] == '/') {
      const void* first = std::memchr(data + pos, '/', static_cast<size_t>(i - pos));
      *slash = static_cast<int>(static_cast<const char*>(first) - (data + pos));
    }
    if (m_buffer.hasNul) FilterTag(text, length, blank, slash);
    return true;
  }

  // The tag text is taken without its NUL bytes.
  void FilterTag(const char** text, int* length, int* blank, int* slash) {
    m_tag.assign(*text, static_cast<size_t>(*length));
    m_tag.erase(std::remove(m_tag.begin(), m_tag.end(), '\0'), m_tag.end());
    *text = m_tag.data();
    *length = static_cast<int>(m_tag.size());
    const size_t b = m_tag.find(' ');
    const size_t s = m_tag.find('/');
    *blank = b == std::string::npos ? -1 : static_cast<int>(b);
    *slash = s == std::string::npos ? -1 : static_cast<int>(s);
  }

  CUtf8String MakeFiltered(const char* bytes, int length) {
    std::string filtered(bytes, static_cast<size_t>(length));
    filtered.erase(std::remove(filtered.begin(), filtered.end(), '\0'), filtered.end());
    return CUtf8String(filtered.c_str());
  }

  CParseBuffer m_buffer;
  std::string m_tag;
};


// ---------------------------------------------------------------------------------------------
// CPageParser

namespace {

void ParseChildren(CTagScanner* scanner, CPageNode* parent, int depth) {
  for (;;) {
    CTagScanner::OpenTag tag;
    if (!scanner->ReadOpenTag(&tag)) return;
    if (depth > CPageParser::kMaxDepth) {
      // Hostile nesting: the document ends here.
      scanner->Stop();
      return;
    }
    std::unique_ptr<CPageNode> node(new CPageNode(CUtf8String()));
    node->name = scanner->MakeString(tag.name, tag.nameLength);
    if (!tag.selfClosing) {
      const char* text;
      int length;
      if (scanner->ReadText(&text, &length)) {
        if (length > 0) node->text = scanner->MakeString(text, length);
      } else {
        ParseChildren(scanner, node.get(), depth + 1);
      }
      scanner->ReadCloseTag();
    }
    parent->AddChild(node.get());
    node.release();
  }
}

}  // namespace

CPageParser::CPageParser(const CUtf8String& document) : m_scanner(new CTagScanner(document)) {}

CPageParser::~CPageParser() { delete m_scanner; }

CPageNode* CPageParser::Parse() {
  CTagScanner::OpenTag tag;
  if (!m_scanner->ReadOpenTag(&tag)) return nullptr;
  std::unique_ptr<CPageNode> root(new CPageNode(m_scanner->MakeString(tag.name, tag.nameLength)));
  ParseChildren(m_scanner, root.get(), 1);
  return root.release();
}

CPageNode* ParsePackageReply(const CUtf8String& body) {
  if (body.Find("<package>") < 0) return nullptr;
  CPageParser parser(CUtf8String("<mypack>") + body + CUtf8String("</mypack>"));
  return parser.Parse();
}
