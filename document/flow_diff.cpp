// Comparing two flows: which node is which, and what changed between them.
#include "document/flow_diff.h"
#include "document/flow_diff_parts.h"

#include "document/kind_catalogue.h"
#include "document/node_kind.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace vocara {

namespace DiffParts {

std::string inQuotes(std::string_view text)
{
    // Quoted and escaped as JSON quotes text: a value's line breaks stay on its line.
    return jsonText(text);
}

std::string cellText(Cell cell)
{
    return "(" + std::to_string(cell.row) + "," + std::to_string(cell.column) + ")";
}

std::string modeWord(DocumentMode mode)
{
    return std::string(mode == DocumentMode::Asterisk ? DiffText::Asterisk : DiffText::Flow);
}

std::string dialectWord(DialplanDialect dialect)
{
    return std::string(dialect == DialplanDialect::Modern ? DiffText::Modern : DiffText::Classic);
}

std::string propertyKey(const CVocaraDoc &doc, NodeKind kind, int slot)
{
    if (const PropertyDescriptor *property = doc.catalogue().property(kind, slot)) {
        if (!property->key.empty())
            return std::string(property->key);
        if (!property->label.empty())
            return std::string(property->label);
    }
    return std::string(DiffText::Value) + " " + std::to_string(slot);
}

std::vector<KeyedValue> keyedValues(const CVocaraDoc &doc, const NodeData &node)
{
    std::vector<KeyedValue> values;
    const int named = doc.catalogue().propertyCount(node.kind);
    for (size_t slot = 0; slot < node.values.size(); ++slot) {
        const int index = static_cast<int>(slot);
        if (index >= named && node.values[slot].empty())
            continue;
        values.push_back({propertyKey(doc, node.kind, index), index, node.values[slot]});
    }
    return values;
}

bool isCrossLink(const CVocaraDoc &doc, NodeId parent, NodeId child)
{
    const NodeData *node = doc.node(child);
    if (!node || node->parents.empty())
        return false;
    const size_t primary = node->primaryParent >= 0 ? static_cast<size_t>(node->primaryParent) : 0;
    return primary < node->parents.size() && node->parents[primary] != parent;
}

std::string settingValue(const DialplanSettings &settings, const SettingField &field)
{
    if (field.text)
        return settings.*field.text;
    return settings.*field.flag ? "1" : "0";
}

} // namespace DiffParts

