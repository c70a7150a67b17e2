// Fuzz target: a server answer of arbitrary bytes read into a tree and into page objects, the
// way the wait strip reads a page answer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/page_parser.h"
#include "core/page_reader.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String document(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  {
    CPageParser parser(document);
    std::unique_ptr<CPageNode> root(parser.Parse());
    if (root) ReadTree(root.get());
  }
  std::unique_ptr<CPageNode> reply(ParsePackageReply(document));
  if (reply) ReadTree(reply.get());
  return 0;
}
