#pragma once

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vocara::test {

// A SQLite data source "vocara_test" defined in a temporary odbc.ini, which unixODBC reads
// (ODBCINI and ODBCSYSINI point at it) while this lives; each one starts with an empty database.
// The file also defines "vocara_pg" and "vocara_maria", which reach the servers a test starts
// in folders beside it (tests/support/database_server.h), through their sockets.
//
// The definitions stay the same for the whole test process, because unixODBC caches what it
// read from them. Its installer library is kept loaded: unixODBC unloads it at every disconnect
// together with memory that LeakSanitizer would then report without being able to name it.
class OdbcSource
{
public:
    static constexpr const char *Name = "vocara_test";
    static constexpr const char *PostgreSqlName = "vocara_pg";
    static constexpr const char *MariaDbName = "vocara_maria";
    static constexpr const char *Driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    static constexpr const char *PostgreSqlDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    static constexpr const char *MariaDbDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";

    OdbcSource()
    {
        static const bool kept = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE) != nullptr;
        (void)kept;
        std::filesystem::create_directories(folder());
        writeText(folder() / "odbcinst.ini",
                  std::string("[SQLite3]\nDriver=") + Driver + "\nThreading=2\n");
        writeText(folder() / "odbc.ini",
                  std::string("[") + Name + "]\nDriver=SQLite3\nDatabase=" + database().string() +
                      "\n\n[" + PostgreSqlName + "]\nDriver=" + PostgreSqlDriver +
                      "\nServername=" + serverFolder("pg").string() +
                      "\nPort=5432\nDatabase=postgres\nUsername=vocara\n\n[" + MariaDbName +
                      "]\nDriver=" + MariaDbDriver +
                      "\nSocket=" + (serverFolder("maria") / "mysqld.sock").string() +
                      "\nDatabase=vocara\nUser=root\nCHARSET=utf8mb4\n");
        std::filesystem::remove(database());
        ::setenv("ODBCSYSINI", folder().c_str(), 1);
        ::setenv("ODBCINI", (folder() / "odbc.ini").c_str(), 1);
    }
    ~OdbcSource()
    {
        ::unsetenv("ODBCSYSINI");
        ::unsetenv("ODBCINI");
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
    OdbcSource(const OdbcSource &) = delete;
    OdbcSource &operator=(const OdbcSource &) = delete;

    static std::filesystem::path folder()
    {
        return std::filesystem::temp_directory_path() /
               ("vocara-odbc-" + std::to_string(::getpid()));
    }
    static std::filesystem::path database() { return folder() / "test.db"; }
    static std::filesystem::path serverFolder(const std::string &name) { return folder() / name; }
};

} // namespace vocara::test
