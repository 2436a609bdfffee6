// The comparison as text: a change a line or a JSON object, and a flow as stable lines.
#include "document/flow_diff.h"
#include "document/flow_diff_parts.h"

#include "document/node_kind.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <tuple>

namespace vocara {

using namespace DiffParts;

std::vector<std::string> FlowComparison::linesOf(NodeId id) const
{
    std::vector<std::string> lines;
    for (const FlowChange &c : changes) {
        if (c.after == id && id != NoNode)
            lines.push_back(describeChange(c));
    }
    return lines;
}

std::string describeChange(const FlowChange &c)
{
    using namespace DiffText;
    const std::string name = inQuotes(c.node);
    const std::string kind(elementName(c.nodeKind));
    const std::string values = inQuotes(c.oldValue) + " -> " + inQuotes(c.newValue);
    const std::string link =
        std::string(c.crossLink ? CrossLink : Link) + " " + name + " -> " + inQuotes(c.item);
    switch (c.kind) {
    case ChangeKind::Mode:
        return std::string(Mode) + ": " + c.oldValue + " -> " + c.newValue;
    case ChangeKind::Dialect:
        return std::string(Dialect) + ": " + c.oldValue + " -> " + c.newValue;
    case ChangeKind::NodeAdded:
        return "+ " + std::string(Node) + " " + name + " " + kind + " " + std::string(At) + " " +
               cellText(c.to);
    case ChangeKind::NodeRemoved:
        return "- " + std::string(Node) + " " + name + " " + kind + " " + std::string(At) + " " +
               cellText(c.from);
    case ChangeKind::NodeRenamed:
        return "~ " + std::string(Renamed) + " " + inQuotes(c.oldValue) + " " + std::string(To) +
               " " + inQuotes(c.newValue);
    case ChangeKind::NodeMoved:
        return "~ " + std::string(Moved) + " " + name + " " + std::string(From) + " " +
               cellText(c.from) + " " + std::string(To) + " " + cellText(c.to);
    case ChangeKind::PropertyChanged:
        return "~ " + name + " " + c.item + ": " + values;
    case ChangeKind::LinkAdded:
        return "+ " + link;
    case ChangeKind::LinkRemoved:
        return "- " + link;
    case ChangeKind::LinksReordered:
        return "~ " + std::string(LinksOf) + " " + name + " " + std::string(Reordered) + " " +
               c.newValue;
    case ChangeKind::VariableAdded:
        return "+ " + std::string(VariableWord) + " " + inQuotes(c.item) + " = " +
               inQuotes(c.newValue) + (c.oldValue.empty() ? "" : " (" + inQuotes(c.oldValue) + ")");
    case ChangeKind::VariableRemoved:
        return "- " + std::string(VariableWord) + " " + inQuotes(c.item);
    case ChangeKind::VariableChanged:
        return "~ " + std::string(VariableWord) + " " + inQuotes(c.item) + " " +
               std::string(c.property == 0 ? Default : Description) + ": " + values;
    case ChangeKind::SettingChanged:
        return "~ " + std::string(Setting) + " " + c.item + ": " + values;
    case ChangeKind::FileAdded:
        return "+ " + std::string(File) + " " + inQuotes(c.item);
    case ChangeKind::FileRemoved:
        return "- " + std::string(File) + " " + inQuotes(c.item);
    }
    return {};
}

std::string changeJson(const FlowChange &c)
{
    std::string json = "{\"change\": " + jsonText(KindWords[static_cast<size_t>(c.kind)]);
    const bool onNode = c.kind >= ChangeKind::NodeAdded && c.kind <= ChangeKind::LinksReordered;
    if (onNode) {
        json +=
            ", \"node\": " + jsonText(c.node) + ", \"kind\": " + jsonText(elementName(c.nodeKind));
        if (c.kind != ChangeKind::NodeAdded)
            json += ", \"from\": [" + std::to_string(c.from.row) + ", " +
                    std::to_string(c.from.column) + "]";
        if (c.kind != ChangeKind::NodeRemoved)
            json +=
                ", \"to\": [" + std::to_string(c.to.row) + ", " + std::to_string(c.to.column) + "]";
    }
    if (!c.item.empty())
        json += std::string(c.kind == ChangeKind::LinkAdded || c.kind == ChangeKind::LinkRemoved
                                ? ", \"child\": "
                                : ", \"item\": ") +
                jsonText(c.item);
    if (c.kind == ChangeKind::LinkAdded || c.kind == ChangeKind::LinkRemoved)
        json += c.crossLink ? ", \"cross\": true" : ", \"cross\": false";
    if (c.kind == ChangeKind::VariableChanged)
        json +=
            ", \"field\": " + jsonText(c.property == 0 ? DiffText::Default : DiffText::Description);
    const bool hasValues =
        c.kind == ChangeKind::Mode || c.kind == ChangeKind::Dialect ||
        c.kind == ChangeKind::NodeRenamed || c.kind == ChangeKind::PropertyChanged ||
        c.kind == ChangeKind::LinksReordered || c.kind == ChangeKind::VariableChanged ||
        c.kind == ChangeKind::SettingChanged;
    if (hasValues)
        json += ", \"old\": " + jsonText(c.oldValue) + ", \"new\": " + jsonText(c.newValue);
    if (c.kind == ChangeKind::VariableAdded)
        json +=
            ", \"value\": " + jsonText(c.newValue) + ", \"description\": " + jsonText(c.oldValue);
    return json + "}";
}

void showFlow(const CVocaraDoc &doc, const std::function<void(std::string_view line)> &line)
{
    using namespace DiffText;
    std::string text = std::string(Flow) + " " + std::string(Mode) + " " + modeWord(doc.mode()) +
                       ", " + std::string(Dialect) + " " +
                       dialectWord(doc.dialplanSettings().Dialect);
    line(text);
    for (const SettingField &field : SettingFields)
        line(std::string(Setting) + " " + std::string(field.name) + " = " +
             inQuotes(settingValue(doc.dialplanSettings(), field)));
    for (const Variable &variable : doc.variables().items())
        line(std::string(VariableWord) + " " + inQuotes(variable.name) + " = " +
             inQuotes(variable.defaultValue) + " (" + inQuotes(variable.description) + ")");
    for (const std::string &file : doc.attachedFiles())
        line(std::string(File) + " " + inQuotes(file));
    // By name, so that a move or a new node changes only its own lines.
    std::vector<const NodeData *> nodes;
    nodes.reserve(doc.nodeCount());
    for (NodeId id : doc.nodesInGridOrder())
        nodes.push_back(doc.node(id));
    std::stable_sort(nodes.begin(), nodes.end(), [](const NodeData *a, const NodeData *b) {
        return std::tie(a->name, a->kind, a->cell) < std::tie(b->name, b->kind, b->cell);
    });
    for (const NodeData *node : nodes) {
        line(std::string(Node) + " " + inQuotes(node->name) + " " +
             std::string(elementName(node->kind)) + " " + std::string(At) + " " +
             cellText(node->cell));
        for (const KeyedValue &value : keyedValues(doc, *node))
            line("  " + value.key + " = " + inQuotes(value.value));
        for (NodeId child : node->children) {
            const bool cross = isCrossLink(doc, node->id, child);
            line("  " + std::string(cross ? "=> " : "-> ") + inQuotes(doc.node(child)->name));
        }
    }
}

} // namespace vocara
