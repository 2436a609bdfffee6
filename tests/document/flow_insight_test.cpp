// The whole-flow findings on small flows made by hand: what no call reaches, where calls fall
// off or loop, inputs without a way out, variables, prompts.
#include "document/flow_insight.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

#include <map>

using namespace vocara;

namespace {

class Insight : public ::testing::Test
{
protected:
    Insight()
    {
        doc.newDocument();
        doc.setMode(DocumentMode::Flow);
    }

    NodeId place(Cell cell, NodeKind kind, NodeId parent = NoNode)
    {
        const NodeId id = doc.addNode(cell, kind);
        if (parent != NoNode)
            doc.linkUnchecked(parent, id);
        return id;
    }
    NodeId branch(NodeId parent, NodeKind kind) const
    {
        for (NodeId child : doc.node(parent)->children)
            if (doc.node(child)->kind == kind)
                return child;
        return NoNode;
    }
    // The findings of one kind, as (node, text).
    std::vector<std::pair<NodeId, std::string>> found(FindingKind kind,
                                                      const InsightOptions &options = {}) const
    {
        std::vector<std::pair<NodeId, std::string>> out;
        for (const Finding &f : analyseFlow(doc, options).findings)
            if (f.kind == kind)
                out.emplace_back(f.node, f.text);
        return out;
    }
    using Found = std::vector<std::pair<NodeId, std::string>>;

    RecordingDialogs dialogs;
    CVocaraDoc doc{dialogs};
};

} // namespace

TEST_F(Insight, NodesNoCallReachesAreToldAtTheHeadOfTheirRegion)
{
    const NodeId hang = place({1, 0}, Kind::Hang, doc.startNode());
    // An orphan with two nodes after it, one of which links into the flow: no call comes in.
    const NodeId orphan = place({0, 3}, Kind::PlayWave);
    const NodeId second = place({1, 3}, Kind::PlayWave, orphan);
    const NodeId third = place({2, 3}, Kind::SetVar, second);
    doc.linkUnchecked(third, hang);
    // Two nodes looping among themselves, parents of nothing reached.
    const NodeId a = place({0, 6}, Kind::Wait);
    const NodeId b = place({1, 6}, Kind::Wait, a);
    doc.linkUnchecked(b, a);
    EXPECT_EQ(
        found(FindingKind::Unreachable),
        (Found{{orphan, "Never runs: no path from the start reaches it, nor the 2 nodes only it "
                        "leads to"},
               {a, "Never runs: no path from the start reaches it, nor the 1 node only it "
                   "leads to"}}));
    // The hang-up the orphan also leads to is reached from the start: not told.
    EXPECT_TRUE(found(FindingKind::Trap).empty()); // an unreached loop is no trap

    // A cross link from a branch of the flow into the orphan's chain reaches what follows it;
    // the orphan itself is still told, alone now.
    doc.unlink(doc.startNode(), hang);
    const NodeId compare = place({1, 1}, Kind::Compare, doc.startNode());
    doc.linkUnchecked(branch(compare, Kind::BranchIfTrue), second);
    doc.linkUnchecked(branch(compare, Kind::BranchIfFalse), hang);
    const Found now = found(FindingKind::Unreachable);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], (std::pair<NodeId, std::string>{
                          orphan, "Never runs: no path from the start reaches it"}));
    EXPECT_EQ(now[1].first, a);
}

