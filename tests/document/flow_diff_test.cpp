// Comparing and merging flows made by hand: every kind of change, nodes renamed as well as
// edited, merges that combine and merges that conflict, and random edits on two branches that
// merge into the flow with both.
#include "document/flow_diff.h"
#include "document/flow_merge.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace vocara;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Start, then "Welcome" (plays welcome.wav), "Pause" (two seconds) and "Bye" down column 0,
// and "Spare", a pause on its own, at row 1 of column 2.
class FlowDiff : public ::testing::Test
{
protected:
    std::unique_ptr<CVocaraDoc> base(int idsUsedBefore = 0)
    {
        auto doc = std::make_unique<CVocaraDoc>(dialogs);
        doc->newDocument();
        doc->setMode(DocumentMode::Flow);
        // Ids differ from flow to flow: nothing may be matched by them.
        for (int i = 0; i < idsUsedBefore; ++i)
            doc->removeNode(doc->createNode({9, 9}, Kind::Hang), RemoveMode::Forget);
        const NodeId welcome = doc->createNode({1, 0}, Kind::PlayWave, "Welcome");
        doc->setNodeValue(welcome, "file", "welcome.wav");
        const NodeId pause = doc->createNode({2, 0}, Kind::Wait, "Pause");
        doc->setNodeValue(pause, "second", "2");
        const NodeId bye = doc->createNode({3, 0}, Kind::Hang, "Bye");
        doc->linkUnchecked(doc->startNode(), welcome);
        doc->linkUnchecked(welcome, pause);
        doc->linkUnchecked(pause, bye);
        doc->setNodeValue(doc->createNode({1, 2}, Kind::Wait, "Spare"), "second", "1");
        doc->addOrUpdateVariable("pin", "", "the PIN");
        return doc;
    }
    static NodeId named(const CVocaraDoc &doc, std::string_view name)
    {
        for (NodeId id : doc.nodesInGridOrder())
            if (doc.node(id)->name == name)
                return id;
        return NoNode;
    }
    static std::vector<std::string> lines(const std::vector<FlowChange> &changes)
    {
        std::vector<std::string> out;
        for (const FlowChange &change : changes)
            out.push_back(describeChange(change));
        return out;
    }

    RecordingDialogs dialogs{Answer::Yes};
};

} // namespace

TEST_F(FlowDiff, EveryKindOfChangeIsFoundOnceAndNothingElse)
{
    const auto before = base();
    auto after = base(5);
    EXPECT_TRUE(compareFlows(*before, *after).empty());

    CVocaraDoc &doc = *after;
    const NodeId pause = named(doc, "Pause");
    doc.setNodeName(pause, "Short pause");
    doc.setNodeValue(pause, "second", "1");
    doc.moveNode(named(doc, "Spare"), {2, 3});
    doc.setNodeValue(named(doc, "Welcome"), "file", "hello \"there\".wav");
    doc.removeNode(named(doc, "Bye"), RemoveMode::Forget);
    const NodeId goodbye = doc.createNode({3, 1}, Kind::Hang, "Goodbye");
    doc.linkUnchecked(pause, goodbye);
    doc.linkUnchecked(named(doc, "Spare"), named(doc, "Welcome")); // across: Welcome has a place
    doc.addOrUpdateVariable("pin", "0000", "the PIN");
    doc.addOrUpdateVariable("tries", "3", "");
    doc.removeVariable("strTime");
    DialplanSettings settings = doc.dialplanSettings();
    settings.SoundFilePath = "/var/lib/asterisk/sounds/bank/";
    settings.Dialect = DialplanDialect::Modern;
    doc.setDialplanSettings(settings);
    doc.setAttachedFiles({"rates.txt"});

    const std::vector<FlowChange> changes = compareFlows(*before, *after);
    EXPECT_THAT(
        lines(changes),
        UnorderedElementsAre(
            "dialect: classic -> modern",
            R"(~ "Welcome" file: "welcome.wav" -> "hello \"there\".wav")",
            R"(~ renamed "Pause" to "Short pause")", R"(~ "Short pause" second: "2" -> "1")",
            R"(+ node "Goodbye" Hang at (3,1))", R"(+ link "Short pause" -> "Goodbye")",
            R"(~ moved "Spare" from (1,2) to (2,3))", R"(+ cross link "Spare" -> "Welcome")",
            R"(- node "Bye" Hang at (3,0))", R"(~ variable "pin" default: "" -> "0000")",
            R"(+ variable "tries" = "3")", R"(- variable "strTime")",
            R"(~ setting SoundFilePath: "" -> "/var/lib/asterisk/sounds/bank/")",
            R"(+ file "rates.txt")"));
    // The flow's own changes first, the nodes' in grid order, what is gone after them.
    EXPECT_EQ(changes.front().kind, ChangeKind::Dialect);
    const auto at = [&](ChangeKind kind) {
        return std::find_if(changes.begin(), changes.end(),
                            [&](const FlowChange &c) { return c.kind == kind; }) -
               changes.begin();
    };
    EXPECT_LT(at(ChangeKind::NodeAdded), at(ChangeKind::NodeRemoved));
    EXPECT_LT(at(ChangeKind::NodeRemoved), at(ChangeKind::VariableChanged));
    // Frozen copies (what the designer compares on a worker) give the same changes.
    EXPECT_EQ(lines(compareFlows(*before, *after->frozenCopy())), lines(changes));
    // The other way round each change turns about.
    EXPECT_THAT(lines(compareFlows(*after, *before)),
                ::testing::IsSupersetOf({R"(- node "Goodbye" Hang at (3,1))",
                                         R"(~ renamed "Short pause" to "Pause")",
                                         R"(- cross link "Spare" -> "Welcome")"}));
}

