// The exchange itself, over cpp-httplib and OpenSSL. Built as a module of its
// own that the game loads on its first request: loading the library runs
// OpenSSL's initialisation (every error string of libcrypto and libssl), and a
// game with no service configured never needs any of it.
#include "sdk/services/HttpExchange.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace NimbrelSDK {
namespace {

// The cast to unsigned char matters for bytes above 127: std::tolower is undefined for negative
// values, which a signed char would give.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// 2.5 seconds gives 2,500,000 microseconds; a negative value gives zero.
std::chrono::microseconds Micros(double seconds) {
    // A day at most: beyond that a cast to integer microseconds would overflow.
    return std::chrono::microseconds(static_cast<int64_t>(std::clamp(seconds, 0.0, 86400.0) * 1e6));
}

// Watches one exchange. The library reads the response head without limits,
// so the bytes it takes from the connection are counted as it reads them
// (CountReceived): past what a head may hold before the head has ended, the
// read fails. A second thread ends the exchange at the deadline, however the
// server trickles.
class ExchangeGuard {
public:
    // Running is also the final verdict of an exchange that ended by itself: Run leaves it alone
    // when Finish comes first.
    enum class Verdict { Running, TimedOut, HeadTooLarge };

    ExchangeGuard(std::chrono::steady_clock::time_point deadline, uint64_t maxHead)
        : _deadline(deadline), _maxHead(maxHead) {}
    // Finish may run a second time here, or without a Start: it joins only a thread that is still
    // joinable.
    ~ExchangeGuard() { Finish(); }
    // Watches `client` from now until Finish (which must come before the client goes).
    void Start(httplib::ClientImpl& client) {
        _thread = std::thread([this, &client] { Run(client); });
    }
    void Finish() {
        {
            // The flag is set under the lock so that Run cannot check its condition, miss the
            // change and then sleep through the wake-up until the deadline.
            std::lock_guard lock(_mutex);
            _finished = true;
        }
        _wake.notify_all();
        if (_thread.joinable())
            _thread.join();
    }
    // Called once the head is in: from then on the body limits hold.
    void HeadDone() { _headDone = true; }
    // `bytes` more came off the connection; false once they take the head past
    // its limit, and the exchange is then ended.
    bool CountReceived(uint64_t bytes) {
        // Reaching the limit exactly is allowed. With a limit of 65536 and reads of 4096 bytes,
        // the sixteenth read makes 65536 and passes; the seventeenth makes 69632 and fails.
        // Counting goes on after HeadDone, but no longer has an effect.
        const uint64_t total = _received += bytes;
        if (_headDone || total <= _maxHead)
            return true;
        {
            std::lock_guard lock(_mutex);
            _verdict = Verdict::HeadTooLarge;
        }
        _wake.notify_all();
        return false;
    }
    Verdict Result() const { return _verdict; }

private:
    // Sleeps until one of three things happens: Finish is called, CountReceived sets a verdict, or
    // the deadline passes. In the last two cases it stops the client, which makes the blocked send
    // on the other thread return.
    void Run(httplib::ClientImpl& client) {
        std::unique_lock lock(_mutex);
        // wait_until returns the condition's value, so false means the deadline passed with the
        // exchange still running and no verdict set.
        const bool ended =
            _wake.wait_until(lock, _deadline, [this] { return _finished || _verdict != Verdict::Running; });
        if (_finished)
            return;
        if (!ended)
            _verdict = Verdict::TimedOut;
        // The client still exists here, since Finish joins this thread before the exchange lets go
        // of it.
        client.stop();
    }

    const std::chrono::steady_clock::time_point _deadline;
    const uint64_t _maxHead;
    std::atomic<uint64_t> _received{0};
    std::atomic<bool> _headDone{false};
    // Atomic because Result reads it without the lock; writes still take _mutex so that the
    // waiting thread sees them in time.
    std::atomic<Verdict> _verdict{Verdict::Running};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _finished = false;
    std::thread _thread;
};

// The connection as the library reads it over plain HTTP, each read counted
// by the guard. Timeouts as the library's own stream has them.
class CountedStream : public httplib::Stream {
public:
    // Borrows the socket and never closes it; the guard is held by reference and must outlive the
    // stream.
    CountedStream(int fd, int readTimeoutMs, int writeTimeoutMs, ExchangeGuard& guard)
        : _fd(fd), _readTimeoutMs(readTimeoutMs), _writeTimeoutMs(writeTimeoutMs), _guard(guard) {}

