// Whole files read and written with plain system calls, and texts split into lines and words the
// way the standard streams split them, so that the device's code needs no stream library.
#pragma once

#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilla::text_file {

// The file's bytes; none when it cannot be opened or read, or holds more than maxBytes.
std::optional<std::string> Read(const std::string& path,
                                std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The lines of a text as std::getline gives them: split at '\n' only (a '\r' before it stays in
// the line), a last line without '\n' counts, nothing follows a final '\n'.
std::vector<std::string_view> Lines(std::string_view text);

// The file's lines by the same rules; none when the file cannot be read.
std::vector<std::string> ReadLines(const std::string& path);

// The words of a text as reading a std::string from a stream gives them: runs of white space
// (blank, tab, CR, LF, vertical tab, form feed) separate them and are never part of one.
std::vector<std::string_view> Words(std::string_view text);

// A decimal number that is the whole word; false (and 0) when the word is none.
template <class T>
bool Number(std::string_view word, T* value) {
  *value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
  if (error != std::errc() || end != word.data() + word.size()) {
    *value = 0;
    return false;
  }
  return true;
}

// write() until everything is written; false on an error.
bool WriteAll(int fd, const void* data, std::size_t size);

// Makes the file hold exactly text (created for everyone less the umask, or truncated); false
// when it cannot be opened, written or closed. It is not synced: callers that need the data on
// disk before a rename sync themselves.
bool Write(const std::string& path, std::string_view text);

}  // namespace quilla::text_file
