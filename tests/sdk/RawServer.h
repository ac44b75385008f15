// A TCP server on 127.0.0.1 that answers each connection with whatever its
// handler writes, byte for byte: for servers that break HTTP on purpose.
// The handler gets the socket once the request's head has arrived.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace sdktest {

// A listening socket on 127.0.0.1 at a free port; `port` stays 0 when it cannot be had.
inline int ListenOnLoopback(int& port) {
    port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return fd;
    port = ntohs(addr.sin_port);
    return fd;
}

class RawServer {
public:
    using Handler = std::function<void(int fd)>;

    explicit RawServer(Handler handler) : _handler(std::move(handler)) {
        _listen = ListenOnLoopback(_port);
        if (_port == 0) {
            _port = -1;
            return;
        }
        _thread = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        _finished = true;
        ::shutdown(_listen, SHUT_RDWR);
        if (_thread.joinable())
            _thread.join();
        ::close(_listen);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

    // Writes all of `bytes`; false once the peer is gone or stopped reading.
    static bool Send(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // True when the peer closed or sent something within `millis`: a paced
    // writer stops as soon as the client gives up.
    static bool PeerActive(int fd, int millis) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, millis) > 0;
    }

private:
    void Serve() {
        while (!_finished) {
            int fd = ::accept(_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            // A client that gave up may leave its socket unread rather than reset:
            // a send stalled this long means the writer should stop.
            timeval stall{0, 250 * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, static_cast<size_t>(n));
            }
            _handler(fd);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    Handler _handler;
    int _listen = -1;
    int _port = -1;
    std::atomic<bool> _finished{false};
    std::thread _thread;
};

}  // namespace sdktest
