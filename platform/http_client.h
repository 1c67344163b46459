#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

// The outcome of one GET: the body of a 2xx answer, or a failure with a
// message fit for an error box ("HTTP/1.1 404 Not Found", "Couldn't connect
// to server", ...).
struct HttpResult {
    bool succeeded = false;
    long status = 0; // 0 when no answer came
    std::string body;
    std::string error;
};

// A blocking HTTP client: GET over HTTP/1.1 without proxy, authentication or
// redirects. A status other than 2xx is a failure. Every request is bounded
// by a connect time-out and a total time-out, so a server that accepts and
// never answers ends as a failure.
class HttpClient {
public:
    static constexpr long kDefaultConnectTimeoutMs = 10'000;
    static constexpr long kDefaultTotalTimeoutMs = 20'000;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetConnectTimeoutMs(long milliseconds);
    void SetTotalTimeoutMs(long milliseconds);

    // The largest body this client takes (at most the client's own limit of
    // 16 MB); a longer answer is cut off as a failure, "Answer too large",
    // once that much has come.
    void SetMaxBodyBytes(std::size_t bytes);
    std::size_t MaxBodyBytes() const;

    // Whether window messages are pumped while a request waits. Off by
    // default: the request blocks the window until it ends.
    void SetPumpMessagesWhileWaiting(bool pump);

    // Sets a header sent with every request of this client, replacing one of
    // the same name. Accept and User-Agent start at the suite's values.
    void SetRequestHeader(std::string name, std::string value);

    // GETs an http or https address with this client's headers plus extra
    // ones. A request started while another of this client is waiting (from a
    // handler run by the message pump) fails at once without touching the first.
    HttpResult Get(const std::string& url, const std::vector<HttpHeader>& extra_headers = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
