#include "platform/odbc.h"
#include "platform/registry.h"
#include "platform/secret_service.h"
#include "simulator/simulator_settings.h"
#include "tests/support/keyring_session.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vocara;
using Place = SimulatorSettings::PasswordPlace;

namespace {

// Whether any file of the registry store holds `text`.
bool storeHolds(const std::filesystem::path &folder, const std::string &text)
{
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && test::readText(entry.path()).find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(SecretSettings, TheMailPasswordGoesToTheKeyringNotTheRegistryStore)
{
    test::KeyringSession keyring;
    if (keyring.missing())
        GTEST_SKIP() << "dbus-daemon, dbus-send or gnome-keyring-daemon is not installed";
    ASSERT_TRUE(keyring.ready()) << keyring.error();
    test::TempFolder temp;
    Registry registry(temp / "registry");

    SimulatorSettings settings;
    settings.mailUserName = "ivr@example.com";
    settings.mailPassword = "pw-Zx81!";
    ASSERT_TRUE(settings.save(registry));
    EXPECT_EQ(settings.passwordPlace, Place::SecretService);
    EXPECT_FALSE(storeHolds(temp / "registry", "pw-Zx81!"));
    EXPECT_TRUE(storeHolds(temp / "registry", "ivr@example.com"));
    SimulatorSettings read;
    ASSERT_TRUE(read.load(registry));
    EXPECT_EQ(read.mailPassword, "pw-Zx81!");
    EXPECT_EQ(read.passwordPlace, Place::SecretService);

    // One kept in the store before is read from there and moves at the next save.
    registry.setValue(SimulatorSettings::Hive, SimulatorSettings::Key, "MailPassword", "old-pw");
    ASSERT_TRUE(read.load(registry));
    EXPECT_EQ(read.mailPassword, "old-pw");
    EXPECT_EQ(read.passwordPlace, Place::RegistryStore);
    ASSERT_TRUE(read.save(registry));
    EXPECT_FALSE(storeHolds(temp / "registry", "old-pw"));
    EXPECT_EQ(SecretService::lookup(SimulatorSettings::SecretKey), "old-pw");

    // A data source string's password goes there too; the store keeps the rest.
    read.dbDsn = "DSN=speech;UID=ivr;PWD=db-pw-42";
    ASSERT_TRUE(read.save(registry));
    EXPECT_FALSE(storeHolds(temp / "registry", "db-pw-42"));
    EXPECT_EQ(registry.value(SimulatorSettings::Hive, SimulatorSettings::Key, "DBDSN"),
              "DSN=speech;UID=ivr;PWD=****");
    SimulatorSettings again;
    ASSERT_TRUE(again.load(registry));
    EXPECT_EQ(again.dbDsn, "DSN=speech;UID=ivr;PWD=db-pw-42");

    // Without a secret service the store keeps it, as always.
    ::setenv("VOCARA_SECRET_SERVICE", "off", 1);
    SimulatorSettings plain;
    plain.mailPassword = "plain-pw";
    ASSERT_TRUE(plain.save(registry));
    EXPECT_EQ(plain.passwordPlace, Place::RegistryStore);
    EXPECT_TRUE(storeHolds(temp / "registry", "plain-pw"));
    ::unsetenv("VOCARA_SECRET_SERVICE");
}

TEST(SecretSettings, ConnectionStringsAreShownWithoutTheirPasswords)
{
    EXPECT_EQ(maskPasswords("DSN=calls;UID=ivr;PWD=hunter2;Port=5432"),
              "DSN=calls;UID=ivr;PWD=****;Port=5432");
    EXPECT_EQ(maskPasswords("dsn=x; password = {a;b}c ;pwd=z"), "dsn=x; password =****;pwd=****");
    EXPECT_EQ(maskPasswords("DSN=calls;"), "DSN=calls;");
    EXPECT_EQ(maskPasswords("PWD="), "PWD=****");
}
