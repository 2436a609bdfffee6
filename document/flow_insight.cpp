#include "document/flow_insight.h"
#include "document/flow_insight_analysis.h"

#include "document/messages.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vocara {

namespace insight {

namespace {

constexpr std::array<std::string_view, size_t(FindingKind::Count)> KindNames = {
    "unreachable",      "dead-end",
    "no-way-out",       "duplicate-key",
    "ignored-link",     "trap",
    "no-end",           "undeclared-variable",
    "variable-case",    "unused-variable",
    "unread-variable",  "missing-prompt",
    "unplayable-prompt"};
constexpr std::array<std::string_view, size_t(FindingKind::Count)> KindTitles = {
    "Unreachable nodes",          "Dead ends",
    "Inputs without a way out",   "Branches offered twice",
    "Links never followed",       "Loops that never wait",
    "No way to end the call",     "Variables not declared",
    "Variables in another case",  "Variables never used",
    "Variables never read",       "Missing prompts",
    "Prompts in the wrong format"};

bool isKeyBranch(NodeKind kind)
{
    return kind >= Kind::BranchIf0 && kind <= Kind::BranchIfHash;
}

// The branches a kind always needs: without one, the call ends when its result comes.
std::vector<NodeKind> neededBranches(const CVocaraDoc &doc, const NodeData &node)
{
    switch (node.kind) {
    case Kind::DbTransaction:
    case Kind::CSConnection:
    case Kind::REGEDIT:
    case Kind::ACCESSFILES:
        return {Kind::BranchIfSuccess, Kind::BranchIfFail};
    case Kind::Compare:
        return {Kind::BranchIfTrue, Kind::BranchIfFalse};
    case Kind::MultiDTMF:
        return {Kind::BranchIfSuccess};
    case Kind::UserInput:
        if (doc.nodeValue(node.id, "dtmf") == "1")
            return {Kind::BranchIfTimeOut, Kind::BranchIfError};
        return {};
    default:
        return {};
    }
}

} // namespace

std::string countOf(size_t count, std::string_view thing)
{
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// (A multi-digit entry's time-out branch is kept empty: the call is hung up there.)
bool endsCall(NodeKind kind)
{
    return kind == Kind::Hang || kind == Kind::Transfer || kind == Kind::TransferPBX ||
           kind == Kind::BranchIfTimeOutRead;
}

bool waitsForCaller(NodeKind kind)
{
    return kind == Kind::UserInput || kind == Kind::MultiDTMF || kind == Kind::Record;
}

bool isInput(NodeKind kind)
{
    return kind == Kind::UserInput || kind == Kind::MultiDTMF;
}

bool isIdentifier(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string branchLabel(NodeKind kind)
{
    return std::string(branchValue(kind));
}

bool Analysis::buildGraph()
{
    Graph &g = m_graph;
    g.ids = m_doc.nodesInGridOrder();
    const size_t n = g.ids.size();
    g.indexOf.assign(static_cast<size_t>(m_doc.idBound()) + 1, NoIndex);
    g.nodes.reserve(n);
    g.kinds.reserve(n);
    g.cells.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const NodeData *node = m_doc.node(g.ids[i]);
        g.indexOf[g.ids[i]] = static_cast<std::uint32_t>(i);
        g.nodes.push_back(node);
        g.kinds.push_back(node->kind);
        g.cells.push_back(node->cell);
    }
    m_duplicate.assign(n, false);
    g.parent.assign(n, NoIndex);
    g.first.reserve(n + 1);
    beginValues();
    // Each node's record once more: its links, and what its values say.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (cancelled(i))
            return false;
        g.first.push_back(static_cast<std::uint32_t>(g.targets.size()));
        const NodeData &node = *g.nodes[i];
        if (!node.parents.empty())
            g.parent[i] = g.index(node.parents.front());
        scanValues(i, node);
        if (node.children.empty())
            continue;
        if (node.kind == Kind::Hang) {
            add(FindingKind::IgnoredLink, Severity::Warning, i,
                Msg::fillIn(Text::IgnoredAfterHang, {countOf(node.children.size(), "link")}));
            continue;
        }
        const std::uint32_t head = g.index(node.children.front());
        if (head != NoIndex && isBranchKind(g.kinds[head])) {
            // A result picks the first branch of its label; the others are never looked at.
            std::uint64_t labels[2] = {0, 0};
            size_t skipped = 0;
            for (NodeId child : node.children) {
                const std::uint32_t at = g.index(child);
                if (at == NoIndex)
                    continue;
                const NodeKind kind = g.kinds[at];
                if (!isBranchKind(kind)) {
                    ++skipped;
                    continue;
                }
                std::uint64_t &word = labels[kind / 64];
                const std::uint64_t bit = std::uint64_t(1) << (kind % 64);
                if (word & bit) {
                    m_duplicate[at] = true;
                    continue;
                }
                word |= bit;
                g.targets.push_back(at);
            }
            if (skipped > 0)
                add(FindingKind::IgnoredLink, Severity::Warning, i,
                    Msg::fillIn(Text::IgnoredLinks, {std::to_string(node.children.size())}));
        } else {
            if (head != NoIndex)
                g.targets.push_back(head);
            if (node.children.size() > 1)
                add(FindingKind::IgnoredLink, Severity::Warning, i,
                    Msg::fillIn(Text::IgnoredLinks, {std::to_string(node.children.size())}));
        }
    }
    g.first.push_back(static_cast<std::uint32_t>(g.targets.size()));
    // Branches a kind needs and lacks (told if a call comes there).
    for (std::uint32_t i = 0; i < n; ++i) {
        const NodeKind kind = g.kinds[i];
        if (!hasBuiltInChildren(kind))
            continue;
        for (NodeKind needed : neededBranches(m_doc, *g.nodes[i])) {
            bool present = false;
            for (std::uint32_t e = g.first[i]; e < g.first[i + 1] && !present; ++e)
                present = g.kinds[g.targets[e]] == needed;
            if (!present)
                m_missing.emplace_back(i, needed);
        }
    }
    return true;
}

void Analysis::reach()
{
    m_reached.assign(m_graph.size(), false);
    const std::uint32_t start = m_graph.index(m_doc.startNode());
    if (start == NoIndex)
        return;
    std::vector<std::uint32_t> stack{start};
    m_reached[start] = true;
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        for (std::uint32_t e = m_graph.first[i]; e < m_graph.first[i + 1]; ++e) {
            const std::uint32_t t = m_graph.targets[e];
            if (!m_reached[t]) {
                m_reached[t] = true;
                stack.push_back(t);
            }
        }
    }
}

