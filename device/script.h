// The script driver: runs device script commands on a thread of its own and hands input and
// queries to the UI thread through the window system's thread-safe calls. A command that times
// out prints "script-timeout COMMAND" and the host exits with status 3 at once. Once the program
// has returned the driver runs no further command, and a command still waiting on the UI
// thread is dropped.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace quilla::host {

class ScriptDriver {
 public:
  // path "-" reads standard input.
  static std::unique_ptr<ScriptDriver> Start(const std::string& path, std::string* error);
  // Stops the driver (a read of the script that waits for input ends) and joins its thread.
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  // Runs one command line; false when it timed out.
  static bool RunCommand(const std::string& line);

 private:
  ScriptDriver() = default;
  void Run();
  // The next line of the script without its "\n"; false at the end or once stopped.
  bool ReadLine(std::string* line);
  int fd_ = -1;
  bool ownsFd_ = false;
  int stopPipe_[2] = {-1, -1};
  std::string pending_;  // read but not yet taken
  bool atEnd_ = false;
  std::thread thread_;
};

}  // namespace quilla::host
