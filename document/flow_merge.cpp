// A three-way merge of flows: what the other side changed since the common flow, made in ours
// where it does not collide with what ours changed.
#include "document/flow_merge.h"

#include "document/flow_diff.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <map>
#include <set>

namespace vocara {

namespace {

// The words of the conflict lines.
namespace MergeText {
constexpr std::string_view Ours = "ours";
constexpr std::string_view Theirs = "theirs";
constexpr std::string_view Removed = "removed";
constexpr std::string_view Changed = "changed";
constexpr std::string_view RemovedOnOneSide = "removed on one side and changed on the other";
constexpr std::string_view CellTaken = "placed on a cell the other side filled";
constexpr std::string_view NameTaken = "added on both sides as different nodes";
constexpr std::string_view Renamed = "renamed on both sides";
constexpr std::string_view Moved = "moved on both sides";
constexpr std::string_view Variable = "variable";
constexpr std::string_view Setting = "setting";
} // namespace MergeText

std::string quote(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string both(std::string_view ours, std::string_view theirs)
{
    return std::string(MergeText::Ours) + " " + quote(ours) + ", " +
           std::string(MergeText::Theirs) + " " + quote(theirs);
}

std::string cellWords(Cell cell)
{
    return "(" + std::to_string(cell.row) + "," + std::to_string(cell.column) + ")";
}

// What ours changed since the base, by base node.
struct OursChanged
{
    std::set<NodeId> touched; // renamed, moved, a value or a link changed
    std::map<NodeId, std::string> renamed;
    std::map<NodeId, Cell> moved;
    std::map<std::pair<NodeId, std::string>, std::string> values; // by property key
    std::map<std::pair<std::string, int>, std::string> variables; // field 0 value, 1 description
    std::set<std::string> variablesGone;
    std::map<std::string, std::string> settings;
    bool mode = false;
    bool dialect = false;

    explicit OursChanged(const std::vector<FlowChange> &changes)
    {
        for (const FlowChange &c : changes) {
            switch (c.kind) {
            case ChangeKind::NodeRenamed:
                renamed[c.before] = c.newValue;
                touched.insert(c.before);
                break;
            case ChangeKind::NodeMoved:
                moved[c.before] = c.to;
                touched.insert(c.before);
                break;
            case ChangeKind::PropertyChanged:
                values[{c.before, c.item}] = c.newValue;
                touched.insert(c.before);
                break;
            case ChangeKind::LinkAdded:
            case ChangeKind::LinkRemoved:
            case ChangeKind::LinksReordered:
                if (c.before != NoNode)
                    touched.insert(c.before);
                break;
            case ChangeKind::VariableAdded:
                variables[{c.item, 0}] = c.newValue;
                variables[{c.item, 1}] = c.oldValue;
                break;
            case ChangeKind::VariableChanged:
                variables[{c.item, c.property}] = c.newValue;
                break;
            case ChangeKind::VariableRemoved:
                variablesGone.insert(c.item);
                break;
            case ChangeKind::SettingChanged:
                settings[c.item] = c.newValue;
                break;
            case ChangeKind::Mode:
                mode = true;
                break;
            case ChangeKind::Dialect:
                dialect = true;
                break;
            default:
                break;
            }
        }
    }
};

class Merger
{
public:
    Merger(const CVocaraDoc &base, CVocaraDoc &ours, const CVocaraDoc &theirs)
        : m_base(base)
        , m_ours(ours)
        , m_theirs(theirs)
        , m_oursMatch(matchNodes(base, ours))
        , m_theirsMatch(matchNodes(base, theirs))
        , m_oursChanged(compareFlows(base, ours, m_oursMatch))
        , m_theirChanges(compareFlows(base, theirs, m_theirsMatch))
    {
        // Theirs' nodes as ours: through the base, or made below.
        m_inOurs.assign(theirs.idBound(), NoNode);
        for (NodeId t = 0; t < theirs.idBound(); ++t) {
            const NodeId b = m_theirsMatch.before(t);
            if (b != NoNode)
                m_inOurs[t] = m_oursMatch.after(b);
        }
    }

    MergeReport run()
    {
        // Nodes first, so that links find both ends; removals last, so that nothing they take
        // with them is needed.
        for (const FlowChange &c : m_theirChanges) {
            if (c.kind == ChangeKind::NodeAdded)
                addNode(c);
        }
        for (const FlowChange &c : m_theirChanges) {
            if (c.kind == ChangeKind::NodeRenamed || c.kind == ChangeKind::NodeMoved ||
                c.kind == ChangeKind::PropertyChanged)
                changeNode(c);
        }
        for (const FlowChange &c : m_theirChanges) {
            if (c.kind == ChangeKind::LinkRemoved)
                removeLink(c);
        }
        for (const FlowChange &c : m_theirChanges) {
            if (c.kind == ChangeKind::LinkAdded)
                addLink(c);
        }
        for (const FlowChange &c : m_theirChanges) {
            if (c.kind == ChangeKind::NodeRemoved)
                removeNode(c);
        }
        for (const FlowChange &c : m_theirChanges)
            changeFlow(c);
        return std::move(m_report);
    }

private:
    void conflict(std::string text, NodeId node = NoNode)
    {
        m_report.conflicts.push_back({std::move(text), node});
    }
    void applied() { ++m_report.applied; }

    void addNode(const FlowChange &c)
    {
        const NodeData &node = *m_theirs.node(c.after);
        if (const NodeId there = m_ours.nodeAt(node.cell); there != NoNode) {
            const NodeData &other = *m_ours.node(there);
            if (other.kind == node.kind && other.name == node.name && other.values == node.values) {
                m_inOurs[c.after] = there; // the same node made on both sides
                return;
            }
            conflict(quote(node.name) + " " + std::string(MergeText::CellTaken) + " " +
                         cellWords(node.cell) + ": " + both(other.name, node.name),
                     there);
            return;
        }
        if (m_ours.isNameTaken(node.name)) {
            conflict(quote(node.name) + " " + std::string(MergeText::NameTaken));
            return;
        }
        const NodeId made = m_ours.createNode(node.cell, node.kind, node.name);
        if (made == NoNode)
            return;
        for (size_t slot = 0; slot < node.values.size(); ++slot)
            m_ours.setNodeValue(made, static_cast<int>(slot), node.values[slot]);
        m_inOurs[c.after] = made;
        applied();
    }

    // The node in ours a change of theirs to a base node is about; a conflict when ours
    // removed it.
    NodeId oursOf(const FlowChange &c)
    {
        const NodeId mine = m_oursMatch.after(c.before);
        if (mine == NoNode)
            conflict(quote(m_base.node(c.before)->name) + " " +
                     std::string(MergeText::RemovedOnOneSide) + ": " +
                     both(MergeText::Removed, MergeText::Changed));
        return mine;
    }

    void changeNode(const FlowChange &c)
    {
        const NodeId mine = oursOf(c);
        if (mine == NoNode)
            return;
        const std::string &name = m_ours.node(mine)->name;
        if (c.kind == ChangeKind::NodeRenamed) {
            const auto it = m_oursChanged.renamed.find(c.before);
            if (it != m_oursChanged.renamed.end()) {
                if (it->second != c.newValue)
                    conflict(quote(c.oldValue) + " " + std::string(MergeText::Renamed) + ": " +
                                 both(it->second, c.newValue),
                             mine);
                return;
            }
            if (m_ours.isNameTaken(c.newValue)) {
                conflict(quote(c.newValue) + " " + std::string(MergeText::NameTaken), mine);
                return;
            }
            m_ours.setNodeName(mine, c.newValue);
        } else if (c.kind == ChangeKind::NodeMoved) {
            const auto it = m_oursChanged.moved.find(c.before);
            if (it != m_oursChanged.moved.end()) {
                if (it->second != c.to)
                    conflict(quote(name) + " " + std::string(MergeText::Moved) + ": " +
                                 both(cellWords(it->second), cellWords(c.to)),
                             mine);
                return;
            }
            if (const NodeId there = m_ours.nodeAt(c.to); there != NoNode && there != mine) {
                conflict(quote(name) + " " + std::string(MergeText::CellTaken) + " " +
                             cellWords(c.to) + ": " + both(m_ours.node(there)->name, name),
                         mine);
                return;
            }
            m_ours.moveNode(mine, c.to);
        } else {
            const auto it = m_oursChanged.values.find({c.before, c.item});
            if (it != m_oursChanged.values.end()) {
                if (it->second != c.newValue)
                    conflict(quote(name) + " " + c.item + ": " + both(it->second, c.newValue),
                             mine);
                return;
            }
            // By key where the kind has one: ours may lay the kind out as the other mode does.
            if (!m_ours.setNodeValue(mine, std::string_view(c.item), c.newValue) && c.property >= 0)
                m_ours.setNodeValue(mine, c.property, c.newValue);
        }
        applied();
    }

    void removeLink(const FlowChange &c)
    {
        const NodeId parent = m_oursMatch.after(c.before);
        const NodeId child = m_oursMatch.after(c.childBefore);
        if (parent != NoNode && child != NoNode && m_ours.unlink(parent, child))
            applied();
    }

    void addLink(const FlowChange &c)
    {
        const NodeId parent = m_inOurs[c.after];
        const NodeId child = m_inOurs[c.childAfter];
        if (parent == NoNode || child == NoNode) {
            // An end ours removed is a conflict; one of theirs that could not be placed was one.
            const NodeId gone = parent == NoNode ? c.before : c.childBefore;
            if (gone != NoNode && m_oursMatch.after(gone) == NoNode)
                conflict(quote(m_base.node(gone)->name) + " " +
                         std::string(MergeText::RemovedOnOneSide) + ": " +
                         both(MergeText::Removed, MergeText::Changed));
            return;
        }
        const NodeData *from = m_ours.node(parent);
        if (std::find(from->children.begin(), from->children.end(), child) != from->children.end())
            return;
        // Among the parent's links, after the one theirs has before it: the order a call
        // takes them in. (Ours may still hold links that go later.)
        const std::vector<NodeId> &order = m_theirs.node(c.after)->children;
        const std::vector<NodeId> &mine = from->children;
        size_t at = 0;
        for (auto it = std::find(order.begin(), order.end(), c.childAfter); it != order.begin();) {
            --it;
            const auto there = std::find(mine.begin(), mine.end(), m_inOurs[*it]);
            if (m_inOurs[*it] != NoNode && there != mine.end()) {
                at = static_cast<size_t>(there - mine.begin()) + 1;
                break;
            }
        }
        if (m_ours.linkAt(parent, child, at, m_ours.node(child)->parents.size()))
            applied();
    }

    void removeNode(const FlowChange &c)
    {
        const NodeId mine = m_oursMatch.after(c.before);
        if (mine == NoNode)
            return; // removed on both sides
        if (m_oursChanged.touched.contains(c.before)) {
            conflict(quote(c.node) + " " + std::string(MergeText::RemovedOnOneSide) + ": " +
                         both(MergeText::Changed, MergeText::Removed),
                     mine);
            return;
        }
        if (m_ours.removeNode(mine, RemoveMode::Forget))
            applied();
    }

    void changeFlow(const FlowChange &c)
    {
        switch (c.kind) {
        case ChangeKind::VariableAdded:
        case ChangeKind::VariableChanged:
            changeVariable(c);
            break;
        case ChangeKind::VariableRemoved:
            if (m_oursChanged.variables.contains({c.item, 0}) ||
                m_oursChanged.variables.contains({c.item, 1}))
                conflict(std::string(MergeText::Variable) + " " + quote(c.item) + " " +
                         std::string(MergeText::RemovedOnOneSide) + ": " +
                         both(MergeText::Changed, MergeText::Removed));
            else if (m_ours.removeVariable(c.item))
                applied();
            break;
        case ChangeKind::SettingChanged:
            changeSetting(c);
            break;
        case ChangeKind::FileAdded:
        case ChangeKind::FileRemoved: {
            std::vector<std::string> files = m_ours.attachedFiles();
            const auto it = std::find(files.begin(), files.end(), c.item);
            if (c.kind == ChangeKind::FileAdded && it == files.end())
                files.push_back(c.item);
            else if (c.kind == ChangeKind::FileRemoved && it != files.end())
                files.erase(it);
            else
                break;
            m_ours.setAttachedFiles(std::move(files));
            applied();
            break;
        }
        case ChangeKind::Mode:
            if (m_oursChanged.mode)
                break; // both changed it from the base's: the same change
            m_ours.setMode(m_theirs.mode());
            applied();
            break;
        case ChangeKind::Dialect: {
            if (m_oursChanged.dialect)
                break;
            DialplanSettings settings = m_ours.dialplanSettings();
            settings.Dialect = m_theirs.dialplanSettings().Dialect;
            m_ours.setDialplanSettings(settings);
            applied();
            break;
        }
        default:
            break;
        }
    }

    void changeVariable(const FlowChange &c)
    {
        const Variable *theirs = nullptr;
        for (const Variable &v : m_theirs.variables().items())
            theirs = v.name == c.item ? &v : theirs;
        if (!theirs)
            return;
        if (m_oursChanged.variablesGone.contains(c.item)) {
            conflict(std::string(MergeText::Variable) + " " + quote(c.item) + " " +
                     std::string(MergeText::RemovedOnOneSide) + ": " +
                     both(MergeText::Removed, MergeText::Changed));
            return;
        }
        const Variable *mine = nullptr;
        for (const Variable &v : m_ours.variables().items())
            mine = v.name == c.item ? &v : mine;
        std::string value = mine ? mine->defaultValue : theirs->defaultValue;
        std::string description = mine ? mine->description : theirs->description;
        for (int field : {0, 1}) {
            if (c.kind == ChangeKind::VariableChanged && c.property != field)
                continue;
            const std::string &wanted = field == 0 ? theirs->defaultValue : theirs->description;
            std::string &kept = field == 0 ? value : description;
            const auto it = m_oursChanged.variables.find({c.item, field});
            if (it != m_oursChanged.variables.end() && it->second != wanted) {
                conflict(std::string(MergeText::Variable) + " " + quote(c.item) + ": " +
                         both(it->second, wanted));
                continue;
            }
            kept = wanted;
        }
        if (!mine || mine->defaultValue != value || mine->description != description) {
            m_ours.addOrUpdateVariable(c.item, value, description);
            applied();
        }
    }

    void changeSetting(const FlowChange &c)
    {
        const auto it = m_oursChanged.settings.find(c.item);
        if (it != m_oursChanged.settings.end()) {
            if (it->second != c.newValue)
                conflict(std::string(MergeText::Setting) + " " + c.item + ": " +
                         both(it->second, c.newValue));
            return;
        }
        DialplanSettings settings = m_ours.dialplanSettings();
        setDialplanSetting(settings, c.item, c.newValue);
        m_ours.setDialplanSettings(settings);
        applied();
    }

    const CVocaraDoc &m_base;
    CVocaraDoc &m_ours;
    const CVocaraDoc &m_theirs;
    FlowMatch m_oursMatch;
    FlowMatch m_theirsMatch;
    OursChanged m_oursChanged;
    std::vector<FlowChange> m_theirChanges;
    std::vector<NodeId> m_inOurs;
    MergeReport m_report;
};

} // namespace

MergeReport mergeFlows(const CVocaraDoc &base, CVocaraDoc &ours, const CVocaraDoc &theirs)
{
    return Merger(base, ours, theirs).run();
}

std::string mergeNote(const std::vector<MergeConflict> &conflicts)
{
    std::string note(MergeNoteMarker);
    for (const MergeConflict &c : conflicts)
        note += "\n " + c.text;
    return note + "\n";
}

} // namespace vocara
