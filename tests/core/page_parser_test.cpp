#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/page_parser.h"
#include "core/tilde_codec.h"

namespace {

CUtf8String Bytes(const std::string& s) { return CUtf8String(CStringA(s)); }

const char* const kAliasPairs[][2] = {
    {"varName", "a"},      {"varValue", "b"},      {"pageCode", "c"},     {"pageTitle", "d"},
    {"pageType", "e"},     {"pageVer", "f"},       {"bufferType", "g"},   {"backType", "h"},
    {"zvkAction", "i"},    {"setVar", "j"},        {"shortLabel", "k"},   {"commandType", "l"},
    {"priority", "m"},     {"actionCode", "n"},    {"GetType", "o"},      {"preType", "p"},
    {"preText", "q"},      {"preTextName", "r"},   {"preTextType", "s"},  {"preTextLen", "t"},
    {"getVar", "u"},       {"itemType", "v"},      {"itemText", "w"},     {"itemTextType", "x"},
    {"itemName", "y"},     {"itemValue", "z"},     {"itemLen", "a1"},     {"formItem", "a2"},
    {"listItem", "a3"},    {"drawData", "a4"},     {"dataCode", "a5"},    {"dataID", "a6"},
    {"refreshType", "a7"}, {"refreshInter", "a8"}, {"data", "a9"},        {"dataType", "a0"},
};
const char* const kPlainNames[] = {"url", "enter", "at", "tl", "tm", "ct", "nt", "RFAction", "RFUrl",
                                   "mi", "sh", "sz", "sf", "pt", "hd", "ld", "rd", "a10", "mypack",
                                   "package", "type", "list", "canvas", "form", "page", "info"};

// name, "=text" for a leaf with text, "(child,child)" for children; texts raw.
std::string Dump(const CPageNode* node) {
  std::string out(node->Name());
  if (node->IsLeaf() && !node->RawText().empty()) out += "=" + std::string(node->RawText());
  if (node->GetChildCount() > 0) {
    out += "(";
    for (int i = 0; i < node->GetChildCount(); ++i) {
      if (i > 0) out += ",";
      out += Dump(node->GetChild(i));
    }
    out += ")";
  }
  return out;
}

std::string ParseToDump(const std::string& document) {
  CPageParser parser(Bytes(document));
  std::unique_ptr<CPageNode> root(parser.Parse());
  return root ? Dump(root.get()) : "<null>";
}

struct TreeCase {
  const char* what;
  std::string document;
  std::string tree;
};

class DocumentToTree : public testing::TestWithParam<TreeCase> {};

TEST_P(DocumentToTree, Parses) { EXPECT_EQ(ParseToDump(GetParam().document), GetParam().tree); }

INSTANTIATE_TEST_SUITE_P(
    PageParser, DocumentToTree,
    testing::Values(
        TreeCase{"no tag at all", "just text", "<null>"},
        TreeCase{"empty document", "", "<null>"},
        TreeCase{"starts with a close tag", "</a><b>1</b>", "<null>"},
        TreeCase{"empty tag name", "<>", "<null>"},
        TreeCase{"name starting with a blank", "< a><b>1</b></a>", "<null>"},
        TreeCase{"lone root", "<a>", "a"},
        TreeCase{"root text is dropped", "<a>hello</a>", "a"},
        TreeCase{"text before the root is skipped", "junk <a><b>1</b></a>", "a(b=1)"},
        TreeCase{"short and long names", "<page><c>X1</c><pageTitle>T</pageTitle></page>",
                 "page(c=X1,pageTitle=T)"},
        TreeCase{"texts byte for byte", "<a><b>  x y \n\t</b></a>", "a(b=  x y \n\t)"},
        TreeCase{"entities are not decoded", "<a><b>&lt;&amp;</b></a>", "a(b=&lt;&amp;)"},
        TreeCase{"attributes are ignored", "<a x=1><b y=\"2\" z>t</b></a>", "a(b=t)"},
        TreeCase{"nested elements", "<a><b><c>1</c><d>2</d></b><e>3</e></a>", "a(b(c=1,d=2),e=3)"},
        TreeCase{"missing close tag adopts the rest",
                 "<a><b>1</b><c><d>2</d></a><e>3</e>", "a(b=1,c(d=2),e=3)"},
        TreeCase{"text before a first child is dropped", "<a><b>x<c>y</c></b></a>", "a(b(c=y))"},
        TreeCase{"text between children is dropped", "<a>pre<b>1</b>mid<c>2</c>post</a>",
                 "a(b=1,c=2)"},
        TreeCase{"close tags are not matched", "<a><b>1</x><c>2</c></a>", "a(b=1,c=2)"},
        TreeCase{"self-closing keeps the slash without a blank", "<a><b/><c /><d>t</d></a>",
                 "a(b/,c,d=t)"},
        TreeCase{"self-closing only when the slash is second-to-last",
                 "<a><b x/y>1</b><c>2</c></a>", "a(b=1,c=2)"},
        TreeCase{"root marked self-closing still takes children", "<a/><b>1</b>", "a/(b=1)"},
        TreeCase{"a nameless tag ends the children", "<a><b>1</b><><c>2</c></a>", "a(b=1)"},
        TreeCase{"empty text leaves an empty leaf", "<a><b></b></a>", "a(b)"},
        TreeCase{"truncated inside a text", "<a><b>1</b><c>2", "a(b=1,c)"},
        TreeCase{"truncated inside a tag", "<a><b>1</b><c", "a(b=1)"},
        TreeCase{"a 0xFF byte ends the document", "<a><b>1</b>\xFF<c>2</c></a>", "a(b=1)"},
        TreeCase{"a 0xFF byte inside a text", "<a><b>1\xFF" "2</b><c>3</c></a>", "a(b)"},
        TreeCase{"UTF-8 bytes never end it", "<a><b>\xE4\xB8\xAD\xE6\x96\x87\xC3\xBF</b><c>2</c></a>",
                 "a(b=\xE4\xB8\xAD\xE6\x96\x87\xC3\xBF,c=2)"},
        TreeCase{"NUL bytes are left out", std::string("<a><b>x\0y</b><c\0d>2</cd></a>", 28),
                 "a(b=xy,cd=2)"}),
    [](const testing::TestParamInfo<TreeCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The reader as the page language defines it, step by step and byte by byte: the plain model
// the parser's scanner is checked against. It gives the tree in the form of Dump.
class PlainReader {
 public:
  explicit PlainReader(const std::string& document) : m_data(document) {
    const size_t stop = m_data.find('\xFF');
    if (stop != std::string::npos) m_data.resize(stop);
  }

  std::string Parse() {
    std::string name;
    bool selfClosing;
    if (!ReadOpenTag(&name, &selfClosing)) return "<null>";
    return name + Children(1);
  }

 private:
  // Read-until: FALSE at the end of the data; the terminator is put back (keep false) or
  // appended to a non-empty output (keep true); NUL bytes are never appended.
  bool ReadUntil(char terminator, std::string* out, bool keep) {
    for (;;) {
      if (m_pos >= m_data.size()) return false;
      const char b = m_data[m_pos++];
      if (b == terminator) {
        if (!keep) {
          --m_pos;
        } else if (out && !out->empty()) {
          *out += b;
        }
        return true;
      }
      if (out && b != 0) *out += b;
    }
  }

  std::string ReadTag(bool stopBeforeClose) {
    if (!ReadUntil('<', nullptr, false)) return "";
    if (stopBeforeClose && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '/') return "";
    std::string tag;
    if (!ReadUntil('>', &tag, true)) return "";
    return tag;
  }

  bool ReadOpenTag(std::string* name, bool* selfClosing) {
    const std::string tag = ReadTag(true);
    if (tag.empty()) return false;
    const size_t blank = tag.find(' ');
    *name = tag.substr(1, (blank == std::string::npos ? tag.size() - 1 : blank) - 1);
    *selfClosing = tag.find('/') == tag.size() - 2;
    return !name->empty();
  }

  // The children in the form of Dump: "" or "(child,child)".
  std::string Children(int depth) {
    std::vector<std::string> children;
    for (;;) {
      std::string name;
      bool selfClosing;
      if (!ReadOpenTag(&name, &selfClosing)) break;
      if (depth > CPageParser::kMaxDepth) {
        m_pos = m_data.size();
        break;
      }
      std::string node = name;
      if (!selfClosing) {
        std::string text;
        const bool closeFollows = ReadUntil('<', &text, false) && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '/';
        if (closeFollows) {
          if (!text.empty()) node += "=" + text;
        } else {
          node += Children(depth + 1);
        }
        ReadTag(false);
      }
      children.push_back(node);
    }
    if (children.empty()) return "";
    std::string out = "(";
    for (size_t i = 0; i < children.size(); ++i) out += (i > 0 ? "," : "") + children[i];
    return out + ")";
  }

  std::string m_data;
  size_t m_pos = 0;
};

TEST(PageParser, ReadsRandomDocumentsLikeThePlainReader) {
  // Pieces that make well-formed, broken, truncated and hostile documents.
  const std::vector<std::string> pieces = {
      "<", ">", "/", " ", "<a>", "</a>", "<b>", "</b>", "<pageCode>", "</pageCode>", "<a3>", "</a3>",
      "<c/>", "<d />", "<e x/y>", "< f>", "<>", "</>", "text", "~1AbC", "\xE4\xB8\xAD", "&amp;",
      std::string(1, '\0'), "\xFF", "<\0/a>", "<g\0>", "\0</b>", "<listItem>", "</listItem>",
      "<n>", "<n>", "<n>", "</n>", "<verylongelementname_over_sixteen>", "</verylongelementname_over_sixteen>",
      "<h a=\"1\">", "</h junk>", "x/>", "<i/ >", "<j//>"};
  std::mt19937 rng(20270104);
  for (int round = 0; round < 20000; ++round) {
    std::string document;
    // Mostly short documents; now and then a long one, with many "<" to a 64-byte block.
    const int count = static_cast<int>(round % 100 == 7 ? rng() % 3000 : rng() % 60);
    for (int i = 0; i < count; ++i) document += pieces[rng() % pieces.size()];
    // Now and then nested past the depth limit.
    if (round % 50 == 0) document = std::string(rng() % 80, '<') + document;
    if (round % 50 == 1) {
      std::string nested;
      for (int i = 0; i < 60 + static_cast<int>(rng() % 10); ++i) nested += "<n>";
      document = nested + document;
    }
    ASSERT_EQ(ParseToDump(document), PlainReader(document).Parse()) << testing::PrintToString(document);
  }
}

// The alias rule by name comparison, the plain form of the lookups by tag.
std::string PlainAlias(const std::string& longName) {
  for (const auto& pair : kAliasPairs) {
    if (longName == pair[0]) return pair[1];
  }
  return longName;
}

const CPageNode* PlainFindChild(const CPageNode* node, const std::string& longName) {
  const std::string alias = PlainAlias(longName);
  for (const std::string& name : {alias, longName}) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      if (node->GetChild(i)->Name() == name) return node->GetChild(i);
    }
  }
  return nullptr;
}

std::vector<const CPageNode*> PlainFindChildren(const CPageNode* node, const std::string& longName) {
  std::vector<const CPageNode*> found;
  const std::string alias = PlainAlias(longName);
  for (int i = 0; i < node->GetChildCount(); ++i) {
    if (node->GetChild(i)->Name() == longName) found.push_back(node->GetChild(i));
  }
  if (alias != longName) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      if (node->GetChild(i)->Name() == alias) found.push_back(node->GetChild(i));
    }
  }
  return found;
}

