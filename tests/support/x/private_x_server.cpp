/*
 * Starts Xvfb as a tied child with -displayfd, so the server picks a free display and writes its
 * number into a pipe, then reads that number back to form the display name. The destructor stops
 * the server with five seconds of grace.
 */
#include "tests/support/x/private_x_server.h"

#include "tests/support/x/tied_child.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// Reads what Xvfb writes to the display fd: its display number and a line end.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads until a newline, the deadline, or end of output; a number without its newline counts
    // as none.
    while (text.find('\n') == std::string::npos) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd waitFor { fd, POLLIN, 0 };
        if (::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (std::size_t end = text.find('\n'); end != std::string::npos) {
        return text.substr(0, end);
    }
    return {};
}

} // namespace

PrivateXServer::PrivateXServer()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("PrivateXServer: no pipe");
    }
    // Xvfb gets the write end's descriptor number; keepFd keeps it open across exec although the
    // pipe is close-on-exec.
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args
        = { "Xvfb", "-displayfd", displayFd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" };
    int child = -1;
    try {
        child = StartTiedChild(args, std::nullopt, fds[1]); // Xvfb writes its display number there
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    ::close(fds[1]);
    pid_ = child;
    // The parent's write end is already closed, so if Xvfb exits without writing, read sees end of
    // output instead of waiting out the 20 seconds.
    const std::string number = ReadDisplayNumber(fds[0], std::chrono::seconds(20));
    ::close(fds[0]);
    if (number.empty()) {
        // Zero grace: SIGTERM, then SIGKILL unless it has already ended.
        StopTiedChild(pid_, std::chrono::milliseconds(0));
        throw std::runtime_error("PrivateXServer: Xvfb did not start");
    }
    display_ = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    StopTiedChild(pid_, std::chrono::seconds(5));
}

} // namespace testsupport