TEST_F(Insight, DeadEndsEmptyBranchesAndLinksNeverFollowed)
{
    const NodeId play = place({1, 0}, Kind::PlayWave, doc.startNode());
    const NodeId db = place({2, 0}, Kind::DbTransaction, play);
    place({4, 0}, Kind::Hang, branch(db, Kind::BranchIfSuccess));
    // The failure branch is empty; a transfer's success hands the call over, its failure ends.
    const NodeId transfer = place({3, 3}, Kind::Transfer);
    doc.linkUnchecked(branch(db, Kind::BranchIfFail), transfer);
    // A play wave with two children: the second is never followed from it.
    const NodeId spare = place({1, 5}, Kind::PlayWave);
    const NodeId last = place({2, 5}, Kind::PlayWave, spare);
    doc.linkUnchecked(spare, place({2, 6}, Kind::Hang));
    doc.linkUnchecked(branch(transfer, Kind::BranchIfFail), spare);
    EXPECT_EQ(found(FindingKind::DeadEnd),
              (Found{{last, "Nothing follows: the call ends here without a hang-up"}}));
    EXPECT_EQ(found(FindingKind::IgnoredLink),
              (Found{{spare, "Only the first of its 2 links is followed: the others never run "
                             "from here"}}));
    // The hang-up only the ignored link reaches is never run.
    EXPECT_EQ(found(FindingKind::Unreachable).size(), 1u);

    // Without the hang-up under "Success", and with the failure branch empty.
    doc.unlink(branch(db, Kind::BranchIfFail), transfer);
    EXPECT_EQ(found(FindingKind::DeadEnd),
              (Found{{branch(db, Kind::BranchIfFail),
                      "The Fail branch leads nowhere: the call ends there"}}));
    // A compare that lost its "False" branch.
    const NodeId compare = place({5, 0}, Kind::Compare);
    doc.linkUnchecked(branch(db, Kind::BranchIfFail), compare);
    doc.removeNode(branch(compare, Kind::BranchIfFalse));
    const Found ends = found(FindingKind::DeadEnd);
    EXPECT_NE(std::find(ends.begin(), ends.end(),
                        std::pair<NodeId, std::string>{
                            compare, "Has no False branch: the call ends when it comes to that"}),
              ends.end());
}

TEST_F(Insight, InputsWithoutAWayOutAndKeysOfferedTwice)
{
    UserInputChoice choice;
    choice.accepted = choice.dtmf = choice.perKeyBranches = true;
    choice.keys = {1, 2};
    const NodeId menu = doc.addNode({1, 0}, Kind::UserInput, choice);
    doc.linkUnchecked(doc.startNode(), menu);
    const NodeId hang = place({3, 0}, Kind::Hang, branch(menu, Kind::BranchIf0 + 1));
    doc.linkUnchecked(branch(menu, Kind::BranchIfError), hang);
    doc.linkUnchecked(branch(menu, Kind::BranchIfEndKeys), hang);
    // Key 2 and the time-out lead nowhere; a second key 1 branch is never taken, nor what
    // follows it.
    const NodeId again = place({2, 7}, Kind::BranchIf0 + 1, menu);
    place({3, 7}, Kind::PlayWave, again);
    const Found cutOff = found(FindingKind::NoWayOut);
    EXPECT_EQ(cutOff,
              (Found{{branch(menu, Kind::BranchIf0 + 2),
                      "Key 2 leads nowhere: a caller who presses it is cut off"},
                     {branch(menu, Kind::BranchIfTimeOut),
                      "The TimeOut branch leads nowhere: a caller who comes to it is cut off"}}));
    EXPECT_EQ(found(FindingKind::DuplicateKey),
              (Found{{again, "The 1 branch is offered twice: this one never runs"}}));
    EXPECT_TRUE(found(FindingKind::Unreachable).empty());
    // An input that lost its time-out branch.
    doc.removeNode(branch(menu, Kind::BranchIfTimeOut));
    EXPECT_EQ(found(FindingKind::NoWayOut).front(),
              (std::pair<NodeId, std::string>{
                  menu, "Has no TimeOut branch: a caller who comes to it is cut off"}));
}

