#pragma once

#include "tests/support/odbc_source.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vocara::test {

// A PostgreSQL or MariaDB server of the test's own: made in the folder of `OdbcSource` (which
// must outlive it), listening only on a socket there, and ended with everything it wrote when
// this ends. The data sources `OdbcSource::PostgreSqlName` and `OdbcSource::MariaDbName` reach
// them. When a server cannot be started, `problem()` says why.
class DatabaseServer
{
public:
    enum class Kind { PostgreSql, MariaDb };

    explicit DatabaseServer(Kind kind)
        : m_kind(kind)
    {
        m_folder = OdbcSource::serverFolder(kind == Kind::PostgreSql ? "pg" : "maria");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        std::filesystem::create_directories(m_folder);
        if (kind == Kind::PostgreSql)
            startPostgreSql();
        else
            startMariaDb();
    }
    ~DatabaseServer()
    {
        stop(m_kind == Kind::PostgreSql ? SIGINT : SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    DatabaseServer(const DatabaseServer &) = delete;
    DatabaseServer &operator=(const DatabaseServer &) = delete;

    bool running() const { return m_pid > 0; }
    const std::string &problem() const { return m_problem; }
    // The data source name that reaches this server.
    const char *source() const
    {
        return m_kind == Kind::PostgreSql ? OdbcSource::PostgreSqlName : OdbcSource::MariaDbName;
    }

    // Ends the server at once, as a crash would: its clients' connections break mid-call.
    void crash() { stop(m_kind == Kind::PostgreSql ? SIGQUIT : SIGKILL); }

private:
    // The first of `names` found in the folders where Debian installs the servers.
    static std::optional<std::filesystem::path> program(const std::string &name)
    {
        std::vector<std::filesystem::path> places;
        std::error_code ec;
        for (const auto &version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            places.push_back(version.path() / "bin");
        places.insert(places.end(), {"/usr/sbin", "/usr/bin"});
        for (const auto &place : places)
            if (::access((place / name).c_str(), X_OK) == 0)
                return place / name;
        return std::nullopt;
    }

    // Runs `arguments` as `user` when this process is root (PostgreSQL refuses to run as root),
    // with standard output and error into `log`. The child's process id, or -1.
    static pid_t spawn(const std::vector<std::string> &arguments, const char *user,
                       const std::filesystem::path &log)
    {
        const passwd *account = ::geteuid() == 0 && user ? ::getpwnam(user) : nullptr;
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        if (std::FILE *out = std::freopen(log.c_str(), "a", stdout))
            ::dup2(::fileno(out), STDERR_FILENO);
        if (account && (::setgid(account->pw_gid) != 0 ||
                        ::initgroups(account->pw_name, account->pw_gid) != 0 ||
                        ::setuid(account->pw_uid) != 0))
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    static int run(const std::vector<std::string> &arguments, const char *user,
                   const std::filesystem::path &log)
    {
        const pid_t pid = spawn(arguments, user, log);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void handOver(const std::filesystem::path &path, const char *user)
    {
        if (const passwd *account = ::geteuid() == 0 ? ::getpwnam(user) : nullptr)
            if (::chown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
                m_problem = "cannot give " + path.string() + " to " + user;
    }

    void startPostgreSql()
    {
        const auto initdb = program("initdb");
        const auto postgres = program("postgres");
        if (!initdb || !postgres) {
            m_problem = "PostgreSQL is not installed (Debian package postgresql)";
            return;
        }
        handOver(m_folder, "postgres");
        const std::filesystem::path log = m_folder / "server.log";
        if (run({initdb->string(), "-D", (m_folder / "data").string(), "-U", "vocara",
                 "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                "postgres", log) != 0) {
            m_problem = "initdb failed: " + readText(log);
            return;
        }
        // No TCP port at all: the socket in the folder is the only way in.
        m_pid =
            spawn({postgres->string(), "-D", (m_folder / "data").string(), "-k", m_folder.string(),
                   "-c", "listen_addresses=", "-p", "5432", "-c", "fsync=off"},
                  "postgres", log);
        // The server says "ready" in its lock file once it takes connections.
        waitUntil([&] {
            return readText(m_folder / "data" / "postmaster.pid").find("ready") !=
                   std::string::npos;
        });
    }

    void startMariaDb()
    {
        const auto install = program("mariadb-install-db");
        const auto server = program("mariadbd");
        if (!install || !server) {
            m_problem = "MariaDB is not installed (Debian package mariadb-server)";
            return;
        }
        const std::filesystem::path log = m_folder / "server.log";
        const std::string data = "--datadir=" + (m_folder / "data").string();
        const std::string user = std::string("--user=") + (::geteuid() == 0 ? "root" : "");
        const std::string charset = "--character-set-server=utf8mb4";
        const std::string collation = "--collation-server=utf8mb4_unicode_ci";
        std::vector<std::string> installing{
            install->string(), "--no-defaults", data,
            charset,           collation,       "--auth-root-authentication-method=normal"};
        std::vector<std::string> serving{server->string(),
                                         "--no-defaults",
                                         data,
                                         "--socket=" + (m_folder / "mysqld.sock").string(),
                                         "--skip-networking",
                                         charset,
                                         collation,
                                         "--innodb-flush-log-at-trx-commit=0",
                                         "--log-error=" + log.string(),
                                         "--pid-file=" + (m_folder / "mysqld.pid").string()};
        if (::geteuid() == 0) {
            installing.push_back(user);
            serving.push_back(user);
        }
        if (run(installing, nullptr, log) != 0) {
            m_problem = "mariadb-install-db failed: " + readText(log);
            return;
        }
        m_pid = spawn(serving, nullptr, log);
        // The socket takes connections once the server is ready.
        waitUntil([&] {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = (m_folder / "mysqld.sock").string();
            if (path.size() >= sizeof address.sun_path)
                return false;
            path.copy(address.sun_path, path.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool ok =
                ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
            return ok;
        });
        // The data source's database, in UTF-8 whatever the installation's own ones are in.
        const auto client = program("mariadb");
        if (running() &&
            (!client || run({client->string(), "--no-defaults",
                             "--socket=" + (m_folder / "mysqld.sock").string(), "--user=root",
                             "--execute=CREATE DATABASE vocara CHARACTER SET utf8mb4"},
                            nullptr, log) != 0)) {
            stop(SIGKILL);
            m_problem = "the database could not be made: " + readText(log);
        }
    }

    // Polls a starting server, for up to a minute; a server that exits meanwhile has failed.
    template<typename Ready>
    void waitUntil(Ready ready)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (m_pid > 0 && !ready()) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_problem =
                    "the server stopped while starting: " + readText(m_folder / "server.log");
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                stop(SIGKILL);
                m_problem = "the server did not start within a minute";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void stop(int signal)
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    Kind m_kind;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    std::string m_problem;
};

} // namespace vocara::test
