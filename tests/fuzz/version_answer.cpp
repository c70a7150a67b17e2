// Fuzz target: a version-check answer of arbitrary bytes read into its four elements, then
// every value turned into what the home screen keeps and shows: the flag and the address as
// they come back through wide text, the start-up text and the prompt's text "~"-decoded.
//
// Invariants: a value that is UTF-8 on one line comes back unchanged through wide text; the browser
// gets only http:// and https:// addresses; the armour gives back the texts it encodes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tilde_codec.h"
#include "platform/unicode.h"
#include "shell/main_dialog.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

namespace {

// Whether the text comes back from wide text as it was: UTF-8 without NUL bytes and line ends
// (wide text's line ends are CR LF).
bool Utf8Clean(const CUtf8String& text) {
  const std::string bytes(text.GetString(), static_cast<size_t>(text.GetLength()));
  if (bytes.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return false;
  return quilla::unicode::Utf16ToUtf8(quilla::unicode::Utf8ToUtf16(bytes)) == bytes;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String reply(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  const home::VersionAnswer answer = home::ParseVersionAnswer(reply);
  const CUtf8String need = CUtf8String::FromWide(answer.need.ToWide());
  if (Utf8Clean(answer.need)) Check(need == answer.need, "the flag comes back through wide text");
  const CString url = CUtf8String::FromWide(answer.url.ToWide()).ToWide();
  if (home::IsBrowserUrl(url)) {
    const std::string ascii(CUtf8String::FromWide(url).GetString());
    Check(StartsWithNoCase(ascii, "http://") || StartsWithNoCase(ascii, "https://"),
          "the browser gets only http:// and https:// addresses");
  }
  for (const CUtf8String& armoured : {answer.post, answer.text}) {
    const CUtf8String decoded = TildeDecode(armoured);
    (void)decoded.ToWide();
    // A decoded text (read up to its first NUL when it was armoured) encoded again decodes to
    // itself.
    const bool nul = std::string(decoded.GetString(), static_cast<size_t>(decoded.GetLength())).find('\0') != std::string::npos;
    if (!decoded.IsEmpty() && !nul) Check(TildeDecode(TildeEncode(decoded)) == decoded, "the armour gives back the text");
  }
  return 0;
}