TEST_F(Insight, LoopsThatNeverWaitAndRegionsWithoutAnEnd)
{
    // Start -> A -> B -> back to A: no node waits, nothing leads out.
    const NodeId a = place({1, 0}, Kind::PlayWave, doc.startNode());
    const NodeId b = place({2, 0}, Kind::SetVar, a);
    doc.linkUnchecked(b, a);
    EXPECT_EQ(found(FindingKind::Trap),
              (Found{{a, "A caller who comes here loops forever: the loop through 2 nodes never "
                         "waits for a key nor ends the call"}}));
    EXPECT_TRUE(found(FindingKind::NoEnd).empty()); // the trap says it

    // With a menu on the loop it waits: no trap, but no way out of the menu ends the call.
    doc.unlink(b, a);
    UserInputChoice choice;
    choice.accepted = choice.dtmf = choice.perKeyBranches = true;
    choice.keys = {1};
    const NodeId menu = doc.addNode({3, 0}, Kind::UserInput, choice);
    doc.linkUnchecked(b, menu);
    for (NodeId child : doc.node(menu)->children)
        doc.linkUnchecked(child, a);
    EXPECT_TRUE(found(FindingKind::Trap).empty());
    EXPECT_EQ(found(FindingKind::NoEnd),
              (Found{{a, "Nothing from here ends the call: only the caller hanging up does"}}));

    // A counting loop that leaves through a compare is neither.
    doc.unlink(branch(menu, Kind::BranchIf0 + 1), a);
    const NodeId count = place({5, 0}, Kind::Compare, branch(menu, Kind::BranchIf0 + 1));
    doc.linkUnchecked(branch(count, Kind::BranchIfTrue), a);
    place({7, 1}, Kind::Hang, branch(count, Kind::BranchIfFalse));
    EXPECT_TRUE(found(FindingKind::Trap).empty());
    EXPECT_TRUE(found(FindingKind::NoEnd).empty());
}

TEST_F(Insight, VariablesUsedSetDeclaredAndInAnotherCase)
{
    EXPECT_EQ(referencedVariables("Hello $who$ and $Hour($TIMENOW$)$ of $CID$, $x$$y$"),
              (std::vector<std::string>{"who", "x", "y"}));
    EXPECT_EQ(referencedVariables("costs $5 and $total$"), (std::vector<std::string>{"total"}));
    EXPECT_TRUE(referencedVariables("no $ here").empty());

    doc.setVariables(VariableList{});
    doc.addOrUpdateVariable("choice", "", "");
    doc.addOrUpdateVariable("spare", "", "");
    doc.addOrUpdateVariable("total", "", "");
    const NodeId mail = place({1, 0}, Kind::SendMail, doc.startNode());
    doc.setNodeValue(mail, "subject", "Your order $who$ is ready"); // inside a longer value
    const NodeId compare = place({2, 0}, Kind::Compare, mail);
    doc.setNodeValue(compare, "var1", "$Choice$"); // declared as "choice"
    const NodeId set = place({4, 0}, Kind::SetVar, branch(compare, Kind::BranchIfTrue));
    doc.setNodeValue(set, "var", "$total$"); // set, never read
    doc.setNodeValue(set, "value", "1");
    EXPECT_EQ(found(FindingKind::UndeclaredVariable),
              (Found{{mail, "Uses $who$, which is not declared"}}));
    EXPECT_EQ(found(FindingKind::VariableCase),
              (Found{{compare, "Refers to Choice, declared as choice"}}));
    EXPECT_EQ(found(FindingKind::UnusedVariable),
              (Found{{NoNode, "The variable spare is declared and never used"}}));
    EXPECT_EQ(found(FindingKind::UnreadVariable),
              (Found{{set, "Sets total, which nothing reads"}}));
    // On Asterisk the cases are two variables: a warning.
    doc.setMode(DocumentMode::Asterisk);
    const FlowInsight asterisk = analyseFlow(doc);
    const auto other =
        std::find_if(asterisk.findings.begin(), asterisk.findings.end(),
                     [](const Finding &f) { return f.kind == FindingKind::VariableCase; });
    ASSERT_NE(other, asterisk.findings.end());
    EXPECT_EQ(other->severity, Severity::Warning);
}

