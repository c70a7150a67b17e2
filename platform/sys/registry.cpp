#include "platform/sys/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/text_file.h"
#include "platform/sys/sys_util.h"
#include "platform/unicode.h"

namespace quilla::sys {
namespace {

// The file, one record a line, every name and datum in hex so that any text survives:
//   quilla-registry 1
//   key <hive> <path, UTF-8 in hex>
//   value <name, UTF-8 in hex> <type> <data in hex>     (belongs to the key above)
constexpr char kMagic[] = "quilla-registry 1";

enum Hive : int { kUser = 1, kMachine = 2 };

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  int hive = 0;
  std::u16string path;  // parts joined by "\", no leading or trailing "\"; "" is the hive itself
  std::vector<Value> values;
};

using Registry = std::vector<Key>;

struct OpenKey {
  int hive;
  std::u16string path;
};

// The open keys; the lock also serialises this process's file access.
struct RegistryState {
  std::mutex lock;
  std::map<std::uintptr_t, OpenKey> handles;
  std::uintptr_t nextHandle = 0x1000;  // never reused within a run
  std::function<void()> writeHook;  // tests
};

RegistryState& State() {
  static auto& state = *new RegistryState();
  return state;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) break;
    size_t end = at;
    while (end < line.size() && !blank(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A number word; false (and 0) when it is none.
template <class T>
bool Number(const std::vector<std::string_view>& words, size_t index, T* value) {
  return quilla::text_file::Number(index < words.size() ? words[index] : std::string_view(), value);
}

std::string_view Word(const std::vector<std::string_view>& words, size_t index) {
  if (index >= words.size() || words[index] == "-") return {};
  return words[index];
}

// Reads the file in one piece and parses it line by line.
Registry Load() {
  Registry reg;
  const std::optional<std::string> text = quilla::text_file::Read(RegistryFilePath());
  if (!text) return reg;
  const std::vector<std::string_view> lines = quilla::text_file::Lines(*text);
  if (lines.empty() || lines[0] != kMagic) return reg;
  bool inKey = false;  // the values that follow belong to a key that was read
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "key") {
      int hive = 0;
      const bool numbered = Number(words, 1, &hive);
      std::optional<std::string> bytes = FromHex(numbered ? Word(words, 2) : std::string_view());
      inKey = (hive == kUser || hive == kMachine) && bytes;
      if (inKey) reg.push_back(Key{hive, quilla::unicode::Utf8ToUtf16(*bytes), {}});
    } else if (words[0] == "value" && inKey) {
      DWORD type = REG_NONE;
      const bool typed = Number(words, 2, &type);
      std::optional<std::string> nameBytes = FromHex(Word(words, 1));
      std::optional<std::string> dataBytes = FromHex(typed ? Word(words, 3) : std::string_view());
      if (!nameBytes || !dataBytes) continue;
      reg.back().values.push_back(
          Value{quilla::unicode::Utf8ToUtf16(*nameBytes), type, std::vector<BYTE>(dataBytes->begin(), dataBytes->end())});
    }
  }
  return reg;
}

std::string Serialise(const Registry& reg) {
  std::string out = std::string(kMagic) + "\n";
  for (const Key& key : reg) {
    const std::string path = ToHex(quilla::unicode::Utf16ToUtf8(key.path));
    out += "key " + std::to_string(key.hive) + " " + (path.empty() ? "-" : path) + "\n";
    for (const Value& v : key.values) {
      const std::string name = ToHex(quilla::unicode::Utf16ToUtf8(v.name));
      const std::string data = ToHex(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size()));
      out += "value " + (name.empty() ? "-" : name) + " " + std::to_string(v.type) + " " +
             (data.empty() ? "-" : data) + "\n";
    }
  }
  return out;
}

// What tells one registry file from another: a file replaced by another process is a new file
// (a new inode while the old one is still in place), one rewritten in place changes its size or
// its modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

// Writes the whole registry beside the old file and renames it into place; written tells the
// new file.
bool Save(const Registry& reg, std::optional<FileIdentity>* written = nullptr) {
  const std::string path = RegistryFilePath();
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  const std::string text = Serialise(reg);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const size_t half = text.size() / 2;
  bool ok = WriteAll(fd, text.data(), half);
  if (ok && State().writeHook) State().writeHook();
  ok = ok && WriteAll(fd, text.data() + half, text.size() - half) && ::fsync(fd) == 0;
  struct stat st {};
  if (written != nullptr) *written = ok && ::fstat(fd, &st) == 0 ? std::optional(IdentityOf(st)) : std::nullopt;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(quilla::device::Root());
  return true;
}

