#include "document/canvas_edits.h"

#include "document/messages.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace vocara::CanvasEdits {

namespace {

void planOne(const CVocaraDoc &doc, NodeId id, RemoveMode mode, std::vector<Removal> &plan)
{
    const NodeData *node = doc.node(id);
    if (hasBuiltInChildren(node->kind)) {
        for (NodeId child : node->children)
            plan.push_back({child, RemoveMode::KeepForUndo, false});
    }
    plan.push_back({id, mode, node->kind == Kind::UserInput});
}

} // namespace

std::vector<Removal> planDeletion(const CVocaraDoc &doc, NodeId selected,
                                  const std::vector<NodeId> &multiSelection)
{
    std::vector<Removal> plan;
    if (multiSelection.size() < 2) {
        const NodeData *node = doc.node(selected);
        if (!node || selected == doc.startNode())
            return plan;
        if (isBranchKind(node->kind) && !node->parents.empty())
            return plan;
        planOne(doc, selected, RemoveMode::KeepForUndo, plan);
        return plan;
    }
    bool first = true;
    for (NodeId id : multiSelection) {
        if (id == doc.startNode())
            break;
        const NodeData *node = doc.node(id);
        // Taken away already, as a branch of an earlier node of the group.
        if (!node ||
            std::any_of(plan.begin(), plan.end(), [id](const Removal &r) { return r.id == id; }))
            continue;
        if (isBranchKind(node->kind) && !node->parents.empty())
            continue;
        planOne(doc, id, first ? RemoveMode::KeepForUndo : RemoveMode::KeepForUndoInGroup, plan);
        first = false;
    }
    return plan;
}

bool moveAllowed(const CVocaraDoc &doc, NodeId id, Cell to)
{
    const NodeData *node = doc.node(id);
    if (!node || id == doc.startNode() || to.row < 0 || to.column < 0 || to == Cell{0, 0} ||
        to == node->cell)
        return false;
    const NodeData *parent = node->parents.empty() ? nullptr : doc.node(node->parents.front());
    return !parent || parent->cell != to;
}

bool linkDeletable(const CVocaraDoc &doc, NodeId parent)
{
    const NodeData *node = doc.node(parent);
    return node && !node->children.empty() && !hasBuiltInChildren(node->kind);
}

ContextMenuState contextMenuState(const CVocaraDoc &doc, NodeId selected, size_t multiCount,
                                  NodeId underPointer)
{
    ContextMenuState state;
    const NodeData *node = doc.node(underPointer);
    state.createLink = doc.exists(selected) && multiCount < 2;
    if (node) {
        state.deleteLink =
            multiCount < 2 && !node->children.empty() && !hasBuiltInChildren(node->kind);
        state.selectLink = multiCount < 2 && !node->children.empty();
        state.copyCutDelete = node->kind <= Kind::LastAction;
    }
    return state;
}

std::vector<std::pair<NodeId, Cell>>
groupMoveTargets(const CVocaraDoc &doc, std::vector<NodeId> selection, NodeId dragged, Cell release)
{
    std::vector<std::pair<NodeId, Cell>> targets;
    const NodeData *anchor = doc.node(dragged);
    if (!anchor)
        return targets;
    std::erase(selection, dragged);
    selection.push_back(dragged);
    const int rows = release.row - anchor->cell.row;
    const int columns = release.column - anchor->cell.column;
    // Taken from the end of the list to its start.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        const NodeData *node = doc.node(*it);
        if (!node || *it == doc.startNode())
            continue;
        targets.push_back({*it, Cell{std::max(node->cell.row + rows, 0),
                                     std::max(node->cell.column + columns, 0)}});
    }
    return targets;
}

