#include "document/clip_nodes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace vocara {

namespace {

constexpr const char *Root = "VocaraNodes";
constexpr const char *NodeTag = "Node";
constexpr const char *ValueTag = "Value";
constexpr const char *LinkTag = "Link";
constexpr const char *Version = "1";

std::optional<long long> number(const tinyxml2::XMLElement &element, const char *name)
{
    const char *text = element.Attribute(name);
    if (!text)
        return std::nullopt;
    long long value = 0;
    const char *end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

int clampedInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A node with built-in branches pastes the records right before it as its branches: they
// must be branch nodes, which have none of their own.
bool branchesBefore(const std::vector<ClipRecord> &records, size_t index)
{
    const ClipRecord &record = records[index];
    if (!hasBuiltInChildren(record.kind))
        return true;
    const size_t branches = record.kind == Kind::UserInput ? size_t(record.branchCount) : 2;
    if (branches > index)
        return false;
    return std::all_of(records.begin() + long(index - branches), records.begin() + long(index),
                       [](const ClipRecord &branch) { return isBranchKind(branch.kind); });
}

std::optional<ClipRecord> readRecord(const tinyxml2::XMLElement &node,
                                     const KindCatalogue &catalogue, size_t count)
{
    const std::optional<long long> kind = number(node, "kind");
    const std::optional<long long> branches = number(node, "branches");
    const std::optional<long long> parents = number(node, "parents");
    const std::optional<long long> row = number(node, "row");
    const std::optional<long long> column = number(node, "column");
    if (!kind || !branches || !parents || !row || !column || *kind < 0 || *kind > INT_MAX ||
        !isPasteableKind(static_cast<NodeKind>(*kind)) || *branches < 0 || *branches > INT_MAX)
        return std::nullopt;
    ClipRecord record;
    record.kind = static_cast<NodeKind>(*kind);
    record.imageClass = isBranchKind(record.kind) ? BranchImageClass : ActionImageClass;
    record.branchCount = static_cast<int>(*branches);
    record.parentCount = std::max(clampedInt(*parents), 0);
    record.cell = clampToGrid({clampedInt(*row), clampedInt(*column)});
    if (const char *name = node.Attribute("name"))
        record.name = name;
    const size_t maxValues = size_t(std::max(catalogue.propertyCount(record.kind), 0));
    for (const tinyxml2::XMLElement *child = node.FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), ValueTag) == 0) {
            const char *text = child->Attribute("text");
            if (!text || record.values.size() == maxValues)
                return std::nullopt;
            record.values.emplace_back(text);
        } else if (std::strcmp(child->Name(), LinkTag) == 0) {
            const std::optional<long long> to = number(*child, "to");
            if (!to || *to < 0 || static_cast<unsigned long long>(*to) >= count)
                return std::nullopt;
            record.linkedChildren.push_back(static_cast<size_t>(*to));
        } else {
            return std::nullopt;
        }
    }
    return record;
}

// Control characters go as character references: a parser would otherwise turn line ends
// into spaces or one another.
void attribute(std::string &xml, const char *name, std::string_view value)
{
    xml += ' ';
    xml += name;
    xml += "=\"";
    for (const char c : value) {
        switch (c) {
        case '&':
            xml += "&amp;";
            break;
        case '<':
            xml += "&lt;";
            break;
        case '>':
            xml += "&gt;";
            break;
        case '"':
            xml += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                xml += "&#" + std::to_string(int(c)) + ";";
            else
                xml += c;
        }
    }
    xml += '"';
}

} // namespace

std::string ClipNodes::encode(const std::vector<ClipRecord> &records,
                              const KindCatalogue &catalogue)
{
    std::string xml = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<" + Root +
                      " version=\"" + Version + "\">\n";
    for (const ClipRecord &record : records) {
        xml += std::string("<") + NodeTag;
        attribute(xml, "kind", std::to_string(record.kind));
        attribute(xml, "image", std::to_string(record.imageClass));
        attribute(xml, "branches", std::to_string(record.branchCount));
        attribute(xml, "parents", std::to_string(record.parentCount));
        attribute(xml, "row", std::to_string(record.cell.row));
        attribute(xml, "column", std::to_string(record.cell.column));
        attribute(xml, "name", record.name);
        xml += ">";
        const size_t values = std::min(record.values.size(),
                                       size_t(std::max(catalogue.propertyCount(record.kind), 0)));
        for (size_t i = 0; i < values; ++i) {
            xml += std::string("<") + ValueTag;
            attribute(xml, "text", record.values[i]);
            xml += "/>";
        }
        for (size_t child : record.linkedChildren) {
            xml += std::string("<") + LinkTag;
            attribute(xml, "to", std::to_string(child));
            xml += "/>";
        }
        xml += std::string("</") + NodeTag + ">\n";
    }
    return xml + "</" + Root + ">\n";
}

std::optional<std::vector<ClipRecord>> ClipNodes::decode(std::string_view text,
                                                         const KindCatalogue &catalogue)
{
    if (text.empty() || text.size() > MaxBytes)
        return std::nullopt;
    // Whitespace inside values is theirs to keep.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return std::nullopt;
    const tinyxml2::XMLElement *root = document.RootElement();
    if (!root || std::strcmp(root->Name(), Root) != 0 || !root->Attribute("version", Version))
        return std::nullopt;
    size_t count = 0;
    for (const tinyxml2::XMLElement *node = root->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        if (std::strcmp(node->Name(), NodeTag) != 0 || ++count > MaxRecords)
            return std::nullopt;
    }
    std::vector<ClipRecord> records;
    records.reserve(count);
    for (const tinyxml2::XMLElement *node = root->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        std::optional<ClipRecord> record = readRecord(*node, catalogue, count);
        if (!record)
            return std::nullopt;
        records.push_back(std::move(*record));
        if (!branchesBefore(records, records.size() - 1))
            return std::nullopt;
    }
    return records;
}

} // namespace vocara