namespace {

using namespace DiffParts;

bool isAsterisk(const CVocaraDoc &doc)
{
    return doc.mode() == DocumentMode::Asterisk;
}

bool contains(const std::vector<NodeId> &ids, NodeId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A key standing for one node among many, and whether more than one node has it.
template<typename Key>
class UniqueKeys
{
public:
    void add(const Key &key, NodeId id)
    {
        const auto [it, added] = m_ids.try_emplace(key, id);
        if (!added)
            it->second = NoNode;
    }
    NodeId find(const Key &key) const
    {
        const auto it = m_ids.find(key);
        return it == m_ids.end() ? NoNode : it->second;
    }

private:
    std::unordered_map<Key, NodeId> m_ids;
};

std::uint64_t kindAndCell(const NodeData &node)
{
    return std::uint64_t(static_cast<std::uint32_t>(node.kind)) << 42 |
           std::uint64_t(static_cast<std::uint32_t>(node.cell.row)) << 21 |
           static_cast<std::uint32_t>(node.cell.column);
}

// Only for a node that holds some value: nodes without any are alike, not the same.
std::string kindAndValues(const NodeData &node)
{
    if (std::all_of(node.values.begin(), node.values.end(),
                    [](const std::string &value) { return value.empty(); }))
        return {};
    std::string key = std::to_string(static_cast<int>(node.kind));
    for (const std::string &value : node.values) {
        key += '\x1f';
        key += value;
    }
    return key;
}

void addLinkChanges(const CVocaraDoc &before, const CVocaraDoc &after, const FlowMatch &match,
                    NodeId a, NodeId b, std::vector<FlowChange> &changes)
{
    const NodeData &nb = *after.node(b);
    const NodeData *na = a == NoNode ? nullptr : before.node(a);
    auto link = [&](ChangeKind kind, NodeId childBefore, NodeId childAfter,
                    const std::string &child, bool cross) {
        FlowChange change;
        change.kind = kind;
        change.before = a;
        change.after = b;
        change.node = nb.name;
        change.nodeKind = nb.kind;
        change.childBefore = childBefore;
        change.childAfter = childAfter;
        change.item = child;
        change.crossLink = cross;
        changes.push_back(std::move(change));
    };
    for (NodeId childAfter : nb.children) {
        const NodeId childBefore = match.before(childAfter);
        if (na && childBefore != NoNode && contains(na->children, childBefore))
            continue;
        link(ChangeKind::LinkAdded, childBefore, childAfter, after.node(childAfter)->name,
             isCrossLink(after, b, childAfter));
    }
    if (!na)
        return;
    for (NodeId childBefore : na->children) {
        const NodeId childAfter = match.after(childBefore);
        if (childAfter == NoNode)
            continue; // gone with its node
        if (contains(nb.children, childAfter))
            continue;
        link(ChangeKind::LinkRemoved, childBefore, childAfter, before.node(childBefore)->name,
             isCrossLink(before, a, childBefore));
    }
    std::vector<NodeId> oldOrder, newOrder;
    for (NodeId childBefore : na->children) {
        const NodeId childAfter = match.after(childBefore);
        if (childAfter != NoNode && contains(nb.children, childAfter))
            oldOrder.push_back(childAfter);
    }
    for (NodeId childAfter : nb.children) {
        if (contains(oldOrder, childAfter))
            newOrder.push_back(childAfter);
    }
    if (oldOrder != newOrder) {
        FlowChange change;
        change.kind = ChangeKind::LinksReordered;
        change.before = a;
        change.after = b;
        change.node = nb.name;
        change.nodeKind = nb.kind;
        for (size_t i = 0; i < oldOrder.size(); ++i) {
            change.oldValue += (i ? ", " : "") + inQuotes(after.node(oldOrder[i])->name);
            change.newValue += (i ? ", " : "") + inQuotes(after.node(newOrder[i])->name);
        }
        changes.push_back(std::move(change));
    }
}

void addNodeChanges(const CVocaraDoc &before, const CVocaraDoc &after, NodeId a, NodeId b,
                    std::vector<FlowChange> &changes)
{
    const NodeData &nb = *after.node(b);
    FlowChange base;
    base.before = a;
    base.after = b;
    base.node = nb.name;
    base.nodeKind = nb.kind;
    base.to = nb.cell;
    if (a == NoNode) {
        FlowChange added = base;
        added.kind = ChangeKind::NodeAdded;
        changes.push_back(std::move(added));
        return;
    }
    const NodeData &na = *before.node(a);
    base.from = na.cell;
    if (na.name != nb.name) {
        FlowChange renamed = base;
        renamed.kind = ChangeKind::NodeRenamed;
        renamed.oldValue = na.name;
        renamed.newValue = nb.name;
        changes.push_back(std::move(renamed));
    }
    if (na.cell != nb.cell) {
        FlowChange moved = base;
        moved.kind = ChangeKind::NodeMoved;
        changes.push_back(std::move(moved));
    }
    // By the keys each flow's kinds give their values: a dialplan's flow and a flow file lay
    // some kinds out differently. Keys only one side's kind has are left out when the flows
    // are of different modes.
    const std::vector<KeyedValue> old = keyedValues(before, na);
    const std::vector<KeyedValue> now = keyedValues(after, nb);
    const bool sameMode = isAsterisk(before) == isAsterisk(after);
    auto find = [](const std::vector<KeyedValue> &values, const std::string &key) {
        return std::find_if(values.begin(), values.end(),
                            [&](const KeyedValue &v) { return v.key == key; });
    };
    auto changed = [&](const std::string &key, int slot, std::string_view was,
                       std::string_view is) {
        FlowChange change = base;
        change.kind = ChangeKind::PropertyChanged;
        change.property = slot;
        change.item = key;
        change.oldValue = was;
        change.newValue = is;
        changes.push_back(std::move(change));
    };
    for (const KeyedValue &value : now) {
        const auto it = find(old, value.key);
        if (it == old.end() ? sameMode && !value.value.empty() : it->value != value.value)
            changed(value.key, value.slot, it == old.end() ? "" : it->value, value.value);
    }
    for (const KeyedValue &value : old) {
        if (sameMode && !value.value.empty() && find(now, value.key) == now.end())
            changed(value.key, -1, value.value, "");
    }
}

void addVariableChanges(const CVocaraDoc &before, const CVocaraDoc &after,
                        std::vector<FlowChange> &changes)
{
    std::unordered_map<std::string_view, const Variable *> old;
    for (const Variable &variable : before.variables().items())
        old.emplace(variable.name, &variable);
    std::unordered_set<std::string_view> seen;
    for (const Variable &variable : after.variables().items()) {
        seen.insert(variable.name);
        FlowChange change;
        change.item = variable.name;
        const auto it = old.find(variable.name);
        if (it == old.end()) {
            change.kind = ChangeKind::VariableAdded;
            change.newValue = variable.defaultValue;
            change.oldValue = variable.description; // shown with it
            changes.push_back(std::move(change));
            continue;
        }
        change.kind = ChangeKind::VariableChanged;
        if (it->second->defaultValue != variable.defaultValue) {
            FlowChange value = change;
            value.property = 0;
            value.oldValue = it->second->defaultValue;
            value.newValue = variable.defaultValue;
            changes.push_back(std::move(value));
        }
        if (it->second->description != variable.description) {
            change.property = 1;
            change.oldValue = it->second->description;
            change.newValue = variable.description;
            changes.push_back(std::move(change));
        }
    }
    for (const Variable &variable : before.variables().items()) {
        if (seen.contains(variable.name))
            continue;
        FlowChange change;
        change.kind = ChangeKind::VariableRemoved;
        change.item = variable.name;
        change.oldValue = variable.defaultValue;
        changes.push_back(std::move(change));
    }
}

void addSettingAndFileChanges(const CVocaraDoc &before, const CVocaraDoc &after,
                              std::vector<FlowChange> &changes)
{
    for (const SettingField &field : SettingFields) {
        const std::string old = settingValue(before.dialplanSettings(), field);
        const std::string now = settingValue(after.dialplanSettings(), field);
        if (old == now)
            continue;
        FlowChange change;
        change.kind = ChangeKind::SettingChanged;
        change.item = field.name;
        change.oldValue = old;
        change.newValue = now;
        changes.push_back(std::move(change));
    }
    const std::vector<std::string> &oldFiles = before.attachedFiles();
    const std::vector<std::string> &newFiles = after.attachedFiles();
    for (const std::string &file : newFiles) {
        if (std::find(oldFiles.begin(), oldFiles.end(), file) == oldFiles.end()) {
            FlowChange change;
            change.kind = ChangeKind::FileAdded;
            change.item = file;
            changes.push_back(std::move(change));
        }
    }
    for (const std::string &file : oldFiles) {
        if (std::find(newFiles.begin(), newFiles.end(), file) == newFiles.end()) {
            FlowChange change;
            change.kind = ChangeKind::FileRemoved;
            change.item = file;
            changes.push_back(std::move(change));
        }
    }
}

// Each node's place in the flow: depth first from the start along the links in their order,
// then from each node without parents in grid order, then from each one not reached yet (loops
// that nothing leads into). A save writes the nodes in this order and a reading places them in
// the order it meets them, so it stays the same across a save and a reopening, whatever order
// the nodes were first placed in.
std::vector<std::uint32_t> flowRanks(const CVocaraDoc &doc, const std::vector<NodeId> &gridOrder)
{
    constexpr std::uint32_t Unranked = UINT32_MAX;
    std::vector<std::uint32_t> rank(doc.idBound(), Unranked);
    std::uint32_t next = 0;
    std::vector<std::pair<NodeId, size_t>> path;
    auto walkFrom = [&](NodeId root) {
        if (root == NoNode || rank[root] != Unranked)
            return;
        rank[root] = next++;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            auto &[id, child] = path.back();
            const std::vector<NodeId> &children = doc.node(id)->children;
            if (child == children.size()) {
                path.pop_back();
                continue;
            }
            const NodeId below = children[child++];
            if (rank[below] == Unranked) {
                rank[below] = next++;
                path.emplace_back(below, 0);
            }
        }
    };
    walkFrom(doc.startNode());
    for (NodeId id : gridOrder) {
        if (doc.node(id)->parents.empty())
            walkFrom(id);
    }
    for (NodeId id : gridOrder)
        walkFrom(id);
    return rank;
}

} // namespace

