#include "platform/clock.h"
#include "platform/fax.h"
#include "platform/registry.h"
#include "simulator/agi_script.h"
#include "simulator/external_actions.h"
#include "simulator/headless_host.h"
#include "simulator/wave_image.h"
#include "tests/support/odbc_source.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vocara;

namespace {

using Kind = QenStarRequest::Kind;

class Agi : public ::testing::Test
{
protected:
    // The channel's variables with the one argument, then as many "200" replies as asked.
    std::string dialogue(const std::string &argument, int replies = 4)
    {
        std::string in =
            "agi_request: QENStar\nagi_channel: Local/s@x-1;2\nagi_arg_1: " + argument + "\n\n";
        for (int i = 0; i < replies; ++i)
            in += "200 result=1\n";
        return in;
    }
    // Runs the script on `in`; its commands, and its exit status in `status`.
    std::string run(const std::string &in, int *status = nullptr)
    {
        std::istringstream input(in);
        std::ostringstream output;
        AgiScript script(input, output, actions, config);
        const int code = script.run();
        if (status)
            *status = code;
        return output.str();
    }

    test::TempFolder temp;
    Clock clock{0.0};
    HeadlessHost host{clock};
    Registry registry{temp / "registry"};
    FaxService fax;
    SimulatorActions actions{host, registry, fax, clock};
    AgiConfig config{"", temp / "speech"};
};

} // namespace

TEST(QenStarRequest, TheLinesTheDialplanWritesAreRead)
{
    auto db =
        parseQenStarRequest(R"(DB E bank ivr pw "SELECT a, b FROM t WHERE c = 'x y'" balance)");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->kind, Kind::Database);
    EXPECT_EQ(db->source, "bank");
    EXPECT_EQ(db->text, "SELECT a, b FROM t WHERE c = 'x y'");
    EXPECT_EQ(db->variable, "balance");
    // An empty source and password leave empty words; a quote inside the query is kept.
    db = parseQenStarRequest(R"(DB A  ivr  "say "hi"" v)");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->source, "");
    EXPECT_EQ(db->text, R"(say "hi")");

    const auto tts = parseQenStarRequest("TTS 'it's ten o'clock' qenfilename");
    ASSERT_TRUE(tts);
    EXPECT_EQ(tts->kind, Kind::Speech);
    EXPECT_EQ(tts->text, "it's ten o'clock");
    EXPECT_EQ(tts->variable, "qenfilename");

    // The three forms of a connection: a message, a file, both.
    auto cs = parseQenStarRequest(R"(CS 7000 127.0.0.1 0 1 "hi, there")");
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->kind, Kind::Connection);
    EXPECT_EQ(cs->port, "7000");
    EXPECT_EQ(cs->address, "127.0.0.1");
    EXPECT_FALSE(cs->sendFile);
    EXPECT_TRUE(cs->sendMessage);
    EXPECT_EQ(cs->text, "hi, there");
    cs = parseQenStarRequest("CS 7000 peer 1 /tmp/a file.txt");
    ASSERT_TRUE(cs);
    EXPECT_TRUE(cs->sendFile);
    EXPECT_FALSE(cs->sendMessage);
    EXPECT_EQ(cs->file, "/tmp/a file.txt");
    cs = parseQenStarRequest(R"(CS 7000 peer 1 /tmp/a.txt 1 "body")");
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->file, "/tmp/a.txt");
    EXPECT_TRUE(cs->sendMessage);

    auto acc = parseQenStarRequest(R"(ACC /tmp/log.txt Open Write "a line")");
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->kind, Kind::File);
    EXPECT_EQ(acc->file, "/tmp/log.txt");
    EXPECT_EQ(acc->operation, "Open File");
    EXPECT_TRUE(acc->write);
    EXPECT_EQ(acc->text, "a line");
    acc = parseQenStarRequest("ACC /tmp/my notes.txt Open Read notes");
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->file, "/tmp/my notes.txt");
    EXPECT_FALSE(acc->write);
    EXPECT_EQ(acc->variable, "notes");

    for (const char *refused :
         {"", "XX 1 2", "TTS", "TTS 'hi'", "TTS 'hi' bad-name", "DB E bank ivr pw SELECT 1 v",
          R"(DB E bank "SELECT 1" v)", R"(DB E bank ivr pw "SELECT 1")", R"(DB E b u p "q" a;b)",
          "CS 7000", R"(CS 7000 a 0 1 "x" tail)", "ACC /tmp/x Move Read v",
          "ACC /tmp/x Open Append v", R"(ACC /tmp/x Open Write "a" b)"})
        EXPECT_FALSE(parseQenStarRequest(refused)) << refused;
}