TEST_F(FlowDiff, ANodeRenamedStaysItselfThroughEditsMovesAndReorderedLinks)
{
    const auto before = base();
    auto after = base(3);
    // Renamed and edited where it stands: matched by its kind and cell.
    const NodeId welcome = named(*after, "Welcome");
    after->setNodeName(welcome, "Hello");
    after->setNodeValue(welcome, "file", "hello.wav");
    // Renamed and moved, its values as they were: matched by them.
    const NodeId spare = named(*after, "Spare");
    after->setNodeName(spare, "Idle");
    after->moveNode(spare, {4, 4});
    EXPECT_THAT(lines(compareFlows(*before, *after)),
                ElementsAre(R"(~ renamed "Welcome" to "Hello")",
                            R"(~ "Hello" file: "welcome.wav" -> "hello.wav")",
                            R"(~ renamed "Spare" to "Idle")",
                            R"(~ moved "Idle" from (1,2) to (4,4))"));
    // Two children in the other order: the order a call takes them in changed.
    auto twice = base();
    const NodeId pause = named(*twice, "Pause");
    twice->linkUnchecked(pause, named(*twice, "Spare"));
    auto swapped = base(1);
    swapped->unlink(named(*swapped, "Pause"), named(*swapped, "Bye"));
    swapped->linkUnchecked(named(*swapped, "Pause"), named(*swapped, "Spare"));
    swapped->linkUnchecked(named(*swapped, "Pause"), named(*swapped, "Bye"));
    EXPECT_THAT(lines(compareFlows(*twice, *swapped)),
                ElementsAre(R"(~ links of "Pause" reordered: "Spare", "Bye")"));
}

TEST_F(FlowDiff, NodesStackedOnOneCellAndNamedAlikeAreMatchedInTheirOrderInTheFlow)
{
    // As a damaged file leaves them: three unnamed waits on one cell, one under another.
    auto stackedFlow = [&](int idsUsedBefore, const std::string &lastValue) {
        auto doc = base(idsUsedBefore);
        NodeId parent = named(*doc, "Bye");
        for (int i = 0; i < 3; ++i) {
            const NodeId wait = doc->createNode({5, 1}, Kind::Wait, "");
            doc->setNodeValue(wait, "second", i == 2 ? lastValue : "1");
            doc->linkUnchecked(parent, wait);
            parent = wait;
        }
        return doc;
    };
    EXPECT_THAT(lines(compareFlows(*stackedFlow(0, "1"), *stackedFlow(2, "1"))), ElementsAre());
    EXPECT_THAT(lines(compareFlows(*stackedFlow(0, "1"), *stackedFlow(1, "3"))),
                ElementsAre(R"(~ "" second: "1" -> "3")"));

    // Placed on the cell in another order than they follow one another (as a file that lists
    // them so leaves them, and its save does not): matched in their order in the flow.
    auto placed = [&](bool backwards, const std::string &second) {
        auto doc = base();
        NodeId waits[2];
        for (int i = 0; i < 2; ++i) {
            const int at = backwards ? 1 - i : i;
            waits[at] = doc->createNode({5, 1}, Kind::Wait, "");
            doc->setNodeValue(waits[at], "second", at == 1 ? second : "1");
        }
        for (int at = 0; at < 2; ++at) {
            doc->linkUnchecked(named(*doc, "Bye"), waits[at]);
            const NodeId after = doc->createNode({6, 1 + at}, Kind::Hang, at == 0 ? "A" : "B");
            doc->linkUnchecked(waits[at], after);
        }
        return doc;
    };
    EXPECT_THAT(lines(compareFlows(*placed(true, "1"), *placed(false, "1"))), ElementsAre());
    EXPECT_THAT(lines(compareFlows(*placed(true, "1"), *placed(false, "5"))),
                ElementsAre(R"(~ "" second: "1" -> "5")"));
    // The same for nodes no parent leads to: the one without parents first, as a save writes.
    auto orphans = [&](bool innerFirst) {
        auto doc = base();
        NodeId waits[2];
        for (int i = 0; i < 2; ++i) {
            const int at = innerFirst ? 1 - i : i;
            waits[at] = doc->createNode({7, 1}, Kind::Wait, "");
            doc->setNodeValue(waits[at], "second", "1");
        }
        doc->linkUnchecked(waits[0], waits[1]);
        doc->linkUnchecked(waits[1], doc->createNode({8, 1}, Kind::Hang, "C"));
        return doc;
    };
    EXPECT_THAT(lines(compareFlows(*orphans(true), *orphans(false))), ElementsAre());
}

