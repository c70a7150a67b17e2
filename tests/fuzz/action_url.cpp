// Fuzz target: a request URL of arbitrary bytes parsed into an action (a bare name takes its
// variable), its empty values filled from the variables, built back into a URL and parsed
// again, and the two URLs compared as the history compares them.
//
// Invariants: a copy builds the URL its original builds; a built URL is the same URL as itself
// for the history; the personal key never leaves the device in a URL; the parameters are no more
// than the URL's pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/action.h"
#include "core/history.h"
#include "core/variable_store.h"
#include "tests/fuzz/driver/surface_canvas.h"

using fuzzing::Check;

namespace {

constexpr const char* kKey = "K3yOfTh1sDev1ce";

bool Holds(const CUtf8String& text, const char* piece) {
  return std::string(text.GetString(), static_cast<size_t>(text.GetLength())).find(piece) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Variables that bare names and empty values of the demo's URLs take, and a personal key.
  SetVar(CUtf8String("_SA"), CUtf8String("600000,000001,"));
  SetVar(CUtf8String("T"), CUtf8String("1"));
  SetVar(CUtf8String("PWD"), CUtf8String("888888"));
  SetVar(CUtf8String("_RC4KEY"), CUtf8String(kKey));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CUtf8String url{CStringA(bytes)};
  {
    CAction action(url);
    std::unique_ptr<CAction> copy(action.Clone());
    const CUtf8String built = action.BuildUrl();
    Check(copy->BuildUrl() == built, "a copy builds the URL of its original");
    Check(action.GetParamCount() <= static_cast<int>(std::count(bytes.begin(), bytes.end(), '&')) + 1,
          "no more parameters than pieces");
    copy->ResolveEmptyParams();
    for (int i = 0; i < copy->GetParamCount(); ++i) (void)copy->GetParamValue(copy->GetParam(i)->name);
    const CUtf8String resolved = copy->BuildUrl();
    // Unless the URL brought the key's text itself, plainly or armoured in a value.
    bool brought = bytes.find(kKey) != std::string::npos;
    for (int i = 0; i < action.GetParamCount(); ++i) brought = brought || Holds(action.GetParam(i)->value, kKey);
    if (!brought) Check(!Holds(built, kKey) && !Holds(resolved, kKey), "the personal key stays on the device");
    CAction again(built);
    (void)again.BuildUrl();
    if (!built.IsEmpty()) Check(IsSameUrl(built, built), "a URL is the same as itself");
    (void)IsSameUrl(url, built);
  }
  ClearVariables();
  return 0;
}
