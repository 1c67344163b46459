#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/servers/loopback_listener.h"

namespace testsupport {

// One request as the server received it.
struct RecordedHttpRequest {
    std::string method;
    std::string target; // path and query, as sent
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header of that name (ignoring case), or "".
    std::string Header(std::string_view name) const;
};

// A small HTTP/1.1 server on a loopback address (127.0.0.1 by default) and a
// port the system picks. Each connection carries one request; the answer
// has a Content-Length and the connection is closed after it. A target that
// was not set up is answered with 404. In silent mode connections are
// accepted and held open without an answer, for time-out tests.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::string address = "127.0.0.1");
    ~LoopbackHttpServer();

    // Answers GETs of target (e.g. "/pafiledb/uploads/launcher/ip.php") with
    // the status and body.
    void Serve(const std::string& target, int status, std::string body);
    void SetSilent(bool silent);

    std::uint16_t Port() const { return listener_->Port(); }
    // "127.0.0.1:port", the form host settings take.
    std::string HostPort() const { return listener_->HostPort(); }
    // "http://127.0.0.1:port" + target.
    std::string Url(std::string_view target) const;

    std::vector<RecordedHttpRequest> Requests() const;
    std::size_t Connections() const;

private:
    void OnConnection(int fd);

    struct Page {
        int status;
        std::string body;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<RecordedHttpRequest> requests_;
    std::vector<int> held_open_;
    std::size_t connections_ = 0;
    bool silent_ = false;
    std::unique_ptr<LoopbackListener> listener_; // last: its thread stops first
};

} // namespace testsupport
