/*
 * Checks done() until it holds or the deadline passes. Between checks it handles pending window
 * events for up to 20 ms and then sleeps 5 ms.
 */
#include "wait_until.h"

#include <QCoreApplication>
#include <QThread>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace testsupport