void Analysis::unreachable()
{
    // Each region no call reaches is told once, at its head: a node whose parents are all
    // reached (or that has none); what only the head leads to is counted with it. A region
    // that is a loop of its own has no such head: its first node in grid order stands for it.
    const Graph &g = m_graph;
    std::vector<bool> told(g.size(), false);
    std::vector<std::uint32_t> stack;
    auto claim = [&](std::uint32_t head) {
        size_t more = 0;
        told[head] = true;
        stack.assign(1, head);
        while (!stack.empty()) {
            const std::uint32_t i = stack.back();
            stack.pop_back();
            for (NodeId child : g.nodes[i]->children) {
                const std::uint32_t t = g.index(child);
                if (t != NoIndex && !m_reached[t] && !told[t]) {
                    told[t] = true;
                    ++more;
                    stack.push_back(t);
                }
            }
        }
        return more;
    };
    auto heads = [&](bool anyLeft) {
        for (std::uint32_t i = 0; i < g.size(); ++i) {
            if (m_reached[i] || told[i])
                continue;
            const bool head = anyLeft || std::all_of(g.nodes[i]->parents.begin(),
                                                     g.nodes[i]->parents.end(), [&](NodeId p) {
                                                         const std::uint32_t at = g.index(p);
                                                         return at == NoIndex || m_reached[at];
                                                     });
            if (!head)
                continue;
            const size_t more = claim(i);
            if (m_duplicate[i]) {
                add(FindingKind::DuplicateKey, Severity::Error, i,
                    Msg::fillIn(Text::DuplicateBranch, {branchLabel(g.kinds[i])}));
            } else {
                add(FindingKind::Unreachable, Severity::Warning, i,
                    more == 0 ? std::string(Text::Unreachable)
                              : Msg::fillIn(Text::UnreachableWithMore, {countOf(more, "node")}));
            }
        }
    };
    heads(false);
    heads(true);
}

