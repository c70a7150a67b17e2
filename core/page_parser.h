// The page-language reader's first half: the element tree of a server answer.
//
// The page language is an element-only markup: no attributes (anything after the first blank
// inside a tag is ignored), no entities, comments or processing instructions. Texts are taken
// byte for byte and may be "~"-armoured. Every element may be spelled with its long name or a
// short alias; readers ask for the long name and find either.
//
// A parsed tree lives in one block of storage that its root owns: the document bytes, which
// the names and raw texts of the nodes point into, and an arena the nodes and their child
// arrays are made in. Deleting the root frees the whole tree at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/item_array.h"
#include "core/utf8_string.h"

class CPageDocument;

// The element names the readers ask for. Every node knows which of them its name is (kOther
// for any other name), found once when the node is made, so that the readers find children
// without comparing names. A long name that has a short alias stands for both spellings.
enum class PageTag : unsigned char {
  kOther,
  // With a short alias, in the order of the alias table.
  kVarName, kVarValue, kPageCode, kPageTitle, kPageType, kPageVer, kBufferType, kBackType,
  kZvkAction, kSetVar, kShortLabel, kCommandType, kPriority, kActionCode, kGetType, kPreType,
  kPreText, kPreTextName, kPreTextType, kPreTextLen, kGetVar, kItemType, kItemText,
  kItemTextType, kItemName, kItemValue, kItemLen, kFormItem, kListItem, kDrawData, kDataCode,
  kDataID, kRefreshType, kRefreshInter, kData, kDataType,
  // Without one.
  kUrl, kEnter, kAt, kTl, kTm, kCt, kNt, kRFAction, kRFUrl, kMi, kSh, kSz, kSf, kPt, kHd, kLd,
  kRd, kA10, kMypack, kPackage, kType, kList, kCanvas, kForm, kPage, kInfo,
};

class CPageNode {
 public:
  // A node of its own, outside any parsed tree.
  explicit CPageNode(const CUtf8String& nodeName);
  CPageNode(const CPageNode&) = delete;
  CPageNode& operator=(const CPageNode&) = delete;
  virtual ~CPageNode();  // deletes the subtree; only roots and nodes of their own are deleted

  CUtf8String GetName() const;
  // The "~"-decoded text.
  CUtf8String GetText() const;
  // The decoded text of the first child found by the alias rule; the empty string when there
  // is none or when that child has children of its own.
  CUtf8String GetChildText(const CUtf8String& longName) const;
  // The first child named by the short name of longName, else the first named longName; null
  // when none. The node keeps the child.
  CPageNode* FindChild(const CUtf8String& longName) const;
  // A new array of every child named longName, then every child named by its short name, each
  // group in document order; null when the node has no children at all. The caller deletes the
  // array, not the nodes.
  CItemArray* FindChildren(const CUtf8String& longName) const;
  // Stores the text, only while the node has no children.
  void SetText(const CUtf8String& value);
  // Appends the child and takes it over: a node of its own, or the root of a parsed tree.
  void AddChild(CPageNode* child);

  // The same by tag (the long name's), for the readers.
  CPageNode* FindChild(PageTag tag) const;
  CUtf8String GetChildText(PageTag tag) const;
  // The raw text of the child FindChild gives; empty when there is none or when that child
  // has children of its own.
  std::string_view GetChildRawText(PageTag tag) const;
  // Calls visit(child) for every child that FindChildren lists, in its order.
  template <typename F>
  void ForEachChild(PageTag tag, F visit) const;

  int GetChildCount() const { return m_childCount; }
  // Null outside 0..count-1.
  CPageNode* GetChild(int i) const { return i >= 0 && i < m_childCount ? m_children[i] : nullptr; }

  // The name and the raw text (as in the document), valid while the tree lives.
  std::string_view Name() const { return {m_name, static_cast<size_t>(m_nameLength)}; }
  std::string_view RawText() const { return {m_text, static_cast<size_t>(m_textLength)}; }
  // TRUE until a child is added.
  BOOL IsLeaf() const { return m_leaf ? TRUE : FALSE; }
  // What the name is: one of the tags, and whether it is the short spelling.
  PageTag Tag() const { return m_tag; }
  bool IsShortName() const { return m_shortName; }

