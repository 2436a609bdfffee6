#include "platform/tls_channel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>

namespace vocara {

namespace {

int fdOf(BIO *bio)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

int socketWrite(BIO *bio, const char *data, int size)
{
    BIO_clear_retry_flags(bio);
    for (;;) {
        // MSG_NOSIGNAL: a peer that hung up must not kill the program.
        const ssize_t sent = ::send(fdOf(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_write(bio);
        return -1;
    }
}

int socketRead(BIO *bio, char *data, int size)
{
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t got = ::recv(fdOf(bio), data, static_cast<size_t>(size), 0);
        if (got >= 0)
            return static_cast<int>(got);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_read(bio);
        return -1;
    }
}

long socketControl(BIO *, int command, long, void *)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int socketCreate(BIO *bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a closed connection.
BIO_METHOD *socketMethod()
{
    static BIO_METHOD *const method = [] {
        BIO_METHOD *made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vocara socket");
        BIO_meth_set_write(made, socketWrite);
        BIO_meth_set_read(made, socketRead);
        BIO_meth_set_ctrl(made, socketControl);
        BIO_meth_set_create(made, socketCreate);
        return made;
    }();
    return method;
}

bool isAddress(const std::string &host)
{
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// The library's reason for the last failure, or the system's, or `fallback`.
std::string lastError(std::string_view fallback)
{
    if (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        ERR_clear_error();
        return text;
    }
    if (errno != 0 && errno != EAGAIN)
        return std::strerror(errno);
    return std::string(fallback);
}

// The certificate (with any chain after it) and its key, checked against each other.
bool loadIdentity(SSL_CTX *context, const std::string &certificate, const std::string &key,
                  std::string &detail)
{
    for (const std::string *file : {&certificate, &key}) {
        errno = 0;
        if (file->empty() || !std::ifstream(*file)) {
            detail = (file->empty() ? std::string("no file")
                                    : *file + ": " + std::strerror(errno != 0 ? errno : ENOENT));
            return false;
        }
    }
    if (SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1) {
        detail = certificate + ": " + lastError("no certificate in it");
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        detail = key + ": " + lastError("no key in it");
        return false;
    }
    if (SSL_CTX_check_private_key(context) != 1) {
        detail = key + ": " + lastError("the key does not belong to the certificate");
        return false;
    }
    return true;
}

// Waits as the library asked after `result`; false on an error or when time is up.
bool waitAsAsked(SSL *ssl, int result, int fd, std::chrono::steady_clock::time_point deadline)
{
    switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ:
        return waitForSocket(fd, POLLIN, deadline);
    case SSL_ERROR_WANT_WRITE:
        return waitForSocket(fd, POLLOUT, deadline);
    default:
        return false;
    }
}

// Runs a handshake step (SSL_connect or SSL_accept) until it is done, the peer's certificate
// is refused, the connection breaks or time is up.
TlsOutcome handshake(SSL *ssl, int (*step)(SSL *), int fd,
                     std::chrono::steady_clock::time_point deadline, std::string_view closed,
                     std::string &detail)
{
    for (;;) {
        errno = 0;
        const int result = step(ssl);
        if (result == 1)
            return TlsOutcome::Started;
        const int error = SSL_get_error(ssl, result);
        if (const long verified = SSL_get_verify_result(ssl); verified != X509_V_OK) {
            detail = X509_verify_cert_error_string(verified);
            ERR_clear_error();
            return TlsOutcome::NotVerified;
        }
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            detail = lastError(closed);
            return TlsOutcome::Failed;
        }
        if (!waitAsAsked(ssl, result, fd, deadline)) {
            detail = "no answer in time";
            return TlsOutcome::Failed;
        }
    }
}

} // namespace

struct TlsChannel::Handles
{
    SSL_CTX *context = nullptr;
    SSL *ssl = nullptr;
    bool shutDown = false;
    // A session on `fd` over the socket BIO; false when the library cannot make one.
    bool attach(int fd)
    {
        ssl = SSL_new(context);
        BIO *bio = ssl ? BIO_new(socketMethod()) : nullptr;
        if (!bio)
            return false;
        BIO_set_data(bio, reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)));
        SSL_set_bio(ssl, bio, bio);
        SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return true;
    }
    ~Handles()
    {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }
};

TlsChannel::TlsChannel(std::unique_ptr<Handles> handles, int fd)
    : m_handles(std::move(handles))
    , m_fd(fd)
{}

TlsChannel::~TlsChannel() = default;