std::vector<std::pair<NodeId, Cell>> withBranchRows(const CVocaraDoc &doc,
                                                    std::vector<std::pair<NodeId, Cell>> moves)
{
    const size_t asked = moves.size();
    std::optional<Cell> offset;
    bool oneOffset = true;
    for (size_t i = 0; i < asked; ++i) {
        const auto [id, to] = moves[i];
        const NodeData *node = doc.node(id);
        if (!node || !moveAllowed(doc, id, to))
            continue;
        const Cell by{to.row - node->cell.row, to.column - node->cell.column};
        oneOffset = oneOffset && (!offset || *offset == by);
        offset = by;
        if (!hasBuiltInChildren(node->kind))
            continue;
        for (NodeId child : node->children) {
            const NodeData *branch = doc.node(child);
            const bool listed = std::any_of(moves.begin(), moves.end(),
                                            [&](const auto &move) { return move.first == child; });
            if (branch && !listed)
                moves.push_back(
                    {child, Cell{branch->cell.row + by.row, branch->cell.column + by.column}});
        }
    }
    if (moves.size() == asked || !offset || !oneOffset)
        return moves;
    // Farthest along the way they go first: each lands where one of them has just left.
    const Cell by = *offset;
    auto along = [&](const std::pair<NodeId, Cell> &move) {
        const Cell at = doc.node(move.first)->cell;
        return long(at.row) * by.row + long(at.column) * by.column;
    };
    std::stable_sort(moves.begin(), moves.end(),
                     [&](const auto &a, const auto &b) { return along(a) > along(b); });
    return moves;
}

namespace {

ClipRecord recordOf(const NodeData &node)
{
    ClipRecord record;
    record.kind = node.kind;
    record.imageClass = node.imageClass;
    record.branchCount = node.kind == Kind::UserInput ? static_cast<int>(node.children.size())
                                                      : node.savedChildCount;
    record.parentCount = static_cast<int>(node.parents.size());
    record.cell = node.cell;
    record.name = node.name;
    // Every slot, the password's included: the copy list has no size limit.
    record.values = node.values;
    return record;
}

} // namespace

std::vector<std::vector<ClipRecord>> copyGroups(const CVocaraDoc &doc, NodeId selected,
                                                const std::vector<NodeId> &multiSelection)
{
    std::vector<std::vector<ClipRecord>> groups;
    std::vector<NodeId> copied; // the node of each record, in the records' order
    auto copyOne = [&](const NodeData &node) {
        std::vector<ClipRecord> group;
        if (hasBuiltInChildren(node.kind)) {
            for (NodeId child : node.children) {
                if (const NodeData *branch = doc.node(child)) {
                    group.push_back(recordOf(*branch));
                    copied.push_back(child);
                }
            }
        }
        group.push_back(recordOf(node));
        copied.push_back(node.id);
        groups.push_back(std::move(group));
    };
    if (multiSelection.size() < 2) {
        const NodeData *node = doc.node(selected);
        if (node && selected != doc.startNode())
            copyOne(*node);
        return groups;
    }
    for (NodeId id : multiSelection) {
        if (id == doc.startNode())
            break;
        const NodeData *node = doc.node(id);
        if (node && node->kind <= Kind::LastAction)
            copyOne(*node);
    }
    // The links between copied nodes (other than to built-in branches, which paste makes
    // again): a copied chain pastes as a chain.
    std::unordered_map<NodeId, size_t> place;
    for (size_t i = 0; i < copied.size(); ++i)
        place.emplace(copied[i], i);
    size_t at = 0;
    for (std::vector<ClipRecord> &group : groups) {
        for (ClipRecord &record : group) {
            const NodeData *node = doc.node(copied[at++]);
            if (!node || hasBuiltInChildren(node->kind))
                continue;
            for (NodeId child : node->children) {
                if (const auto found = place.find(child); found != place.end())
                    record.linkedChildren.push_back(found->second);
            }
        }
    }
    return groups;
}

