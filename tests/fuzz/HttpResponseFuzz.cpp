// Responses from a server that may send anything: the input is written back
// byte for byte to one request of the HTTP client, then the connection closes.
//
// Checked: the fetch ends; a response has a three-digit status, no more headers than
// the cap and a body within its cap; a failure says why.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "FuzzSupport.h"
#include "RawServer.h"
#include "sdk/services/HttpClient.h"

using NimbrelSDK::HttpClient;
using NimbrelSDK::HttpRequest;
using NimbrelSDK::HttpResponse;

namespace {

std::mutex gMutex;
std::string gReply;

sdktest::RawServer& Server() {
    static sdktest::RawServer server([](int fd) {
        std::string reply;
        {
            std::lock_guard lock(gMutex);
            reply = gReply;
        }
        sdktest::RawServer::Send(fd, reply);
    });
    return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    {
        std::lock_guard lock(gMutex);
        gReply.assign(reinterpret_cast<const char*>(data), size);
    }
    HttpRequest request;
    request.url = Server().Url("/doc");
    request.connectTimeoutSeconds = 2;
    request.readTimeoutSeconds = 2;
    request.totalTimeoutSeconds = 5;
    request.maxResponseBytes = 4096;
    request.maxHeaderBytes = 2048;
    request.maxHeaderCount = 16;
    HttpResponse response = HttpClient::Send(request);
    if (response.error == HttpResponse::Error::None) {
        // A status below 100 is taken as it came; Succeeded() refuses it.
        FUZZ_CHECK(response.status >= 0 && response.status <= 999);
        FUZZ_CHECK(!response.Succeeded() || (response.status >= 200 && response.status < 300));
        FUZZ_CHECK(response.headers.size() <= request.maxHeaderCount);
        FUZZ_CHECK(response.body.size() <= request.maxResponseBytes);
    } else {
        FUZZ_CHECK(!response.errorText.empty());
    }
    return 0;
}
