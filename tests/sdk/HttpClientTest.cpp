/*
 * Drives HttpClient against servers started by the tests themselves, covering URL parsing, the
 * response size cap, asynchronous delivery, failed connections, limits on the response head and
 * certificate checks. Well-formed exchanges use httplib routes on a LoopbackServer, while broken
 * heads come from a RawServer or TlsRawServer whose handler writes bytes straight to the
 * connection. Send reports failure inside the HttpResponse, so the tests compare error, errorText,
 * status and body. SendAsync takes two further steps before its callback can be observed: WaitIdle
 * for the transfer, then Drain for the delivery.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "RawServer.h"
#include "SdkTestSupport.h"
#include "TlsRawServer.h"
#include "sdk/services/HttpClient.h"
#include "sdk/services/HttpExchange.h"

using namespace NimbrelSDK;

namespace {

// Accepted URLs come back split up: the scheme matches in any case, https without a port means
// 443, a missing path becomes "/", the brackets around an IPv6 host are removed, the query stays
// in the path and the fragment is dropped. Refused are another scheme or none, user info, an empty
// host, a space in the path, and a port that is 0, above 65535 or followed by other characters.
TEST(HttpClientUrlTest, AcceptsOnlyPlainHttpUrls) {
    struct Case {
        const char* url;
        // When this is false the three fields below are only fillers and are not compared.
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
        // Both conditions are needed: url guards the dereference when a good URL was refused, and
        // c.valid skips the fillers when a bad one was accepted. Either mismatch has already been
        // reported by the check above.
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
                // Each call adds 4096 bytes and nothing ever marks the body as complete, so it has
                // no end of its own. Sixteen chunks fill the cap of 65536 bytes exactly and the
                // seventeenth goes over it.
                std::string chunk(4096, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        s.Get("/small", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("ETag", "\"e\"");
            // Sends the request header back as the body, so the client side can tell that its
            // custom header went out.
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
    // The server sent "ETag" and the lookup asks for "etag", so header names must match without
    // regard to case. The quotes are part of the value.
    EXPECT_EQ(response.Header("etag"), "\"e\"");
}

TEST_F(HttpClientTest, AsyncCompletionArrivesOnTheMainThreadAndNotAfterTheClientIsGone) {
    sdktest::LoopbackServer server([](httplib::Server& s) {
        s.Get("/ok",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    });
    // Declared outside the client's scope because the callbacks write to it by reference and it is
    // read again after the client is destroyed.
    std::optional<HttpResponse> received;
    {
        HttpClient client;
        HttpRequest request;
        request.url = server.Url("/ok");
        client.SendAsync(request, [&](HttpResponse r) { received = std::move(r); });
        // WaitIdle lets the transfer finish but does not run the callback, so received is still
        // empty on the next line. Only Drain, called on this thread, delivers it.
        client.WaitIdle();
        EXPECT_FALSE(received);
        Drain();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->body, "ok");

        received.reset();
        // The second transfer finishes too, but the client is destroyed before anything is
        // drained. The Drain after the block must then find no callback to run.
        client.SendAsync(request, [&](HttpResponse r) { received = std::move(r); });
        client.WaitIdle();
    }
    Drain();
    EXPECT_FALSE(received);
}

TEST_F(HttpClientTest, NothingListeningIsAConnectionError) {
    int port = 0;
    {
        // The server lives only for this block. Its port number is kept, and once the block ends
        // nothing listens there any more.
        sdktest::LoopbackServer closed([](httplib::Server&) {});
        port = closed.Port();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    request.connectTimeoutSeconds = 2;
    HttpResponse response = HttpClient::Send(request);
    // No status line was ever received, so status stays 0 and the reason is found in error alone.
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, HttpResponse::Error::Connection);
}

// Servers that break the response head: each fetch must end, as a failure,
// long before the server would stop on its own.
TEST_F(HttpClientTest, HostileResponseHeadsEndTheFetch) {
    using Handler = sdktest::RawServer::Handler;
    // Builds a complete response with count numbered headers plus Content-Length, so the total is
    // count + 1: headers(200) sends 201 and headers(99) sends exactly 100.
    auto headers = [](int count) {
        std::string head = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < count; ++i)
            head += "X-H" + std::to_string(i) + ": v\r\n";
        return head + "Content-Length: 2\r\n\r\nok";
    };
    struct Case {
        const char* name;
        Handler handler;
        HttpResponse::Error error;
        const char* text;  // in the error text
    };
    const Case cases[] = {
        {"many headers", [&](int fd) { sdktest::RawServer::Send(fd, headers(200)); },
         HttpResponse::Error::TooLarge, "more than 100 headers"},
        // No body: the head is checked all the same.
        {"many headers without a body",
         [&](int fd) {
             std::string head = headers(200);
             // Replaces only the status line. Everything from the first line break on is kept, so
             // the 204 carries the same 201 headers.
             sdktest::RawServer::Send(fd, "HTTP/1.1 204 No Content" + head.substr(head.find("\r\n")));
         },
         HttpResponse::Error::TooLarge, "more than 100 headers"},
        {"one huge header line",
         [](int fd) {
             sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'a') +
                                              "\r\nContent-Length: 0\r\n\r\n");
         },
         HttpResponse::Error::TooLarge, "headers larger than"},
        // A line that never ends: only a limit while the head streams in stops it.
        {"endless header line",
         [](int fd) {
             sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Big: ");
             const std::string chunk(64 * 1024, 'a');
             // The loop also stops when Send fails, which is how the handler gets away once the
             // client has closed the connection.
             for (int i = 0; i < 4096 && sdktest::RawServer::Send(fd, chunk); ++i) {
             }
         },
         HttpResponse::Error::TooLarge, "headers larger than"},
        // One byte at a time, each well within the read timeout: the whole-exchange deadline ends it.
        {"trickled header",
         [](int fd) {
             sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Slow: ");
             // At most 2000 bytes are sent and no line break is among them, so the head never
             // completes. The loop ends early once PeerActive returns true.
             for (int i = 0; i < 2000 && !sdktest::RawServer::PeerActive(fd, 10); ++i)
                 sdktest::RawServer::Send(fd, "a");
         },
         HttpResponse::Error::Timeout, "took too long"},
    };
    for (const Case& c : cases) {
        sdktest::RawServer server(c.handler);
        HttpRequest request;
        request.url = server.Url("/");
        request.readTimeoutSeconds = 5;
        // The trickle gets 0.3 s in total, well below its read timeout of 5 s, so only the total
        // deadline can end it that soon. The other cases get 20 s, so that the size limits and not
        // the clock decide the result.
        request.totalTimeoutSeconds = c.error == HttpResponse::Error::Timeout ? 0.3 : 20;
        HttpResponse response = HttpClient::Send(request);
        EXPECT_EQ(response.error, c.error) << c.name << ": " << response.errorText;
        // The text tells apart the two limits that share the TooLarge error: the number of headers
        // and their size.
        EXPECT_NE(response.errorText.find(c.text), std::string::npos) << c.name << ": " << response.errorText;
        EXPECT_FALSE(response.Succeeded()) << c.name;
    }

    // At the limits the response is taken.
    sdktest::RawServer server([&](int fd) { sdktest::RawServer::Send(fd, headers(99)); });
    HttpRequest request;
    request.url = server.Url("/");
    HttpResponse response = HttpClient::Send(request);
    EXPECT_TRUE(response.Succeeded()) << response.errorText;
    EXPECT_EQ(response.body, "ok");
}

// The same hostile heads over TLS, where the library reads through OpenSSL
// rather than through a stream the client counts.
TEST_F(HttpClientTest, HostileResponseHeadsOverTlsEndTheFetch) {
    struct Case {
        const char* name;
        sdktest::RawServer::Handler handler;
        HttpResponse::Error error;
        const char* text;  // in the error text; none for the response that is taken
    };
    const Case cases[] = {
        // 256 MiB unless the head limit ends it.
        {"endless header line",
         [](int fd) {
             sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Big: ");
             const std::string chunk(64 * 1024, 'a');
             for (int i = 0; i < 4096 && sdktest::RawServer::Send(fd, chunk); ++i) {
             }
         },
         HttpResponse::Error::TooLarge, "headers larger than"},
        {"trickled header",
         [](int fd) {
             sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nX-Slow: ");
             for (int i = 0; i < 2000 && !sdktest::RawServer::PeerActive(fd, 10); ++i)
                 sdktest::RawServer::Send(fd, "a");
         },
         HttpResponse::Error::Timeout, "took too long"},
        // A head just under both limits, its records counted along with the handshake's.
        {"whole response",
         [](int fd) {
             std::string head = "HTTP/1.1 200 OK\r\n";
             // Each line is a little over 500 bytes, so the 99 of them come to about 50 KB, and
             // Content-Length makes the hundredth header.
             for (int i = 0; i < 99; ++i)
                 head += "X-H" + std::to_string(i) + ": " + std::string(500, 'v') + "\r\n";
             sdktest::RawServer::Send(fd, head + "Content-Length: 2\r\n\r\nok");
         },
         HttpResponse::Error::None, nullptr},
    };
    for (const Case& c : cases) {
        sdktest::TlsRawServer server(c.handler);
        // An assertion that ends the whole test: without a running server the checks below would
        // fail for a reason that has nothing to do with the head.
        ASSERT_TRUE(server.Ok()) << c.name;
        HttpRequest request;
        request.url = server.Url("/");
        request.readTimeoutSeconds = 5;
        request.totalTimeoutSeconds = c.error == HttpResponse::Error::Timeout ? 0.3 : 20;
        const std::string trusted = server.CertFile();
        // The handshake has to succeed before any head can arrive, so the exchange is told to
        // trust this server's own certificate. The pointer is tested for null before it is used.
        HttpResponse response = HttpClient::Send(request, nullptr, [&](NimbrelSDK::HttpExchange* exchange) {
            if (exchange)
                exchange->TrustCertificates(trusted);
        });
        EXPECT_EQ(response.error, c.error) << c.name << ": " << response.errorText;
        // A null text marks the row that must succeed. It also keeps the null pointer away from
        // find, which needs a real string.
        if (c.text) {
            EXPECT_NE(response.errorText.find(c.text), std::string::npos)
                << c.name << ": " << response.errorText;
            EXPECT_FALSE(response.Succeeded()) << c.name;
        } else {
            EXPECT_TRUE(response.Succeeded()) << c.name << ": " << response.errorText;
            EXPECT_EQ(response.body, "ok") << c.name;
        }
    }
}

// The server's certificate is checked against the trusted ones: a server the client was not told to
// trust is refused before anything is sent, one it trusts is taken.
TEST_F(HttpClientTest, AServerWithAnUntrustedCertificateIsRefused) {
    for (const bool trust : {false, true}) {
        // Atomic because the handler sets it while the test's own thread is blocked inside Send.
        std::atomic<bool> served{false};
        sdktest::TlsRawServer server([&](int fd) {
            served = true;
            sdktest::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        });
        ASSERT_TRUE(server.Ok());
        HttpRequest request;
        request.url = server.Url("/");
        request.totalTimeoutSeconds = 20;
        const std::string trusted = server.CertFile();
        HttpResponse response = HttpClient::Send(request, nullptr, [&](NimbrelSDK::HttpExchange* exchange) {
            // This is the only difference between the two rounds, so the change from refusal to
            // success comes from the trusted certificate.
            if (exchange && trust)
                exchange->TrustCertificates(trusted);
        });
        if (trust) {
            EXPECT_TRUE(response.Succeeded()) << response.errorText;
            EXPECT_EQ(response.body, "ok");
        } else {
            EXPECT_EQ(response.error, HttpResponse::Error::Tls) << response.errorText;
            // The handler sets served before anything else, so false here means it was never
            // entered and no request got as far as being answered.
            EXPECT_FALSE(served);
        }
    }
}

}  // namespace
