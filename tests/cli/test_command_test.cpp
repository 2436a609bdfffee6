// vocara-cli test and coverage: scripted calls through the sample menu, each in a simulator
// of its own; what a failing call says; JUnit XML; coverage merged run after run.
#include "cli/command.h"
#include "cli/private_asterisk.h"
#include "platform/odbc.h"
#include "simulator/wave_image.h"
#include "tests/cli/run_command.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vocara;
using namespace vocara::cli;
using vocara::test::readText;
using vocara::test::writeText;

namespace {

using Result = vocara::test::command_line::CommandResult;
using vocara::test::command_line::run;

class CallTests : public ::testing::Test
{
protected:
    CallTests()
    {
        ::setenv("VOCARA_USER_DIR", (temp / "user").c_str(), 1);
        ::setenv("VOCARA_REGISTRY_DIR", (temp / "registry").c_str(), 1);
        ::setenv("VOCARA_CLI", VOCARA_CLI_PATH, 1); // the simulator each call runs in
        const std::filesystem::path samples =
            std::filesystem::path(std::getenv("VOCARA_TEST_SOURCE_DIR")) / "assets/Samples/Flows";
        std::filesystem::copy_file(samples / "menu.qfl", temp / "menu.qfl");
        std::filesystem::copy_file(samples / "menu.test.yaml", temp / "menu.test.yaml");
        // The prompts, a tenth of a second of silence each.
        WaveImage quiet;
        quiet.data.assign(1600, '\0');
        std::filesystem::create_directories(temp / "Waves");
        for (const char *name : {"welcome", "menu", "enter_pin", "welcome_back", "goodbye"})
            EXPECT_TRUE(SaveWave(quiet, temp / "Waves" / (std::string(name) + ".wav")));
    }
    ~CallTests() override { ::unsetenv("VOCARA_CLI"); }
    std::string file(const std::string &name) const { return (temp / name).string(); }
    vocara::test::TempFolder temp;
};

} // namespace

