#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Asks the condition again every interval until it holds or the time is up
// (then false): for what other processes do, which nothing signals to the
// test. Tests with windows of their own wait with WaitUntil (qt/), which
// lets the windows handle their messages meanwhile.
template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds timeout,
    std::chrono::milliseconds interval = std::chrono::milliseconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

} // namespace testsupport