void Analysis::deadEnds()
{
    const Graph &g = m_graph;
    for (const auto &[i, needed] : m_missing) {
        if (m_reached[i])
            add(isInput(g.kinds[i]) ? FindingKind::NoWayOut : FindingKind::DeadEnd,
                Severity::Warning, i,
                Msg::fillIn(isInput(g.kinds[i]) ? Text::MissingInputBranch : Text::MissingBranch,
                            {branchLabel(needed)}));
    }
    for (std::uint32_t i = 0; i < g.size(); ++i) {
        const NodeKind kind = g.kinds[i];
        if (!m_reached[i] || g.first[i] != g.first[i + 1] || endsCall(kind))
            continue;
        // Nothing follows this node.
        const std::uint32_t parent = isBranchKind(kind) ? g.parent[i] : NoIndex;
        const NodeKind parentKind = parent == NoIndex ? Kind::Start : g.kinds[parent];
        if (parent == NoIndex) {
            add(FindingKind::DeadEnd, Severity::Warning, i, std::string(Text::FallsOff));
        } else if (isInput(parentKind)) {
            add(FindingKind::NoWayOut, Severity::Warning, i,
                isKeyBranch(kind) ? Msg::fillIn(Text::EmptyKey, {branchLabel(kind)})
                                  : Msg::fillIn(Text::EmptyInputBranch, {branchLabel(kind)}));
        } else if (!((parentKind == Kind::Transfer || parentKind == Kind::TransferPBX) &&
                     kind == Kind::BranchIfSuccess)) {
            // (A transfer that succeeds has handed the call over.)
            add(FindingKind::DeadEnd, Severity::Warning, i,
                Msg::fillIn(Text::EmptyBranch, {branchLabel(kind)}));
        }
    }
}

void Analysis::loops()
{
    const Graph &g = m_graph;
    const std::uint32_t n = static_cast<std::uint32_t>(g.size());
    // Strongly connected parts of the reached flow (Tarjan's, with a stack of its own).
    std::vector<std::uint32_t> order(n, NoIndex), low(n, 0), part(n, NoIndex);
    std::vector<bool> onStack(n, false);
    std::vector<std::uint32_t> stack;
    struct Frame
    {
        std::uint32_t node;
        std::uint32_t edge;
    };
    std::vector<Frame> frames;
    std::uint32_t counter = 0;
    std::uint32_t parts = 0;
    std::vector<std::uint32_t> partSize;
    for (std::uint32_t root = 0; root < n; ++root) {
        if (!m_reached[root] || order[root] != NoIndex)
            continue;
        frames.push_back({root, g.first[root]});
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!frames.empty()) {
            Frame &f = frames.back();
            if (f.edge < g.first[f.node + 1]) {
                const std::uint32_t t = g.targets[f.edge++];
                if (order[t] == NoIndex) {
                    order[t] = low[t] = counter++;
                    stack.push_back(t);
                    onStack[t] = true;
                    frames.push_back({t, g.first[t]});
                } else if (onStack[t]) {
                    low[f.node] = std::min(low[f.node], order[t]);
                }
                continue;
            }
            const std::uint32_t v = f.node;
            frames.pop_back();
            if (!frames.empty())
                low[frames.back().node] = std::min(low[frames.back().node], low[v]);
            if (low[v] != order[v])
                continue;
            std::uint32_t size = 0;
            for (std::uint32_t w = NoIndex; w != v;) {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                part[w] = parts;
                ++size;
            }
            partSize.push_back(size);
            ++parts;
        }
        if (cancelled(root))
            return;
    }
    // What each part holds: a node that waits or ends, a way out, a loop at all.
    std::vector<bool> calm(parts, false), leaves(parts, false), loops(parts, false);
    std::vector<std::uint32_t> firstOf(parts, NoIndex);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (part[i] == NoIndex)
            continue;
        const std::uint32_t p = part[i];
        if (firstOf[p] == NoIndex)
            firstOf[p] = i;
        const NodeKind kind = g.kinds[i];
        if (waitsForCaller(kind) || endsCall(kind))
            calm[p] = true;
        if (g.first[i] == g.first[i + 1])
            leaves[p] = true; // the call ends there
        for (std::uint32_t e = g.first[i]; e < g.first[i + 1]; ++e) {
            if (part[g.targets[e]] != p)
                leaves[p] = true;
            else
                loops[p] = true;
        }
    }
    std::vector<bool> trapped(parts, false);
    for (std::uint32_t p = 0; p < parts; ++p) {
        if (loops[p] && !calm[p] && !leaves[p]) {
            trapped[p] = true;
            add(FindingKind::Trap, Severity::Error, firstOf[p],
                Msg::fillIn(Text::Trap, {countOf(partSize[p], "node")}));
        }
    }
    // Which nodes can come to an end of the call: back from the ends along the links.
    std::vector<std::uint32_t> predecessorsFirst(n + 1, 0), predecessors(g.targets.size());
    for (std::uint32_t t : g.targets)
        ++predecessorsFirst[t + 1];
    for (std::uint32_t i = 0; i < n; ++i)
        predecessorsFirst[i + 1] += predecessorsFirst[i];
    std::vector<std::uint32_t> fill(predecessorsFirst.begin(), predecessorsFirst.end() - 1);
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t e = g.first[i]; e < g.first[i + 1]; ++e)
            predecessors[fill[g.targets[e]]++] = i;
    std::vector<bool> canEnd(n, false);
    stack.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (m_reached[i] && (endsCall(g.kinds[i]) || g.first[i] == g.first[i + 1])) {
            canEnd[i] = true;
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        for (std::uint32_t e = predecessorsFirst[i]; e < predecessorsFirst[i + 1]; ++e) {
            const std::uint32_t p = predecessors[e];
            if (m_reached[p] && !canEnd[p]) {
                canEnd[p] = true;
                stack.push_back(p);
            }
        }
    }
    // A call that cannot end has come into a loop it cannot leave: told once a loop, at its
    // first node, unless it is a trap (said already).
    for (std::uint32_t p = 0; p < parts; ++p) {
        if (loops[p] && !trapped[p] && !canEnd[firstOf[p]])
            add(FindingKind::NoEnd, Severity::Warning, firstOf[p], std::string(Text::NoEnd));
    }
}

