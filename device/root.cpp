// The device root: device.ini (the profile), the program folder with the program file, its skin
// folders and the deployment file beside the program.
#include <filesystem>
#include <system_error>

#include "device/host.h"
#include "platform/text_file.h"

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

#ifdef QUILLA_SKIN_DIR
// Copies the skin images the device does not have yet or has in an older drawing.
void CopyNewer(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::path target = to / entry.path().filename();
    std::error_code tec;
    const bool present = fs::exists(target, tec);
    if (present && fs::last_write_time(target, tec) >= fs::last_write_time(entry.path(), tec)) continue;
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
  }
}
#endif

// "Program Files/Quilla/Quilla.exe" is the running host executable (a link to it), so that the
// program finds its own file and folder and can be started on the device. A program file that
// is not a link (one the CAB installer copied there) stays.
void LinkProgramFile(const fs::path& program) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const fs::path file = program / "Quilla.exe";
  const fs::file_status status = fs::symlink_status(file, ec);
  if (fs::exists(status)) {
    if (!fs::is_symlink(status)) return;
    if (fs::read_symlink(file, ec) == self && !ec) return;
    fs::remove(file, ec);
  }
  fs::create_symlink(self, file, ec);  // a copy started at the same moment may have made it
}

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
    if (!quilla::text_file::Write(profile.string(), kDefaultProfile)) {
      *error = "cannot write " + profile.string();
      return false;
    }
  }
  LinkProgramFile(program);
#ifdef QUILLA_SKIN_DIR
  CopyNewer(fs::path(QUILLA_SKIN_DIR) / "ImageSmall", program / "ImageSmall");
  CopyNewer(fs::path(QUILLA_SKIN_DIR) / "ImageBig", program / "ImageBig");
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
