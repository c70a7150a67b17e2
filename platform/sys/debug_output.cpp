#include "platform/sys/debug_output.h"

#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/unicode.h"

void OutputDebugStringW(LPCWSTR text) {
  std::string line = "debug \"";
  for (const char ch : quilla::unicode::Utf16ToUtf8(text ? std::u16string_view(text) : std::u16string_view())) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      line += '\\';
      line += ch;
    } else if (b < 0x20 || b == 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      line += "\\x";
      line += kDigits[b >> 4];
      line += kDigits[b & 15];
    } else {
      line += ch;
    }
  }
  quilla::device::Log(line + "\"");
}
