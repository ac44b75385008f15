// A small HTTP(S) client over cpp-httplib (loaded with the first request). Requests run on the client's own
// worker thread; completions are posted to the main thread and dropped when
// the client is gone. Every request has connect, read and whole-request
// timeouts and caps on the response head and body (checked while they stream
// in): a fetch always ends, however the server behaves.
// TLS certificates are verified; redirects are not followed.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace NimbrelSDK {

class HttpExchange;
class WorkerThread;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;  // for a body
    double connectTimeoutSeconds = 10.0;
    double readTimeoutSeconds = 10.0;   // longest silence while waiting for data
    double totalTimeoutSeconds = 30.0;  // whole exchange, however the server trickles
    size_t maxResponseBytes = 1024 * 1024;
    size_t maxHeaderBytes = 64 * 1024;  // status line and headers together
    size_t maxHeaderCount = 100;
};

struct HttpResponse {
    enum class Error { None, InvalidUrl, Connection, Timeout, TooLarge, Tls, Canceled, Other };

    int status = 0;                              // 0 when no response arrived
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    Error error = Error::None;
    std::string errorText;

    bool Succeeded() const { return error == Error::None && status >= 200 && status < 300; }
    // "" when absent; name is case-insensitive.
    std::string Header(const std::string& name) const;
    static const char* ErrorName(Error error);
};

struct ParsedUrl {
    std::string scheme;  // "http" or "https"
    std::string host;
    int port = 0;
    std::string path;  // with the query, "/" at least
    std::string SchemeHostPort() const;
    bool IsLoopback() const;
};

class HttpClient {
public:
    HttpClient();
    // Aborts the request in flight and drops queued ones.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static std::optional<ParsedUrl> ParseUrl(const std::string& url);

    // Blocks the calling thread (callers already on a worker). `cancel`, when
    // given, aborts the request as soon as it is seen set; `onExchange` is
    // given the exchange while it runs (to stop it from another thread) and
    // nullptr once it has ended.
    static HttpResponse Send(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr,
                             std::function<void(HttpExchange*)> onExchange = nullptr);

    // Runs on the worker; `done` runs on the main thread (engine::MainThread).
    void SendAsync(HttpRequest request, std::function<void(HttpResponse)> done);
    // Blocks until every request sent so far has finished and posted its completion.
    void WaitIdle();

private:
    struct Shared;
    std::shared_ptr<Shared> _shared;
    std::unique_ptr<WorkerThread> _worker;
};

}  // namespace NimbrelSDK
