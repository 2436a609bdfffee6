// vocara-cli lint: findings as compilers give them, JSON and SARIF, the exit threshold, the
// prompt inventory.
#include "cli/command.h"
#include "tests/cli/run_command.h"
#include "tests/support/json_check.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vocara::cli;
using vocara::test::writeText;

namespace {

using Result = vocara::test::command_line::CommandResult;
using vocara::test::command_line::run;

// A start, a play wave that plays a missing file and is followed by nothing, an orphan, and a
// value that holds a quote, a backslash and a variable nobody declared.
const std::string Flow = "<?xml standalone=\"no\" ?>\n"
                         "<QenIvr>\n"
                         "<Start version=\"3\">\n"
                         "<PlayWave file=\"gone.wav\" type=\"sync\" Tooltip=\"\" name=\"Hello\" "
                         "X=\"1\" Y=\"0\"/>\n"
                         "</Start>\n"
                         "<Orphans>\n"
                         "<SendMail mailto=\"a@b\" subject=\"say &quot;$who$&quot; \\ now\" "
                         "body=\"\" attach=\"\" Tooltip=\"\" name=\"Mail\" X=\"3\" Y=\"3\"/>\n"
                         "</Orphans>\n"
                         "<Variables><Var name=\"spare\" default=\"\" desc=\"\"/></Variables>\n"
                         "</QenIvr>\n";

class Lint : public ::testing::Test
{
protected:
    Lint()
    {
        ::setenv("VOCARA_USER_DIR", temp.path().c_str(), 1);
        writeText(temp / "flow.qfl", Flow);
    }
    std::string file(const std::string &name) const { return (temp / name).string(); }
    vocara::test::TempFolder temp;
};

} // namespace

TEST_F(Lint, FindingsAsCompilersGiveThemWithTheNodesLines)
{
    const Result result = run({"lint", file("flow.qfl")});
    const std::string f = file("flow.qfl");
    EXPECT_EQ(result.out,
              f +
                  ":7: warning: Mail (3,3): Never runs: no path from the start reaches it "
                  "[unreachable]\n" +
                  f +
                  ":4: warning: Hello (1,0): Nothing follows: the call ends here without a "
                  "hang-up [dead-end]\n" +
                  f +
                  ":7: warning: Mail (3,3): Uses $who$, which is not declared "
                  "[undeclared-variable]\n" +
                  f +
                  ":9: note: The variable spare is declared and never used [unused-variable]\n" +
                  f + ":4: warning: Hello (1,0): Plays gone.wav, which is not there (" +
                  file("gone.wav") + ") [missing-prompt]\n");
    // Warnings and notes pass unless asked to fail the run.
    EXPECT_EQ(result.exitCode, ExitOk);
    EXPECT_EQ(run({"lint", f, "--severity", "warning"}).exitCode, ExitFound);
    EXPECT_EQ(run({"lint", f, "--severity=note"}).exitCode, ExitFound);
    EXPECT_EQ(run({"lint", f, "--severity", "fatal"}).exitCode, ExitCannotRun);
    EXPECT_EQ(run({"lint", f, "--format", "xml"}).exitCode, ExitCannotRun);

    // A file that is no flow: said, the others still linted, exit 2.
    writeText(temp / "bad.qfl", "nonsense");
    const Result bad = run({"lint", file("bad.qfl"), f});
    EXPECT_EQ(bad.exitCode, ExitCannotRun);
    EXPECT_NE(bad.out.find("[dead-end]"), std::string::npos);

    // The flow a dialplan carries: lines counted in the dialplan file.
    const std::string conf =
        std::string(std::getenv("VOCARA_TEST_SOURCE_DIR")) + "/assets/Samples/Flows/pin-menu.conf";
    const Result dialplan = run({"lint", conf});
    EXPECT_NE(dialplan.out.find(conf + ":127: note: MainMenu (2,0): Sets choice"),
              std::string::npos)
        << dialplan.out;
}

TEST_F(Lint, JsonAndSarifAreWellFormedAndCarryEveryFinding)
{
    const Result json = run({"lint", file("flow.qfl"), "--format", "json"});
    EXPECT_TRUE(vocara::test::JsonCheck(json.out).wellFormed()) << json.out;
    EXPECT_NE(json.out.find(R"("severity": "warning", "kind": "unreachable", "line": 7, "node": )"
                            R"("Mail", "row": 3, "column": 3)"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("found": false)"), std::string::npos);

    const Result sarif = run({"lint", file("flow.qfl"), file("flow.qfl"), "--format=sarif"});
    EXPECT_TRUE(vocara::test::JsonCheck(sarif.out).wellFormed()) << sarif.out;
    EXPECT_TRUE(sarif.out.starts_with(R"({"version": "2.1.0", "runs": [{"tool": {"driver": )"));
    EXPECT_NE(sarif.out.find(R"({"ruleId": "missing-prompt", "level": "warning", )"),
              std::string::npos);
    EXPECT_NE(sarif.out.find(R"("region": {"startLine": 7}})"), std::string::npos);
    // Two files, five findings each.
    size_t results = 0;
    for (size_t at = sarif.out.find("\"ruleId\""); at != std::string::npos;
         at = sarif.out.find("\"ruleId\"", at + 1))
        ++results;
    EXPECT_EQ(results, 10u);
}

TEST_F(Lint, TheInventoryListsThePromptsAndFailsOnAMissingOne)
{
    const Result missing = run({"lint", "--inventory", file("flow.qfl")});
    EXPECT_EQ(missing.exitCode, ExitFound);
    EXPECT_EQ(missing.out, file("flow.qfl") +
                               ": prompts\n  gone.wav  (1 node): missing, looked for at " +
                               file("gone.wav") + "\n  1 prompt, 0.0 seconds of audio\n");
}
