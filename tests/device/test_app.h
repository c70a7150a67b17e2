// Starting the device's test program from a test: its standard input the read end of a pipe
// whose write end the test keeps, its standard output and error written to a log file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace devicetest {

struct TestApp {
  pid_t pid = -1;  // -1 when the program could not be started
  int input = -1;  // the write end of the program's standard input
};

// Runs the test program with args; a DISPLAY other than empty is set for it.
inline TestApp StartTestApp(const std::filesystem::path& log, const std::vector<std::string>& args,
                            const std::string& display = "") {
  int input[2];
  if (::pipe(input) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(QUILLA_TESTAPP)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLA_TESTAPP, argv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  if (pid < 0) {
    ::close(input[1]);
    return {};
  }
  return TestApp{pid, input[1]};
}

}  // namespace devicetest