FlowMatch matchNodes(const CVocaraDoc &before, const CVocaraDoc &after)
{
    FlowMatch match;
    match.afterOf.assign(before.idBound(), NoNode);
    match.beforeOf.assign(after.idBound(), NoNode);
    auto pair = [&](NodeId a, NodeId b) {
        match.afterOf[a] = b;
        match.beforeOf[b] = a;
    };
    if (before.startNode() != NoNode && after.startNode() != NoNode)
        pair(before.startNode(), after.startNode());
    const std::vector<NodeId> oldNodes = before.nodesInGridOrder();
    const std::vector<NodeId> newNodes = after.nodesInGridOrder();

    // By name, where the name is one node's on both sides.
    std::unordered_map<std::string_view, NodeId> byName;
    byName.reserve(oldNodes.size());
    for (NodeId a : oldNodes) {
        const NodeData &node = *before.node(a);
        if (match.afterOf[a] == NoNode && before.nameUseCount(node) == 1)
            byName.emplace(node.name, a);
    }
    for (NodeId b : newNodes) {
        const NodeData &node = *after.node(b);
        if (match.beforeOf[b] != NoNode || after.nameUseCount(node) != 1)
            continue;
        const auto it = byName.find(node.name);
        if (it != byName.end() && before.node(it->second)->kind == node.kind &&
            match.afterOf[it->second] == NoNode)
            pair(it->second, b);
    }

    // Of the rest, by a key that one node has on each side (an empty key matches nothing).
    auto matchBy = [&](auto keyOf) {
        using Key = decltype(keyOf(std::declval<const NodeData &>()));
        UniqueKeys<Key> old, now;
        for (NodeId a : oldNodes) {
            if (match.afterOf[a] == NoNode)
                old.add(keyOf(*before.node(a)), a);
        }
        for (NodeId b : newNodes) {
            if (match.beforeOf[b] == NoNode)
                now.add(keyOf(*after.node(b)), b);
        }
        for (NodeId b : newNodes) {
            if (match.beforeOf[b] != NoNode)
                continue;
            const auto key = keyOf(*after.node(b));
            if (key == Key{})
                continue;
            const NodeId a = old.find(key);
            if (a != NoNode && now.find(key) == b)
                pair(a, b);
        }
    };
    matchBy(kindAndCell);
    matchBy(kindAndValues);

    // Nodes of one kind stacked on one cell (as a damaged file leaves them), named alike or
    // not at all: in their order in the flow, which a save and a reopening keep (the order
    // they were placed in on the cell is the order a file listed them, which a save changes).
    std::unordered_map<std::uint64_t, std::vector<NodeId>> stacked;
    for (NodeId a : oldNodes) {
        if (match.afterOf[a] == NoNode)
            stacked[kindAndCell(*before.node(a))].push_back(a);
    }
    if (stacked.empty())
        return match;
    std::unordered_map<std::uint64_t, std::vector<NodeId>> stackedAfter;
    for (NodeId b : newNodes) {
        if (match.beforeOf[b] != NoNode)
            continue;
        const std::uint64_t key = kindAndCell(*after.node(b));
        if (stacked.count(key))
            stackedAfter[key].push_back(b);
    }
    const std::vector<std::uint32_t> oldRank = flowRanks(before, oldNodes);
    const std::vector<std::uint32_t> newRank = flowRanks(after, newNodes);
    for (auto &[key, bs] : stackedAfter) {
        std::vector<NodeId> &as = stacked[key];
        std::stable_sort(as.begin(), as.end(),
                         [&](NodeId x, NodeId y) { return oldRank[x] < oldRank[y]; });
        std::stable_sort(bs.begin(), bs.end(),
                         [&](NodeId x, NodeId y) { return newRank[x] < newRank[y]; });
        for (size_t i = 0; i < std::min(as.size(), bs.size()); ++i)
            pair(as[i], bs[i]);
    }
    return match;
}

