#include "platform/sys/debug_output.h"

#include <string_view>

#include "platform/device.h"

void OutputDebugStringW(LPCWSTR text) {
  quilla::device::Log("debug " + quilla::device::LogQuoted(text ? std::u16string_view(text) : std::u16string_view()));
}
