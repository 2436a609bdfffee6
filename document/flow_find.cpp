#include "document/flow_find.h"

#include "document/vocara_doc.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vocara {

namespace {

// Letters of either case alike, by table: a find looks at every character of a large flow.
struct FoldTable
{
    std::array<unsigned char, 256> to{};
    constexpr FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            to[size_t(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
};
constexpr FoldTable Fold;

unsigned char folded(char c)
{
    return Fold.to[static_cast<unsigned char>(c)];
}

bool wordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool equalFolded(char a, char b)
{
    return folded(a) == folded(b);
}

} // namespace

bool containsText(std::string_view text, std::string_view word, bool wholeWord)
{
    if (word.empty() || word.size() > text.size())
        return false;
    const unsigned char first = folded(word.front());
    const size_t last = text.size() - word.size();
    for (size_t at = 0; at <= last; ++at) {
        if (folded(text[at]) != first)
            continue;
        size_t i = 1;
        while (i < word.size() && folded(text[at + i]) == folded(word[i]))
            ++i;
        if (i < word.size())
            continue;
        const size_t end = at + word.size();
        if (!wholeWord || ((at == 0 || !wordCharacter(text[at - 1])) &&
                           (end == text.size() || !wordCharacter(text[end]))))
            return true;
    }
    return false;
}

bool nodeMatches(const NodeData &node, const FindQuery &query)
{
    if (query.kind && node.kind != *query.kind)
        return false;
    if (containsText(node.name, query.text, query.wholeWord))
        return true;
    return std::any_of(node.values.begin(), node.values.end(), [&](const std::string &value) {
        return containsText(value, query.text, query.wholeWord);
    });
}

std::vector<NodeId> findNodes(const CVocaraDoc &doc, const FindQuery &query)
{
    std::vector<NodeId> found;
    if (query.text.empty())
        return found;
    for (NodeId id : doc.nodesInGridOrder()) {
        if (nodeMatches(*doc.node(id), query))
            found.push_back(id);
    }
    return found;
}

std::vector<std::string> namesLike(const CVocaraDoc &doc, std::string_view typed, size_t limit)
{
    std::vector<std::string> starting;
    std::vector<std::string> holding;
    if (typed.empty())
        return starting;
    for (NodeId id : doc.nodesInGridOrder()) {
        const std::string &name = doc.node(id)->name;
        const bool starts = name.size() >= typed.size() &&
                            std::equal(typed.begin(), typed.end(), name.begin(), equalFolded);
        if (starts && starting.size() < limit)
            starting.push_back(name);
        else if (!starts && holding.size() < limit && containsText(name, typed, false))
            holding.push_back(name);
        if (starting.size() >= limit)
            break;
    }
    for (std::string &name : holding) {
        if (starting.size() >= limit)
            break;
        starting.push_back(std::move(name));
    }
    return starting;
}

NodeId nodeNamed(const CVocaraDoc &doc, std::string_view name)
{
    for (NodeId id : doc.nodesInGridOrder()) {
        if (doc.node(id)->name == name)
            return id;
    }
    return NoNode;
}

} // namespace vocara
