#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// The outcome of one daytime request: the server's whole answer, or a
// failure with its reason.
struct DaytimeAnswer {
    bool succeeded = false;
    std::string text;
    std::string error;
};

// A client of the daytime protocol (TCP, port 13): connects, reads what the
// server sends until it closes the connection, and closes. Window messages
// are pumped (platform::PumpMessages) during every wait, so the window stays
// responsive.
//
// Requests on one client never overlap: a request started while another of
// the same client is waiting (from a handler run by the message pump) fails
// at once with an error and leaves the waiting request untouched.
class DaytimeClient {
public:
    static constexpr std::uint16_t kDefaultPort = 13;
    static constexpr int kDefaultTimeOutMs = 1000;
    static constexpr int kDefaultAnswerTimeOutMs = 3000;

    DaytimeClient() = default;
    DaytimeClient(const DaytimeClient&) = delete;
    DaytimeClient& operator=(const DaytimeClient&) = delete;

    // The server asked; a host setting that carries a port ("127.0.0.2:1313")
    // overrides Port.
    const std::string& Host() const { return host_; }
    void SetHost(std::string host) { host_ = std::move(host); }

    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }

    // Milliseconds allowed for the host-name lookup and, separately, for the
    // connection.
    int TimeOut() const { return time_out_ms_; }
    void SetTimeOut(int milliseconds) { time_out_ms_ = milliseconds; }

    // Milliseconds allowed for the answer once connected. When the wait ends
    // before the server closes, what arrived so far is the answer; nothing at
    // all is a failure.
    int AnswerTimeOut() const { return answer_time_out_ms_; }
    void SetAnswerTimeOut(int milliseconds) { answer_time_out_ms_ = milliseconds; }

    // True while a request of this client is waiting.
    bool Busy() const { return busy_; }

    DaytimeAnswer Request();

private:
    DaytimeAnswer RequestOnce();

    std::string host_;
    std::uint16_t port_ = kDefaultPort;
    int time_out_ms_ = kDefaultTimeOutMs;
    int answer_time_out_ms_ = kDefaultAnswerTimeOutMs;
    bool busy_ = false;
};

} // namespace platform
