#include "dialplan/client_socket.h"

#include "dialplan/messages.h"
#include "document/text_util.h"
#include "document/user_dialogs.h"
#include "platform/atomic_file.h"
#include "platform/registry.h"

#include <thread>

namespace vocara {

namespace {

constexpr size_t ChunkSize = 1024;

constexpr std::string_view TlsScheme = "tls://";

} // namespace

ServerTlsFiles ServerTlsFiles::load(Registry &registry)
{
    auto value = [&](std::string_view name) {
        return registry.value(Hive, Key, name).value_or(std::string());
    };
    return {value(CertificateName), value(KeyName), value(AuthorityName)};
}

bool ServerTlsFiles::save(Registry &registry) const
{
    return registry.createKey(Hive, Key) &&
           registry.setValue(Hive, Key, CertificateName, certificate) &&
           registry.setValue(Hive, Key, KeyName, key) &&
           registry.setValue(Hive, Key, AuthorityName, authority);
}

std::optional<std::string> tlsServerHost(std::string_view address)
{
    if (address.size() <= TlsScheme.size() ||
        !equalsIgnoringCase(address.substr(0, TlsScheme.size()), TlsScheme))
        return std::nullopt;
    std::string_view host = address.substr(TlsScheme.size());
    while (!host.empty() && host.back() == '/')
        host.remove_suffix(1);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty())
        return std::nullopt;
    return std::string(host);
}

bool SaveToServer(const std::string &ip, const std::string &port, const std::string &remotePath,
                  const std::string &localPath, UserDialogs &dialogs, const Pause &pause,
                  const ServerTlsFiles &tls)
{
    const Pause wait = pause ? pause : [](std::chrono::milliseconds ms) {
        std::this_thread::sleep_for(ms);
    };
    // An unreadable file is not sent: an empty upload would replace the dialplan on the server.
    const std::optional<std::string> file =
        localPath.size() > 1 ? readWholeFile(localPath) : std::nullopt;
    if (!file)
        return false;
    const std::string text = file->substr(0, file->find('\0'));

    const std::optional<std::string> tlsHost = tlsServerHost(ip);
    ClientSocket socket;
    if (!socket.connect(tlsHost.value_or(ip), portFromText(port))) {
        dialogs.error(DialplanText::CantConnect);
        return false;
    }
    if (tlsHost) {
        std::string detail;
        if (socket.startTls(*tlsHost, tls.authority, std::chrono::seconds(10), detail,
                            {tls.certificate, tls.key}) != TlsOutcome::Started) {
            dialogs.errorWithDetail(DialplanText::CantConnect, "TLS: " + detail);
            return false;
        }
    }
    if (!socket.sendAll("FILEWRITE:" + remotePath + ";BEGIN"))
        return false;
    wait(std::chrono::milliseconds(1000));
    for (size_t at = 0; at < text.size(); at += ChunkSize) {
        if (!socket.sendAll(std::string_view(text).substr(at, ChunkSize)))
            return false;
    }
    wait(std::chrono::milliseconds(1000));
    if (!socket.sendAll("FILEWRITE:" + remotePath + ";FINISH"))
        return false;
    if (!tlsHost)
        return true;
    // Over TLS the receiver's answer is awaited: only it tells whether this designer's
    // certificate was accepted (the client's handshake ends before the server has checked it).
    std::string answer;
    while (answer.size() <= DialplanText::ReceiverSuccess.size() &&
           socket.receive(answer, std::chrono::seconds(30)) > 0) {
    }
    return answer == DialplanText::ReceiverSuccess;
}

} // namespace vocara
