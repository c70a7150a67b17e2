// The handle table: sessions, connections and requests by handle value, closing a handle with
// its children, and the count of open requests.
#include "platform/net/handles.h"

#include "platform/win/host.h"

namespace quilla::net {
namespace detail {
namespace {

std::atomic<int> g_openRequests{0};

// Open requests keep the device host from counting the phone as idle.
void CountRequest(int delta) {
  g_openRequests += delta;
  quilla::win::OpenRequestCount() += delta;
}

}  // namespace

HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

HINTERNET Register(const std::shared_ptr<Handle>& h) {
  std::lock_guard<std::mutex> lock(Table().lock);
  const std::uintptr_t id = Table().next++;
  Table().handles[id] = h;
  if (h->parent) h->parent->children.push_back(h);
  if (h->kind == Kind::Request) CountRequest(+1);
  return reinterpret_cast<HINTERNET>(id);
}

std::shared_ptr<Handle> Lookup(HINTERNET handle, Kind kind) {
  std::lock_guard<std::mutex> lock(Table().lock);
  auto it = Table().handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == Table().handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return it->second;
}

// Under the table lock: marks the handle and its children closed and drops them from the table.
void CloseLocked(const std::shared_ptr<Handle>& h) {
  if (h->closed.exchange(true)) return;
  if (h->kind == Kind::Request) CountRequest(-1);
  for (auto& weak : h->children)
    if (auto child = weak.lock()) CloseLocked(child);
  for (auto it = Table().handles.begin(); it != Table().handles.end(); ++it) {
    if (it->second == h) {
      Table().handles.erase(it);
      break;
    }
  }
}

}  // namespace detail

int OpenRequestCount() { return detail::g_openRequests.load(); }

}  // namespace quilla::net
