// The page-language reader's first half: the element tree of a server answer.
//
// The page language is an element-only markup: no attributes (anything after the first blank
// inside a tag is ignored), no entities, comments or processing instructions. Texts are taken
// byte for byte and may be "~"-armoured. Every element may be spelled with its long name or a
// short alias; readers ask for the long name and find either.
#pragma once

#include "core/item_array.h"
#include "core/utf8_string.h"

class CPageNode {
 public:
  explicit CPageNode(const CUtf8String& nodeName) : name(nodeName) {}
  CPageNode(const CPageNode&) = delete;
  CPageNode& operator=(const CPageNode&) = delete;
  virtual ~CPageNode();  // deletes the subtree

  // Nodes are made and freed by the thousand for every answer: each thread keeps a bounded
  // list of freed node blocks for the next ones.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  CUtf8String GetName() const { return name; }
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
  // Appends the child and takes it over.
  void AddChild(CPageNode* child);

  int GetChildCount() const { return children.GetCount(); }
  CPageNode* GetChild(int i) const { return static_cast<CPageNode*>(children.GetAt(i)); }

  CUtf8String name;
  CUtf8String text;     // raw, as in the document
  CItemArray children;  // CPageNode pointers, owned
  BOOL leaf = TRUE;     // FALSE once a child is added
};

// The short name of a long element name, or the name unchanged when it has none.
CUtf8String GetTagAlias(const CUtf8String& longName);

class CTagScanner;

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
  CPageNode* Parse();

  static constexpr int kMaxDepth = 64;

 private:
  CTagScanner* m_scanner;
};

// Reads the body of a page or data answer, a sequence of "package" elements without a common
// root: wrapped in "<mypack>" ... "</mypack>" and parsed only when it holds "<package>". The
// caller deletes the tree; null when there is nothing to read.
CPageNode* ParsePackageReply(const CUtf8String& body);