 private:
  friend class CPageTreeBuilder;
  CPageNode(CPageDocument* document, const char* name, int nameLength)
      : m_name(name), m_document(document), m_nameLength(nameLength) {}

  const char* m_name = "";
  const char* m_text = "";
  CPageNode** m_children = nullptr;
  CPageDocument* m_document;  // where the node's storage comes from
  int m_nameLength = 0;
  int m_textLength = 0;
  int m_childCount = 0;
  int m_childCapacity = 0;
  bool m_leaf = true;
  bool m_ownsDocument = false;  // a root or a node of its own: deleted by whoever holds it
  PageTag m_tag = PageTag::kOther;
  bool m_shortName = false;
};

template <typename F>
void CPageNode::ForEachChild(PageTag tag, F visit) const {
  // The long spelling first, then the short one (a tag without an alias has no short one);
  // the second pass only when the first saw a short one.
  bool sawShort = false;
  for (int i = 0; i < m_childCount; ++i) {
    CPageNode* child = m_children[i];
    if (child && child->m_tag == tag) {
      if (!child->m_shortName) {
        visit(child);
      } else {
        sawShort = true;
      }
    }
  }
  if (!sawShort) return;
  for (int i = 0; i < m_childCount; ++i) {
    CPageNode* child = m_children[i];
    if (child && child->m_tag == tag && child->m_shortName) visit(child);
  }
}

// The children of one element picked by tag in a single scan, for readers that ask for many
// fields of the same element. Find, RawText and Text give what FindChild, GetChildRawText and
// GetChildText of the element give (the alias rule: the first child with the short name, else
// the first with the long one), without a search per field. Valid while the element's children
// do not change.
class CPageChildFields {
 public:
  explicit CPageChildFields(const CPageNode* element);

  const CPageNode* Find(PageTag tag) const {
    const uint64_t bit = Bit(tag);
    return (m_found & bit) != 0 ? m_child[static_cast<int>(tag)] : nullptr;
  }
  std::string_view RawText(PageTag tag) const {
    const CPageNode* child = Find(tag);
    return child && child->IsLeaf() ? child->RawText() : std::string_view();
  }
  CUtf8String Text(PageTag tag) const;
  // Whether a child of any of the tags is there.
  template <typename... Tags>
  bool HasAny(Tags... tags) const {
    return (m_found & (Bit(tags) | ...)) != 0;
  }

 private:
  static constexpr int kTags = static_cast<int>(PageTag::kInfo) + 1;
  static_assert(kTags <= 64, "one bit per tag");
  static uint64_t Bit(PageTag tag) { return uint64_t{1} << static_cast<int>(tag); }

  uint64_t m_found = 0;      // tags with a child in m_child
  uint64_t m_foundShort = 0;  // tags whose child in m_child is the short spelling
  const CPageNode* m_child[kTags];  // only the entries of m_found are set
};

// The short name of a long element name, or the name unchanged when it has none.
CUtf8String GetTagAlias(const CUtf8String& longName);

class CPageParser {
 public:
  // Takes a private copy of the document.
  explicit CPageParser(const CUtf8String& document);
  CPageParser(const CPageParser&) = delete;
  CPageParser& operator=(const CPageParser&) = delete;
  virtual ~CPageParser();

  // The root of the tree, or null when the document has no open tag; the caller deletes it.
  // Close tags are not matched against their open tags: an unclosed element takes the
  // following ones as children, and a truncated document gives the tree read so far. A byte
  // 0xFF ends the document. Elements nested deeper than kMaxDepth end the reading there.
  // A second call gives null.
  CPageNode* Parse();

  static constexpr int kMaxDepth = 64;

 private:
  friend CPageNode* ParsePackageReply(const CUtf8String& body);
  // The document made of the three pieces in a row.
  CPageParser(std::string_view head, std::string_view body, std::string_view tail);

  CPageDocument* m_document;  // handed to the root by Parse
};

// Reads the body of a page or data answer, a sequence of "package" elements without a common
// root: wrapped in "<mypack>" ... "</mypack>" and parsed only when it holds "<package>". The
// caller deletes the tree; null when there is nothing to read.
CPageNode* ParsePackageReply(const CUtf8String& body);