// Every lookup of the node by every query name against the plain rule, and on through the tree.
void CheckLookups(const CPageNode* node, const std::vector<std::string>& queries, const std::vector<int>& tags) {
  for (size_t q = 0; q < queries.size(); ++q) {
    const std::string& query = queries[q];
    const CUtf8String name = Bytes(query);
    const CPageNode* expected = PlainFindChild(node, query);
    ASSERT_EQ(node->FindChild(name), expected) << query;
    const std::string text = expected && expected->IsLeaf() ? std::string(expected->GetText().GetString()) : "";
    ASSERT_EQ(std::string(node->GetChildText(name).GetString()), text) << query;
    std::unique_ptr<CItemArray> found(node->FindChildren(name));
    if (node->GetChildCount() == 0) {
      ASSERT_EQ(found, nullptr);
    } else {
      ASSERT_TRUE(found);
      std::vector<const CPageNode*> listed;
      for (int i = 0; i < found->GetCount(); ++i) listed.push_back(static_cast<const CPageNode*>(found->GetAt(i)));
      ASSERT_EQ(listed, PlainFindChildren(node, query)) << query;
    }
    if (tags[q] >= 0) {
      // A long or plain name: the same by its tag.
      const auto tag = static_cast<PageTag>(tags[q]);
      ASSERT_EQ(node->FindChild(tag), expected) << query;
      ASSERT_EQ(std::string(node->GetChildText(tag).GetString()), text) << query;
      const std::string raw = expected && expected->IsLeaf() ? std::string(expected->RawText()) : "";
      ASSERT_EQ(std::string(node->GetChildRawText(tag)), raw) << query;
      // The single scan of the readers picks the same child.
      const CPageChildFields fields(node);
      ASSERT_EQ(fields.Find(tag), expected) << query;
      ASSERT_EQ(std::string(fields.RawText(tag)), raw) << query;
      ASSERT_EQ(std::string(fields.Text(tag).GetString()), text) << query;
      std::vector<const CPageNode*> visited;
      node->ForEachChild(tag, [&](CPageNode* child) { visited.push_back(child); });
      ASSERT_EQ(visited, PlainFindChildren(node, query)) << query;
    }
  }
  for (int i = 0; i < node->GetChildCount(); ++i) CheckLookups(node->GetChild(i), queries, tags);
}

