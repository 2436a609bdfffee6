#pragma once

#include "platform/client_socket.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vocara {

class Registry;
class UserDialogs;

using Pause = std::function<void(std::chrono::milliseconds)>;

// What a save to a TLS receiver shows and checks: this designer's client certificate and key,
// and the authority that signed the receiver's certificate (empty: the system's trust store).
struct ServerTlsFiles
{
    // Where the designer keeps them: this user's part of the registry store.
    static constexpr std::string_view Hive = "HKEY_CURRENT_USER";
    static constexpr std::string_view Key = "software\\Orvanta\\QenIvrDesigner";
    static constexpr std::string_view CertificateName = "ServerTlsCertificate";
    static constexpr std::string_view KeyName = "ServerTlsKey";
    static constexpr std::string_view AuthorityName = "ServerTlsAuthority";

    std::string certificate;
    std::string key;
    std::string authority;

    static ServerTlsFiles load(Registry &registry);
    bool save(Registry &registry) const;
};

// The host of a server address written "tls://HOST"; none for a plain address.
std::optional<std::string> tlsServerHost(std::string_view address);

// Sends the local file to the server program: "FILEWRITE:<path>;BEGIN", a second, the bytes in
// chunks of 1,024, a second, "FILEWRITE:<path>;FINISH". False when the file cannot be read,
// the server cannot be reached ("Can Not Connect to The Server") or a send fails. An address
// "tls://HOST" sends the same bytes inside mutual TLS with `tls`'s files.
bool SaveToServer(const std::string &ip, const std::string &port, const std::string &remotePath,
                  const std::string &localPath, UserDialogs &dialogs, const Pause &pause = {},
                  const ServerTlsFiles &tls = {});

} // namespace vocara
