#include "document/canvas_edits.h"
#include "document/clip_nodes.h"
#include "document/messages.h"
#include "document/recording_dialogs.h"

#include <gtest/gtest.h>

using namespace vocara;
using namespace vocara::CanvasEdits;

namespace {

class Edits : public ::testing::Test
{
protected:
    Edits()
    {
        doc.setSecondSource([] { return 7; });
        doc.newDocument();
        doc.newDocument(); // asterisk mode
        wave = doc.addNode({1, 0}, Kind::PlayWave);
        compare = doc.addNode({2, 0}, Kind::Compare);
        input = doc.addNode({4, 3}, Kind::UserInput, {true, true, true, {1, 2, 11}, false});
        doc.linkUnchecked(doc.startNode(), wave);
        doc.linkUnchecked(wave, compare);
    }
    std::vector<NodeId> ids(const std::vector<Removal> &plan)
    {
        std::vector<NodeId> out;
        for (const Removal &r : plan)
            out.push_back(r.id);
        return out;
    }

    RecordingDialogs dialogs;
    CVocaraDoc doc{dialogs};
    NodeId wave = NoNode;
    NodeId compare = NoNode;
    NodeId input = NoNode;
};

} // namespace

TEST_F(Edits, DeletionPlansFollowTheRules)
{
    const std::vector<NodeId> branches = doc.node(compare)->children;
    ASSERT_EQ(branches.size(), 2u);
    // A node with built-in branches loses them first.
    EXPECT_EQ(ids(planDeletion(doc, compare, {})),
              (std::vector<NodeId>{branches[0], branches[1], compare}));
    // A branch under its node, the start node, nothing selected: nothing.
    EXPECT_TRUE(planDeletion(doc, branches[0], {}).empty());
    EXPECT_TRUE(planDeletion(doc, doc.startNode(), {}).empty());
    EXPECT_TRUE(planDeletion(doc, NoNode, {}).empty());
    // The UserInput node (branches 1, 2, #, time-out, error) keeps its branch count.
    const std::vector<Removal> inputPlan = planDeletion(doc, input, {});
    EXPECT_TRUE(inputPlan.back().recordBranchCount);
    EXPECT_EQ(inputPlan.size(), doc.node(input)->children.size() + 1);

    // A group: in order up to the start node, branches with parents skipped, the first
    // node of the group unmarked and every later one marked to come back with it.
    const std::vector<Removal> group =
        planDeletion(doc, wave, {wave, branches[0], compare, doc.startNode(), input});
    EXPECT_EQ(ids(group), (std::vector<NodeId>{wave, branches[0], branches[1], compare}));
    EXPECT_EQ(group[0].mode, RemoveMode::KeepForUndo);
    EXPECT_EQ(group[3].mode, RemoveMode::KeepForUndoInGroup);
}

TEST_F(Edits, AMovePlanPushesOccupantsDownAndRevertsAndReplaysExactly)
{
    // The wave goes onto the input's cell: the input (and the branch row under it) go down a
    // row first; the start node and a move onto the parent's cell are left out.
    const Cell inputCell = doc.node(input)->cell;
    const std::vector<NodeId> before = doc.nodesInGridOrder();
    const MovePlan plan =
        planMove(doc, {{doc.startNode(), {6, 6}}, {compare, {1, 0}}, {wave, inputCell}});
    ASSERT_FALSE(plan.steps.empty());
    EXPECT_EQ(plan.steps.back().id, wave);
    EXPECT_EQ(doc.node(wave)->cell, inputCell);
    EXPECT_EQ(doc.node(input)->cell, (Cell{inputCell.row + 1, inputCell.column}));
    EXPECT_EQ(doc.nodeAt({0, 0}), doc.startNode());
    EXPECT_EQ(doc.node(compare)->cell, (Cell{2, 0}));
    const std::vector<NodeId> after = doc.nodesInGridOrder();

    plan.revert(doc);
    EXPECT_EQ(doc.node(wave)->cell, (Cell{1, 0}));
    EXPECT_EQ(doc.node(input)->cell, inputCell);
    EXPECT_EQ(doc.nodesInGridOrder(), before);
    plan.replay(doc);
    EXPECT_EQ(doc.nodesInGridOrder(), after);
    EXPECT_EQ(doc.node(wave)->cell, inputCell);

    // Nothing the rule allows: an empty plan, nothing changed.
    EXPECT_TRUE(planMove(doc, {{wave, inputCell}, {compare, {-1, 2}}}).steps.empty());
    EXPECT_EQ(doc.nodesInGridOrder(), after);
}