bool setDialplanSetting(DialplanSettings &settings, std::string_view name, const std::string &value)
{
    for (const SettingField &field : SettingFields) {
        if (field.name != name)
            continue;
        if (field.text)
            settings.*field.text = value;
        else
            settings.*field.flag = value == "1";
        return true;
    }
    return false;
}

std::vector<FlowChange> compareFlows(const CVocaraDoc &before, const CVocaraDoc &after)
{
    return compareFlows(before, after, matchNodes(before, after));
}

std::vector<FlowChange> compareFlows(const CVocaraDoc &before, const CVocaraDoc &after,
                                     const FlowMatch &match)
{
    std::vector<FlowChange> changes;
    if ((before.mode() == DocumentMode::Asterisk) != (after.mode() == DocumentMode::Asterisk)) {
        FlowChange change;
        change.kind = ChangeKind::Mode;
        change.oldValue = modeWord(before.mode());
        change.newValue = modeWord(after.mode());
        changes.push_back(std::move(change));
    }
    if (before.dialplanSettings().Dialect != after.dialplanSettings().Dialect) {
        FlowChange change;
        change.kind = ChangeKind::Dialect;
        change.oldValue = dialectWord(before.dialplanSettings().Dialect);
        change.newValue = dialectWord(after.dialplanSettings().Dialect);
        changes.push_back(std::move(change));
    }
    for (NodeId b : after.nodesInGridOrder()) {
        const NodeId a = match.before(b);
        addNodeChanges(before, after, a, b, changes);
        addLinkChanges(before, after, match, a, b, changes);
    }
    for (NodeId a : before.nodesInGridOrder()) {
        if (match.after(a) != NoNode)
            continue;
        const NodeData &node = *before.node(a);
        FlowChange change;
        change.kind = ChangeKind::NodeRemoved;
        change.before = a;
        change.node = node.name;
        change.nodeKind = node.kind;
        change.from = node.cell;
        changes.push_back(std::move(change));
    }
    addVariableChanges(before, after, changes);
    addSettingAndFileChanges(before, after, changes);
    return changes;
}

FlowComparison compareForCanvas(const CVocaraDoc &before, const CVocaraDoc &after)
{
    FlowComparison comparison;
    comparison.changes = compareFlows(before, after);
    for (const FlowChange &c : comparison.changes) {
        switch (c.kind) {
        case ChangeKind::NodeAdded:
            comparison.marks[c.after] |= FlowComparison::Added;
            break;
        case ChangeKind::NodeMoved:
            comparison.marks[c.after] |= FlowComparison::Moved;
            break;
        case ChangeKind::NodeRenamed:
        case ChangeKind::PropertyChanged:
        case ChangeKind::LinkAdded:
        case ChangeKind::LinkRemoved:
        case ChangeKind::LinksReordered:
            if (c.after != NoNode && !(comparison.marks[c.after] & FlowComparison::Added))
                comparison.marks[c.after] |= FlowComparison::Changed;
            break;
        case ChangeKind::NodeRemoved:
            comparison.ghosts.emplace(FlowComparison::cellKey(c.from),
                                      FlowComparison::Ghost{c.from, c.nodeKind, c.node});
            break;
        default:
            break;
        }
    }
    return comparison;
}

} // namespace vocara
