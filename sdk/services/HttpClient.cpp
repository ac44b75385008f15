/*
 * Checks URLs and sends HTTP requests through an exchange function that is looked up in a shared
 * library on first use. Send blocks its caller; SendAsync runs it on the client's worker thread
 * and hands the response to the main thread. The two sides meet in Shared, which holds the cancel
 * flag and the exchange in progress, so the destructor can interrupt a request. Callbacks hold
 * Shared weakly, and a response that outlives its client is dropped.
 */
#include "sdk/services/HttpClient.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <mutex>
#include <vector>

#include "engine/core/MainThread.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/HttpExchange.h"
#include "sdk/services/WorkerThread.h"

namespace NimbrelSDK {
namespace {

std::string Lower(std::string s) {
    return NB_Utils::ToLower(std::move(s));
}

// The exchange module, loaded once on the first request and kept: OpenSSL is
// not made to be unloaded. Looked for next to the program, then where the
// build put it, then on the library path.
HttpExchangeFunction LoadExchange(std::string& problem) {
    static std::once_flag once;
    static HttpExchangeFunction function = nullptr;
    static std::string failure;
    // Concurrent first requests wait here until one of them has finished, after which the statics
    // are only read. A failure is remembered too: later requests report it without trying again.
    std::call_once(once, [] {
        std::vector<std::string> paths;
        char self[4096];
        // readlink does not terminate the text, so the string is built from the returned length.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0) {
            std::string dir(self, static_cast<size_t>(length));
            // Keeps the trailing slash, so /opt/game/doll becomes /opt/game/ and the module name
            // can be appended directly.
            dir.resize(dir.rfind('/') + 1);
            paths.push_back(dir + kHttpExchangeModule);
        }
#ifdef DOLL_HTTP_MODULE
        paths.emplace_back(DOLL_HTTP_MODULE);
#endif
        paths.emplace_back(kHttpExchangeModule);
        for (const std::string& path : paths) {
            // RTLD_NOW resolves the module's symbols here, so an unmet dependency fails while
            // other paths can still be tried and not in the middle of a request. RTLD_LOCAL keeps
            // its symbols from serving libraries loaded later.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                failure = ::dlerror();
                continue;
            }
            function = reinterpret_cast<HttpExchangeFunction>(::dlsym(module, kHttpExchangeSymbol));
            if (function)
                return;
            failure = std::string("no ") + kHttpExchangeSymbol + " in " + path;
        }
        NB_Utils::LogError("cannot load the network module: " + failure);
    });
    // The pointer decides, not the text: failure may hold the message of an earlier path even
    // though a later one worked.
    if (!function)
        problem = "network module missing: " + failure;
    return function;
}

}  // namespace

// State used by both the client's thread and the worker. The mutex guards current, which is a
// borrowed pointer and null when there is nothing to stop; cancel is atomic and is read without
// the lock.
struct HttpClient::Shared {
    std::mutex mutex;
    HttpExchange* current = nullptr;
    std::atomic<bool> cancel{false};
};

// Finds a header whatever the case of the name asked for, provided the map's keys are stored in
// lower case. A missing header and an empty one look the same to the caller.
std::string HttpResponse::Header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

const char* HttpResponse::ErrorName(Error error) {
    switch (error) {
        case Error::None:
            return "none";
        case Error::InvalidUrl:
            return "invalid URL";
        case Error::Connection:
            return "connection failed";
        case Error::Timeout:
            return "timed out";
        case Error::TooLarge:
            return "response too large";
        case Error::Tls:
            return "TLS failure";
        case Error::Canceled:
            return "canceled";
        case Error::Other:
            return "failed";
    }
    return "?";
}

std::string ParsedUrl::SchemeHostPort() const {
    std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return scheme + "://" + hostPart + ":" + std::to_string(port);
}

