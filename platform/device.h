// The emulated phone as the platform layer sees it: where its storage is, what its profile
// (device.ini) says, and the device log. The device host sets the root before the program
// starts; tests set it to a folder of their own.
#pragma once

#include <string>
#include <string_view>

namespace quilla::device {

// The host folder that holds the device's storage.
void SetRoot(const std::string& hostPath);
const std::string& Root();

// A value of device.ini in the root ("[section]" then "key = value"), trimmed; the fallback
// when the file, the section or the key is missing. Keys and sections compare exactly.
std::string ProfileValue(std::string_view section, std::string_view key, std::string_view fallback = "");
// Writes or replaces one value of device.ini (used when a root is laid out and by tests).
bool SetProfileValue(std::string_view section, std::string_view key, std::string_view value);

// One event a line on stdout, whole lines even from two threads.
void Log(const std::string& line);
// A text as the log shows it: between quotes on one line, quotes and control characters escaped.
std::string LogQuoted(std::u16string_view text);

}  // namespace quilla::device