TEST(PageNode, LookupsByTagFindWhatTheNamesFind) {
  // Queries: every long, short and plain name, near misses and names of other lengths; the
  // tag of each long and plain name (-1: none).
  std::vector<std::string> queries;
  std::vector<int> tags;
  int tag = 1;
  for (const auto& pair : kAliasPairs) {
    queries.insert(queries.end(), {pair[0], pair[1]});
    tags.insert(tags.end(), {tag++, -1});
  }
  for (const char* plain : kPlainNames) {
    queries.push_back(plain);
    tags.push_back(tag++);
  }
  for (const char* other : {"", "x", "pagecode", "PageCode", "pageCod", "pageCodeX", "a11", "aa", "varNam",
                            "refreshIntervals", "listItem/", "typ", "dataId", "RFurl", "verylongelementname"}) {
    queries.push_back(other);
    tags.push_back(-1);
  }
  // Documents of elements with those names in every spelling, nested, repeated, with texts.
  std::vector<std::string> names(queries.begin(), queries.end());
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  std::mt19937 rng(1105);
  for (int round = 0; round < 300; ++round) {
    std::string document = "<r>";
    int open = 0;
    for (int i = 0; i < 80; ++i) {
      const std::string& name = names[rng() % names.size()];
      switch (rng() % 4) {
        case 0:
          document += "<" + name + ">";
          ++open;
          break;
        case 1:
          if (open > 0) {
            document += "</x>";
            --open;
            break;
          }
          [[fallthrough]];
        default:
          document += "<" + name + ">" + (rng() % 2 ? "~1" + name : name) + "</" + name + ">";
          break;
      }
    }
    // Every third document has NUL bytes, which the names and texts are read without.
    if (round % 3 == 0) {
      for (int k = 0; k < 20; ++k) document.insert(1 + rng() % (document.size() - 1), 1, '\0');
    }
    CPageParser parser(Bytes(document));
    std::unique_ptr<CPageNode> root(parser.Parse());
    ASSERT_TRUE(root);
    CheckLookups(root.get(), queries, tags);
    if (testing::Test::HasFatalFailure()) return;
  }
  // A node of its own and the nodes added to it are found the same way.
  CPageNode node("r");
  for (const char* name : {"a", "varName", "url", "c", "x"}) node.AddChild(new CPageNode(name));
  CheckLookups(&node, queries, tags);
}

