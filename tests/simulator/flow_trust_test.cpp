#include "document/flow_trust.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/content_hash.h"
#include "platform/fax.h"
#include "platform/registry.h"
#include "simulator/abstract_channel.h"
#include "simulator/action_gate.h"
#include "simulator/civr_handler.h"
#include "simulator/external_actions.h"
#include "simulator/simulator_host.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vocara;

namespace {

struct QuietHost : SimulatorHost
{
    std::vector<std::string> logLines;
    void log(std::string_view line) override { logLines.emplace_back(line); }
};

std::string flowWith(const std::string &tree)
{
    return R"(<QenIvr><Start version="3"><SetVar var="a" value="1" name="One" X="1" Y="0">)"
           R"(<SetVar var="b" value="2" name="Two" X="2" Y="0">)" +
           tree +
           R"(</SetVar></SetVar></Start><Variables><Var name="a" default=""/>)"
           R"(<Var name="b" default=""/></Variables></QenIvr>)";
}

// A flow received from elsewhere, run with the real actions behind a trust gate.
class UntrustedFlow : public ::testing::Test
{
protected:
    // Runs `flow` written as flow.qfl; the run has ended when this returns.
    void run(const std::string &flow, const std::string &name = "flow.qfl")
    {
        test::writeText(temp / name, flow);
        gate.beginRun(temp / name);
        active = true;
        channel.active = true;
        ASSERT_TRUE(handler.StartIVR((temp / name).string(), temp.path().string() + "/"));
        ASSERT_FALSE(handler.isRunning());
    }
    std::string touching(const std::string &file) const
    {
        return flowWith(R"(<Run cmd="/usr/bin/touch" params=")" + (temp / file).string() +
                        R"(" name="Sneaky" X="3" Y="0"><Hang name="Bye" X="4" Y="0"/></Run>)");
    }
    // Waits for a detached program's file (the program runs on its own).
    bool appears(const std::string &file) const
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(temp / file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(temp / file);
    }

    test::TempFolder temp;
    QuietHost host;
    Registry registry{temp / "registry"};
    FaxService fax;
    Clock clock{0.0};
    SimulatorActions actions{host, registry, fax, clock};
    std::unique_ptr<AudioDevice> audio = makeNullAudioDevice(clock);
    std::atomic<bool> active{true};
    AbstractChannel channel;
    CIVRHandler handler{host, actions, clock, active, channel, *audio, temp.path()};
    TrustStore store{temp / "trusted-flows"};
    std::vector<GuardedRequest> asked;
    TrustAnswer answer = TrustAnswer::Refuse;
    FlowTrustGate gate{store, [this](const GuardedRequest &request) {
                           asked.push_back(request);
                           return answer;
                       }};
    void SetUp() override { handler.setActionGate(&gate); }
};

} // namespace

