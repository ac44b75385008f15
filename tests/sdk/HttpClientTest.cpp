#include <gtest/gtest.h>

#include <atomic>

#include "SdkTestSupport.h"
#include "sdk/services/HttpClient.h"

using namespace NimbrelSDK;

namespace {

TEST(HttpClientUrlTest, AcceptsOnlyPlainHttpUrls) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://cfg.example/v1/doc.json?x=1", true, "cfg.example", 443, "/v1/doc.json?x=1"},
        {"HTTP://127.0.0.1:8080", true, "127.0.0.1", 8080, "/"},
        {"http://[::1]:81/a#frag", true, "::1", 81, "/a"},
        {"ftp://cfg.example/", false, "", 0, ""},
        {"http://user:pw@cfg.example/", false, "", 0, ""},
        {"http://cfg.example:0/", false, "", 0, ""},
        {"http://cfg.example:70000/", false, "", 0, ""},
        {"http://cfg.example:80x/", false, "", 0, ""},
        {"http:///path", false, "", 0, ""},
        {"http://cfg.example/a b", false, "", 0, ""},
        {"cfg.example/doc", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        auto url = HttpClient::ParseUrl(c.url);
        EXPECT_EQ(url.has_value(), c.valid) << c.url;
        if (url && c.valid) {
            EXPECT_EQ(url->host, c.host) << c.url;
            EXPECT_EQ(url->port, c.port) << c.url;
            EXPECT_EQ(url->path, c.path) << c.url;
        }
    }
}

class HttpClientTest : public sdktest::SdkTest {};

TEST_F(HttpClientTest, StreamedBodyOverTheCapIsRefused) {
    sdktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // Chunked: no length up front, so the cap must hold while reading.
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                std::string chunk(4096, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        s.Get("/small", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("ETag", "\"e\"");
            res.set_content(req.get_header_value("X-Probe"), "text/plain");
        });
    });
    HttpRequest big;
    big.url = server.Url("/big");
    big.maxResponseBytes = 64 * 1024;
    HttpResponse response = HttpClient::Send(big);
    EXPECT_EQ(response.error, HttpResponse::Error::TooLarge);

    HttpRequest small;
    small.url = server.Url("/small");
    small.headers = {{"X-Probe", "echo"}};
    response = HttpClient::Send(small);
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.body, "echo");
    EXPECT_EQ(response.Header("etag"), "\"e\"");
}

TEST_F(HttpClientTest, AsyncCompletionArrivesOnTheMainThreadAndNotAfterTheClientIsGone) {
    sdktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/ok",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    });
    std::optional<HttpResponse> received;
    {
        HttpClient client;
        HttpRequest request;
        request.url = server.Url("/ok");
        client.SendAsync(request, [&](HttpResponse r) { received = std::move(r); });
        client.WaitIdle();
        EXPECT_FALSE(received);
        Drain();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->body, "ok");

        received.reset();
        client.SendAsync(request, [&](HttpResponse r) { received = std::move(r); });
        client.WaitIdle();
    }
    Drain();
    EXPECT_FALSE(received);
}

TEST_F(HttpClientTest, NothingListeningIsAConnectionError) {
    int port = 0;
    {
        sdktest::LoopbackServer closed([](httplib::Server&) {});
        port = closed.Port();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    request.connectTimeoutSeconds = 2;
    HttpResponse response = HttpClient::Send(request);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, HttpResponse::Error::Connection);
}

}  // namespace
