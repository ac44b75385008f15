// What the client and its exchange module share: the module does one exchange
// over cpp-httplib and OpenSSL and is loaded only when the first request is
// sent (see HttpClient.cpp), so nothing else includes the library's header.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "sdk/services/HttpClient.h"

namespace NimbrelSDK {

// An exchange in flight, as long as it runs.
class HttpExchange {
public:
    // Ends the exchange from any thread.
    virtual void Stop() = 0;
    // Verifies the server against the certificates in `caFile` instead of the system's (HTTPS only).
    virtual void TrustCertificates(const std::string& caFile) = 0;

protected:
    ~HttpExchange() = default;
};

// The module's one entry point. `url` is `request.url` parsed; `onExchange` is called with the
// exchange before it starts and with nullptr once it has ended.
using HttpExchangeFunction = void (*)(const HttpRequest& request, const ParsedUrl& url,
                                      const std::atomic<bool>* cancel,
                                      const std::function<void(HttpExchange*)>& onExchange,
                                      HttpResponse& out);
constexpr const char* kHttpExchangeSymbol = "NimbrelHttpExchange";
constexpr const char* kHttpExchangeModule = "libdollatelier_http.so";

}  // namespace NimbrelSDK

extern "C" void NimbrelHttpExchange(const NimbrelSDK::HttpRequest& request, const NimbrelSDK::ParsedUrl& url,
                                    const std::atomic<bool>* cancel,
                                    const std::function<void(NimbrelSDK::HttpExchange*)>& onExchange,
                                    NimbrelSDK::HttpResponse& out);
