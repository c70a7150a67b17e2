// Fuzz target: a distribution server's answer of arbitrary bytes read for its server list, and
// a list it accepts taken into the variable store the way the client takes it.
//
// Invariants: an answer is taken only with the result "0" (line ends' carriage returns aside); each server is a piece of the answer
// holding no closing tag of its own, empty when the answer has no such element; a server taken
// is the current server, unless it is not of the host:port form (the store refuses it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/deployment.h"
#include "core/http_client.h"
#include "core/variable_store.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

namespace {

void CheckServer(const std::string& answer, const CUtf8String& server, const std::string& tag) {
  const std::string text(server.GetString(), static_cast<size_t>(server.GetLength()));
  if (answer.find("<" + tag + ">") == std::string::npos) Check(text.empty(), "no element, no server");
  Check(answer.find(text) != std::string::npos, "a server is a piece of the answer");
  Check(text.find("</" + tag + ">") == std::string::npos, "a server ends at its closing tag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CUtf8String answer{CStringA(bytes)};
  const ServerListAnswer list = ReadServerListAnswer(answer);
  CheckServer(bytes, list.server1, "server1");
  CheckServer(bytes, list.server2, "server2");
  if (list.accepted) {
    // The result as text: the carriage returns of the answer's line ends do not count.
    const size_t open = bytes.find("<result>");
    Check(open != std::string::npos, "an answer is taken only with a result");
    const size_t close = bytes.find("</result>", open + 8);
    Check(close != std::string::npos, "an answer is taken only with a whole result");
    std::string result = bytes.substr(open + 8, close - open - 8);
    result.erase(std::remove(result.begin(), result.end(), '\r'), result.end());
    Check(result == "0", "an answer is taken only with the result 0");
    SetVar(CUtf8String("_Svr1"), list.server1);
    SetCurrentServer(list.server1);
    SetVar(CUtf8String("_Svr2"), list.server2);
    const bool refused = !list.server1.IsEmpty() && !IsAddressForm(list.server1, nullptr);
    Check(GetCurrentServer() == (refused ? CUtf8String() : list.server1), "the server taken is the current server");
    (void)GetCurrentServer().ToWide();
  }
  ClearVariables();
  SetCurrentServer(CUtf8String());
  return 0;
}
