#pragma once

#include "platform/client_socket.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

struct ssl_ctx_st;

namespace vocara {

// Waits until the socket is ready for `events` (poll's flags) or the deadline passes.
bool waitForSocket(int fd, short events, std::chrono::steady_clock::time_point deadline);

// TLS over a connected socket the channel does not own. The server's certificate is checked
// against the system's trust store (plus an optional extra CA file) and the host name, and
// there is no way to turn that off. Writes never raise SIGPIPE.
class TlsChannel
{
public:
    ~TlsChannel();
    TlsChannel(const TlsChannel &) = delete;
    TlsChannel &operator=(const TlsChannel &) = delete;

    // Makes the handshake; on failure `channel` stays empty and `detail` says why.
    static TlsOutcome start(int fd, const std::string &host, const std::string &caFile,
                            std::chrono::milliseconds timeout, std::unique_ptr<TlsChannel> &channel,
                            std::string &detail, const TlsIdentity &identity = {});

    bool sendAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline);
    long receive(std::string &into, std::chrono::steady_clock::time_point deadline);
    // The protocol and cipher agreed, e.g. "TLSv1.3 TLS_AES_256_GCM_SHA384".
    std::string description() const;
    // Sends the closing alert, without waiting for the peer's.
    void shutdown();
    // Whether decrypted bytes wait to be read (poll cannot see those).
    bool pending() const;
    // The common name of the peer's verified certificate, empty without one.
    std::string peerName() const;

    struct Handles;

private:
    friend class TlsServer;
    explicit TlsChannel(std::unique_ptr<Handles> handles, int fd);
    std::unique_ptr<Handles> m_handles;
    int m_fd;
};

// The server side: a certificate and key, and the authority whose client certificates are let
// in. Every client must show a certificate that authority signed; there is no way around it.
class TlsServer
{
public:
    ~TlsServer();
    TlsServer(const TlsServer &) = delete;
    TlsServer &operator=(const TlsServer &) = delete;

    // Reads the files; none (with the reason) when one cannot be read or they do not match.
    static std::unique_ptr<TlsServer> load(const std::string &certificateFile,
                                           const std::string &keyFile,
                                           const std::string &clientAuthorityFile,
                                           std::string &error);
    // Makes the handshake with a connected client; on failure `channel` stays empty and
    // `detail` says why (NotVerified: no certificate, or one the authority did not sign).
    TlsOutcome accept(int fd, std::chrono::milliseconds timeout,
                      std::unique_ptr<TlsChannel> &channel, std::string &detail) const;

private:
    TlsServer() = default;
    ::ssl_ctx_st *m_context = nullptr;
};

} // namespace vocara
