#pragma once

#include "platform/secret_service.h"
#include "platform/spawn.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace vocara::test {

// A D-Bus session bus of the test's own with GNOME Keyring's secret service on it, unlocked,
// its files in a temporary folder; DBUS_SESSION_BUS_ADDRESS points at it while it lives.
class KeyringSession
{
public:
    KeyringSession()
    {
        if (!onPath("dbus-daemon") || !onPath("dbus-send") || !onPath("gnome-keyring-daemon")) {
            m_missing = true;
            return;
        }
        const std::string socket = (m_folder / "bus").string();
        // A bus that starts no service on demand: the keyring below is the only one, and no
        // other (locked, asking through a prompt nobody sees) is started in its place.
        writeText(m_folder / "bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" +
                      socket +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                      "<allow own=\"*\"/></policy></busconfig>\n");
        m_bus = spawn({"dbus-daemon", "--nofork", "--nopidfile",
                       "--config-file=" + (m_folder / "bus.conf").string()},
                      {}, -1);
        if (!waitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) {
            m_error = "dbus-daemon did not start";
            return;
        }
        m_address = "unix:path=" + socket;
        for (const char *folder : {"home", "data", "run"})
            std::filesystem::create_directories(m_folder / folder);
        ::chmod((m_folder / "run").c_str(), 0700);
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        m_keyring =
            spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                  {"DBUS_SESSION_BUS_ADDRESS=" + m_address, "HOME=" + (m_folder / "home").string(),
                   "XDG_DATA_HOME=" + (m_folder / "data").string(),
                   "XDG_RUNTIME_DIR=" + (m_folder / "run").string()},
                  input[0]);
        ::close(input[0]);
        // The new login keyring's password, then end of input.
        [[maybe_unused]] const ssize_t written = ::write(input[1], "test", 4);
        ::close(input[1]);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        ::unsetenv("VOCARA_SECRET_SERVICE");
        // Until the keyring owns its name (the bus starts nothing on demand, so a ping fails
        // until then); the secret library is not asked before, as it would keep the failure.
        m_ready = m_keyring > 0 && waitFor([] {
                      return runAndWait({"dbus-send", "--session", "--dest=org.freedesktop.secrets",
                                         "--print-reply", "/org/freedesktop/secrets",
                                         "org.freedesktop.DBus.Peer.Ping"})
                          .succeeded();
                  });
        m_ready = m_ready && SecretService::store("vocara-test-probe", "probe", "x", &m_error);
        if (!m_ready)
            m_error = "gnome-keyring-daemon did not answer on the private bus: " + m_error;
        SecretService::clear("vocara-test-probe");
    }
    ~KeyringSession()
    {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        stop(m_keyring);
        stop(m_bus);
    }
    KeyringSession(const KeyringSession &) = delete;
    KeyringSession &operator=(const KeyringSession &) = delete;

    // The programs are not installed: the test says so and is skipped.
    bool missing() const { return m_missing; }
    bool ready() const { return m_ready; }
    const std::string &error() const { return m_error; }

private:
    template<typename F>
    static bool waitFor(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    static bool onPath(const std::string &program)
    {
        const char *path = std::getenv("PATH");
        std::string rest = path ? path : "/usr/bin:/bin";
        for (size_t at = 0; at <= rest.size();) {
            const size_t colon = std::min(rest.find(':', at), rest.size());
            if (::access((rest.substr(at, colon - at) + "/" + program).c_str(), X_OK) == 0)
                return true;
            at = colon + 1;
        }
        return false;
    }
    // `environment` replaces or adds NAME=VALUE entries; `input` becomes standard input.
    static pid_t spawn(const std::vector<std::string> &arguments,
                       const std::vector<std::string> &environment, int input)
    {
        std::vector<std::string> entries;
        for (char **entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            bool replaced = false;
            for (const std::string &wanted : environment)
                replaced = replaced || text.starts_with(wanted.substr(0, wanted.find('=') + 1));
            if (!replaced)
                entries.push_back(text);
        }
        entries.insert(entries.end(), environment.begin(), environment.end());
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        pid_t pid = 0;
        const int failed =
            ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0 ? pid : -1;
    }
    static void stop(pid_t pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    TempFolder m_folder;
    std::string m_address;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
    bool m_missing = false;
    bool m_ready = false;
    std::string m_error;
};

} // namespace vocara::test