TEST(PageParser, HostileNestingStopsAtTheDepthLimit) {
  // About 49,000 bytes nested 16,000 deep.
  std::string document;
  for (int i = 0; i < 16000; ++i) document += "<a>";
  document += "<b>x</b>";
  ASSERT_GT(document.size(), 48000u);
  CPageParser parser(Bytes(document));
  std::unique_ptr<CPageNode> root(parser.Parse());
  ASSERT_TRUE(root);
  int depth = 0;
  for (const CPageNode* node = root.get(); node->GetChildCount() > 0; node = node->GetChild(0)) {
    EXPECT_EQ(node->GetChildCount(), 1);
    ++depth;
  }
  EXPECT_EQ(depth, CPageParser::kMaxDepth);
}

TEST(PageParser, DepthLimitBoundary) {
  // The deepest element allowed is read completely; one level more ends the reading there,
  // and the siblings that follow are not read.
  auto nested = [](int levels, const std::string& inner) {
    std::string d;
    for (int i = 0; i < levels; ++i) d += "<n>";
    d += inner;
    for (int i = 0; i < levels; ++i) d += "</n>";
    return d;
  };
  auto deepest = [](const CPageNode* node) {
    int depth = 0;
    while (node->GetChildCount() > 0) {
      node = node->GetChild(0);
      ++depth;
    }
    return std::make_pair(depth, std::string(node->RawText()));
  };
  {
    CPageParser parser(Bytes("<r>" + nested(CPageParser::kMaxDepth - 1, "<t>ok</t>") + "<s>1</s></r>"));
    std::unique_ptr<CPageNode> root(parser.Parse());
    ASSERT_TRUE(root);
    EXPECT_EQ(deepest(root.get()), std::make_pair(CPageParser::kMaxDepth, std::string("ok")));
    EXPECT_EQ(root->GetChildCount(), 2);
  }
  {
    CPageParser parser(Bytes("<r>" + nested(CPageParser::kMaxDepth, "<t>no</t>") + "<s>1</s></r>"));
    std::unique_ptr<CPageNode> root(parser.Parse());
    ASSERT_TRUE(root);
    EXPECT_EQ(deepest(root.get()).first, CPageParser::kMaxDepth);
    EXPECT_EQ(root->GetChildCount(), 1);
  }
}

