// Fuzz target: a version-check answer of arbitrary bytes read into its four elements, then
// every value turned into what the home screen keeps and shows: the flag and the address as
// they come back through wide text, the start-up text and the prompt's text "~"-decoded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tilde_codec.h"
#include "shell/main_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String reply(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  const home::VersionAnswer answer = home::ParseVersionAnswer(reply);
  (void)CUtf8String::FromWide(answer.need.ToWide());
  const CString url = CUtf8String::FromWide(answer.url.ToWide()).ToWide();
  (void)home::IsBrowserUrl(url);
  (void)TildeDecode(answer.post).ToWide();
  (void)TildeDecode(answer.text).ToWide();
  return 0;
}