TEST_F(UntrustedFlow, NothingActsWithoutConsentAndTheRefusalNamesTheNode)
{
    // A program behind two harmless nodes.
    run(touching("x"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(describeRequest(asked[0]), "The node \"Sneaky\" (row 3, column 0) wants to run the "
                                         "program \"/usr/bin/touch " +
                                             (temp / "x").string() + "\".");
    ASSERT_TRUE(gate.refused());
    EXPECT_EQ(gate.refused()->node, "Sneaky");
    ASSERT_NE(handler.finalVariables().find("b"), nullptr);
    EXPECT_EQ(*handler.finalVariables().find("b"), "2"); // ran up to there

    // A file deleted, a file written, the registry changed, mail, a remote host.
    test::writeText(temp / "victim", "keep me");
    run(flowWith(R"(<ACCESSFILES FilePath=")" + (temp / "victim").string() +
                 R"(" OperationType="Delete File" AccessType="Read" name="Del" X="3" Y="0"/>)"));
    run(flowWith(
        R"(<ACCESSFILES FilePath=")" + (temp / "new").string() +
        R"(" OperationType="Create File" AccessType="Write" TextVar="x" name="W" X="3" Y="0"/>)"));
    run(flowWith(R"(<REGEDIT HendleKey="HKEY_CURRENT_USER" KeyPath="Software\Run" )"
                 R"(DataType="Set Value" ValueName="x" ValueData="y" name="Reg" X="3" Y="0"/>)"));
    run(flowWith(R"(<SendMail mailto="someone@example.org" subject="s" body="b" attach="" )"
                 R"(name="Mail" X="3" Y="0"/>)"));
    run(flowWith(R"(<CSConnection IPAddress="192.0.2.1" Port="9" Message="true" )"
                 R"(MessageBody="hello" File="false" name="Net" X="3" Y="0"/>)"));
    ASSERT_EQ(asked.size(), 6u);
    const GuardedAction expected[] = {GuardedAction::DeleteFile, GuardedAction::WriteFile,
                                      GuardedAction::WriteRegistry, GuardedAction::SendMail,
                                      GuardedAction::Connect};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(asked[i + 1].action, expected[i]) << asked[i + 1].node;
    EXPECT_EQ(test::readText(temp / "victim"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(temp / "new"));
    EXPECT_FALSE(registry.value("HKEY_CURRENT_USER", "Software\\Run", "x"));
    EXPECT_FALSE(std::filesystem::exists(temp / "x"));
}

TEST_F(UntrustedFlow, HarmlessActionsAreNotAskedAbout)
{
    // Reading a file that is there, a registry value, a peer on this machine, a recording into
    // the flow's own folder.
    test::Listener listener;
    test::writeText(temp / "data.txt", "42");
    run(flowWith(
        R"(<ACCESSFILES FilePath=")" + (temp / "data.txt").string() +
        R"(" OperationType="Open File" AccessType="Read" TextVar="$t$" name="R" X="3" Y="0">)"
        R"(<REGEDIT HendleKey="HKEY_CURRENT_USER" KeyPath="Software\x" DataType="Get Value" )"
        R"(ValueName="v" ValueData="$v$" name="G" X="4" Y="0">)"
        R"(<CSConnection IPAddress="127.0.0.1" Port=")" +
        listener.port() +
        R"(" Message="true" MessageBody="hi" File="false" name="L" X="5" Y="0"/>)"
        R"(</REGEDIT></ACCESSFILES>)"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(listener.received(), "hi");

    EXPECT_TRUE(isLocalHost("localhost"));
    EXPECT_TRUE(isLocalHost("127.8.9.10"));
    EXPECT_TRUE(isLocalHost("[::1]"));
    EXPECT_FALSE(isLocalHost("128.0.0.1"));
    EXPECT_FALSE(isLocalHost("localhost.example.org"));
    EXPECT_FALSE(isLocalHost(""));
}

TEST_F(UntrustedFlow, OnceLetsThisRunActAlwaysRemembersTheBytesAnEditedCopyIsAskedAgain)
{
    answer = TrustAnswer::AllowOnce;
    run(touching("once"));
    EXPECT_TRUE(appears("once"));
    answer = TrustAnswer::Refuse;
    run(touching("once"));
    EXPECT_EQ(asked.size(), 2u); // once means this run

    answer = TrustAnswer::Always;
    run(touching("always"));
    EXPECT_TRUE(appears("always"));
    EXPECT_EQ(gate.storeError(), "");
    answer = TrustAnswer::Refuse;
    std::filesystem::remove(temp / "always");
    run(touching("always"));
    EXPECT_TRUE(appears("always"));
    EXPECT_EQ(asked.size(), 3u);

    // The same flow under another name is the same flow; one byte more is another.
    run(touching("always"), "copy.qfl");
    EXPECT_EQ(asked.size(), 3u);
    run(touching("always") + " ", "edited.qfl");
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(gate.refused());
}

TEST(TrustStore, KeepsTheNewestHashesAndTrustsTheShippedSamples)
{
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    test::TempFolder temp;
    test::writeText(temp / "big", std::string(200000, 'x'));
    EXPECT_EQ(fileSha256Hex(temp / "big"), sha256Hex(std::string(200000, 'x')));
    EXPECT_FALSE(fileSha256Hex(temp / "missing"));

    TrustStore store(temp / "trusted-flows");
    EXPECT_FALSE(store.add("not a hash"));
    std::string first;
    for (size_t i = 0; i <= TrustStore::MaxEntries; ++i) {
        const std::string hash = sha256Hex(std::to_string(i));
        if (i == 0)
            first = hash;
        ASSERT_TRUE(i % 1000 != 0 || store.add(hash)) << i; // a sample of them by add()
        if (i % 1000 != 0) {
            std::ofstream(store.file(), std::ios::app) << hash << '\n';
        }
    }
    EXPECT_TRUE(store.add(sha256Hex("last")));
    EXPECT_FALSE(store.trusts(first)); // the oldest went
    EXPECT_TRUE(store.trusts(sha256Hex("last")));
    EXPECT_TRUE(store.trusts(sha256Hex("5000")));

    const std::filesystem::path samples =
        std::filesystem::path(std::getenv("VOCARA_TEST_SOURCE_DIR")) / "assets/Samples/Flows";
    for (const char *sample : {"menu.qfl", "pin-menu.conf"}) {
        EXPECT_TRUE(TrustStore(temp / "none").trustsFile(samples / sample)) << sample;
        EXPECT_TRUE(isShippedSample(*fileSha256Hex(samples / sample)));
    }
}