TEST(PageParser, ParsesOnceOnly) {
  CPageParser parser(CUtf8String("<a><b>1</b></a>"));
  std::unique_ptr<CPageNode> first(parser.Parse());
  ASSERT_TRUE(first);
  std::unique_ptr<CPageNode> second(parser.Parse());
  EXPECT_FALSE(second);
}

TEST(PageParser, KeepsItsOwnCopyOfTheDocument) {
  CUtf8String document("<a><b>1</b></a>");
  CPageParser parser(document);
  document = "<x>";
  std::unique_ptr<CPageNode> root(parser.Parse());
  ASSERT_TRUE(root);
  EXPECT_EQ(Dump(root.get()), "a(b=1)");
}

TEST(TagAlias, TableOfThirtySixPairs) {
  for (const auto& pair : kAliasPairs) {
    EXPECT_EQ(std::string(GetTagAlias(pair[0]).GetString()), pair[1]) << pair[0];
  }
  for (const char* plain : {"url", "enter", "at", "RFAction", "mypack", "package", "pagecode", "a", ""}) {
    EXPECT_EQ(std::string(GetTagAlias(plain).GetString()), plain);
  }
}

class PageNodeFixture : public testing::Test {
 protected:
  void Load(const std::string& document) {
    CPageParser parser(Bytes(document));
    root.reset(parser.Parse());
    ASSERT_TRUE(root);
  }
  std::string ChildText(const char* name) { return root->GetChildText(name).GetString(); }
  std::unique_ptr<CPageNode> root;
};