TEST_F(FlowDiff, MergesCombineDifferentChangesAndKeepOursWhereBothChangedOneThing)
{
    const auto common = base();
    auto ours = base(2);
    auto theirs = base(7);
    // Different nodes and different properties: both land.
    ours->setNodeValue(named(*ours, "Welcome"), "file", "ours.wav");
    ours->addOrUpdateVariable("tries", "3", "");
    theirs->setNodeName(named(*theirs, "Bye"), "Goodbye");
    theirs->setNodeValue(named(*theirs, "Pause"), "second", "5");
    const NodeId extra = theirs->createNode({3, 1}, Kind::PlayWave, "Extra");
    theirs->setNodeValue(extra, "file", "extra.wav");
    theirs->linkUnchecked(named(*theirs, "Pause"), extra);
    theirs->removeNode(named(*theirs, "Spare"), RemoveMode::Forget);

    auto expected = base(1);
    expected->setNodeValue(named(*expected, "Welcome"), "file", "ours.wav");
    expected->addOrUpdateVariable("tries", "3", "");
    expected->setNodeName(named(*expected, "Bye"), "Goodbye");
    expected->setNodeValue(named(*expected, "Pause"), "second", "5");
    const NodeId made = expected->createNode({3, 1}, Kind::PlayWave, "Extra");
    expected->setNodeValue(made, "file", "extra.wav");
    expected->linkUnchecked(named(*expected, "Pause"), made);
    expected->removeNode(named(*expected, "Spare"), RemoveMode::Forget);

    const MergeReport clean = mergeFlows(*common, *ours, *theirs);
    EXPECT_TRUE(clean.conflicts.empty());
    EXPECT_THAT(lines(compareFlows(*expected, *ours)), ElementsAre());

    // One property changed on both sides, a node changed here and removed there, a node
    // placed on a cell the other side filled: conflicts, and ours as it was.
    auto mine = base();
    auto other = base(4);
    mine->setNodeValue(named(*mine, "Pause"), "second", "4");
    other->setNodeValue(named(*other, "Pause"), "second", "9");
    mine->moveNode(named(*mine, "Spare"), {5, 5});
    other->removeNode(named(*other, "Spare"), RemoveMode::Forget);
    mine->createNode({6, 0}, Kind::Hang, "Mine");
    other->createNode({6, 0}, Kind::Wait, "Theirs");
    other->setNodeValue(named(*other, "Welcome"), "file", "both.wav");
    const MergeReport report = mergeFlows(*common, *mine, *other);
    std::vector<std::string> said;
    for (const MergeConflict &c : report.conflicts)
        said.push_back(c.text);
    EXPECT_THAT(
        said,
        UnorderedElementsAre(
            R"("Theirs" placed on a cell the other side filled (6,0): ours "Mine", theirs "Theirs")",
            R"("Pause" second: ours "4", theirs "9")",
            R"("Spare" removed on one side and changed on the other: ours "changed", theirs "removed")"));
    EXPECT_EQ(mine->nodeValue(named(*mine, "Pause"), "second"), "4");
    EXPECT_NE(named(*mine, "Spare"), NoNode);
    EXPECT_EQ(named(*mine, "Theirs"), NoNode);
    // What did not collide still came over.
    EXPECT_EQ(mine->nodeValue(named(*mine, "Welcome"), "file"), "both.wav");
    // The merged file says what is left to resolve, and loses the note once resolved.
    mine->setLeadingComment(MergeNoteMarker, mergeNote(report.conflicts));
    EXPECT_NE(mine->leadingComment(MergeNoteMarker).find(R"("Pause" second)"), std::string::npos);
    mine->setLeadingComment(MergeNoteMarker, "");
    EXPECT_EQ(mine->leadingComment(MergeNoteMarker), "");
}

