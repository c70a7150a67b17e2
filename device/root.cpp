// The device root: device.ini (the profile), the program folder with its skin folders, and the
// deployment file beside the program.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "device/host.h"

namespace quilla::host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultProfile =
    "[screen]\n"
    "width = 240\n"
    "height = 320\n"
    "[phone]\n"
    "serial = 356938035643809\n"
    "subscriber = 13800000000\n"
    "[network]\n"
    "up = yes\n"
    "[browser]\n"
    "command =\n";

#ifdef QUILLA_RESOURCE_DIR
// Copies the files of a resource folder that the device does not have yet.
void CopyMissing(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::path target = to / entry.path().filename();
    if (!fs::exists(target, ec)) fs::copy_file(entry.path(), target, ec);
  }
}
#endif

}  // namespace

bool LayOutRoot(const std::string& root, const std::string& deployment, std::string* error) {
  std::error_code ec;
  const fs::path base(root);
  const fs::path program = base / "Program Files" / "Quilla";
  fs::create_directories(program / "ImageSmall", ec);
  fs::create_directories(program / "ImageBig", ec);
  if (!fs::is_directory(program, ec)) {
    *error = "cannot create the device root " + root;
    return false;
  }
  const fs::path profile = base / "device.ini";
  if (!fs::exists(profile, ec)) {
    std::ofstream out(profile);
    out << kDefaultProfile;
    if (!out) {
      *error = "cannot write " + profile.string();
      return false;
    }
  }
#ifdef QUILLA_RESOURCE_DIR
  CopyMissing(fs::path(QUILLA_RESOURCE_DIR) / "ImageSmall", program / "ImageSmall");
  CopyMissing(fs::path(QUILLA_RESOURCE_DIR) / "ImageBig", program / "ImageBig");
#endif
  if (!deployment.empty()) {
    fs::copy_file(deployment, program / "deployment.ini", fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + deployment + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace quilla::host
