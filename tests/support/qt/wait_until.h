#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Lets the test's windows handle their messages until done() holds or the
// time is up; false on the time-out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    return WaitUntil(done, std::chrono::milliseconds(timeoutMs));
}

} // namespace testsupport
