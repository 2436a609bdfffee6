// Feeds arbitrary bytes as the values of a result row, through unixODBC and SQLite's driver, to
// the reading the simulator's database node does: a text comes back whole, however long, and
// nothing the row holds breaks the reading.
#include "fuzz/fuzz_folder.h"
#include "platform/odbc.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

vocara::OdbcConnection &database()
{
    static vocara::OdbcConnection *connection = [] {
        const std::filesystem::path folder = fuzzFolder();
        std::ofstream(folder / "odbcinst.ini")
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        std::ofstream(folder / "odbc.ini")
            << "[fuzz]\nDriver=SQLite3\nDatabase=" << (folder / "rows.db").string() << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        auto *opened = new vocara::OdbcConnection;
        std::string error;
        if (!opened->open("DSN=fuzz;", error) ||
            !opened->execute("CREATE TABLE IF NOT EXISTS rows (value)").ok)
            std::abort();
        return opened;
    }();
    return *connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says what the value is stored as, and how many times the rest is repeated
    // (so that values pass the reading's 4 KB pieces).
    static const char *const casts[] = {"TEXT", "BLOB", "INTEGER", "REAL", "NUMERIC"};
    const char *cast = casts[data[0] % 5];
    std::string value;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    for (int i = 0; i <= data[0] / 5 % 8; ++i)
        value += rest;

    vocara::OdbcConnection &db = database();
    db.execute("DELETE FROM rows");
    if (!db.execute(std::string("INSERT INTO rows VALUES (CAST(? AS ") + cast + "))", {value}).ok)
        return 0;
    const vocara::OdbcConnection::Result row = db.execute("SELECT value FROM rows");
    if (!row.ok || !row.hasColumns || !row.first)
        std::abort();
    // A text without NUL (which ends the driver's strings) comes back byte for byte.
    if (std::string_view(cast) == "TEXT" && value.find('\0') == std::string::npos &&
        *row.first != value)
        std::abort();
    // A statement without a result reads nothing; one that fails says why.
    const vocara::OdbcConnection::Result update = db.execute("UPDATE rows SET value = NULL");
    if (!update.ok || update.hasColumns || update.first)
        std::abort();
    const vocara::OdbcConnection::Result broken =
        db.execute(std::string(rest.substr(0, 64)) + " FROM nowhere");
    if (!broken.ok && broken.error.empty())
        std::abort();
    return 0;
}
