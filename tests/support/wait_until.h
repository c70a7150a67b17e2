// Waiting in tests on a condition instead of the clock: WaitUntil asks the condition until it
// holds or the time is up, and answers it once more at the end. A check that something does
// not happen waits the whole time (and fails as soon as it does happen).
#pragma once

#include <chrono>
#include <thread>

namespace quilla::test_support {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace quilla::test_support
