// The script driver: runs device script commands on a thread of its own and hands input and
// queries to the UI thread through the window system's thread-safe calls. A command that times
// out prints "script-timeout COMMAND" and the host exits with status 3.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <thread>

namespace quilla::host {

class ScriptDriver {
 public:
  // path "-" reads standard input.
  static std::unique_ptr<ScriptDriver> Start(const std::string& path, std::string* error);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Runs one command line; false when it timed out.
  static bool RunCommand(const std::string& line);

 private:
  ScriptDriver() = default;
  void Run();
  std::unique_ptr<std::istream> owned_;
  std::istream* in_ = nullptr;
  std::thread thread_;
};

}  // namespace quilla::host
