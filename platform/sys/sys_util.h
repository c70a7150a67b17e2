// Small helpers shared by the system services (not part of the program's interface).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace quilla::sys {

inline char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);

// write() until everything is written; false on an error.
using quilla::text_file::WriteAll;
// fsync of a folder, so that a rename in it is durable.
void SyncFolder(const std::string& folder);
// The run folder of the device root (created when missing); empty without a root.
std::string RunFolder();

}  // namespace quilla::sys