TEST_F(Agi, AQueryAnswersThroughTheDialplansVariables)
{
    test::OdbcSource source;
    std::optional<std::string> read;
    ASSERT_TRUE(actions.queryDatabase(source.Name, "CREATE TABLE a (pin TEXT, balance INT)", read));
    ASSERT_TRUE(actions.queryDatabase(source.Name, "INSERT INTO a VALUES ('1234', 42)", read));
    int status = -1;
    EXPECT_EQ(run(dialogue(std::string("DB E ") + source.Name +
                           R"( ivr  "SELECT balance FROM a WHERE pin = '1234'" balance)"),
                  &status),
              "SET VARIABLE balance \"42\"\nSET VARIABLE QENStarResult \"1\"\n");
    EXPECT_EQ(status, 0);
    // No source on the line: the configured one. A failing query says 0.
    config.dataSource = source.Name;
    EXPECT_EQ(run(dialogue(R"(DB E  ivr  "SELECT balance FROM a" balance)")),
              "SET VARIABLE balance \"42\"\nSET VARIABLE QENStarResult \"1\"\n");
    EXPECT_EQ(run(dialogue(R"(DB E  ivr  "SELECT nothing FROM missing" balance)")),
              "SET VARIABLE QENStarResult \"0\"\n");
    // A value that would break the command is quoted and kept on one line.
    ASSERT_TRUE(
        actions.queryDatabase(source.Name, "INSERT INTO a VALUES ('9', 'x\"y\\\nz')", read));
    EXPECT_EQ(run(dialogue(R"(DB E  ivr  "SELECT balance FROM a WHERE pin = '9'" v)")),
              "SET VARIABLE v \"x\\\"y\\\\ z\"\nSET VARIABLE QENStarResult \"1\"\n");
}

TEST_F(Agi, SpeechIsWrittenAsAsteriskPlaysIt)
{
    const std::string commands = run(dialogue("TTS 'Your balance is 42' qenfilename"));
    const size_t at = commands.find("SET VARIABLE qenfilename \"");
    ASSERT_NE(at, std::string::npos) << commands;
    const std::string name = commands.substr(at + 26, commands.find('"', at + 26) - at - 26);
    EXPECT_NE(commands.find("SET VARIABLE QENStarResult \"1\""), std::string::npos);
    const std::optional<WaveImage> wave = LoadWave(temp / "speech" / (name + ".wav"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->formatTag, 1);
    EXPECT_EQ(wave->sampleRate, 8000u);
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    // The same words again: the same file; nothing else is left in the folder.
    EXPECT_EQ(run(dialogue("TTS 'Your balance is 42' qenfilename")), commands);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "speech"), {}), 1);
}

TEST_F(Agi, FilesAreWrittenAndReadBack)
{
    const std::string file = (temp / "log.txt").string();
    EXPECT_EQ(run(dialogue("ACC " + file + R"( Create Write "first")")),
              "SET VARIABLE QENStarResult \"1\"\n");
    EXPECT_EQ(run(dialogue("ACC " + file + " Open Read text")),
              "SET VARIABLE text \"first\"\nSET VARIABLE QENStarResult \"1\"\n");
}

TEST_F(Agi, WhatIsNotTheProtocolEndsTheRunWithoutAnswering)
{
    int status = 0;
    // No blank line, a line without end, more variables than a channel has.
    EXPECT_EQ(run("agi_request: QENStar\nagi_arg_1: TTS 'a' b\n", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run("agi_arg_1: " + std::string(AgiScript::MaxLine + 10, 'x'), &status), "");
    EXPECT_EQ(status, 1);
    std::string many;
    for (size_t i = 0; i <= AgiScript::MaxVariables + 1; ++i)
        many += "agi_x: y\n";
    EXPECT_EQ(run(many + "\n", &status), "");
    EXPECT_EQ(status, 1);
    // A request that is not one: the dialplan hears 0; Asterisk hanging up ends the run.
    EXPECT_EQ(run(dialogue("RM -rf /"), &status), "SET VARIABLE QENStarResult \"0\"\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run(dialogue("RM -rf /", 0), &status), "SET VARIABLE QENStarResult \"0\"\n");
    EXPECT_EQ(status, 1);
}
