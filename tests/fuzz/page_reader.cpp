// Fuzz target: a server answer of arbitrary bytes read into a tree and into page objects, the
// way the wait strip reads a page answer.
//
// Invariants: the tree is no deeper than the reader's limit; written out again as markup (each
// element's text, then its children, then its closing tag; an empty element's tag alone) it
// reads back into the same tree, wherever the markup can spell it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/page_parser.h"
#include "core/page_reader.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

namespace {

// Touches every text so that the decoder runs on all of them.
size_t Walk(const CPageNode* node, int depth) {
  size_t total = static_cast<size_t>(node->GetText().GetLength());
  for (int i = 0; i < node->GetChildCount(); ++i) total += Walk(node->GetChild(i), depth + 1);
  return total;
}

void ReadElement(CPageNode* element) {
  std::unique_ptr<CPage> page(CreatePageFromNode(element));
  std::unique_ptr<CDrawData> record(ReadDrawData(element->FindChild("drawData")));
  if (auto* chart = dynamic_cast<CChartPage*>(page.get())) chart->AddDrawData(record.release());
}

void ReadTree(CPageNode* root) {
  Walk(root, 0);
  ReadElement(root);
  for (int i = 0; i < root->GetChildCount(); ++i) {
    CPageNode* child = root->GetChild(i);
    ReadElement(child);
    for (int j = 0; j < child->GetChildCount(); ++j) ReadElement(child->GetChild(j));
  }
}

int Depth(const CPageNode* node) {
  int deepest = 0;
  for (int i = 0; i < node->GetChildCount(); ++i) deepest = std::max(deepest, Depth(node->GetChild(i)));
  return deepest + 1;
}

void Write(const CPageNode* node, std::string* out) {
  const std::string name = std::string(node->Name());
  *out += "<" + name + ">";
  // A tag ending in "/" is an element without content.
  if (!name.empty() && name.back() == '/') return;
  *out += std::string(node->RawText());
  for (int i = 0; i < node->GetChildCount(); ++i) Write(node->GetChild(i), out);
  *out += "</" + name + ">";
}

// Whether the markup can spell the tree: every name is one, without a bracket, a blank or a
// NUL, and with no "/" but a last one after its first character, which only an empty element's
// tag ends with (such an element has no text and no children); no text holds a "<" or a NUL.
bool Writable(const CPageNode* node) {
  const std::string name = std::string(node->Name());
  const std::string text = std::string(node->RawText());
  if (name.empty() || name[0] == '/' || name.find('/') < name.size() - 1) return false;
  if (name.find_first_of(std::string("<> \t\r\n\0", 7)) != std::string::npos) return false;
  if (text.find_first_of(std::string("<\0", 2)) != std::string::npos) return false;
  if (name.back() == '/' && (node->GetChildCount() > 0 || !text.empty())) return false;
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (!Writable(node->GetChild(i))) return false;
  return true;
}

bool Same(const CPageNode* a, const CPageNode* b) {
  if (a->Name() != b->Name() || a->RawText() != b->RawText() || a->GetChildCount() != b->GetChildCount()) return false;
  for (int i = 0; i < a->GetChildCount(); ++i)
    if (!Same(a->GetChild(i), b->GetChild(i))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String document(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  {
    CPageParser parser(document);
    std::unique_ptr<CPageNode> root(parser.Parse());
    if (root) {
      Check(Depth(root.get()) <= CPageParser::kMaxDepth + 1, "the tree is no deeper than the limit");
      if (Writable(root.get())) {
        std::string markup;
        Write(root.get(), &markup);
        CPageParser again{CUtf8String(CStringA(markup))};
        std::unique_ptr<CPageNode> reread(again.Parse());
        Check(reread && Same(root.get(), reread.get()), "the tree written out reads back the same");
      }
      ReadTree(root.get());
    }
  }
  std::unique_ptr<CPageNode> reply(ParsePackageReply(document));
  if (reply) ReadTree(reply.get());
  return 0;
}
