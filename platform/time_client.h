#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

namespace platform {

// The outcome of one time request: the moment the server named (with half
// the round trip added), or a failure with its reason.
struct TimeReading {
    bool succeeded = false;
    std::time_t when = 0; // seconds since 1970-01-01 00:00 UTC
    std::string error;
};

// A client of the time protocol of RFC 868 (TCP, port 37): connects, reads
// the four-byte big-endian count of seconds since 1900-01-01 00:00 UTC and
// closes. The request blocks the calling thread without pumping window
// messages. A server that closes or stays silent before all four bytes have
// arrived gives a failure, never a reading of the year 1900.
class TimeClient {
public:
    static constexpr std::uint16_t kDefaultPort = 37;
    static constexpr int kDefaultConnectTimeOutMs = 2500;
    static constexpr int kDefaultReadTimeOutMs = 2500;

    TimeClient() = default;
    TimeClient(const TimeClient&) = delete;
    TimeClient& operator=(const TimeClient&) = delete;

    // The server asked; a host setting that carries a port ("127.0.0.2:1313")
    // overrides Port.
    const std::string& Host() const { return host_; }
    void SetHost(std::string host) { host_ = std::move(host); }

    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }

    // Milliseconds allowed for the connection to each address of the host.
    int ConnectTimeOut() const { return connect_time_out_ms_; }
    void SetConnectTimeOut(int milliseconds) { connect_time_out_ms_ = milliseconds; }

    // Milliseconds allowed for the four bytes once connected.
    int ReadTimeOut() const { return read_time_out_ms_; }
    void SetReadTimeOut(int milliseconds) { read_time_out_ms_ = milliseconds; }

    TimeReading Request() const;

private:
    std::string host_;
    std::uint16_t port_ = kDefaultPort;
    int connect_time_out_ms_ = kDefaultConnectTimeOutMs;
    int read_time_out_ms_ = kDefaultReadTimeOutMs;
};

// Seconds between 1900-01-01 and 1970-01-01, both 00:00 UTC.
inline constexpr std::int64_t kSecondsFrom1900To1970 = 2'208'988'800;

} // namespace platform
