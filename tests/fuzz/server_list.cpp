// Fuzz target: a distribution server's answer of arbitrary bytes read for its server list, and
// a list it accepts taken into the variable store the way the client takes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/http_client.h"
#include "core/variable_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CUtf8String answer(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  const ServerListAnswer list = ReadServerListAnswer(answer);
  if (list.accepted) {
    SetVar(CUtf8String("_Svr1"), list.server1);
    SetCurrentServer(list.server1);
    SetVar(CUtf8String("_Svr2"), list.server2);
    (void)GetCurrentServer().ToWide();
  }
  ClearVariables();
  SetCurrentServer(CUtf8String());
  return 0;
}
