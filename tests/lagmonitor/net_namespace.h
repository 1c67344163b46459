#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace lagmonitor::test {

// A network namespace of the test's own, with its loopback up and IPv6 off
// (so no interface sends traffic of its own), removed at the end. Code runs
// inside it on a thread of its own; the rest of the test process stays where
// it was.
class NetNamespace {
public:
    NetNamespace()
    {
        std::random_device rd;
        name_ = "lmtest" + std::to_string(rd() % 1000000000);
        Shell("ip netns add " + name_);
        Exec("sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1");
        Ip("link set lo up");
    }
    ~NetNamespace()
    {
        std::system(("ip netns del " + name_).c_str());
        if (!etc_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(etc_, ignored);
        }
    }
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    const std::string& Name() const { return name_; }

    // "ip -n <namespace> <arguments>"; throws when it fails.
    void Ip(const std::string& arguments) const { Shell("ip -n " + name_ + " " + arguments); }
    // A command run inside the namespace (sysctl and the like).
    void Exec(const std::string& command) const { Shell("ip netns exec " + name_ + " " + command); }

    // The resolver configuration of the programs run with "ip netns exec",
    // which puts the files of /etc/netns/<namespace> over those of /etc.
    void UseResolver(const std::string& configuration)
    {
        etc_ = std::filesystem::path("/etc/netns") / name_;
        std::filesystem::create_directories(etc_);
        std::ofstream(etc_ / "resolv.conf") << configuration;
    }

    // Runs fn on a thread that has joined the namespace, and waits for it.
    void Within(const std::function<void()>& fn) const
    {
        std::string failure;
        std::thread worker([&] {
            const int fd = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
                failure = "cannot join " + name_;
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            ::close(fd);
            fn();
        });
        worker.join();
        if (!failure.empty())
            throw std::runtime_error(failure);
    }

private:
    static void Shell(const std::string& command)
    {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }

    std::string name_;
    std::filesystem::path etc_;
};

} // namespace lagmonitor::test