    // Bytes left in the buffer count as readable without asking poll, which knows only about data
    // still in the kernel and could wait out the timeout for nothing.
    bool is_readable() const override { return _bufferAt < _buffered || Wait(POLLIN, _readTimeoutMs); }
    bool is_writable() const override { return Wait(POLLOUT, _writeTimeoutMs); }
    // Hands out buffered bytes first and goes to the socket only when the buffer is used up.
    // Returns 0 when the peer has closed the connection and -1 on a timeout, a socket error or a
    // head past its limit.
    ssize_t read(char* ptr, size_t size) override {
        if (_bufferAt == _buffered) {
            if (!Wait(POLLIN, _readTimeoutMs))
                return -1;
            ssize_t got;
            do {
                got = ::recv(_fd, _buffer, sizeof _buffer, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0)
                return got;
            if (!_guard.CountReceived(static_cast<uint64_t>(got)))
                return -1;
            _bufferAt = 0;
            _buffered = static_cast<size_t>(got);
        }
        // May return less than asked for, and keeps the rest. If recv got 3000 bytes and the
        // caller wants 2048, this call gives 2048 and the next one the other 952, without touching
        // the socket or the guard's count.
        const size_t n = std::min(size, _buffered - _bufferAt);
        std::memcpy(ptr, _buffer + _bufferAt, n);
        _bufferAt += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it the
            // process would get SIGPIPE, which kills it by default. The result can be less than
            // `size`.
            sent = ::send(_fd, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(::getsockname, ip, port);
    }
    socket_t socket() const override { return _fd; }

private:
    // True also when the peer hung up or the socket failed, since poll reports those as events;
    // the recv or send that follows then returns the actual outcome. False on a timeout or a poll
    // error.
    bool Wait(short events, int timeoutMs) const {
        pollfd p{_fd, events, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        return ready > 0;
    }
    // Shared by the local and remote lookups, which differ only in the system call passed as
    // `query`. If that call fails, `ip` and `port` keep what the caller had in them.
    void Address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (query(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

    const int _fd;
    const int _readTimeoutMs;
    const int _writeTimeoutMs;
    ExchangeGuard& _guard;
    // Unread bytes are those from _bufferAt up to _buffered; equal values mean the buffer is
    // empty, and only then is it refilled.
    char _buffer[4096];
    size_t _bufferAt = 0;
    size_t _buffered = 0;
};

// Turns the library's pair of seconds and microseconds into the milliseconds poll takes: 2 s and
// 500,000 us give 2500. The sum is made in 64 bits and capped at a day, so it fits an int. The cap
// also keeps it from going negative, which poll would take as no timeout at all.
int TimeoutMs(time_t seconds, time_t micros) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{seconds} * 1000 + micros / 1000, 0, 86'400'000));
}

// Plain HTTP with every read of the response counted.
class CountedClient : public httplib::ClientImpl {
public:
    CountedClient(const std::string& host, int port, ExchangeGuard& guard)
        : httplib::ClientImpl(host, port), _guard(guard) {}

private:
    // Puts CountedStream in place of the library's own stream for the socket it has connected. The
    // stream lives on the stack, so it is valid only while the callback runs.
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> callback) override {
        CountedStream stream(socket.sock, TimeoutMs(read_timeout_sec_, read_timeout_usec_),
                             TimeoutMs(write_timeout_sec_, write_timeout_usec_), _guard);
        return callback(stream);
    }

    ExchangeGuard& _guard;
};

// Over TLS the library reads through OpenSSL: every record header received
// tells the record's size, so the same count holds (the guard ends the exchange).
void CountTlsRecord(int writing, int, int contentType, const void* buf, size_t len, SSL*, void* guard) {
    // Outgoing records and message contents are passed over; just the five-byte header of an
    // incoming record is of use here.
    if (writing || contentType != SSL3_RT_HEADER || len < 5 || !guard)
        return;
    // The last two header bytes hold the payload length, high byte first: 0x40 0x00 is 16384,
    // counted as 16389 with the header itself. The result of CountReceived is not needed, as a TLS
    // callback cannot fail the read; the verdict wakes the guard's thread, which stops the client.
    const auto* header = static_cast<const unsigned char*>(buf);
    static_cast<ExchangeGuard*>(guard)->CountReceived(5u +
                                                      (static_cast<unsigned>(header[3]) << 8 | header[4]));
}

// Lives on the stack of Exchange and refers to its client, so a pointer to it must not be used
// after onExchange has been given nullptr.
class ClientHandle final : public HttpExchange {
public:
    explicit ClientHandle(httplib::ClientImpl& client) : _client(client) {}
    void Stop() override { _client.stop(); }
    void TrustCertificates(const std::string& caFile) override { _client.set_ca_cert_path(caFile.c_str()); }

private:
    httplib::ClientImpl& _client;
};

// Sets up a client for this one request, hooks the limits into the library's callbacks and sends
// on the calling thread, while the guard's thread keeps the deadline. Afterwards it turns the
// outcome into a response or one of our errors.
HttpResponse Exchange(const HttpRequest& request, const ParsedUrl& parsed, const std::atomic<bool>* cancel,
                      const std::function<void(HttpExchange*)>& onExchange) {
    HttpResponse out;
    // Status and body are filled in only after the last check, so a failed response has status 0
    // and an empty body.
    auto fail = [&](HttpResponse::Error error, std::string text) {
        out.error = error;
        out.errorText = std::move(text);
        return out;
    };
    const ParsedUrl* url = &parsed;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + Micros(request.totalTimeoutSeconds);
    auto overDeadline = [&] { return std::chrono::steady_clock::now() > deadline; };
    // Declared before the client and so destroyed after it: CountedClient and the TLS callback
    // both hold on to the guard's address.
    ExchangeGuard guard(deadline, request.maxHeaderBytes);
    std::unique_ptr<httplib::ClientImpl> owned;
    if (url->scheme == "https") {
        auto tls = std::make_unique<httplib::SSLClient>(url->host, url->port);
        // Without a valid client there may be no TLS context to attach the callback to; the check
        // further down then reports the failure.
        if (tls->is_valid()) {
            SSL_CTX_set_msg_callback(tls->ssl_context(), CountTlsRecord);
            SSL_CTX_set_msg_callback_arg(tls->ssl_context(), &guard);
        }
        owned = std::move(tls);
    } else {
        owned = std::make_unique<CountedClient>(url->host, url->port, guard);
    }
    httplib::ClientImpl& client = *owned;
    if (!client.is_valid())
        return fail(HttpResponse::Error::Tls, "client could not be set up");
    client.set_connection_timeout(Micros(request.connectTimeoutSeconds));
    client.set_read_timeout(Micros(request.readTimeoutSeconds));
    // Requests have no write timeout of their own, so the read timeout serves for both directions.
    client.set_write_timeout(Micros(request.readTimeoutSeconds));
    client.set_follow_location(false);
    client.set_keep_alive(false);
    if (url->scheme == "https")
        client.enable_server_certificate_verification(true);

    // When a callback returns false, the library reports no more than a cancellation. This flag,
    // `timedOut` and `headProblem` keep the real reason for the error mapping after the send.
    bool tooLarge = false;
    std::string headProblem;
    // The head as parsed; checked once it is in, and again at the end, since
    // the library skips the response handler for responses without a body (204, 304).
    auto checkHead = [&](const httplib::Response& response) {
        if (response.headers.size() > request.maxHeaderCount) {
            headProblem = "more than " + std::to_string(request.maxHeaderCount) + " headers";
            return false;
        }
        // An estimate built from the parsed parts, since the raw head is gone by now. A header
        // with a 10-byte name and a 20-byte value adds 34.
        size_t headBytes = response.version.size() + response.reason.size() + 8;
        for (const auto& [name, value] : response.headers)
            headBytes += name.size() + value.size() + 4;
        if (headBytes > request.maxHeaderBytes) {
            headProblem = "headers larger than " + std::to_string(request.maxHeaderBytes) + " bytes";
            return false;
        }
        return true;
    };
    bool timedOut = false;
    std::string body;

    httplib::Request req;
    req.method = request.method;
    req.path = url->path;
    for (const auto& [name, value] : request.headers)
        req.set_header(name, value);
    // A POST gets a Content-Type even when its body is empty.
    if (!request.body.empty() || request.method == "POST") {
        req.body = request.body;
        req.set_header("Content-Type",
                       request.contentType.empty() ? "application/octet-stream" : request.contentType);
    }
    // Runs once the head is parsed and before the body is read. HeadDone comes first, so that body
    // bytes no longer count against the head's limit.
    req.response_handler = [&](const httplib::Response& response) {
        guard.HeadDone();
        if (cancel && cancel->load())
            return false;
        if (!checkHead(response))
            return false;
        if (response.has_header("Content-Length")) {
            // A body announced as too large is refused before any of it is taken: with a cap of 1
            // MiB, a Content-Length of 2 MiB ends the exchange here. Bodies without the header are
            // caught by the receiver below.
            uint64_t length = response.get_header_value<uint64_t>("Content-Length");
            if (length > request.maxResponseBytes) {
                tooLarge = true;
                return false;
            }
        }
        return true;
    };
    // The size is checked before appending, so `body` never grows past maxResponseBytes; a body of
    // exactly that size is accepted.
    req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        if (cancel && cancel->load())
            return false;
        if (overDeadline()) {
            timedOut = true;
            return false;
        }
        if (body.size() + length > request.maxResponseBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    };
    req.progress = [&](uint64_t, uint64_t) {
        if (overDeadline())
            timedOut = true;
        return !timedOut && !(cancel && cancel->load());
    };

    ClientHandle handle(client);
    // Called before the send, so the receiver can still set the trusted certificates in time for
    // the handshake.
    if (onExchange)
        onExchange(&handle);
    guard.Start(client);
    httplib::Result result = client.send(req);
    // Joins the guard's thread, which settles the verdict and makes sure nothing calls stop on the
    // client from there any more.
    guard.Finish();
    if (onExchange)
        onExchange(nullptr);
    // The library gives the same Read error for a silent server and for a closed connection, so
    // elapsed time decides. With a 10 s read timeout, a failure after 2 s is reported as a closed
    // connection and one after 12 s as a timeout. The time runs from the start of the exchange.
    const bool pastReadTimeout =
        std::chrono::steady_clock::now() - start >= Micros(request.readTimeoutSeconds);

    // Our own reasons are checked before the library's error: when the guard or a callback ended
    // the exchange, the library knows just that a read failed or was canceled, and the switch
    // would give the wrong cause.
    if (!result) {
        using E = httplib::Error;
        E error = result.error();
        if (!headProblem.empty())
            return fail(HttpResponse::Error::TooLarge, headProblem);
        if (guard.Result() == ExchangeGuard::Verdict::HeadTooLarge) {
            return fail(HttpResponse::Error::TooLarge,
                        "headers larger than " + std::to_string(request.maxHeaderBytes) + " bytes");
        }
        if (guard.Result() == ExchangeGuard::Verdict::TimedOut)
            return fail(HttpResponse::Error::Timeout, "request took too long");
        if (tooLarge)
            return fail(HttpResponse::Error::TooLarge,
                        "response larger than " + std::to_string(request.maxResponseBytes) + " bytes");
        if (timedOut)
            return fail(HttpResponse::Error::Timeout, "request took too long");
        if (cancel && cancel->load())
            return fail(HttpResponse::Error::Canceled, "canceled");
        switch (error) {
            case E::ConnectionTimeout:
                return fail(HttpResponse::Error::Timeout, "connect timed out");
            case E::Read:
                return pastReadTimeout ? fail(HttpResponse::Error::Timeout, "read timed out")
                                       : fail(HttpResponse::Error::Connection, "connection closed");
            case E::Connection:
            case E::BindIPAddress:
            case E::Write:
                return fail(HttpResponse::Error::Connection, httplib::to_string(error));
            case E::SSLConnection:
            case E::SSLLoadingCerts:
            case E::SSLServerVerification:
                return fail(HttpResponse::Error::Tls, httplib::to_string(error));
            case E::Canceled:
                return fail(HttpResponse::Error::Canceled, "canceled");
            default:
                return fail(HttpResponse::Error::Other, httplib::to_string(error));
        }
    }
    if (!checkHead(*result))
        return fail(HttpResponse::Error::TooLarge, headProblem);
    out.status = result->status;
    // Names that differ only in case fall together, and the last value of a repeated header wins.
    for (const auto& [name, value] : result->headers)
        out.headers[Lower(name)] = value;
    out.body = std::move(body);
    return out;
}

}  // namespace
}  // namespace NimbrelSDK

// Has C linkage through its declaration in the header, so it can be looked up under the plain name
// in kHttpExchangeSymbol. The arguments are still C++ objects: the game and this module must be
// built with the same layout of these types.
void NimbrelHttpExchange(const NimbrelSDK::HttpRequest& request, const NimbrelSDK::ParsedUrl& parsed,
                         const std::atomic<bool>* cancel,
                         const std::function<void(NimbrelSDK::HttpExchange*)>& onExchange,
                         NimbrelSDK::HttpResponse& out) {
    using namespace NimbrelSDK;
    out = Exchange(request, parsed, cancel, onExchange);
}
