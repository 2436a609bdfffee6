#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vocara {

class Registry;

// What the simulator keeps between runs: the mail account, the speech cache's data source and
// the pause for which each node is shown before it runs.
struct SimulatorSettings
{
    static constexpr std::string_view Hive = "HKEY_CURRENT_USER";
    static constexpr std::string_view Key = "software\\Orvanta\\QenIvrSimulator";
    static constexpr int DefaultSpeed = 200;
    static constexpr int LongestSpeed = 60000;

    std::string mailServerName;
    std::string mailUserName;
    std::string mailPassword;
    std::string mailFromAccountName;
    std::string dbDsn;
    int simSpeed = DefaultSpeed;
    std::string mailCaFile; // an extra CA certificate file for a private mail server

    // Where the mail password is kept: the desktop's secret service when one answers, else the
    // registry store as always. Set by load and save.
    enum class PasswordPlace { RegistryStore, SecretService };
    mutable PasswordPlace passwordPlace = PasswordPlace::RegistryStore;
    // The name the password is kept under in the secret service.
    static constexpr std::string_view SecretKey = "MailPassword";
    static constexpr std::string_view SecretLabel = "Vocara simulator mail password";
    // A speech cache data source string that holds a password is kept whole under this name.
    static constexpr std::string_view DsnSecretKey = "DBDSN";
    static constexpr std::string_view DsnSecretLabel = "Vocara simulator speech cache data source";

    // The value names in the store, in order.
    static constexpr std::string_view Names[] = {
        "MailServerName", "MailUserName", "MailPassword", "MailFromAccountName",
        "DBDSN",          "Sim_Speed",    "MailCAFile"};
    std::string get(std::string_view name) const;
    // False for an unknown name.
    bool set(std::string_view name, std::string_view value);

    // Reads the settings, creating the key with the defaults when it is absent. False (the
    // in-memory values stay) when the key cannot be created. A password found in the registry
    // store (kept there before, or with no secret service) is taken from there.
    bool load(Registry &registry);
    // Writes the settings; the password goes to the secret service when one answers, and the
    // registry store then keeps it empty.
    bool save(Registry &registry) const;
};

// The settings dialog's OK: the first missing required field, as the message to show and
// the field's name; none when all are there. Fills the sender and the speed when empty.
struct SettingsProblem
{
    std::string_view message;
    std::string_view field;
};
std::optional<SettingsProblem> checkSettingsDialog(std::string &mailServer, std::string &user,
                                                   std::string &password, std::string &sender,
                                                   std::string &dsn, std::string &speed);

} // namespace vocara
