// Fuzz target: a request URL of arbitrary bytes parsed into an action (a bare name takes its
// variable), its empty values filled from the variables, built back into a URL and parsed
// again, and the two URLs compared as the history compares them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/action.h"
#include "core/history.h"
#include "core/variable_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Variables that bare names and empty values of the demo's URLs take.
  SetVar(CUtf8String("_SA"), CUtf8String("600000,000001,"));
  SetVar(CUtf8String("T"), CUtf8String("1"));
  SetVar(CUtf8String("PWD"), CUtf8String("888888"));
  const CUtf8String url(CStringA(std::string(reinterpret_cast<const char*>(data), size)));
  {
    CAction action(url);
    std::unique_ptr<CAction> copy(action.Clone());
    copy->ResolveEmptyParams();
    for (int i = 0; i < copy->GetParamCount(); ++i) (void)copy->GetParamValue(copy->GetParam(i)->name);
    const CUtf8String built = action.BuildUrl();
    CAction again(built);
    (void)again.BuildUrl();
    (void)IsSameUrl(url, built);
  }
  ClearVariables();
  return 0;
}
