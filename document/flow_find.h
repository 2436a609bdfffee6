#pragma once

#include "document/node_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

class CVocaraDoc;

// What Find looks for: text in a node's name or in any of its property values, letters of
// either case alike; optionally only as a whole word, only in nodes of one kind.
struct FindQuery
{
    std::string text;
    bool wholeWord = false;
    std::optional<NodeKind> kind;
};

// Whether `text` holds `word` (letters of either case alike), as a whole word when asked: not
// run into letters, digits or '_' either side.
bool containsText(std::string_view text, std::string_view word, bool wholeWord);
bool nodeMatches(const NodeData &node, const FindQuery &query);

// The nodes that match, in grid order (column by column, top to bottom); none for no text.
std::vector<NodeId> findNodes(const CVocaraDoc &doc, const FindQuery &query);

// Go to Node: the names holding `typed`, those starting with it first, at most `limit`, each
// group in grid order; and the node of a name.
std::vector<std::string> namesLike(const CVocaraDoc &doc, std::string_view typed, size_t limit);
NodeId nodeNamed(const CVocaraDoc &doc, std::string_view name);

} // namespace vocara
