#include "tests/support/servers/loopback_http_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "platform/ascii_text.h"

namespace testsupport {
namespace {

// How long a connection may take to send its request. Longer than any
// client's own limit, so the client and not the server decides when it has
// waited too long: on a busy machine a program that handles its window's
// messages between connecting and sending can take seconds to send, and a
// shorter wait here answered it 404 as if the page did not exist.
constexpr int kRequestHeadWaitMs = 30'000;

std::string ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

RecordedHttpRequest ParseRequest(const std::string& head)
{
    RecordedHttpRequest request;
    std::istringstream lines(head);
    std::string line;
    if (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        words >> request.method >> request.target >> request.version;
    }
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

} // namespace

std::string RecordedHttpRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (platform::EqualsIgnoringAsciiCase(key, name))
            return value;
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(std::string address)
    : listener_(std::make_unique<LoopbackListener>(std::move(address), [this](int fd) { OnConnection(fd); }))
{
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    listener_.reset();
    for (const int fd : held_open_)
        ::close(fd);
}

void LoopbackHttpServer::Serve(const std::string& target, int status, std::string body)
{
    std::lock_guard lock(mutex_);
    pages_[target] = Page { status, std::move(body) };
}

void LoopbackHttpServer::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

std::string LoopbackHttpServer::Url(std::string_view target) const
{
    return "http://" + HostPort() + std::string(target);
}

std::vector<RecordedHttpRequest> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void LoopbackHttpServer::OnConnection(int fd)
{
    {
        std::lock_guard lock(mutex_);
        ++connections_;
        if (silent_) {
            held_open_.push_back(fd);
            return;
        }
    }
    const std::string head = ReadUntil(fd, "\r\n\r\n", kRequestHeadWaitMs);
    RecordedHttpRequest request = ParseRequest(head);
    Page page { 404, "Not Found" };
    {
        std::lock_guard lock(mutex_);
        if (const auto found = pages_.find(request.target); found != pages_.end())
            page = found->second;
        requests_.push_back(std::move(request));
    }
    std::string answer = "HTTP/1.1 " + std::to_string(page.status) + " " + ReasonPhrase(page.status) + "\r\n";
    answer += "Content-Type: text/html\r\n";
    answer += "Content-Length: " + std::to_string(page.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += page.body;
    WriteAll(fd, answer);
    ::shutdown(fd, SHUT_WR);
    DrainUntilClosed(fd, 500); // the client closes first, so no reset cuts the answer
    ::close(fd);
}

} // namespace testsupport
