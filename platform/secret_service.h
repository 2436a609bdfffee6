#pragma once

#include <optional>
#include <string>
#include <string_view>

// The desktop's secret service (GNOME Keyring, KWallet and the like) through libsecret: where a
// Linux desktop keeps passwords, encrypted and unlocked with the user's session.
namespace vocara::SecretService {

// Whether a session bus is there to ask (DBUS_SESSION_BUS_ADDRESS, or the user bus in
// XDG_RUNTIME_DIR). None is ever started for us. VOCARA_SECRET_SERVICE=off says no.
bool reachable();

// The secret kept for `key`; none when there is no service, it refused, or nothing is kept.
std::optional<std::string> lookup(std::string_view key, std::string *error = nullptr);
// Keeps `value` for `key` under a label the desktop's keyring manager shows.
bool store(std::string_view key, std::string_view label, std::string_view value,
           std::string *error = nullptr);
// Forgets the secret of `key`; true when none is kept afterwards.
bool clear(std::string_view key, std::string *error = nullptr);

} // namespace vocara::SecretService
