// vocara-cli diff, show and merge on the sample flows, and as git's diff and merge drivers in a
// repository of their own.
#include "cli/command.h"
#include "tests/cli/run_command.h"
#include "tests/support/json_check.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace vocara;
using namespace vocara::cli;
using vocara::test::command_line::run;

namespace {

class FlowHistory : public ::testing::Test
{
protected:
    FlowHistory()
    {
        const std::string samples =
            std::string(std::getenv("VOCARA_TEST_SOURCE_DIR")) + "/assets/Samples/Flows/";
        menu = vocara::test::readText(samples + "menu.qfl");
        pinMenu = samples + "pin-menu.conf";
    }
    std::string file(const std::string &name) const { return (temp / name).string(); }
    // The sample menu with each of `edits` (text, replacement) made, as a file.
    std::string edited(const std::string &name,
                       const std::vector<std::pair<std::string, std::string>> &edits) const
    {
        std::string text = menu;
        for (const auto &[from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        vocara::test::writeText(temp / name, text);
        return file(name);
    }
    int shell(const std::string &command, const std::string &output = "git.log") const
    {
        // git with no configuration but the repository's, as a fresh user has.
        const std::string env = "cd '" + file("repo") + "' && HOME='" + temp.path().string() +
                                "' GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t "
                                "GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t ";
        return std::system(
            (env + command + " >>'" + file(output) + "' 2>>'" + file("git.log") + "'").c_str());
    }

    vocara::test::TempFolder temp;
    std::string menu;
    std::string pinMenu;
};

} // namespace

TEST_F(FlowHistory, DiffSaysWhatChangedALineAChangeWithExitCodesAndJson)
{
    const std::string a = edited("a.qfl", {});
    const std::string b =
        edited("b.qfl", {{R"(value="42")", R"(value="99")"},
                         {R"(name="Goodbye" X="6" Y="0")", R"(name="Bye now" X="6" Y="0")"},
                         {R"(name="Operator busy" X="6")", R"(name="Operator busy" X="7")"}});
    const auto same = run({"diff", a, a});
    EXPECT_EQ(same.exitCode, ExitOk);
    EXPECT_EQ(same.out, "");
    const auto changed = run({"diff", a, b});
    EXPECT_EQ(changed.exitCode, ExitFound);
    EXPECT_EQ(changed.out, "~ \"Look up balance\" value: \"42\" -> \"99\"\n"
                           "~ renamed \"Goodbye\" to \"Bye now\"\n"
                           "~ moved \"Operator busy\" from (6,4) to (7,4)\n");
    EXPECT_EQ(run({"diff", a, b, "--ignore-moves"}).out.find("moved"), std::string::npos);
    const auto json = run({"diff", a, b, "--format", "json"});
    EXPECT_TRUE(vocara::test::JsonCheck(json.out).wellFormed()) << json.out;
    EXPECT_NE(json.out.find(R"({"change": "node-renamed", "node": "Bye now", "kind": "Hang", )"
                            R"("from": [6, 0], "to": [6, 0], "old": "Goodbye", "new": "Bye now"})"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(run({"diff", a, a, "--format", "json"}).out, "{\"same\": true, \"changes\": []}\n");
    EXPECT_EQ(run({"diff", a, file("missing.qfl")}).exitCode, ExitCannotRun);

    // A dialplan against the dialplan it exports: the same flow.
    ASSERT_EQ(run({"export", pinMenu, "-o", file("again.conf")}).exitCode, ExitOk);
    const auto reopened = run({"diff", pinMenu, file("again.conf")});
    EXPECT_EQ(reopened.out, "");
    EXPECT_EQ(reopened.exitCode, ExitOk);

    // As git's external diff: a header, exit 0 (git stops at anything else), and a file that
    // is new compared with nothing.
    const auto git =
        run({"diff", "flows/menu.qfl", a, "1111111", "100644", b, "2222222", "100644"});
    EXPECT_EQ(git.exitCode, ExitOk);
    EXPECT_EQ(git.out.rfind("vocara diff a/flows/menu.qfl b/flows/menu.qfl\n~ \"Look up", 0), 0u);
    const auto added = run({"diff", "menu.qfl", "/dev/null", ".", ".", a, "1111111", "100644"});
    EXPECT_NE(added.out.find("+ node \"Welcome\" PlayWave at (1,0)\n"), std::string::npos);

    // The flow as text: one line a node, its values and links under it, in name order.
    const auto shown = run({"show", a});
    EXPECT_EQ(shown.exitCode, ExitOk);
    EXPECT_NE(shown.out.find("node \"Goodbye\" Hang at (6,0)\n  Tooltip = \"\"\n"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("node \"Balance key\" BranchIf1 at (3,0)\n  Tooltip = \"\"\n"
                             "  -> \"Look up balance\"\n"),
              std::string::npos);
}

TEST_F(FlowHistory, MergeCombinesBothSidesOrKeepsOursAndSaysWhere)
{
    const std::string base = edited("base.qfl", {});
    const std::string ours = edited("ours.qfl", {{R"(value="42")", R"(value="99")"}});
    const std::string theirs = edited("theirs.qfl", {{R"(greets the caller)", R"(says hello)"}});
    const auto merged = run({"merge", base, ours, theirs, "-o", file("merged.qfl")});
    EXPECT_EQ(merged.exitCode, ExitOk) << merged.err;
    EXPECT_EQ(run({"diff", base, file("merged.qfl")}).out,
              "~ \"Welcome\" Tooltip: \"greets the caller\" -> \"says hello\"\n"
              "~ \"Look up balance\" value: \"42\" -> \"99\"\n");
    EXPECT_EQ(run({"validate", file("merged.qfl")}).exitCode, ExitOk);

    // Both changed the PIN the flow checks: ours stays, the conflict is told and noted.
    const std::string mine = edited("mine.qfl", {{R"(var2="1234")", R"(var2="1111")"}});
    const std::string other = edited("other.qfl", {{R"(var2="1234")", R"(var2="2222")"},
                                                   {R"(greets the caller)", R"(says hello)"}});
    const auto clash = run({"merge", base, mine, other, "-o", file("clash.qfl")});
    EXPECT_EQ(clash.exitCode, ExitFound);
    EXPECT_EQ(clash.err, mine + ": \"Check PIN\" var2: ours \"1111\", theirs \"2222\"\n");
    const std::string written = vocara::test::readText(file("clash.qfl"));
    EXPECT_NE(written.find("<!-- vocara merge conflicts, ours kept:\n \"Check PIN\" var2: ours "
                           "\"1111\", theirs \"2222\"\n-->"),
              std::string::npos)
        << written.substr(0, 300);
    EXPECT_NE(written.find(R"(var2="1111")"), std::string::npos);
    EXPECT_NE(written.find("says hello"), std::string::npos);
}

TEST_F(FlowHistory, GitDiffsAndMergesFlowsThroughTheDrivers)
{
    if (std::system("git --version >/dev/null 2>&1") != 0)
        FAIL() << "git is needed (scripts/setup installs it)";
    const std::string cli = VOCARA_CLI_PATH;
    std::filesystem::create_directories(temp / "repo");
    vocara::test::writeText(temp / "repo" / ".gitattributes",
                            "*.qfl diff=vocara merge=vocara\n*.conf diff=vocara merge=vocara\n");
    ASSERT_EQ(shell("git init -q -b main ."), 0);
    ASSERT_EQ(shell("git config diff.vocara.textconv '" + cli + " show'"), 0);
    ASSERT_EQ(shell("git config merge.vocara.driver '" + cli + " merge %O %A %B -o %A --path %P'"),
              0);
    std::filesystem::copy_file(edited("base.qfl", {}), temp / "repo" / "menu.qfl");
    std::filesystem::copy_file(pinMenu, temp / "repo" / "pin-menu.conf");
    ASSERT_EQ(shell("git add -A && git commit -qm base"), 0);
    // Two branches, each edited and saved by vocara-cli.
    auto commitEdit = [&](const std::string &branch, const std::string &from, const std::string &to,
                          const std::string &confFrom, const std::string &confTo) {
        ASSERT_EQ(shell("git checkout -q " + branch), 0);
        const std::string flow = edited("edit.qfl", {{from, to}});
        ASSERT_EQ(run({"save", flow, "-o", file("repo/menu.qfl")}).exitCode, ExitOk);
        std::string conf = vocara::test::readText(pinMenu);
        conf.replace(conf.find(confFrom), confFrom.size(), confTo);
        vocara::test::writeText(temp / "edit.conf", conf);
        ASSERT_EQ(run({"export", file("edit.conf"), "-o", file("repo/pin-menu.conf")}).exitCode,
                  ExitOk);
        ASSERT_EQ(shell("git commit -qam " + branch), 0);
    };
    ASSERT_EQ(shell("git branch theirs"), 0);
    commitEdit("main", R"(value="42")", R"(value="99")", R"(name="LetGo")", R"(name="Let go")");
    commitEdit("theirs", R"(greets the caller)", R"(says hello)", R"(name="PinTooSlow")",
               R"(name="Pin too slow")");
    ASSERT_EQ(shell("git checkout -q main"), 0);
    // git's textconv: the history reads as the flow's changes.
    ASSERT_EQ(shell("git log -p -1 theirs -- menu.qfl", "log.txt"), 0);
    const std::string log = vocara::test::readText(file("log.txt"));
    EXPECT_NE(log.find("-  Tooltip = \"greets the caller\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("+  Tooltip = \"says hello\"\n"), std::string::npos) << log;
    // The merge driver combines both branches' edits of both files.
    EXPECT_EQ(shell("git merge -q --no-edit theirs"), 0) << vocara::test::readText(file("git.log"));
    const auto merged = run({"diff", file("base.qfl"), file("repo/menu.qfl")});
    EXPECT_EQ(merged.out, "~ \"Welcome\" Tooltip: \"greets the caller\" -> \"says hello\"\n"
                          "~ \"Look up balance\" value: \"42\" -> \"99\"\n");
    const auto conf = run({"diff", pinMenu, file("repo/pin-menu.conf")});
    EXPECT_NE(conf.out.find("~ renamed \"LetGo\" to \"Let go\"\n"), std::string::npos) << conf.out;
    EXPECT_NE(conf.out.find("~ renamed \"PinTooSlow\" to \"Pin too slow\"\n"), std::string::npos)
        << conf.out;
}
