// The database node against the servers call centres run, each started for the test in a
// temporary folder and reached through unixODBC and the server's own ODBC driver.
#include "platform/clock.h"
#include "platform/fax.h"
#include "platform/odbc.h"
#include "platform/registry.h"
#include "simulator/external_actions.h"
#include "simulator/simulator_host.h"
#include "tests/support/database_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using namespace vocara;
using Kind = test::DatabaseServer::Kind;

namespace vocara::test {
// Names the server in the names of the tests.
void PrintTo(Kind kind, std::ostream *out)
{
    *out << (kind == Kind::PostgreSql ? "PostgreSQL" : "MariaDB");
}
} // namespace vocara::test

namespace {

struct QueryHost : SimulatorHost
{
    std::mutex lock;
    std::vector<std::string> logLines;
    void message(std::string_view) override {}
    void log(std::string_view line) override
    {
        std::lock_guard<std::mutex> locked(lock);
        logLines.emplace_back(line);
    }
    bool logged(std::string_view text)
    {
        std::lock_guard<std::mutex> locked(lock);
        for (const std::string &line : logLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

class DatabaseServers : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no database server: " << server.problem();
    }

    // What the node reads for `sql`, or nullopt when the node fails.
    std::optional<std::string> query(const std::string &sql)
    {
        std::optional<std::string> read;
        if (!actions.queryDatabase(server.source(), sql, read))
            return std::nullopt;
        return read.value_or("");
    }
    bool statement(const std::string &sql)
    {
        std::optional<std::string> read;
        const bool ok = actions.queryDatabase(server.source(), sql, read);
        EXPECT_FALSE(read) << sql; // statements read nothing
        return ok;
    }

    test::TempFolder temp;
    test::OdbcSource odbc;
    test::DatabaseServer server{GetParam()};
    QueryHost host;
    Registry registry{temp / "registry"};
    FaxService fax;
    Clock clock{0.0};
    SimulatorActions actions{host, registry, fax, clock};
};

std::string name(const ::testing::TestParamInfo<Kind> &info)
{
    return info.param == Kind::PostgreSql ? "PostgreSql" : "MariaDb";
}

} // namespace

TEST_P(DatabaseServers, StatementsQueriesNullsAndTextComeBackAsStored)
{
    ASSERT_TRUE(statement("CREATE TABLE callers (id INTEGER PRIMARY KEY, name VARCHAR(200), "
                          "balance DECIMAL(10,2), pin VARCHAR(8))"));
    ASSERT_TRUE(statement("INSERT INTO callers VALUES (1, 'Ann', 12.50, '1234')"));
    // Text beyond ASCII, stored and read as UTF-8, letter for letter.
    const std::string zoe = "Zoë Núñez 日本 \xF0\x9F\x93\x9E";
    ASSERT_TRUE(statement("INSERT INTO callers VALUES (2, '" + zoe + "', NULL, NULL)"));
    EXPECT_EQ(query("SELECT name FROM callers WHERE id = 2"), zoe);
    EXPECT_EQ(query("select balance from callers where id = 1"), "12.50");
    EXPECT_EQ(query("SELECT COUNT(*) FROM callers"), "2");

    // A NULL field reads as empty, and is logged as the first field.
    EXPECT_EQ(query("SELECT balance FROM callers WHERE id = 2"), "");
    EXPECT_TRUE(host.logged("Success:: Returning the first field value in the Recordset with "
                            "value = "));
    EXPECT_EQ(query("SELECT pin FROM callers WHERE id = 2"), "");

    EXPECT_TRUE(statement("UPDATE callers SET balance = balance - 2.5 WHERE id = 1"));
    EXPECT_EQ(query("SELECT balance FROM callers WHERE id = 1"), "10.00");
    EXPECT_TRUE(statement("UPDATE callers SET pin = '9999' WHERE id = 42")); // no row: no fault
    EXPECT_TRUE(statement("DELETE FROM callers WHERE id = 1"));
    EXPECT_EQ(query("SELECT name FROM callers WHERE id = 1"), ""); // no row reads as empty
    EXPECT_EQ(query("SELECT COUNT(*) FROM callers"), "1");

    // A field longer than one piece of the reading comes back whole.
    ASSERT_TRUE(statement("CREATE TABLE notes (body TEXT)"));
    std::string body;
    for (int i = 0; body.size() < 20000; ++i)
        body += "ünïcode line " + std::to_string(i) + "\n";
    ASSERT_TRUE(statement("INSERT INTO notes VALUES ('" + body + "')"));
    EXPECT_EQ(query("SELECT body FROM notes"), body);

    // Errors: the node fails and the log has the driver's reason.
    EXPECT_EQ(query("SELEC name FROM callers"), std::nullopt);
    EXPECT_FALSE(statement("INSERT INTO missing VALUES (1)"));
    EXPECT_TRUE(host.logged("Failed to Open Record Set with SQL=INSERT INTO missing VALUES (1) and "
                            "ErrorDes= ["));
    // The driver's reason on one line, though some drivers write it on several.
    for (const std::string &line : host.logLines)
        EXPECT_FALSE(line.find("missing VALUES (1) and ErrorDes") != std::string::npos &&
                     line.find('\n') != std::string::npos)
            << line;
    EXPECT_FALSE(statement("INSERT INTO callers VALUES (2, 'twice', 0, '0')")); // duplicate key
    EXPECT_EQ(query("SELECT name FROM callers WHERE id = 2"), zoe);
    EXPECT_TRUE(host.logged(std::string("Succeeded to Close Data base with DSN=DSN=") +
                            server.source() + ";"));
}

TEST_P(DatabaseServers, AServerGoingAwayMidCallFailsTheNodeAndTheNextCallToo)
{
    // The node's call runs on its own thread; the test's own connection sees it start.
    auto call = std::async(std::launch::async, [&] {
        return query(GetParam() == Kind::PostgreSql ? "SELECT pg_sleep(60)" : "SELECT SLEEP(60)");
    });
    OdbcConnection watcher;
    std::string error;
    ASSERT_TRUE(watcher.open(std::string("DSN=") + server.source() + ";", error)) << error;
    const std::string running =
        GetParam() == Kind::PostgreSql
            ? "SELECT COUNT(*) FROM pg_stat_activity WHERE query LIKE 'SELECT pg_sleep%'"
            : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT SLEEP%'";
    while (watcher.execute(running).first.value_or("0") == "0")
        ASSERT_NE(call.wait_for(std::chrono::milliseconds(10)), std::future_status::ready);
    watcher.close();

    const auto crashed = std::chrono::steady_clock::now();
    server.crash();
    ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - crashed, std::chrono::seconds(30));
    EXPECT_EQ(call.get(), std::nullopt);
    EXPECT_TRUE(host.logged("Failed to Open Record Set with SQL=SELECT"));

    EXPECT_EQ(query("SELECT 1"), std::nullopt);
    EXPECT_TRUE(host.logged("FAILED to Open Data base with DSN=DSN="));
}

INSTANTIATE_TEST_SUITE_P(Servers, DatabaseServers,
                         ::testing::Values(Kind::PostgreSql, Kind::MariaDb), name);