TEST_F(CallTests, TheSampleCallsPassAndCoverEveryBranchTheSimulatorTakes)
{
    const Result result = run({"test", file("menu.qfl"), file("menu.test.yaml"), "--junit",
                               file("results.xml"), "--coverage", file("coverage.txt")});
    EXPECT_EQ(result.exitCode, ExitOk) << result.out << result.err;
    EXPECT_NE(result.out.find("ok   the balance is spoken\n"), std::string::npos);
    EXPECT_NE(result.out.find("6 of 6 calls passed\n"), std::string::npos);
    const std::string junit = readText(temp / "results.xml");
    EXPECT_NE(junit.find(R"(<testsuites name=")"), std::string::npos);
    EXPECT_NE(junit.find(R"(tests="6" failures="0")"), std::string::npos);
    EXPECT_NE(junit.find(R"(<testcase classname=")"), std::string::npos);

    const Result covered = run({"coverage", file("coverage.txt"), "--min-branches", "100"});
    EXPECT_EQ(covered.exitCode, ExitOk) << covered.out;
    EXPECT_EQ(covered.out.substr(0, covered.out.find('\n')),
              "14 of 14 nodes, 11 of 11 branches covered (6 calls)");
    EXPECT_NE(covered.out.find("not counted: Success of Operator (5,3), which the simulator "
                               "never takes"),
              std::string::npos);
}

TEST_F(CallTests, AFailingCallNamesItsFirstDifferenceAndCoverageIsTheUnionOfTheCalls)
{
    writeText(temp / "wrong.yaml", "calls:\n"
                                   "  - name: balance\n"
                                   "    caller: '1'\n"
                                   "    set: {balance: '7'}\n"
                                   "    expect:\n"
                                   "      path: [Welcome, Main menu, Balance key, Say balance]\n"
                                   "  - name: timeout\n"
                                   "    caller: T\n"
                                   "    expect:\n"
                                   "      variables: {choice: '9'}\n"
                                   "  - name: ends\n"
                                   "    caller: '2'\n"
                                   "    expect:\n"
                                   "      ends: hang-up\n");
    const Result result = run({"test", file("menu.qfl"), file("wrong.yaml"), "--jobs", "2",
                               "--coverage", file("coverage.txt")});
    EXPECT_EQ(result.exitCode, ExitFound);
    EXPECT_EQ(result.out, "FAIL balance: node 4 is \"Look up balance\", must be \"Say balance\"\n"
                          "FAIL timeout: choice is \"\", must be \"9\"\n"
                          "FAIL ends: the call ended by caller, must end by hang-up\n"
                          "0 of 3 calls passed\n");
    // A second run adds to the file: coverage of the two is the union of their paths.
    writeText(temp / "one.yaml", "calls:\n  - name: operator\n    caller: '3'\n");
    EXPECT_EQ(run({"test", file("menu.qfl"), file("one.yaml"), "--coverage", file("coverage.txt")})
                  .exitCode,
              ExitOk);
    const std::string record = readText(temp / "coverage.txt");
    EXPECT_NE(record.find("calls 4\n"), std::string::npos) << record;
    EXPECT_NE(record.find("ran 0,0 4\n"), std::string::npos); // the start, every call
    EXPECT_NE(record.find("ran 5,4 1\n"), std::string::npos); // "Busy", the operator's only
    const Result covered = run({"coverage", file("coverage.txt"), "--min-branches", "50"});
    EXPECT_EQ(covered.exitCode, ExitFound) << covered.out;
    EXPECT_NE(covered.out.find("never taken: EndKeys of Main menu (3,3)\n"), std::string::npos);

    // Files that are not test files, and values that are not right.
    writeText(temp / "bad.yaml", "calls: [unclosed\n");
    EXPECT_EQ(run({"test", file("menu.qfl"), file("bad.yaml")}).exitCode, ExitCannotRun);
    writeText(temp / "none.yaml", "tests: []\n");
    EXPECT_EQ(run({"test", file("menu.qfl"), file("none.yaml")}).err,
              file("none.yaml") + ": no list of calls (\"calls:\")\n");
    writeText(temp / "ends.yaml", "calls:\n  - expect: {ends: transfer}\n");
    EXPECT_EQ(run({"test", file("menu.qfl"), file("ends.yaml")}).exitCode, ExitCannotRun);
    EXPECT_EQ(run({"coverage", file("menu.qfl")}).exitCode, ExitCannotRun);
    EXPECT_EQ(run({"coverage", file("coverage.txt"), "--min-branches", "120"}).exitCode,
              ExitCannotRun);
}

TEST_F(CallTests, SimulateStopsAtBreakpointsAndPrintsTheVariablesThere)
{
    const Result result = run({"simulate", file("menu.qfl"), "--time-scale", "0", "--caller", "1",
                               "--break", "Look up balance,Say balance", "--set", "choice=preset"});
    EXPECT_EQ(result.exitCode, ExitOk) << result.err;
    const size_t first = result.out.find("break Look up balance (4,0)\n");
    const size_t second = result.out.find("break Say balance (5,0)\n");
    ASSERT_NE(first, std::string::npos) << result.out;
    ASSERT_NE(second, std::string::npos);
    // Before the look-up the balance is the declared one, after it what the node set.
    EXPECT_NE(result.out.find("  balance=0\n", first), std::string::npos);
    EXPECT_LT(result.out.find("  balance=0\n", first), second);
    EXPECT_NE(result.out.find("  balance=42\n", second), std::string::npos);
    EXPECT_EQ(run({"simulate", file("menu.qfl"), "--break", "Nobody"}).exitCode, ExitCannotRun);
    EXPECT_EQ(run({"simulate", file("menu.qfl"), "--set", "=x"}).exitCode, ExitCannotRun);
}

TEST_F(CallTests, ATestFileSetsUpTheDataSourcesItsCallsLookUp)
{
    // The sample dialplan looks the caller's PIN up in the "bank" data source.
    const std::filesystem::path samples =
        std::filesystem::path(std::getenv("VOCARA_TEST_SOURCE_DIR")) / "assets/Samples/Flows";
    std::filesystem::copy_file(samples / "pin-menu.conf", temp / "pin-menu.conf");
    std::filesystem::create_directories(temp / "odbc");
    const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    const std::string database = (temp / "odbc/bank.db").string();
    {
        OdbcConnection bank;
        std::string error;
        ASSERT_TRUE(bank.open("DRIVER=" + driver + ";Database=" + database, error)) << error;
        bank.execute("CREATE TABLE accounts (pin TEXT, balance INTEGER)");
        bank.execute("INSERT INTO accounts VALUES ('1234', 42)");
    }
    writeText(temp / "odbc/odbcinst.ini", "[SQLite3]\nDriver=" + driver + "\n");
    writeText(temp / "odbc/odbc.ini", "[bank]\nDriver=SQLite3\nDatabase=" + database + "\n");
    writeText(temp / "bank.yaml", "odbcini: odbc/odbc.ini\n"
                                  "calls:\n"
                                  "  - name: a known PIN\n"
                                  "    caller: [1, 1, 2, 3, 4, '#']\n"
                                  "    expect:\n"
                                  "      reaches: [CheckPin, PinKnown, WelcomeBack, SayBalance]\n"
                                  "      variables: {balance: '42'}\n"
                                  "  - name: without the data sources\n"
                                  "    odbcini: ''\n"
                                  "    caller: [1, 1, 2, 3, 4, '#']\n"
                                  "    expect:\n"
                                  "      reaches: [CheckPin, PinUnknown]\n");
    const Result result = run({"test", file("pin-menu.conf"), file("bank.yaml"), "--trust"});
    EXPECT_EQ(result.exitCode, ExitOk) << result.out << result.err;
    EXPECT_EQ(result.out, "ok   a known PIN\nok   without the data sources\n2 of 2 calls passed\n");
}

TEST(PrivateAsterisk, TheCallTrackingEventsOfADialplanAndOfALog)
{
    const std::string dialplan = "exten => s,n,UserEvent(BranchToIVRNode,Node: 0\\,2)\n"
                                 "exten => s,n,UserEvent(BranchToIVRNode,Node: 3\\,14)\n"
                                 "exten => s,n,UserEvent(BranchToIVRNode,Node: x\\,1)\n";
    EXPECT_EQ(trackedCells(dialplan, false), (std::vector<Cell>{{2, 0}, {14, 3}}));
    // In a log, only what Asterisk ran counts.
    const std::string log =
        "[2026-12-13 22:00:00] VERBOSE[12][C-1]:     -- Executing [s@menu-setting:3] "
        "UserEvent(\"Local/s@menu-setting-1;2\", \"BranchToIVRNode,Node: 0\\,1\")\n"
        "[2026-12-13 22:00:01] NOTICE[12]: said BranchToIVRNode,Node: 5\\,5\n";
    EXPECT_EQ(trackedCells(log, true), (std::vector<Cell>{{1, 0}}));
}
