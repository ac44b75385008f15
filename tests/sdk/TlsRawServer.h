// RawServer over TLS: a certificate for 127.0.0.1 made when the server starts
// (its PEM file is the trust anchor a client is pointed at), and each
// connection's handler writing plain bytes into a socket whose other end is
// encrypted onto the connection. The handler sees the client go as it does
// with RawServer: its writes fail and PeerActive answers true.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "RawServer.h"

namespace sdktest {

class TlsRawServer {
public:
    explicit TlsRawServer(RawServer::Handler handler)
        : _handler(std::move(handler)),
          _certFile((std::filesystem::temp_directory_path() /
                     ("doll-tls-" + std::to_string(::getpid()) + "-" + std::to_string(++Serial()) + ".pem"))
                        .string()) {
        // A client that hangs up mid-record would otherwise end the test process.
        ::signal(SIGPIPE, SIG_IGN);
        _ctx = SSL_CTX_new(TLS_server_method());
        if (!_ctx || !MakeCertificate())
            return;
        _listen = ListenOnLoopback(_port);
        if (_port == 0)
            return;
        _thread = std::thread([this] { Serve(); });
    }
    ~TlsRawServer() {
        _finished = true;
        ::shutdown(_listen, SHUT_RDWR);
        if (_thread.joinable())
            _thread.join();
        if (_listen >= 0)
            ::close(_listen);
        SSL_CTX_free(_ctx);
        std::remove(_certFile.c_str());
    }
    TlsRawServer(const TlsRawServer&) = delete;
    TlsRawServer& operator=(const TlsRawServer&) = delete;

    bool Ok() const { return _port > 0; }
    std::string Url(const std::string& path = "/") const {
        return "https://127.0.0.1:" + std::to_string(_port) + path;
    }
    // The server's certificate, to be trusted as the only authority.
    const std::string& CertFile() const { return _certFile; }

private:
    static int& Serial() {
        static int serial = 0;
        return serial;
    }

    bool MakeCertificate() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        bool ok = key && cert;
        if (ok) {
            X509_set_version(cert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(cert), Serial());
            X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
            X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
            X509_set_pubkey(cert, key);
            X509_NAME* name = X509_get_subject_name(cert);
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
            X509_set_issuer_name(cert, name);
            X509V3_CTX v3;
            X509V3_set_ctx_nodb(&v3);
            X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
            X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
            ok = san && X509_add_ext(cert, san, -1) == 1;
            X509_EXTENSION_free(san);
            ok = ok && X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(_ctx, cert) == 1 &&
                 SSL_CTX_use_PrivateKey(_ctx, key) == 1;
            std::FILE* out = ok ? std::fopen(_certFile.c_str(), "w") : nullptr;
            ok = out && PEM_write_X509(out, cert) == 1;
            if (out)
                std::fclose(out);
        }
        X509_free(cert);
        EVP_PKEY_free(key);
        return ok;
    }

    void Serve() {
        while (!_finished) {
            int fd = ::accept(_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            timeval stall{0, 250 * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
            SSL* ssl = SSL_new(_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1 && ReadHead(ssl))
                Relay(ssl);
            SSL_free(ssl);
            ERR_clear_error();
            ::close(fd);
        }
    }

    static bool ReadHead(SSL* ssl) {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
                return false;
            head.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    // The handler writes into one end of a socket pair; what arrives at the
    // other is encrypted onto the connection until either side stops.
    void Relay(SSL* ssl) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            return;
        std::thread relay([ssl, plain = pair[1]] {
            char buf[16 * 1024];
            ssize_t n;
            while ((n = ::read(plain, buf, sizeof buf)) > 0) {
                if (SSL_write(ssl, buf, static_cast<int>(n)) <= 0)
                    break;
            }
            // Closing tells the handler the client is gone (or that all was sent).
            ::close(plain);
        });
        _handler(pair[0]);
        ::shutdown(pair[0], SHUT_WR);
        relay.join();
        ::close(pair[0]);
        SSL_shutdown(ssl);
    }

    RawServer::Handler _handler;
    std::string _certFile;
    SSL_CTX* _ctx = nullptr;
    int _listen = -1;
    int _port = -1;
    std::atomic<bool> _finished{false};
    std::thread _thread;
};

}  // namespace sdktest
