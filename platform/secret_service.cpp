#include "platform/secret_service.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace vocara::SecretService {

namespace {

const SecretSchema *schema()
{
    static const SecretSchema made = [] {
        SecretSchema s{};
        s.name = "org.vocara.Secret";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"setting", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &made;
}

// Takes the error's message and frees it; false when there was one.
bool report(GError *error, std::string *into)
{
    if (!error)
        return true;
    if (into)
        *into = error->message;
    g_error_free(error);
    return false;
}

} // namespace

bool reachable()
{
    if (const char *setting = std::getenv("VOCARA_SECRET_SERVICE");
        setting && std::string_view(setting) == "off")
        return false;
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored);
}

std::optional<std::string> lookup(std::string_view key, std::string *error)
{
    if (!reachable())
        return std::nullopt;
    const std::string name(key);
    GError *failure = nullptr;
    gchar *found =
        secret_password_lookup_sync(schema(), nullptr, &failure, "setting", name.c_str(), nullptr);
    if (!report(failure, error) || !found)
        return std::nullopt;
    std::string value(found);
    secret_password_free(found);
    return value;
}

bool store(std::string_view key, std::string_view label, std::string_view value, std::string *error)
{
    if (!reachable()) {
        if (error)
            *error = "no session bus";
        return false;
    }
    const std::string name(key);
    const std::string shown(label);
    const std::string secret(value);
    GError *failure = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                       shown.c_str(), secret.c_str(), nullptr,
                                                       &failure, "setting", name.c_str(), nullptr);
    return report(failure, error) && stored;
}

bool clear(std::string_view key, std::string *error)
{
    if (!reachable())
        return true;
    const std::string name(key);
    GError *failure = nullptr;
    secret_password_clear_sync(schema(), nullptr, &failure, "setting", name.c_str(), nullptr);
    return report(failure, error);
}

} // namespace vocara::SecretService
