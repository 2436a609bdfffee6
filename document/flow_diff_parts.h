#pragma once

// What the comparison of flows and its text share: the words of its lines, and how a node's
// values, links and the flow's settings are named. Only for flow_diff*.cpp.
#include "document/dialplan_settings.h"
#include "document/document_observer.h"
#include "document/node_data.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

class CVocaraDoc;

namespace DiffParts {

// The words of the comparison's lines.
namespace DiffText {
inline constexpr std::string_view Mode = "mode";
inline constexpr std::string_view Dialect = "dialect";
inline constexpr std::string_view Flow = "flow";
inline constexpr std::string_view Asterisk = "asterisk";
inline constexpr std::string_view Classic = "classic";
inline constexpr std::string_view Modern = "modern";
inline constexpr std::string_view Node = "node";
inline constexpr std::string_view At = "at";
inline constexpr std::string_view Renamed = "renamed";
inline constexpr std::string_view To = "to";
inline constexpr std::string_view Moved = "moved";
inline constexpr std::string_view From = "from";
inline constexpr std::string_view Link = "link";
inline constexpr std::string_view CrossLink = "cross link";
inline constexpr std::string_view LinksOf = "links of";
inline constexpr std::string_view Reordered = "reordered:";
inline constexpr std::string_view VariableWord = "variable";
inline constexpr std::string_view Default = "default";
inline constexpr std::string_view Description = "description";
inline constexpr std::string_view Setting = "setting";
inline constexpr std::string_view File = "file";
inline constexpr std::string_view Value = "value";
} // namespace DiffText

// What a JSON change's "change" says.
inline constexpr std::array<std::string_view, 16> KindWords = {
    "mode",           "dialect",          "node-added",       "node-removed",    "node-renamed",
    "node-moved",     "property-changed", "link-added",       "link-removed",    "links-reordered",
    "variable-added", "variable-removed", "variable-changed", "setting-changed", "file-added",
    "file-removed",
};

std::string inQuotes(std::string_view text);
std::string cellText(Cell cell);
std::string modeWord(DocumentMode mode);
std::string dialectWord(DialplanDialect dialect);
// The key a file writes the property under, or "value N" for a slot the kind does not name.
std::string propertyKey(const CVocaraDoc &doc, NodeKind kind, int slot);

struct KeyedValue
{
    std::string key;
    int slot = -1;
    std::string_view value;
};
// The node's values under their keys, in the kind's order; a slot past the kind's own
// properties only when it holds something.
std::vector<KeyedValue> keyedValues(const CVocaraDoc &doc, const NodeData &node);

// Whether the link is not the child's place in the tree but a link across to it. A child whose
// place was never settled (a flow being built) has it under its first parent.
bool isCrossLink(const CVocaraDoc &doc, NodeId parent, NodeId child);

struct SettingField
{
    std::string_view name;
    std::string DialplanSettings::*text = nullptr;
    bool DialplanSettings::*flag = nullptr;
};
inline constexpr std::array<SettingField, 10> SettingFields = {{
    {"SoundFilePath", &DialplanSettings::SoundFilePath, nullptr},
    {"RecordedPath", &DialplanSettings::RecordedPath, nullptr},
    {"TTSFilesPath", &DialplanSettings::TTSFilesPath, nullptr},
    {"ContextDest", &DialplanSettings::ContextDest, nullptr},
    {"AllowIVRMonitor", nullptr, &DialplanSettings::AllowIVRMonitor},
    {"AllowIVRCallTracking", nullptr, &DialplanSettings::AllowIVRCallTracking},
    {"CheckServerSave", nullptr, &DialplanSettings::CheckServerSave},
    {"ServerIP", &DialplanSettings::ServerIP, nullptr},
    {"ServerPort", &DialplanSettings::ServerPort, nullptr},
    {"ServerPath", &DialplanSettings::ServerPath, nullptr},
}};
std::string settingValue(const DialplanSettings &settings, const SettingField &field);

} // namespace DiffParts
} // namespace vocara