PasteResult paste(CVocaraDoc &doc, const std::vector<ClipRecord> &records, Cell at)
{
    PasteResult result;
    std::vector<Cell> cells = pasteCells(records, at);
    // The group goes whole to free cells: as far down from the paste point as it takes for
    // none of its cells to be taken, so that it never interleaves with the nodes there.
    auto fits = [&](int shift) {
        for (const Cell &cell : cells) {
            if (cell.row + shift > MaxGridCoordinate ||
                doc.nodeAt({cell.row + shift, cell.column}) != NoNode)
                return false;
        }
        return true;
    };
    int shift = 0;
    while (shift < MaxGridCoordinate && !fits(shift))
        ++shift;
    if (shift < MaxGridCoordinate) {
        for (Cell &cell : cells)
            cell.row += shift;
    }
    long next = static_cast<long>(records.size()) - 1; // taken from the end
    std::vector<NodeId> made(records.size(), NoNode);
    std::function<NodeId()> pasteNext = [&]() -> NodeId {
        const size_t index = static_cast<size_t>(next--);
        const ClipRecord &record = records[index];
        for (const CVocaraDoc::NodeMove &move : doc.makeRoomAt(cells[index]))
            result.moves.push_back(move);
        const NodeId id = doc.createNode(cells[index], record.kind);
        made[index] = id;
        if (id == NoNode)
            return NoNode;
        result.created.push_back(id);
        const size_t count = std::min(record.values.size(), doc.node(id)->values.size());
        for (size_t i = 0; i < count; ++i)
            doc.setNodeValue(id, static_cast<int>(i), record.values[i]);
        doc.setSavedCounts(id, record.branchCount, doc.node(id)->savedParentCount);
        if (!hasBuiltInChildren(record.kind))
            return id;
        const long branches = record.kind == Kind::UserInput ? record.branchCount : 2;
        std::vector<NodeId> children;
        for (long b = 0; b < branches && next >= 0; ++b)
            children.push_back(pasteNext());
        // Copied ahead of their node in their order: linked in that order again.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (*it != NoNode)
                doc.linkUnchecked(id, *it);
        }
        return id;
    };
    while (next >= 0)
        pasteNext();
    // The copied links between them, in their order, with the linking rules of a user's link.
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t child : records[i].linkedChildren) {
            if (child < made.size() && made[i] != NoNode && made[child] != NoNode &&
                doc.checkLink(made[i], made[child]).linked())
                doc.linkUnchecked(made[i], made[child]);
        }
    }
    return result;
}

UndoDeleteResult undoDelete(CVocaraDoc &doc)
{
    UndoDeleteResult result;
    std::vector<RemovedNode> entries;
    // Which entries come back: the last, then as many before it as it asks for.
    std::function<void()> take = [&] {
        std::optional<RemovedNode> entry = doc.takeLastRemoved();
        if (!entry)
            return; // the start of the list: nothing more to bring back
        const RemovedNode node = *entry;
        entries.push_back(std::move(*entry));
        long more = 0;
        if (hasBuiltInChildren(node.kind))
            more = node.kind == Kind::UserInput ? node.savedChildCount : 2;
        for (long i = 0; i < more; ++i)
            take();
        if (node.inGroup)
            take();
    };
    take();
    // Back in the order they were deleted: branches before their node, each link restored in
    // the order it had.
    result.taken.assign(entries.rbegin(), entries.rend());
    for (const RemovedNode &entry : result.taken) {
        const NodeId id = doc.recreateRemoved(entry);
        if (id != NoNode)
            result.restored.push_back(id);
    }
    bool childMissing = false;
    bool parentMissing = false;
    for (const RemovedNode &entry : result.taken) {
        if (!doc.exists(entry.id))
            continue;
        for (NodeId child : entry.children) {
            if (!doc.exists(child))
                childMissing = true;
            else
                doc.linkUnchecked(entry.id, child);
        }
        for (NodeId parent : entry.parents) {
            if (!doc.exists(parent) && parent != doc.startNode())
                parentMissing = parentMissing || entry.kind <= Kind::LastAction;
            else
                doc.linkUnchecked(parent, entry.id);
        }
    }
    if (childMissing)
        result.messages.push_back(Msg::ChildrenNotFound);
    if (parentMissing)
        result.messages.push_back(Msg::ParentsNotFound);
    return result;
}

MovePlan planMove(CVocaraDoc &doc, const std::vector<std::pair<NodeId, Cell>> &wanted)
{
    MovePlan plan;
    for (const auto &[id, to] : wanted) {
        if (!moveAllowed(doc, id, to))
            continue;
        // Room first (the occupants go down a row), then the node itself.
        for (const CVocaraDoc::NodeMove &pushed : doc.makeRoomAt(to))
            plan.steps.push_back(pushed);
        const Cell from = doc.node(id)->cell;
        const std::uint64_t place = doc.sequenceOf(id);
        if (doc.moveNode(id, to))
            plan.steps.push_back({id, from, to, place, doc.sequenceOf(id)});
    }
    return plan;
}

void MovePlan::revert(CVocaraDoc &doc) const
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        doc.moveNode(it->id, it->from, it->fromSequence);
}

void MovePlan::replay(CVocaraDoc &doc) const
{
    // The same moves to the same places in the grid order.
    for (const CVocaraDoc::NodeMove &step : steps)
        doc.moveNode(step.id, step.to, step.toSequence);
}

} // namespace vocara::CanvasEdits
