#include "platform/sys/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/device.h"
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

Registry Load() {
  Registry reg;
  std::ifstream in(RegistryFilePath());
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return reg;
  bool inKey = false;  // the values that follow belong to a key that was read
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "key") {
      int hive = 0;
      std::string path;
      fields >> hive >> path;
      std::optional<std::string> bytes = FromHex(path == "-" ? "" : path);
      inKey = (hive == kUser || hive == kMachine) && bytes;
      if (inKey) reg.push_back(Key{hive, quilla::unicode::Utf8ToUtf16(*bytes), {}});
    } else if (tag == "value" && inKey) {
      std::string name;
      std::string data;
      DWORD type = REG_NONE;
      fields >> name >> type >> data;
      std::optional<std::string> nameBytes = FromHex(name == "-" ? "" : name);
      std::optional<std::string> dataBytes = FromHex(data == "-" ? "" : data);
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

// Writes the whole registry beside the old file and renames it into place.
bool Save(const Registry& reg) {
  const std::string path = RegistryFilePath();
  const std::string tmp = path + ".tmp." + std::to_string(::getpid());
  const std::string text = Serialise(reg);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const size_t half = text.size() / 2;
  bool ok = WriteAll(fd, text.data(), half);
  if (ok && State().writeHook) State().writeHook();
  ok = ok && WriteAll(fd, text.data() + half, text.size() - half) && ::fsync(fd) == 0;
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

Key* FindKey(Registry& reg, int hive, const std::u16string& path) {
  for (Key& k : reg)
    if (k.hive == hive && SameName(k.path, path)) return &k;
  return nullptr;
}

Value* FindValue(Key& key, std::u16string_view name) {
  for (Value& v : key.values)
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
    Registry reg = Load();
    const Key* found = FindKey(reg, base->hive, path);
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
    FileLock fileLock;
    Registry reg = Load();
    // The key and every missing ancestor.
    bool created = false;
    size_t end = 0;
    while (end != std::u16string::npos) {
      end = path.find(u'\\', end + 1);
      const std::u16string prefix = path.substr(0, end);
      if (FindKey(reg, base->hive, prefix) == nullptr) {
        reg.push_back(Key{base->hive, prefix, {}});
        created = true;
      }
    }
    if (created) {
      if (!Save(reg)) return ERROR_CANTWRITE;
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
  Registry reg = Load();
  Key* k = FindKey(reg, open->hive, open->path);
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
  FileLock fileLock;
  Registry reg = Load();
  Key* k = FindKey(reg, open->hive, open->path);
  if (k == nullptr) {
    if (!open->path.empty()) return ERROR_FILE_NOT_FOUND;  // a hive always exists
    reg.push_back(Key{open->hive, u"", {}});
    k = &reg.back();
  }
  const std::u16string name = valueName ? valueName : u"";
  Value* v = FindValue(*k, name);
  if (v == nullptr) {
    k->values.push_back(Value{name, type, {}});
    v = &k->values.back();
  }
  v->type = type;
  v->data.assign(data, data + size);
  return Save(reg) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(State().lock);
  return State().handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : quilla::sys::kErrorInvalidHandle;
}