// Holds the registry's lock file, so that a read-modify-write of one process never overlaps
// that of another.
class FileLock {
 public:
  FileLock() {
    fd_ = ::open((RegistryFilePath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// The registry as this process last read or wrote it, and the file it came from: a read that
// finds the same file uses it instead of parsing the file again.
struct Cache {
  bool valid = false;
  std::string path;
  std::optional<FileIdentity> identity;  // none: there was no file
  Registry reg;
};
Cache g_cache;

// An open RegistryBatch: the file's lock, held for the batch, and the changes not yet written.
int g_batchDepth = 0;
std::unique_ptr<FileLock> g_batchLock;
std::optional<Registry> g_pending;

// The registry as it stands for this process (its batch's changes included). Under State().lock.
const Registry& Current() {
  if (g_pending) return *g_pending;
  const std::string path = RegistryFilePath();
  const std::optional<FileIdentity> identity = IdentityOf(path);
  if (g_cache.valid && g_cache.identity == identity && g_cache.path == path) return g_cache.reg;
  g_cache.reg = Load();
  g_cache.valid = true;
  g_cache.path = path;
  // Taken before the read: a file replaced meanwhile is read again next time.
  g_cache.identity = identity;
  return g_cache.reg;
}

// The file's lock for one change, unless a batch holds it already.
std::unique_ptr<FileLock> LockForChange() { return g_batchDepth > 0 ? nullptr : std::make_unique<FileLock>(); }

// The registry to change (after Current() under the file's lock): the batch's own copy, or the
// one this process read last.
Registry& Working() {
  if (g_batchDepth > 0) {
    if (!g_pending) g_pending = Current();
    return *g_pending;
  }
  Current();
  return g_cache.reg;
}

// Puts the changed Working() registry in place: written at once, or at the end of the batch. A
// write that fails leaves the file as it was, and the next read reads it again.
bool Commit() {
  if (g_batchDepth > 0) return true;
  std::optional<FileIdentity> written;
  if (!Save(g_cache.reg, &written)) {
    g_cache.valid = false;
    return false;
  }
  g_cache.path = RegistryFilePath();
  g_cache.identity = written;
  return true;
}

std::u16string JoinPath(const std::u16string& base, LPCWSTR sub) {
  std::u16string path = base;
  if (sub == nullptr) return path;
  std::u16string_view rest(sub);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos) end = rest.size();
    if (end > start) {
      if (!path.empty()) path += u'\\';
      path += rest.substr(start, end - start);
    }
    start = end + 1;
  }
  return path;
}

std::optional<OpenKey> Resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER) return OpenKey{kUser, u""};
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{kMachine, u""};
  const auto it = State().handles.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == State().handles.end()) return std::nullopt;
  return it->second;
}

template <class R>
auto FindKey(R& reg, int hive, const std::u16string& path) -> decltype(&reg.front()) {
  for (auto& k : reg)
    if (k.hive == hive && SameName(k.path, path)) return &k;
  return nullptr;
}

template <class K>
auto FindValue(K& key, std::u16string_view name) -> decltype(&key.values.front()) {
  for (auto& v : key.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

HKEY NewHandle(int hive, std::u16string path) {
  const std::uintptr_t h = State().nextHandle++;
  State().handles[h] = OpenKey{hive, std::move(path)};
  return reinterpret_cast<HKEY>(h);
}

}  // namespace

std::string RegistryFilePath() { return quilla::device::Root() + "/registry.dat"; }

void SetRegistryWriteHookForTesting(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(State().lock);
  State().writeHook = std::move(hook);
}

RegistryBatch::RegistryBatch() {
  std::lock_guard<std::mutex> lock(State().lock);
  if (g_batchDepth++ == 0 && !quilla::device::Root().empty()) g_batchLock = std::make_unique<FileLock>();
}

RegistryBatch::~RegistryBatch() {
  std::lock_guard<std::mutex> lock(State().lock);
  if (--g_batchDepth > 0) return;
  if (g_pending) {
    g_cache.reg = std::move(*g_pending);
    g_pending.reset();
    Commit();
  }
  g_batchLock.reset();
}

}  // namespace quilla::sys

