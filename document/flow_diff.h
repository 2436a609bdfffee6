#pragma once

#include "document/dialplan_settings.h"
#include "document/node_data.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocara {

class CVocaraDoc;

// Which node of one flow is which node of another. Names are unique in a valid flow, so nodes
// are matched by name and kind first; of those left, a node whose name changed is matched by
// kind and cell, and then by kind and every property value (renamed and moved at once).
struct FlowMatch
{
    std::vector<NodeId> afterOf;  // by the older flow's node id: its node in the newer
    std::vector<NodeId> beforeOf; // by the newer flow's node id: its node in the older

    NodeId after(NodeId before) const { return before < afterOf.size() ? afterOf[before] : NoNode; }
    NodeId before(NodeId after) const { return after < beforeOf.size() ? beforeOf[after] : NoNode; }
};
FlowMatch matchNodes(const CVocaraDoc &before, const CVocaraDoc &after);

enum class ChangeKind {
    Mode,
    Dialect,
    NodeAdded,
    NodeRemoved,
    NodeRenamed,
    NodeMoved,
    PropertyChanged,
    LinkAdded,
    LinkRemoved,
    LinksReordered,
    VariableAdded,
    VariableRemoved,
    VariableChanged,
    SettingChanged,
    FileAdded,
    FileRemoved,
};

// One difference between two flows.
struct FlowChange
{
    ChangeKind kind = ChangeKind::NodeAdded;
    NodeId before = NoNode; // the node in the older flow (a link's parent)
    NodeId after = NoNode;  // and in the newer
    std::string node;       // its name, the newer one where it has both
    NodeKind nodeKind = Kind::Start;
    Cell from; // where it was (removed, moved)
    Cell to;   // where it is (added, moved)
    // The property's key, the variable's or setting's name, the file, a link's child.
    std::string item;
    NodeId childBefore = NoNode; // a link's child, in the older flow
    NodeId childAfter = NoNode;  // and in the newer
    int property = -1;           // the property's value slot
    bool crossLink = false;      // a link that is not the child's place in the tree
    std::string oldValue;
    std::string newValue;
};

// Every difference, in a stable order: mode and dialect, then the newer flow's nodes in grid
// order (each with its renaming, move, values and links), the nodes gone in the older flow's
// grid order, then variables, dialplan settings and attached files.
std::vector<FlowChange> compareFlows(const CVocaraDoc &before, const CVocaraDoc &after,
                                     const FlowMatch &match);
std::vector<FlowChange> compareFlows(const CVocaraDoc &before, const CVocaraDoc &after);

// Sets a dialplan setting by the name a change gives it; false for a name it does not know.
bool setDialplanSetting(DialplanSettings &settings, std::string_view name,
                        const std::string &value);

// What a comparison marks on the newer flow's canvas: each node added, moved or changed (renamed,
// a value, its links), the nodes gone as ghosts at their old cells, and every change.
struct FlowComparison
{
    enum Mark : std::uint8_t { Added = 1, Moved = 2, Changed = 4 };
    struct Ghost
    {
        Cell cell;
        NodeKind kind = Kind::Start;
        std::string name;
    };
    std::vector<FlowChange> changes;
    std::unordered_map<NodeId, std::uint8_t> marks;  // by the newer flow's node
    std::unordered_map<std::uint64_t, Ghost> ghosts; // by cellKey of where they were

    static std::uint64_t cellKey(Cell cell)
    {
        return std::uint64_t(std::uint32_t(cell.row)) << 32 | std::uint32_t(cell.column);
    }
    std::uint8_t markOf(NodeId id) const
    {
        const auto it = marks.find(id);
        return it == marks.end() ? 0 : it->second;
    }
    const Ghost *ghostAt(Cell cell) const
    {
        const auto it = ghosts.find(cellKey(cell));
        return it == ghosts.end() ? nullptr : &it->second;
    }
    // The changes of one node of the newer flow, a line each.
    std::vector<std::string> linesOf(NodeId id) const;
};
FlowComparison compareForCanvas(const CVocaraDoc &before, const CVocaraDoc &after);

// A change as one readable line, and as one JSON object.
std::string describeChange(const FlowChange &change);
std::string changeJson(const FlowChange &change);

// The flow as stable, line-oriented text, for reading its history in git: settings, then the
// nodes by name (each with its kind, cell, values and links), variables and files. A move
// changes one line, an edit the lines it touched.
void showFlow(const CVocaraDoc &doc, const std::function<void(std::string_view line)> &line);

} // namespace vocara
