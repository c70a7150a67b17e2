#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/sys_util.h"
#include "platform/unicode.h"

namespace {

struct FindEntry {
  std::u16string name;
  DWORD attributes;
  std::uint64_t size;
  std::int64_t mtime;
};

struct FindState {
  std::vector<FindEntry> entries;
  size_t next = 0;
};

std::mutex g_findLock;
std::set<FindState*> g_finds;

bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // Iterative wildcard match with one back-tracking point for the last "*".
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::u16string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == u'?' || quilla::sys::FoldAscii(pattern[p]) == quilla::sys::FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

FILETIME ToFileTime(std::int64_t unixSeconds) {
  // 100-ns intervals since 1601-01-01.
  const std::uint64_t t = static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

void Fill(const FindEntry& e, LPWIN32_FIND_DATAW data) {
  *data = WIN32_FIND_DATAW{};
  data->dwFileAttributes = e.attributes;
  data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = ToFileTime(e.mtime);
  data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
  e.name.copy(data->cFileName, e.name.size());
  data->cFileName[e.name.size()] = 0;
}

DWORD ErrnoToError(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_WRITE_FAULT;
    default:
      return quilla::sys::kErrorInvalidParameter;
  }
}

int ErrnoToCause(int err) {
  switch (err) {
    case ENOENT:
      return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return CFileException::accessDenied;
    case EMFILE:
    case ENFILE:
      return CFileException::tooManyOpenFiles;
    case ENOSPC:
      return CFileException::diskFull;
    default:
      return CFileException::genericException;
  }
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (pattern == nullptr || data == nullptr) {
    SetLastError(quilla::sys::kErrorInvalidParameter);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view full(pattern);
  const size_t sep = full.find_last_of(u"\\/");
  const std::u16string_view folder = sep == std::u16string_view::npos ? std::u16string_view() : full.substr(0, sep);
  const std::u16string_view namePattern = sep == std::u16string_view::npos ? full : full.substr(sep + 1);
  const std::optional<std::string> host = quilla::sys::HostPath(folder);
  DIR* dir = host ? ::opendir(host->c_str()) : nullptr;
  if (dir == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto state = std::make_unique<FindState>();
  while (const dirent* ent = ::readdir(dir)) {
    const std::string raw = ent->d_name;
    if (raw == "." || raw == "..") continue;
    const std::u16string name = quilla::unicode::Utf8ToUtf16(raw);
    if (name.size() >= MAX_PATH || !Matches(namePattern, name)) continue;
    struct stat st {};
    if (::stat((*host + "/" + raw).c_str(), &st) != 0) continue;
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    state->entries.push_back(FindEntry{name, attributes, static_cast<std::uint64_t>(st.st_size), st.st_mtime});
  }
  ::closedir(dir);
  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(state->entries.begin(), state->entries.end(),
            [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  Fill(state->entries[0], data);
  state->next = 1;
  std::lock_guard<std::mutex> lock(g_findLock);
  FindState* raw = state.release();
  g_finds.insert(raw);
  SetLastError(ERROR_SUCCESS);
  return raw;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  std::lock_guard<std::mutex> lock(g_findLock);
  auto* state = static_cast<FindState*>(find);
  if (data == nullptr || g_finds.count(state) == 0) {
    SetLastError(quilla::sys::kErrorInvalidHandle);
    return FALSE;
  }
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(state->entries[state->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  std::lock_guard<std::mutex> lock(g_findLock);
  auto* state = static_cast<FindState*>(find);
  if (g_finds.erase(state) == 0) {
    SetLastError(quilla::sys::kErrorInvalidHandle);
    return FALSE;
  }
  delete state;
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  const std::optional<std::string> host = path ? quilla::sys::HostPath(path) : std::nullopt;
  if (!host) {
    SetLastError(ERROR_BAD_PATHNAME);
    return FALSE;
  }
  struct stat st {};
  if (::lstat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host->c_str()) != 0) {
    SetLastError(ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

CFile::CFile(LPCWSTR fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile() {
  if (fd_ >= 0) ::close(fd_);
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  if (fd_ >= 0) Close();
  const std::optional<std::string> host = fileName ? quilla::sys::HostPath(fileName) : std::nullopt;
  if (!host) {
    if (error) *error = CFileException(CFileException::badPath);
    SetLastError(ERROR_BAD_PATHNAME);
    return FALSE;
  }
  int flags = O_CLOEXEC;
  switch (openFlags & 3) {
    case modeWrite:
      flags |= O_WRONLY;
      break;
    case modeReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  if (openFlags & modeCreate) {
    flags |= O_CREAT;
    if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
  }
  const int fd = ::open(host->c_str(), flags, 0644);
  if (fd < 0) {
    const int err = errno;
    if (error) *error = CFileException(ErrnoToCause(err), err);
    SetLastError(ErrnoToError(err));
    return FALSE;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = CFileException(CFileException::accessDenied);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  fd_ = fd;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (fd_ < 0) throw CFileException(CFileException::invalidFile);
  UINT total = 0;
  auto* p = static_cast<char*>(buffer);
  while (total < count) {
    const ssize_t n = ::read(fd_, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileException(ErrnoToCause(errno), errno);
    }
    if (n == 0) break;
    total += static_cast<UINT>(n);
  }
  return total;
}

void CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  if (fd_ < 0) throw CFileException(CFileException::invalidFile);
  if (!quilla::sys::WriteAll(fd_, buffer, count)) throw CFileException(ErrnoToCause(errno), errno);
}

void CFile::Flush() {
  if (fd_ >= 0) ::fsync(fd_);
}

void CFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw CFileException(CFileException::hardIO, errno);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (fd_ < 0) throw CFileException(CFileException::invalidFile);
  const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) throw CFileException(CFileException::badSeek, errno);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) throw CFileException(CFileException::invalidFile);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::Remove(LPCWSTR fileName) {
  if (!DeleteFileW(fileName)) {
    const DWORD err = GetLastError();
    throw CFileException(err == ERROR_FILE_NOT_FOUND   ? CFileException::fileNotFound
                         : err == ERROR_ACCESS_DENIED  ? CFileException::accessDenied
                         : err == ERROR_BAD_PATHNAME   ? CFileException::badPath
                                                       : CFileException::genericException,
                         static_cast<LONG>(err));
  }
}