using namespace quilla::sys;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return quilla::sys::kErrorInvalidParameter;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(State().lock);
  const std::optional<OpenKey> base = Resolve(key);
  if (!base) return quilla::sys::kErrorInvalidHandle;
  if (quilla::device::Root().empty()) return ERROR_FILE_NOT_FOUND;
  std::u16string path = JoinPath(base->path, subKey);
  if (!path.empty()) {
    const Key* found = FindKey(Current(), base->hive, path);
    if (found == nullptr) return ERROR_FILE_NOT_FOUND;
    path = found->path;
  }
  *result = NewHandle(base->hive, std::move(path));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return quilla::sys::kErrorInvalidParameter;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(State().lock);
  const std::optional<OpenKey> base = Resolve(key);
  if (!base) return quilla::sys::kErrorInvalidHandle;
  if (quilla::device::Root().empty()) return ERROR_CANTWRITE;
  const std::u16string path = JoinPath(base->path, subKey);
  DWORD how = REG_OPENED_EXISTING_KEY;
  if (!path.empty()) {
    const std::unique_ptr<FileLock> fileLock = LockForChange();
    // The key and every missing ancestor.
    bool created = false;
    size_t end = 0;
    while (end != std::u16string::npos) {
      end = path.find(u'\\', end + 1);
      const std::u16string prefix = path.substr(0, end);
      if (FindKey(Current(), base->hive, prefix) == nullptr) {
        Working().push_back(Key{base->hive, prefix, {}});
        created = true;
      }
    }
    if (created) {
      if (!Commit()) return ERROR_CANTWRITE;
      how = REG_CREATED_NEW_KEY;
    }
  }
  if (disposition != nullptr) *disposition = how;
  *result = NewHandle(base->hive, path);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data != nullptr && size == nullptr) return quilla::sys::kErrorInvalidParameter;
  std::lock_guard<std::mutex> lock(State().lock);
  const std::optional<OpenKey> open = Resolve(key);
  if (!open) return quilla::sys::kErrorInvalidHandle;
  if (quilla::device::Root().empty()) return ERROR_FILE_NOT_FOUND;
  const Key* k = FindKey(Current(), open->hive, open->path);
  if (k == nullptr) return ERROR_FILE_NOT_FOUND;
  const Value* v = FindValue(*k, valueName ? std::u16string_view(valueName) : std::u16string_view());
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = v->type;
  const DWORD needed = static_cast<DWORD>(v->data.size());
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::copy(v->data.begin(), v->data.end(), data);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (type != REG_SZ && type != REG_BINARY && type != REG_DWORD) return quilla::sys::kErrorInvalidParameter;
  if (type == REG_DWORD && size != 4) return quilla::sys::kErrorInvalidParameter;
  if (data == nullptr && size != 0) return quilla::sys::kErrorInvalidParameter;
  std::lock_guard<std::mutex> lock(State().lock);
  const std::optional<OpenKey> open = Resolve(key);
  if (!open) return quilla::sys::kErrorInvalidHandle;
  if (quilla::device::Root().empty()) return ERROR_CANTWRITE;
  const std::unique_ptr<FileLock> fileLock = LockForChange();
  const std::u16string name = valueName ? valueName : u"";
  if (const Key* now = FindKey(Current(), open->hive, open->path)) {
    // Writing what is there already changes nothing: the file stays as it is.
    const Value* v = FindValue(*now, name);
    if (v != nullptr && v->type == type && v->data.size() == size &&
        (size == 0 || std::equal(data, data + size, v->data.begin())))
      return ERROR_SUCCESS;
  }
  Registry& reg = Working();
  Key* k = FindKey(reg, open->hive, open->path);
  if (k == nullptr) {
    if (!open->path.empty()) return ERROR_FILE_NOT_FOUND;  // a hive always exists
    reg.push_back(Key{open->hive, u"", {}});
    k = &reg.back();
  }
  Value* v = FindValue(*k, name);
  if (v == nullptr) {
    k->values.push_back(Value{name, type, {}});
    v = &k->values.back();
  }
  v->type = type;
  v->data.assign(data, data + size);
  return Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(State().lock);
  return State().handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : quilla::sys::kErrorInvalidHandle;
}