TEST_F(PageNodeFixture, ShortNameWinsForSingleElements) {
  Load("<p><pageCode>LONG</pageCode><c>SHORT</c><url>U</url></p>");
  EXPECT_EQ(ChildText("pageCode"), "SHORT");
  EXPECT_EQ(root->FindChild("pageCode"), root->GetChild(1));
  EXPECT_EQ(ChildText("url"), "U");
  EXPECT_EQ(ChildText("pageTitle"), "");
  EXPECT_EQ(root->FindChild("pageTitle"), nullptr);
}

TEST_F(PageNodeFixture, LongNamedRepeatedElementsComeFirst) {
  Load("<p><i>1</i><zvkAction>2</zvkAction><x>-</x><i>3</i><zvkAction>4</zvkAction></p>");
  std::unique_ptr<CItemArray> found(root->FindChildren("zvkAction"));
  ASSERT_TRUE(found);
  std::string order;
  for (int i = 0; i < found->GetCount(); ++i) order += static_cast<CPageNode*>(found->GetAt(i))->RawText();
  EXPECT_EQ(order, "2413");
  // A name without a short form is listed once.
  std::unique_ptr<CItemArray> plain(root->FindChildren("x"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetCount(), 1);
  std::unique_ptr<CItemArray> none(root->FindChildren("setVar"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetCount(), 0);
}

TEST_F(PageNodeFixture, FindChildrenOfALeafIsNull) {
  Load("<p><b>1</b></p>");
  EXPECT_EQ(root->GetChild(0)->FindChildren("b"), nullptr);
  EXPECT_EQ(root->GetChild(0)->GetChildText("b").GetLength(), 0);
}

TEST_F(PageNodeFixture, ElementWithChildrenReadsAsEmpty) {
  Load("<p><pageTitle><x>inner</x></pageTitle></p>");
  EXPECT_EQ(ChildText("pageTitle"), "");
}

TEST_F(PageNodeFixture, TextsAreDecodedByGetText) {
  const CUtf8String encoded = TildeEncode(CUtf8String("\xE4\xB8\xAD\xE6\x96\x87 ok"));
  Load(std::string("<p><d>") + encoded.GetString() + "</d><e>~Zabcd</e><f>~</f><g>plain</g></p>");
  EXPECT_EQ(ChildText("pageTitle"), "\xE4\xB8\xAD\xE6\x96\x87 ok");
  EXPECT_EQ(std::string(root->GetChild(0)->RawText()), encoded.GetString());
  EXPECT_EQ(ChildText("pageType"), "");  // "~" with an invalid marker
  EXPECT_EQ(ChildText("pageVer"), "~");
  EXPECT_EQ(ChildText("bufferType"), "plain");
}

TEST(PageNode, SetTextOnlyWhileLeaf) {
  CPageNode node("n");
  node.SetText("one");
  EXPECT_TRUE(node.IsLeaf());
  node.AddChild(new CPageNode("c"));
  EXPECT_FALSE(node.IsLeaf());
  node.SetText("two");
  EXPECT_EQ(std::string(node.RawText()), "one");
}

TEST(PackageReply, WrapsTheBodyOnlyWithPackages) {
  EXPECT_EQ(ParsePackageReply(CUtf8String("<list><c>X</c></list>")), nullptr);
  std::unique_ptr<CPageNode> root(ParsePackageReply(
      CUtf8String("<package><type>1</type><list><c>X</c></list></package><package><type>2</type></package>")));
  ASSERT_TRUE(root);
  EXPECT_EQ(Dump(root.get()), "mypack(package(type=1,list(c=X)),package(type=2))");
}

}  // namespace
