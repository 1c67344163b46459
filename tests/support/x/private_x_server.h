#pragma once

#include <string>

namespace testsupport {

// An X server of the test's own (Xvfb on a free display number), stopped when
// the object goes. It dies with the test process if that is killed.
class PrivateXServer {
public:
    PrivateXServer(); // throws std::runtime_error when Xvfb does not start
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // The display name to put into DISPLAY, e.g. ":3".
    const std::string& display() const { return display_; }
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    std::string display_;
};

} // namespace testsupport