TEST_F(Insight, PromptsAreListedCheckedAndTheDeployNeedsSaid)
{
    const NodeId hello = place({1, 0}, Kind::PlayWave, doc.startNode());
    doc.setNodeValue(hello, "file", "hello.wav");
    const NodeId again = place({2, 0}, Kind::PlayWave, hello);
    doc.setNodeValue(again, "file", "hello.wav");
    const NodeId stereo = place({3, 0}, Kind::PlayWave, again);
    doc.setNodeValue(stereo, "file", "music.wav");
    const NodeId gone = place({4, 0}, Kind::PlayWave, stereo);
    doc.setNodeValue(gone, "file", "gone.wav");
    const NodeId made = place({5, 0}, Kind::PlayWave, gone);
    doc.setNodeValue(made, "file", "$name$.wav");
    place({6, 0}, Kind::Hang, made);
    std::vector<std::string> asked;
    InsightOptions options;
    options.probe = [&](const std::string &name) {
        asked.push_back(name);
        PromptCheck check;
        check.path = "/sounds/" + name;
        check.found = name != "gone.wav";
        check.playable = name == "hello.wav";
        check.format =
            name == "music.wav" ? "PCM 16-bit stereo 44100 Hz" : "PCM 16-bit mono 8000 Hz";
        check.seconds = name == "hello.wav" ? 1.5 : 30;
        return check;
    };
    const FlowInsight insight = analyseFlow(doc, options);
    EXPECT_EQ(asked, (std::vector<std::string>{"hello.wav", "music.wav", "gone.wav"}));
    ASSERT_EQ(insight.prompts.size(), 4u);
    EXPECT_EQ(insight.prompts[0].nodes, (std::vector<NodeId>{hello, again}));
    EXPECT_TRUE(insight.prompts[3].madeAtRunTime);
    EXPECT_FALSE(insight.prompts[3].checked);
    EXPECT_DOUBLE_EQ(insight.promptSeconds, 1.5);
    EXPECT_EQ(found(FindingKind::MissingPrompt, options),
              (Found{{gone, "Plays gone.wav, which is not there (/sounds/gone.wav)"}}));
    EXPECT_EQ(found(FindingKind::UnplayablePrompt, options),
              (Found{{stereo, "Plays music.wav, which is PCM 16-bit stereo 44100 Hz: Asterisk and "
                              "the simulator play 8 kHz mono PCM, A-law or mu-law"}}));
    EXPECT_TRUE(insight.deploy.empty()); // a flow, not a dialplan

    doc.setMode(DocumentMode::Asterisk);
    DialplanSettings settings = doc.dialplanSettings();
    settings.SoundFilePath = "ivr/";
    doc.setDialplanSettings(settings);
    place({1, 4}, Kind::DbTransaction);
    EXPECT_EQ(analyseFlow(doc).deploy,
              (std::vector<std::string>{
                  "The AGI script QENStar in Asterisk's agi-bin folder (called from 1 node)",
                  "Sound file ivr/hello.wav (or another format Asterisk plays)",
                  "Sound file ivr/music.wav (or another format Asterisk plays)",
                  "Sound file ivr/gone.wav (or another format Asterisk plays)"}));
}

TEST_F(Insight, TheNumberSpeakersFilesAreCheckedOnceForEveryNodeThatSpeaks)
{
    doc.setVariables(VariableList{});
    doc.addOrUpdateVariable("lang", "Arabic", "");
    const NodeId first = place({1, 0}, Kind::PlayValue, doc.startNode());
    const NodeId second = place({2, 0}, Kind::PlayValue, first);
    place({3, 0}, Kind::Hang, second);
    std::string asked;
    InsightOptions options;
    options.spokenPrompts = [&](const std::string &language) {
        asked = language;
        return std::vector<std::string>{"/lang/1.wav", "/lang/2.wav"};
    };
    options.probe = [](const std::string &name) {
        PromptCheck check;
        check.path = name;
        check.found = check.playable = name == "/lang/1.wav";
        check.seconds = 0.5;
        return check;
    };
    const FlowInsight insight = analyseFlow(doc, options);
    EXPECT_EQ(asked, "Arabic");
    ASSERT_EQ(insight.prompts.size(), 2u);
    EXPECT_TRUE(insight.prompts[0].spoken);
    EXPECT_EQ(insight.prompts[0].nodes, (std::vector<NodeId>{first, second}));
    EXPECT_DOUBLE_EQ(insight.promptSeconds, 0); // played only as values need them
    EXPECT_EQ(found(FindingKind::MissingPrompt, options),
              (Found{{first, "Plays /lang/2.wav, which is not there (/lang/2.wav)"}}));
}

TEST_F(Insight, ANewerFlowCancelsTheWork)
{
    std::atomic<bool> cancel{true};
    InsightOptions options;
    options.cancel = &cancel;
    EXPECT_TRUE(analyseFlow(doc, options).cancelled);
    cancel = false;
    EXPECT_FALSE(analyseFlow(doc, options).cancelled);
}
