/*
 * Fetches one URL with an HTTP GET through libcurl and returns its body only for a 2xx status.
 * HttpClient keeps its settings and default headers in Impl. Get refuses a second request while
 * one runs, merges the extra headers and configures a fresh easy handle. It then runs the transfer
 * either blocking or through MultiTransfer, which pumps window messages between polls, while
 * OnBody and OnHeader gather the body and status line into a Transfer.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/ascii_text.h"
#include "platform/message_pump.h"

namespace platform {
namespace {

// No page the suite fetches comes near this; a larger answer is cut off as
// a failure rather than filling memory.
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
// How long each poll waits for socket activity before window messages are pumped again.
constexpr int kPumpSliceMs = 10;

void InitCurlOnce()
{
    // curl_global_init must run once before any handle exists; call_once also covers clients built
    // on several threads at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Owns a multi handle with one easy handle added to it.
class MultiTransfer {
public:
    explicit MultiTransfer(CURL* easy)
        : multi_(curl_multi_init())
        , easy_(easy)
    {
        if (multi_ != nullptr)
            curl_multi_add_handle(multi_, easy_);
    }
    ~MultiTransfer()
    {
        if (multi_ == nullptr)
            return;
        curl_multi_remove_handle(multi_, easy_);
        curl_multi_cleanup(multi_);
    }
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;

    // Runs the transfer to its end, pumping window messages between steps.
    CURLcode Run()
    {
        if (multi_ == nullptr)
            return CURLE_OUT_OF_MEMORY;
        int running = 1;
        // Each perform step advances the transfer; running drops to zero once it has ended,
        // whether or not it succeeded.
        while (true) {
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return CURLE_RECV_ERROR;
            if (running == 0)
                break;
            curl_multi_poll(multi_, nullptr, 0, kPumpSliceMs, nullptr);
            PumpMessages();
        }
        int left = 0;
        // The transfer's own result arrives as a CURLMSG_DONE message; without one the run counts
        // as a receive error.
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        return CURLE_RECV_ERROR;
    }

private:
    CURLM* multi_;
    CURL* easy_;
};

struct Transfer {
    std::size_t max_body_bytes = kMaxBodyBytes;
    std::string body;
    std::string status_line;
    bool too_large = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked as the room left, which cannot underflow because the body never outgrows the limit;
    // returning 0 makes libcurl abort the transfer, and too_large records why.
    if (bytes > transfer->max_body_bytes - transfer->body.size()) {
        transfer->too_large = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Each status line replaces the previous one, so the last answer's line is kept, without its
    // CR LF.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        transfer->status_line = std::string(line);
    }
    return bytes;
}

} // namespace

struct HttpClient::Impl {
    long connect_timeout_ms = kDefaultConnectTimeoutMs;
    long total_timeout_ms = kDefaultTotalTimeoutMs;
    std::size_t max_body_bytes = kMaxBodyBytes;
    bool pump_messages = false;
    bool busy = false;
    // Sent with every request; SetRequestHeader replaces one by name, ignoring case, or appends a
    // new one.
    std::vector<HttpHeader> headers { { "Accept", "text/html, */*" },
        { "User-Agent", "Mozilla/3.0 (compatible; Indy Library)" } };

    HttpResult Get(const std::string& url, const std::vector<HttpHeader>& extra_headers);
};

HttpResult HttpClient::Impl::Get(const std::string& url, const std::vector<HttpHeader>& extra_headers)
{
    HttpResult result;
    // Declared ahead of the handle: libcurl may write a message into it until
    // the handle is cleaned up (closing a connection can fail too).
    char error_text[CURL_ERROR_SIZE] = {};
    EasyHandle easy(curl_easy_init());
    if (!easy) {
        result.error = "Out of memory";
        return result;
    }
    CURL* handle = easy.get();

    HeaderList header_list;
    // Extra headers are appended after the defaults without replacing any of them.
    std::vector<HttpHeader> all_headers = headers;
    all_headers.insert(all_headers.end(), extra_headers.begin(), extra_headers.end());
    for (const HttpHeader& header : all_headers) {
        const std::string line = header.name + ": " + header.value;
        curl_slist* appended = curl_slist_append(header_list.get(), line.c_str());
        if (appended == nullptr) {
            result.error = "Out of memory";
            return result;
        }
        // curl_slist_append returns the list's head, possibly the same pointer, so it is released
        // before reset to avoid freeing the list; on failure the old list stays owned.
        header_list.release();
        header_list.reset(appended);
    }

    Transfer transfer;
    transfer.max_body_bytes = max_body_bytes;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Only http and https are allowed, no proxy is used, and redirects are not followed, so a 3xx
    // answer ends as a status error.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, total_timeout_ms);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    CURLcode code = CURLE_OK;
    if (pump_messages) {
        MultiTransfer multi(handle);
        code = multi.Run();
    } else {
        code = curl_easy_perform(handle);
    }
    // The status is read even after a failure; it stays 0 when no answer came.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);

    // A cut-off body also makes the code an error, so too_large is checked first; libcurl's own
    // message is preferred over the generic text for the code.
    if (transfer.too_large) {
        result.error = "Answer too large";
    } else if (code != CURLE_OK) {
        result.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error
            = transfer.status_line.empty() ? "HTTP status " + std::to_string(result.status) : transfer.status_line;
    } else {
        result.succeeded = true;
        result.body = std::move(transfer.body);
    }
    return result;
}

HttpClient::HttpClient()
    : impl_(std::make_unique<Impl>())
{
    InitCurlOnce();
}

HttpClient::~HttpClient() = default;

void HttpClient::SetConnectTimeoutMs(long milliseconds)
{
    impl_->connect_timeout_ms = milliseconds;
}

void HttpClient::SetTotalTimeoutMs(long milliseconds)
{
    impl_->total_timeout_ms = milliseconds;
}

void HttpClient::SetMaxBodyBytes(std::size_t bytes)
{
    // The limit can only be lowered: asking for 32 MiB still gives 16 MiB.
    impl_->max_body_bytes = std::min(bytes, kMaxBodyBytes);
}

std::size_t HttpClient::MaxBodyBytes() const
{
    return impl_->max_body_bytes;
}

void HttpClient::SetPumpMessagesWhileWaiting(bool pump)
{
    impl_->pump_messages = pump;
}

void HttpClient::SetRequestHeader(std::string name, std::string value)
{
    for (HttpHeader& header : impl_->headers) {
        if (EqualsIgnoringAsciiCase(header.name, name)) {
            header.value = std::move(value);
            return;
        }
    }
    impl_->headers.push_back({ std::move(name), std::move(value) });
}

HttpResult HttpClient::Get(const std::string& url, const std::vector<HttpHeader>& extra_headers)
{
    // Refuses a nested Get, such as one started from a window message pumped while this client
    // waits.
    if (impl_->busy) {
        HttpResult refused;
        refused.error = "A request of this client is already running";
        return refused;
    }
    // BusyMark clears the flag on every way out of Get, exceptions included.
    struct BusyMark {
        bool& busy;
        explicit BusyMark(bool& flag)
            : busy(flag)
        {
            busy = true;
        }
        ~BusyMark() { busy = false; }
    } mark(impl_->busy);
    return impl_->Get(url, extra_headers);
}

} // namespace platform
