#include "document/node_labels.h"

#include "document/node_kind.h"
#include "document/vocara_doc.h"

#include <cctype>
#include <string_view>

namespace vocara::Canvas {

namespace {

// The digits at the start of `text`, taken off it; false when there are none.
bool takeNumber(std::string_view &text)
{
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    text.remove_prefix(digits);
    return digits > 0;
}

bool takePrefix(std::string_view &text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

bool hasPlacedName(const NodeData &node)
{
    std::string_view name = node.name;
    if (!takePrefix(name, elementName(node.kind)) || !takePrefix(name, " No") || !takeNumber(name))
        return false;
    return name.empty() || (takePrefix(name, " S ") && takeNumber(name) && name.empty());
}

std::string nodeLabel(const NodeData &node)
{
    if (node.kind < Kind::BranchIf0 || node.kind > Kind::BranchIfHash)
        return node.name;
    const int key = node.kind - Kind::BranchIf0;
    std::string label(1, key == 10 ? '*' : key == 11 ? '#' : static_cast<char>('0' + key));
    if (!hasPlacedName(node))
        label += "  " + node.name;
    return label;
}

Rect labelBand(const CVocaraDoc &doc, Cell cell)
{
    const Rect box = nodeBox(cell);
    const int left = cell.column * CellSize;
    // From the box's bottom edge to the top of the next row's box.
    Rect band{left + 1, box.bottom, left + CellSize - 1, box.top + CellSize};
    const bool freeLeft = cell.column > 0 && doc.nodeAt({cell.row, cell.column - 1}) == NoNode;
    const bool freeRight = doc.nodeAt({cell.row, cell.column + 1}) == NoNode;
    if (freeLeft && freeRight) {
        band.left -= CellSize;
        band.right += CellSize;
    }
    return band;
}

} // namespace vocara::Canvas