bool ParsedUrl::IsLoopback() const {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ParsedUrl> HttpClient::ParseUrl(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return std::nullopt;
    ParsedUrl out;
    out.scheme = Lower(url.substr(0, schemeEnd));
    if (out.scheme != "http" && out.scheme != "https")
        return std::nullopt;
    size_t authorityStart = schemeEnd + 3;
    size_t pathStart = url.find_first_of("/?#", authorityStart);
    // With no path, pathStart is npos and the count is huge; substr stops at the end of the text,
    // so the authority is everything left.
    std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    std::string portText;
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        // For [::1]:8080 the bracket closes at index 4, so the host is the three characters from
        // index 1 and the port text starts at index 6.
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::nullopt;
            portText = authority.substr(close + 2);
        }
    } else {
        // An IPv6 address without brackets, such as ::1, splits at its first colon, leaves an
        // empty host and is refused below.
        size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
    }
    if (out.host.empty())
        return std::nullopt;
    for (char c : out.host) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    out.port = out.scheme == "https" ? 443 : 80;
    // A colon with nothing after it keeps the default port. The digits test refuses signs and
    // spaces, whatever TryParseInt accepts.
    if (!portText.empty()) {
        auto port = NB_Utils::TryParseInt(portText);
        if (!port || *port <= 0 || *port > 65535 ||
            portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        out.port = *port;
    }
    out.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (size_t hash = out.path.find('#'); hash != std::string::npos)
        out.path.erase(hash);
    if (out.path.empty() || out.path.front() != '/')
        out.path.insert(out.path.begin(), '/');
    // A space or line break left in the path could end the request line early.
    for (char c : out.path) {
        if (c == ' ' || std::iscntrl(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return out;
}

// Runs one request on the calling thread. Failures are reported in the response's error and
// errorText. The cheap checks come first, so a bad URL or method does not load the module. cancel
// may be null.
HttpResponse HttpClient::Send(const HttpRequest& request, const std::atomic<bool>* cancel,
                              std::function<void(HttpExchange*)> onExchange) {
    HttpResponse out;
    auto fail = [&](HttpResponse::Error error, std::string text) {
        out.error = error;
        out.errorText = std::move(text);
        return out;
    };
    auto url = ParseUrl(request.url);
    if (!url)
        return fail(HttpResponse::Error::InvalidUrl, "invalid URL");
    if (request.method != "GET" && request.method != "POST") {
        return fail(HttpResponse::Error::Other, "unsupported method " + request.method);
    }
    if (cancel && cancel->load())
        return fail(HttpResponse::Error::Canceled, "canceled");
    std::string problem;
    HttpExchangeFunction exchange = LoadExchange(problem);
    if (!exchange)
        return fail(HttpResponse::Error::Other, problem);
    exchange(request, *url, cancel, onExchange, out);
    return out;
}

HttpClient::HttpClient() : _shared(std::make_shared<Shared>()), _worker(std::make_unique<WorkerThread>()) {}

HttpClient::~HttpClient() {
    // The flag goes up before the lock is taken, so requests still queued on the worker see it and
    // end as canceled. Stop then interrupts the one in progress.
    _shared->cancel = true;
    {
        std::lock_guard lock(_shared->mutex);
        if (_shared->current)
            _shared->current->Stop();
    }
    // Done outside the lock: the worker takes the same mutex when its exchange is reported, and
    // waiting for it while holding the mutex could deadlock.
    _worker.reset();
}

// Waits for the worker only; responses already posted still need the main thread to run them.
void HttpClient::WaitIdle() {
    _worker->WaitIdle();
}

void HttpClient::SendAsync(HttpRequest request, std::function<void(HttpResponse)> done) {
    std::weak_ptr<Shared> weak = _shared;
    _worker->Post([weak, request = std::move(request), done = std::move(done)]() mutable {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared)
            return;
        HttpResponse response = Send(request, &shared->cancel, [&shared](HttpExchange* client) {
            std::lock_guard lock(shared->mutex);
            shared->current = client;
        });
        // The destructor is what sets this flag, so a canceled request ends without calling done.
        if (shared->cancel)
            return;
        engine::MainThread::Post([weak, done = std::move(done), response = std::move(response)]() mutable {
            // Checked again on the main thread, because the client may have been destroyed after
            // the response was posted.
            if (weak.lock() && done)
                done(std::move(response));
        });
    });
}

}  // namespace NimbrelSDK
