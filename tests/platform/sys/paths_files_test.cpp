#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/sys/sys.h"
#include "sys_fixture.h"

namespace {

using systest::TempRoot;

class PathsTest : public TempRoot {};

TEST_F(PathsTest, DevicePathsMapIntoTheRootAndNeverLeaveIt) {
  struct Case {
    std::u16string device;
    const char* host;  // relative to the root; null: refused
  };
  const Case cases[] = {
      {u"\\Program Files\\Quilla\\ImageBig\\01.png", "/Program Files/Quilla/ImageBig/01.png"},
      {u"/Program Files/Quilla", "/Program Files/Quilla"},
      {u"\\Program Files\\Quilla\\ImageSmall\\\\TempImage.png", "/Program Files/Quilla/ImageSmall/TempImage.png"},
      {u"\\a\\.\\b\\..\\c", "/a/c"},
      {u"relative\\x", "/relative/x"},
      {u"\\", ""},
      {u"", ""},
      {u"\\..\\etc\\passwd", nullptr},
      {u"\\a\\..\\..\\x", nullptr},
      {u"..", nullptr},
      {u"/a/b/../../../x", nullptr},
      {std::u16string(u"\\a\0b", 4), nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> host = quilla::sys::HostPath(c.device);
    if (c.host == nullptr) {
      EXPECT_FALSE(host) << quilla::unicode::Utf16ToUtf8(c.device);
    } else {
      ASSERT_TRUE(host) << quilla::unicode::Utf16ToUtf8(c.device);
      EXPECT_EQ(*host, root_ + c.host);
    }
  }
}

TEST_F(PathsTest, HostPathsInsideTheRootHaveADevicePath) {
  EXPECT_EQ(quilla::sys::DevicePath(root_ + "/Program Files/Quilla/Quilla.exe"),
            std::u16string(u"\\Program Files\\Quilla\\Quilla.exe"));
  EXPECT_FALSE(quilla::sys::DevicePath("/usr/bin/env"));
  EXPECT_FALSE(quilla::sys::DevicePath(root_ + "/../elsewhere"));
}

TEST_F(PathsTest, NoRootMeansNoPath) {
  quilla::device::SetRoot("");
  EXPECT_FALSE(quilla::sys::HostPath(u"\\x"));
}

TEST_F(PathsTest, ModuleFileNameIsTheProgramsDevicePath) {
  char16_t buf[MAX_PATH];
  const DWORD n = GetModuleFileName(nullptr, buf, MAX_PATH);
  EXPECT_EQ(std::u16string(buf, n), u"\\Program Files\\Quilla\\Quilla.exe");
  EXPECT_EQ(quilla::sys::ApplicationName(), u"Quilla");

  // A buffer too small is filled and terminated.
  char16_t small[9];
  EXPECT_EQ(GetModuleFileName(nullptr, small, 9), 8u);
  EXPECT_EQ(std::u16string(small), u"\\Program");

  quilla::sys::SetModuleDevicePath(u"\\Windows\\Other.exe");
  EXPECT_EQ(quilla::sys::ApplicationName(), u"Other");
  quilla::sys::SetModuleDevicePath(u"");
}

class FilesTest : public TempRoot {
 protected:
  void Touch(const std::string& rel, const std::string& content = "x") {
    std::filesystem::create_directories(std::filesystem::path(root_ + rel).parent_path());
    std::ofstream(root_ + rel) << content;
  }
  std::vector<std::u16string> FindAll(const char16_t* pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFile(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(FilesTest, CFileWritesAndReadsBack) {
  std::filesystem::create_directories(root_ + "/Program Files/Quilla/ImageBig");
  const char16_t* path = u"\\Program Files\\Quilla\\ImageBig\\\\TempImage.png";
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write("\x89PNG\r\n", 6);
    file.Write("more", 4);
    file.Close();
  }
  CFile in(path, CFile::modeRead);
  EXPECT_EQ(in.GetLength(), 10u);
  char buf[32] = {};
  EXPECT_EQ(in.Read(buf, sizeof buf), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string("\x89PNG\r\nmore"));
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);

  // modeCreate truncates what was there.
  CFile again(path, CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(again.GetLength(), 0u);
}

TEST_F(FilesTest, CFileCreationFailuresReachTheCaller) {
  CFileException error;
  CFile file;
  EXPECT_FALSE(file.Open(u"\\missing folder\\x.png", CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_FALSE(file.Open(u"\\..\\outside.png", CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "outside.png"));
  EXPECT_THROW(CFile(u"\\missing folder\\x.png", CFile::modeCreate | CFile::modeWrite), CFileException);

  if (::geteuid() != 0) {  // the superuser writes into read-only folders
    std::filesystem::create_directories(root_ + "/ro");
    ::chmod((root_ + "/ro").c_str(), 0500);
    EXPECT_FALSE(file.Open(u"\\ro\\TempImage.png", CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
  }
}

TEST_F(FilesTest, FindMatchesWithoutCaseAndListsInAStableOrder) {
  Touch("/img/b.png");
  Touch("/img/A.PNG");
  Touch("/img/c.pngx");
  Touch("/img/d.png.txt");
  Touch("/img/10.png");
  std::filesystem::create_directories(root_ + "/img/sub.png");
  EXPECT_EQ(FindAll(u"\\img\\*.png"), (std::vector<std::u16string>{u"10.png", u"A.PNG", u"b.png", u"sub.png"}));
  EXPECT_EQ(FindAll(u"\\img\\?.png"), (std::vector<std::u16string>{u"A.PNG", u"b.png"}));
  EXPECT_EQ(FindAll(u"/img/*"), (std::vector<std::u16string>{u"10.png", u"A.PNG", u"b.png", u"c.pngx",
                                                             u"d.png.txt", u"sub.png"}));

  WIN32_FIND_DATA data;
  EXPECT_EQ(FindFirstFile(u"\\img\\*.gif", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\nothing\\*.png", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(u"\\..\\*", &data), INVALID_HANDLE_VALUE);

  HANDLE h = FindFirstFile(u"\\img\\b.png", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
}

TEST_F(FilesTest, DeleteRemovesOnlyFilesInsideTheRoot) {
  Touch("/img/TempImage.png");
  EXPECT_TRUE(DeleteFile(u"\\img\\TempImage.png"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/img/TempImage.png"));
  EXPECT_FALSE(DeleteFile(u"\\img\\TempImage.png"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFile(u"\\img"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/img"));
  EXPECT_FALSE(DeleteFile(u"\\..\\x"));
  EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
  EXPECT_THROW(CFile::Remove(u"\\img\\TempImage.png"), CFileException);
}

}  // namespace