TlsOutcome TlsChannel::start(int fd, const std::string &host, const std::string &caFile,
                             std::chrono::milliseconds timeout,
                             std::unique_ptr<TlsChannel> &channel, std::string &detail,
                             const TlsIdentity &identity)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    channel.reset();
    ERR_clear_error();
    auto handles = std::make_unique<Handles>();
    handles->context = SSL_CTX_new(TLS_client_method());
    if (!handles->context) {
        detail = lastError("no TLS context");
        return TlsOutcome::Failed;
    }
    SSL_CTX *context = handles->context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(context);
    if (!caFile.empty()) {
        // Said with the system's words when the file cannot even be opened.
        errno = 0;
        if (!std::ifstream(caFile)) {
            detail = std::strerror(errno != 0 ? errno : ENOENT);
            return TlsOutcome::CaFileUnreadable;
        }
        if (SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
            detail = lastError("no certificate in it");
            return TlsOutcome::CaFileUnreadable;
        }
    }
    if (!identity.empty() &&
        !loadIdentity(context, identity.certificateFile, identity.keyFile, detail))
        return TlsOutcome::IdentityUnreadable;
    if (!handles->attach(fd)) {
        detail = lastError("no TLS session");
        return TlsOutcome::Failed;
    }
    SSL *ssl = handles->ssl;
    if (isAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        // The name the server should present a certificate for (SSL_set_tlsext_host_name).
        SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char *>(host.c_str()));
        SSL_set1_host(ssl, host.c_str());
    }
    const TlsOutcome outcome =
        handshake(ssl, SSL_connect, fd, deadline, "the server closed the connection", detail);
    if (outcome == TlsOutcome::Started)
        channel.reset(new TlsChannel(std::move(handles), fd));
    return outcome;
}

bool TlsChannel::sendAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline)
{
    SSL *ssl = m_handles->ssl;
    while (!bytes.empty()) {
        ERR_clear_error();
        const int result =
            SSL_write(ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30)));
        if (result > 0)
            bytes.remove_prefix(static_cast<size_t>(result));
        else if (!waitAsAsked(ssl, result, m_fd, deadline))
            return false;
    }
    return true;
}

long TlsChannel::receive(std::string &into, std::chrono::steady_clock::time_point deadline)
{
    SSL *ssl = m_handles->ssl;
    char buffer[4096];
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = SSL_read(ssl, buffer, sizeof buffer);
        if (result > 0) {
            into.append(buffer, static_cast<size_t>(result));
            return result;
        }
        const int error = SSL_get_error(ssl, result);
        // A closing alert, or a peer that hung up without one: the connection is over.
        if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0) ||
            (error == SSL_ERROR_SSL &&
             ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING))
            return 0;
        if (!waitAsAsked(ssl, result, m_fd, deadline))
            return -1;
    }
}

std::string TlsChannel::description() const
{
    return std::string(SSL_get_version(m_handles->ssl)) + ' ' +
           SSL_CIPHER_get_name(SSL_get_current_cipher(m_handles->ssl));
}

void TlsChannel::shutdown()
{
    if (!m_handles->shutDown) {
        m_handles->shutDown = true;
        ERR_clear_error();
        SSL_shutdown(m_handles->ssl);
        ERR_clear_error();
    }
}

bool TlsChannel::pending() const
{
    return SSL_pending(m_handles->ssl) > 0;
}

std::string TlsChannel::peerName() const
{
    X509 *certificate = SSL_get1_peer_certificate(m_handles->ssl);
    if (!certificate)
        return {};
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                              sizeof name);
    X509_free(certificate);
    return name;
}

TlsServer::~TlsServer()
{
    SSL_CTX_free(m_context);
}

std::unique_ptr<TlsServer> TlsServer::load(const std::string &certificateFile,
                                           const std::string &keyFile,
                                           const std::string &clientAuthorityFile,
                                           std::string &error)
{
    ERR_clear_error();
    std::unique_ptr<TlsServer> server(new TlsServer);
    server->m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX *context = server->m_context;
    if (!context) {
        error = lastError("no TLS context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (!loadIdentity(context, certificateFile, keyFile, error))
        return nullptr;
    errno = 0;
    if (clientAuthorityFile.empty() || !std::ifstream(clientAuthorityFile)) {
        error = clientAuthorityFile + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return nullptr;
    }
    // Only the given authority: the system's trust store does not vouch for designers.
    if (SSL_CTX_load_verify_locations(context, clientAuthorityFile.c_str(), nullptr) != 1) {
        error = clientAuthorityFile + ": " + lastError("no certificate in it");
        return nullptr;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    // No tickets or cache: each connection proves itself again.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    return server;
}

TlsOutcome TlsServer::accept(int fd, std::chrono::milliseconds timeout,
                             std::unique_ptr<TlsChannel> &channel, std::string &detail) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    channel.reset();
    ERR_clear_error();
    auto handles = std::make_unique<TlsChannel::Handles>();
    SSL_CTX_up_ref(m_context);
    handles->context = m_context;
    if (!handles->attach(fd)) {
        detail = lastError("no TLS session");
        return TlsOutcome::Failed;
    }
    SSL *ssl = handles->ssl;
    const TlsOutcome outcome =
        handshake(ssl, SSL_accept, fd, deadline, "the client closed the connection", detail);
    if (outcome == TlsOutcome::Started)
        channel.reset(new TlsChannel(std::move(handles), fd));
    return outcome;
}

} // namespace vocara
