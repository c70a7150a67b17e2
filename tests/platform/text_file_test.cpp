#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace text_file = quilla::text_file;

// The texts the cases split, each with what the standard streams make of it (the helpers stand
// in for them, so the streams are the measure).
struct TextCase {
  const char* name;
  std::string text;
};
const TextCase kTexts[] = {
    {"empty", ""},
    {"one line, no final newline", "abc"},
    {"final newline", "abc\n"},
    {"two final newlines", "abc\n\n"},
    {"only newlines", "\n\n\n"},
    {"empty lines between", "a\n\nb\n"},
    {"CR LF", "key = 1\r\nnext\r\n"},
    {"lone CR", "a\rb\n"},
    {"runs of blanks", "  a   b  \n   \n"},
    {"tabs and other white space", "\ta\t\tb\v c\fd\r\n e"},
    {"bytes above 127", "\xc3\xa9t\xc3\xa9 \xa0x"},
    {"NUL bytes", std::string("a\0b c\n\0", 7)},
};

std::vector<std::string> StreamLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> StreamWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

template <class View>
std::vector<std::string> Strings(const std::vector<View>& views) {
  return std::vector<std::string>(views.begin(), views.end());
}

TEST(TextFileTest, LinesAndWordsSplitAsTheStreamsDo) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(Strings(text_file::Lines(c.text)), StreamLines(c.text)) << c.name;
    EXPECT_EQ(Strings(text_file::Words(c.text)), StreamWords(c.text)) << c.name;
  }
}

class TextFileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quilla-text-file-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
};

TEST_F(TextFileFilesTest, ReadingGivesTheBytesAndTheLinesAsGetlineDoes) {
  for (const TextCase& c : kTexts) {
    Put("f", c.text);
    const std::optional<std::string> bytes = text_file::Read(PathOf("f"));
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(*bytes, c.text) << c.name;
    std::ifstream in(PathOf("f"));
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    EXPECT_EQ(text_file::ReadLines(PathOf("f")), expected) << c.name;
  }
}

TEST_F(TextFileFilesTest, WhatCannotBeReadIsNothing) {
  EXPECT_FALSE(text_file::Read(PathOf("missing")));
  EXPECT_TRUE(text_file::ReadLines(PathOf("missing")).empty());
  EXPECT_FALSE(text_file::Read(dir_.string()));  // a folder
  EXPECT_TRUE(text_file::ReadLines(dir_.string()).empty());
}

TEST_F(TextFileFilesTest, BigFilesAndFilesThatTellNoSize) {
  const std::string big(100000, 'x');  // more than one step of a file without a size
  Put("big", big);
  EXPECT_EQ(text_file::Read(PathOf("big")).value_or(""), big);
  EXPECT_EQ(text_file::Read(PathOf("big"), big.size()).value_or(""), big);
  EXPECT_FALSE(text_file::Read(PathOf("big"), big.size() - 1));
  // /proc files have size 0 and are read to their end.
  const std::optional<std::string> stat = text_file::Read("/proc/self/stat");
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->rfind(std::to_string(::getpid()) + " (", 0), 0u);
  EXPECT_EQ(stat->back(), '\n');
  EXPECT_FALSE(text_file::Read("/proc/self/maps", 10));
}

TEST_F(TextFileFilesTest, WritingReplacesTheWholeFile) {
  Put("f", "a much longer text than the new one\n");
  ASSERT_TRUE(text_file::Write(PathOf("f"), "new\n"));
  EXPECT_EQ(text_file::Read(PathOf("f")).value_or(""), "new\n");
  ASSERT_TRUE(text_file::Write(PathOf("f"), ""));
  EXPECT_EQ(text_file::Read(PathOf("f")).value_or("x"), "");
  ASSERT_TRUE(text_file::Write(PathOf("fresh"), std::string("bin\0ary", 7)));
  EXPECT_EQ(text_file::Read(PathOf("fresh")).value_or(""), std::string("bin\0ary", 7));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(PathOf("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  EXPECT_FALSE(text_file::Write(PathOf("no-folder/f"), "x"));
  EXPECT_FALSE(text_file::Write(dir_.string(), "x"));
  EXPECT_FALSE(text_file::Write("/dev/full", "x"));
}

TEST(TextFileTest, NumbersAreWholeWords) {
  struct Case {
    std::string_view word;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {"0", true, 0},   {"42", true, 42}, {"-7", true, -7}, {"", false, 0},  {"12x", false, 0},
      {"x12", false, 0}, {" 1", false, 0}, {"+1", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    long long value = 5;
    EXPECT_EQ(text_file::Number(c.word, &value), c.ok) << c.word;
    EXPECT_EQ(value, c.value) << c.word;
  }
  std::uint64_t id = 5;
  EXPECT_FALSE(text_file::Number("-1", &id));
  EXPECT_EQ(id, 0u);
}

}  // namespace