TEST_F(Edits, MovesMenusAndGroupOffsets)
{
    EXPECT_TRUE(moveAllowed(doc, compare, {5, 5}));
    EXPECT_FALSE(moveAllowed(doc, compare, {1, 0})); // its first parent's cell
    EXPECT_FALSE(moveAllowed(doc, compare, {2, 0})); // where it is
    EXPECT_FALSE(moveAllowed(doc, compare, {0, 0}));
    EXPECT_FALSE(moveAllowed(doc, compare, {-1, 3}));
    EXPECT_FALSE(moveAllowed(doc, doc.startNode(), {3, 3}));

    ContextMenuState state = contextMenuState(doc, wave, 0, wave);
    EXPECT_TRUE(state.createLink && state.deleteLink && state.selectLink && state.copyCutDelete);
    state = contextMenuState(doc, compare, 0, compare);
    EXPECT_FALSE(state.deleteLink); // built-in branches
    EXPECT_TRUE(state.selectLink);
    state = contextMenuState(doc, wave, 2, wave);
    EXPECT_FALSE(state.createLink || state.deleteLink || state.selectLink);
    state = contextMenuState(doc, NoNode, 0, NoNode);
    EXPECT_FALSE(state.createLink || state.copyCutDelete);
    EXPECT_TRUE(state.paste);

    // Dragging the compare node from (2,0) to (0,1): everything two rows up and a column
    // right, the start stays, the dragged node first of the list taken from its end, and
    // nothing goes above row 0.
    const auto targets =
        groupMoveTargets(doc, {doc.startNode(), wave, compare, input}, compare, {0, 1});
    EXPECT_EQ(targets, (std::vector<std::pair<NodeId, Cell>>{
                           {compare, {0, 1}}, {input, {2, 4}}, {wave, {0, 1}}}));
}

TEST_F(Edits, SnapshotsRestoreIdsLinksAndTheirOrder)
{
    const NodeId other = doc.createNode({1, 3}, Kind::Hang);
    const NodeId shared = doc.createNode({3, 3}, Kind::Hang);
    doc.linkUnchecked(other, shared);
    const NodeId middle = doc.createNode({5, 5}, Kind::Wait);
    doc.linkUnchecked(middle, shared); // shared's parents: other, middle
    const NodeId tail = doc.createNode({6, 5}, Kind::Hang);
    doc.linkUnchecked(middle, tail);
    const std::vector<NodeId> order = doc.nodesInGridOrder();

    const CVocaraDoc::NodeSnapshot snapshot = *doc.snapshotNode(middle);
    ASSERT_TRUE(doc.removeNode(middle));
    EXPECT_EQ(doc.node(shared)->parents, std::vector<NodeId>{other});
    ASSERT_TRUE(doc.restoreNode(snapshot));
    EXPECT_FALSE(doc.restoreNode(snapshot)); // the id is taken again
    EXPECT_EQ(doc.node(shared)->parents, (std::vector<NodeId>{other, middle}));
    EXPECT_EQ(doc.node(middle)->children, (std::vector<NodeId>{shared, tail}));
    EXPECT_EQ(doc.nodesInGridOrder(), order);
}

TEST_F(Edits, CopiedNodesPasteWithTheirBranchesAndValues)
{
    doc.setNodeValue(compare, "var1", "$x$");
    // A group walk ends at the start node, here first in the list.
    EXPECT_TRUE(copyGroups(doc, wave, {doc.startNode(), wave}).empty());
    const auto single = copyGroups(doc, compare, {});
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(single[0].size(), 3u); // True, False, then the compare node
    EXPECT_EQ(single[0][0].kind, Kind::BranchIfTrue);
    EXPECT_EQ(single[0][2].kind, Kind::Compare);

    std::vector<ClipRecord> list = single[0];
    // A cut takes the nodes away: the snapshots still paste.
    ASSERT_TRUE(doc.removeNode(doc.node(compare)->children[0]));
    ASSERT_TRUE(doc.removeNode(compare));
    const PasteResult pasted = paste(doc, list, {6, 2});
    ASSERT_EQ(pasted.created.size(), 3u);
    const NodeData *copy = doc.node(pasted.created[0]);
    EXPECT_EQ(copy->kind, Kind::Compare);
    EXPECT_EQ(copy->cell, (Cell{6, 2}));
    EXPECT_EQ(doc.nodeValue(copy->id, "var1"), "$x$");
    EXPECT_EQ(copy->name.rfind("Compare No", 0), 0u); // a default name of its own
    // Branches linked in their copied order, at their copied distance.
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_EQ(doc.node(copy->children[0])->kind, Kind::BranchIfTrue);
    EXPECT_EQ(doc.node(copy->children[0])->cell, (Cell{7, 2}));
    EXPECT_EQ(doc.node(copy->children[1])->kind, Kind::BranchIfFalse);

    // Pasted where nodes are: the group goes whole below them, never between them, and
    // nothing already there moves.
    const NodeId occupant = doc.createNode({9, 9}, Kind::Hang);
    const NodeId lower = doc.createNode({11, 10}, Kind::Hang);
    const PasteResult again = paste(doc, list, {9, 9});
    EXPECT_EQ(doc.node(occupant)->cell, (Cell{9, 9}));
    EXPECT_EQ(doc.node(lower)->cell, (Cell{11, 10}));
    EXPECT_TRUE(again.moves.empty());
    ASSERT_EQ(again.created.size(), 3u);
    // At row 9 the compare would sit on a Hang, at row 10 its False branch on the other.
    EXPECT_EQ(doc.node(again.created[0])->cell, (Cell{11, 9}));
    EXPECT_EQ(doc.node(doc.node(again.created[0])->children[1])->cell, (Cell{12, 10}));
}

