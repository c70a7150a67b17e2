// Fuzz target: an article body from a server as the article form prepares and wraps it: the
// colour tags removed, the text broken into lines by the hidden multi-line edit, piece by piece.
// Small pieces must give exactly the lines of the whole text in one piece, and every line must
// lie inside the text, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/utf8_string.h"
#include "forms/article_form.h"
#include "platform/afx.h"
#include "platform/win/host.h"

namespace {

CEdit* WrapEdit(int width) {
  static CEdit* edits[2] = {nullptr, nullptr};
  static bool started = false;
  if (!started) {
    started = true;
    quilla::win::InitScreen(240, 320);
    quilla::win::BindUiThread();
    for (int i = 0; i < 2; ++i) {
      edits[i] = new CEdit;
      const int right = i == 0 ? 197 : 405;
      edits[i]->Create(WS_POPUP | ES_MULTILINE, CRect(0, 0, right, 200), nullptr, 5001);
      edits[i]->SetMargins(0, 0);
    }
  }
  return edits[width];
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the width and the piece length; the rest is the body as UTF-8.
  const int choice = data[0];
  const CString raw = CUtf8String(CStringA(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1))).ToWide();
  const CString body = article::PrepareBody(raw);
  Check(body.GetLength() <= raw.GetLength());

  CEdit* edit = WrapEdit(choice & 1);
  const auto breaker = [edit](const char16_t* text, int length) { return article::EditLines(*edit, text, length); };
  const std::vector<article::LineSpan> whole = breaker(body.GetString(), body.GetLength());
  int forced = 0;
  const int piece = 4 + (choice >> 1) % 64;
  const std::vector<article::LineSpan> pieces = article::WrapInPieces(body, piece, breaker, &forced);

  Check(forced == 0);
  Check(pieces.size() == whole.size());
  int previousEnd = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Check(pieces[i].start == whole[i].start && pieces[i].length == whole[i].length);
    Check(pieces[i].start >= previousEnd && pieces[i].length >= 0);
    Check(pieces[i].start + pieces[i].length <= body.GetLength());
    previousEnd = pieces[i].start + pieces[i].length;
  }
  // The real piece length gives the same lines too.
  const std::vector<article::LineSpan> real = article::WrapInPieces(body, article::kWrapPiece, breaker, &forced);
  Check(forced == 0 && real.size() == whole.size());
  return 0;
}