// Random edits on two branches, each to nodes and cells of its own: the merge is the flow with
// both sets of edits made one after the other.
TEST_F(FlowDiff, DisjointRandomEditsMergeIntoTheFlowWithBoth)
{
    struct Edit
    {
        int what; // 0 value, 1 rename, 2 move, 3 add and link, 4 remove, 5 link across
        std::string node;
        std::string other;
        std::string text;
        Cell cell;
    };
    auto apply = [&](CVocaraDoc &doc, const Edit &e) {
        const NodeId id = named(doc, e.node);
        switch (e.what) {
        case 0:
            doc.setNodeValue(id, "second", e.text);
            break;
        case 1:
            doc.setNodeName(id, e.text);
            break;
        case 2:
            doc.moveNode(id, e.cell);
            break;
        case 3:
            doc.linkUnchecked(id, doc.createNode(e.cell, Kind::Hang, e.text));
            break;
        case 4:
            doc.removeNode(id, RemoveMode::Forget);
            break;
        default:
            doc.linkUnchecked(id, named(doc, e.other));
        }
    };
    // A chain of thirty pauses down column 0, each with a hang beside it.
    auto chain = [&](int idsUsedBefore) {
        auto doc = std::make_unique<CVocaraDoc>(dialogs);
        doc->newDocument();
        doc->setMode(DocumentMode::Flow);
        for (int i = 0; i < idsUsedBefore; ++i)
            doc->removeNode(doc->createNode({99, 99}, Kind::Hang), RemoveMode::Forget);
        NodeId last = doc->startNode();
        for (int i = 1; i <= 30; ++i) {
            const NodeId pause = doc->createNode({i, 0}, Kind::Wait, "P" + std::to_string(i));
            doc->setNodeValue(pause, "second", "1");
            doc->linkUnchecked(last, pause);
            doc->linkUnchecked(pause, doc->createNode({i, 1}, Kind::Hang, "H" + std::to_string(i)));
            last = pause;
        }
        return doc;
    };
    std::mt19937 random(42);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        // Ours edits the odd pauses and the cells of column 5, theirs the even ones and column 6.
        std::vector<Edit> edits[2];
        for (int side = 0; side < 2; ++side) {
            for (int n = 0; n < 8; ++n) {
                const int i = 1 + 2 * static_cast<int>(random() % 15) + side;
                const std::string node = "P" + std::to_string(i);
                const std::string tag = std::to_string(side) + "_" + std::to_string(n);
                const int what = static_cast<int>(random() % 6);
                Edit e{what, node, {}, {}, {}};
                if (what == 0)
                    e.text = std::to_string(random() % 50);
                else if (what == 1)
                    e = {1, "H" + std::to_string(i), {}, "Renamed " + tag, {}};
                else if (what == 2 || what == 3)
                    e = {
                        what, "H" + std::to_string(i), {}, "New " + tag, {n + 40 * side, 5 + side}};
                else if (what == 4)
                    e.node = "H" + std::to_string(i);
                else
                    e.other = "P" + std::to_string(1 + 2 * static_cast<int>(random() % 15) + side);
                if (what == 3)
                    e.node = node;
                edits[side].push_back(e);
            }
        }
        const auto common = chain(0);
        auto ours = chain(3);
        auto theirs = chain(11);
        auto both = chain(1);
        for (const Edit &e : edits[0]) {
            apply(*ours, e);
            apply(*both, e);
        }
        for (const Edit &e : edits[1]) {
            apply(*theirs, e);
            apply(*both, e);
        }
        const MergeReport report = mergeFlows(*common, *ours, *theirs);
        std::vector<std::string> said;
        for (const MergeConflict &c : report.conflicts)
            said.push_back(c.text);
        EXPECT_THAT(said, ElementsAre());
        EXPECT_THAT(lines(compareFlows(*both, *ours)), ElementsAre());
    }
}
