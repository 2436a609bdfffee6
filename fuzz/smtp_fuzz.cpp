// Feeds arbitrary bytes as a mail server's side of a conversation, through a socket pair: the
// client reads every reply, multi-line or broken, and never sends the password in clear when
// the account requires encryption or after it asked for it.
#include "simulator/smtp_connection.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A socket pair holds this much without a reader.
    if (size == 0 || size > 64 * 1024)
        return 0;
    // No handshake here gets as far as a certificate: the system's authorities, read at each
    // attempt, are left out.
    static const bool noAuthorities = [] {
        ::setenv("SSL_CERT_FILE", "/dev/null", 1);
        ::setenv("SSL_CERT_DIR", "/dev/null", 1);
        return true;
    }();
    (void)noAuthorities;
    static const vocara::MailTls modes[] = {vocara::MailTls::WhenOffered, vocara::MailTls::Required,
                                            vocara::MailTls::Implicit};
    const vocara::MailTls tls = modes[data[0] % 3];
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        std::abort();
    if (size > 1 && ::send(fds[1], data + 1, size - 1, MSG_NOSIGNAL) != ssize_t(size - 1))
        std::abort();
    ::shutdown(fds[1], SHUT_WR);

    {
        vocara::CSMTPConnection smtp([](std::string_view) {});
        smtp.setReplyTimeout(std::chrono::milliseconds(10));
        const vocara::MailServer server{"mail.example.org", 25, tls};
        if (smtp.Connect(fds[0], server, "ivr", "fuzz-secret")) {
            vocara::CSMTPMessage message;
            message.from.address = "ivr@example.org";
            message.to.push_back({"Agent", "agent@example.org"});
            message.subject = "Call";
            message.body = "A caller left a message.\r\n.\r\nRSET\r\n";
            smtp.SendMessage(message);
        }
        smtp.Disconnect();
    }

    // What the client sent, all of it (its end is closed by now).
    std::string sent;
    char block[4096];
    for (ssize_t got; (got = ::recv(fds[1], block, sizeof block, MSG_DONTWAIT)) > 0;)
        sent.append(block, static_cast<size_t>(got));
    ::close(fds[1]);
    const bool passwordInClear =
        sent.find(vocara::base64("fuzz-secret", false)) != std::string::npos;
    if (passwordInClear &&
        (tls != vocara::MailTls::WhenOffered || sent.find("STARTTLS\r\n") != std::string::npos))
        std::abort();
    // The body's lone dot is doubled: it never ends the message early.
    if (sent.find("\r\n.\r\nRSET") != std::string::npos)
        std::abort();
    return 0;
}