TEST_F(Edits, UndoDeleteBringsNodesBackWithTheirBranchesAndSaysWhatIsMissing)
{
    const std::vector<NodeId> branches = doc.node(compare)->children;
    for (const Removal &removal : planDeletion(doc, compare, {}))
        ASSERT_TRUE(doc.removeNode(removal.id, removal.mode));
    const UndoDeleteResult back = undoDelete(doc);
    EXPECT_EQ(back.restored, (std::vector<NodeId>{branches[0], branches[1], compare}));
    EXPECT_TRUE(back.messages.empty());
    EXPECT_EQ(doc.node(compare)->children, branches); // in their old order
    EXPECT_EQ(doc.node(compare)->parents, std::vector<NodeId>{wave});
    EXPECT_EQ(doc.node(compare)->cell, (Cell{2, 0}));
    EXPECT_TRUE(doc.undoList().empty());
    EXPECT_TRUE(undoDelete(doc).restored.empty()); // nothing left

    // A parent deleted meanwhile: the node comes back unlinked and says so.
    const NodeId hang = doc.createNode({6, 6}, Kind::Hang);
    doc.linkUnchecked(wave, hang); // wave now has two children: fine for this test
    ASSERT_TRUE(doc.removeNode(hang, RemoveMode::KeepForUndo));
    ASSERT_TRUE(doc.removeNode(wave));
    const UndoDeleteResult orphan = undoDelete(doc);
    EXPECT_EQ(orphan.restored, std::vector<NodeId>{hang});
    EXPECT_EQ(orphan.messages, std::vector<std::string_view>{Msg::ParentsNotFound});

    // An entry asking for more branches than the list holds stops at the list's start.
    const NodeId menu = doc.createNode({8, 8}, Kind::UserInput);
    doc.setSavedCounts(menu, 9, 0);
    ASSERT_TRUE(doc.removeNode(menu, RemoveMode::KeepForUndo));
    EXPECT_EQ(undoDelete(doc).restored, std::vector<NodeId>{menu});
}

TEST_F(Edits, ACopiedChainPastesAsAChainFromTheCopyListAndTheClipboardXml)
{
    // Wave -> Compare, whose True branch leads on to Wait -> Hang: copied together, every
    // link among them comes back between the pasted nodes.
    const NodeId trueBranch = doc.node(compare)->children[0];
    const NodeId after = doc.addNode({9, 0}, Kind::Wait);
    ASSERT_TRUE(doc.linkUnchecked(trueBranch, after));
    const NodeId hang = doc.addNode({10, 0}, Kind::Hang);
    ASSERT_TRUE(doc.linkUnchecked(after, hang));
    std::vector<ClipRecord> list;
    for (const auto &group : copyGroups(doc, NoNode, {wave, compare, after, hang}))
        list.insert(list.end(), group.begin(), group.end());
    // Another designer reads the XML: the same records, so the same chain.
    const std::optional<std::vector<ClipRecord>> fromXml =
        ClipNodes::decode(ClipNodes::encode(list, doc.catalogue()), doc.catalogue());
    ASSERT_TRUE(fromXml.has_value());
    int row = 20;
    for (const std::vector<ClipRecord> &records : {list, *fromXml}) {
        SCOPED_TRACE(row);
        const PasteResult pasted = paste(doc, records, {row, 0});
        row += 20;
        ASSERT_EQ(pasted.created.size(), 6u);
        auto pastedOfKind = [&](NodeKind kind) {
            for (NodeId id : pasted.created)
                if (doc.node(id)->kind == kind)
                    return id;
            return NoNode;
        };
        const NodeId newWave = pastedOfKind(Kind::PlayWave);
        const NodeId newCompare = pastedOfKind(Kind::Compare);
        const NodeId newWait = pastedOfKind(Kind::Wait);
        const NodeId newHang = pastedOfKind(Kind::Hang);
        EXPECT_EQ(doc.node(newWave)->children, std::vector<NodeId>{newCompare});
        const NodeId newTrue = doc.node(newCompare)->children[0];
        EXPECT_EQ(doc.node(newTrue)->children, std::vector<NodeId>{newWait});
        EXPECT_EQ(doc.node(newWait)->children, std::vector<NodeId>{newHang});
        EXPECT_TRUE(doc.node(newWave)->parents.empty()); // the start was not copied
    }
    EXPECT_EQ(doc.node(hang)->parents, std::vector<NodeId>{after});
    // The block has no room for them: its records carry none.
    const std::optional<std::vector<ClipRecord>> decoded =
        ClipBlock::decode(ClipBlock::encode({list}, doc.catalogue()), doc.catalogue());
    ASSERT_TRUE(decoded.has_value());
    for (const ClipRecord &record : *decoded)
        EXPECT_TRUE(record.linkedChildren.empty());
}