void Analysis::sortFindings()
{
    // By kind, then the grid's order (a finding's node index, flow-wide ones first). Most
    // kinds are found in that order already: gathered kind by kind, each sorted only if not.
    std::array<std::vector<Finding>, size_t(FindingKind::Count)> byKind;
    for (Finding &f : m_found)
        byKind[size_t(f.kind)].push_back(std::move(f));
    auto place = [&](const Finding &f) {
        const std::uint32_t at = m_graph.index(f.node);
        return at == NoIndex ? -1 : std::int64_t(at);
    };
    auto before = [&](const Finding &a, const Finding &b) {
        return place(a) < place(b);
    };
    m_result.findings.reserve(m_found.size());
    for (std::vector<Finding> &kind : byKind) {
        if (!std::is_sorted(kind.begin(), kind.end(), before))
            std::stable_sort(kind.begin(), kind.end(), before);
        std::move(kind.begin(), kind.end(), std::back_inserter(m_result.findings));
    }
}

FlowInsight Analysis::run()
{
    if (!buildGraph()) {
        m_result.cancelled = true;
        return std::move(m_result);
    }
    reach();
    unreachable();
    deadEnds();
    loops();
    endValues();
    deployNeeds();
    if (m_options.cancel && m_options.cancel->load()) {
        m_result.cancelled = true;
        return std::move(m_result);
    }
    sortFindings();
    return std::move(m_result);
}

} // namespace insight

std::string_view severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

std::string_view findingKindName(FindingKind kind)
{
    return insight::KindNames.at(static_cast<size_t>(kind));
}

std::string_view findingKindTitle(FindingKind kind)
{
    return insight::KindTitles.at(static_cast<size_t>(kind));
}

size_t FlowInsight::count(Severity severity) const
{
    return static_cast<size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [&](const Finding &f) { return f.severity == severity; }));
}

std::vector<std::string> referencedVariables(std::string_view value)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = value.find('$', at)) != std::string_view::npos) {
        const size_t next = value.find('$', at + 1);
        const size_t paren = value.find('(', at + 1);
        if (paren != std::string_view::npos && (next == std::string_view::npos || paren < next)) {
            at = paren + 1; // a function: its argument and what follows are read on
            continue;
        }
        if (next == std::string_view::npos)
            break;
        const std::string_view word = value.substr(at + 1, next - at - 1);
        if (insight::isIdentifier(word) && !equalsIgnoringCase(word, "CID") &&
            !equalsIgnoringCase(word, "DATENOW") && !equalsIgnoringCase(word, "TIMENOW")) {
            names.emplace_back(word);
            at = next + 1;
        } else {
            at = next; // the second sign may open a reference of its own
        }
    }
    return names;
}

FlowInsight analyseFlow(const CVocaraDoc &doc, const InsightOptions &options)
{
    return insight::Analysis(doc, options).run();
}

} // namespace vocara
