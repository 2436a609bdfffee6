#include "document/flow_insight.h"

#include "document/kind_catalogue.h"
#include "document/messages.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace vocara {

namespace {

// The texts of the findings, each "%s" filled in order.
namespace Text {
constexpr std::string_view Unreachable = "Never runs: no path from the start reaches it";
constexpr std::string_view UnreachableWithMore =
    "Never runs: no path from the start reaches it, nor the %s only it leads to";
constexpr std::string_view FallsOff = "Nothing follows: the call ends here without a hang-up";
constexpr std::string_view EmptyBranch = "The %s branch leads nowhere: the call ends there";
constexpr std::string_view MissingBranch = "Has no %s branch: the call ends when it comes to that";
constexpr std::string_view EmptyKey = "Key %s leads nowhere: a caller who presses it is cut off";
constexpr std::string_view EmptyInputBranch =
    "The %s branch leads nowhere: a caller who comes to it is cut off";
constexpr std::string_view MissingInputBranch =
    "Has no %s branch: a caller who comes to it is cut off";
constexpr std::string_view DuplicateBranch = "The %s branch is offered twice: this one never runs";
constexpr std::string_view IgnoredLinks =
    "Only the first of its %s links is followed: the others never run from here";
constexpr std::string_view IgnoredAfterHang = "Nothing after a hang-up runs: %s never followed";
constexpr std::string_view Trap =
    "A caller who comes here loops forever: the loop through %s never waits for a key "
    "nor ends the call";
constexpr std::string_view NoEnd =
    "Nothing from here ends the call: only the caller hanging up does";
constexpr std::string_view Undeclared = "Uses $%s$, which is not declared";
constexpr std::string_view UndeclaredSet = "Sets %s, which is not declared";
constexpr std::string_view OtherCase = "Refers to %s, declared as %s: Asterisk tells the two apart";
constexpr std::string_view OtherCaseNote = "Refers to %s, declared as %s";
constexpr std::string_view Unused = "The variable %s is declared and never used";
constexpr std::string_view Unread = "Sets %s, which nothing reads";
constexpr std::string_view MissingPrompt = "Plays %s, which is not there (%s)";
constexpr std::string_view UnplayablePrompt =
    "Plays %s, which is %s: Asterisk and the simulator play 8 kHz mono PCM, A-law or mu-law";
constexpr std::string_view DeployAgi =
    "The AGI script QENStar in Asterisk's agi-bin folder (called from %s)";
constexpr std::string_view DeploySound = "Sound file %s.wav (or another format Asterisk plays)";
constexpr std::string_view DeployContext = "The context %s, which transfers go to";
constexpr std::string_view DeployRecordings = "A folder the recordings can be written to: %s";
constexpr std::string_view DeploySpeech = "A folder for the spoken texts: %s";
} // namespace Text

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

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

// "1 node", "2 nodes".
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

// Properties that name the variable a node writes (with or without its dollar signs).
bool writesByName(NodeKind kind, std::string_view key)
{
    switch (kind) {
    case Kind::SetVar:
    case Kind::Op:
        return key == "var";
    case Kind::DbTransaction:
    case Kind::UserInput:
    case Kind::MultiDTMF:
        return key == "retVar";
    case Kind::ACCESSFILES:
        return key == "TextVar";
    case Kind::REGEDIT:
        return key == "ValueData";
    default:
        return false;
    }
}

// The branches a kind always needs, with what they say when missing.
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

std::string branchLabel(NodeKind kind)
{
    return std::string(branchValue(kind));
}

bool isKeyBranch(NodeKind kind)
{
    return kind >= Kind::BranchIf0 && kind <= Kind::BranchIfHash;
}

// The flow as a call follows it: nodes in grid order by index, and each one's successors.
struct Graph
{
    std::vector<NodeId> ids;
    std::vector<const NodeData *> nodes;
    std::vector<std::uint32_t> indexOf; // by id
    std::vector<std::uint32_t> first;   // successors of i: targets[first[i] .. first[i + 1])
    std::vector<std::uint32_t> targets;

    std::uint32_t index(NodeId id) const { return id < indexOf.size() ? indexOf[id] : None; }
    size_t size() const { return ids.size(); }
};

class Analysis
{
public:
    Analysis(const CVocaraDoc &doc, const InsightOptions &options)
        : m_doc(doc)
        , m_options(options)
    {}

    FlowInsight run();

private:
    bool cancelled(size_t step) const
    {
        return m_options.cancel && (step & 0xffff) == 0 &&
               m_options.cancel->load(std::memory_order_relaxed);
    }
    void add(FindingKind kind, Severity severity, std::uint32_t at, std::string text)
    {
        const NodeData *node = at == None ? nullptr : m_graph.nodes[at];
        m_found.push_back({kind, severity, node ? node->id : NoNode, node ? node->cell : Cell{},
                           std::move(text)});
    }
    bool buildGraph();
    void reach();
    void unreachable();
    void deadEnds();
    void loops();
    void variables();
    void prompts();
    void deployNeeds();

    const CVocaraDoc &m_doc;
    const InsightOptions &m_options;
    Graph m_graph;
    std::vector<bool> m_reached;
    std::vector<bool> m_duplicate; // a branch offered twice: never taken
    std::vector<Finding> m_found;
    FlowInsight m_result;
};

bool Analysis::buildGraph()
{
    Graph &g = m_graph;
    g.ids = m_doc.nodesInGridOrder();
    g.indexOf.assign(static_cast<size_t>(m_doc.idBound()) + 1, None);
    g.nodes.reserve(g.ids.size());
    for (size_t i = 0; i < g.ids.size(); ++i) {
        g.indexOf[g.ids[i]] = static_cast<std::uint32_t>(i);
        g.nodes.push_back(m_doc.node(g.ids[i]));
    }
    m_duplicate.assign(g.size(), false);
    g.first.reserve(g.size() + 1);
    for (size_t i = 0; i < g.size(); ++i) {
        if (cancelled(i))
            return false;
        g.first.push_back(static_cast<std::uint32_t>(g.targets.size()));
        const NodeData &node = *g.nodes[i];
        if (node.children.empty())
            continue;
        if (node.kind == Kind::Hang) {
            add(FindingKind::IgnoredLink, Severity::Warning, static_cast<std::uint32_t>(i),
                Msg::fillIn(Text::IgnoredAfterHang, {countOf(node.children.size(), "link")}));
            continue;
        }
        const NodeData *head = m_doc.node(node.children.front());
        if (head && isBranchKind(head->kind)) {
            // A result picks the first branch of its label; the others are never looked at.
            std::uint64_t labels[2] = {0, 0};
            size_t skipped = 0;
            for (NodeId child : node.children) {
                const NodeData *branch = m_doc.node(child);
                const std::uint32_t at = g.index(child);
                if (!branch || at == None)
                    continue;
                if (!isBranchKind(branch->kind)) {
                    ++skipped;
                    continue;
                }
                std::uint64_t &word = labels[branch->kind / 64];
                const std::uint64_t bit = std::uint64_t(1) << (branch->kind % 64);
                if (word & bit) {
                    m_duplicate[at] = true;
                    continue;
                }
                word |= bit;
                g.targets.push_back(at);
            }
            if (skipped > 0)
                add(FindingKind::IgnoredLink, Severity::Warning, static_cast<std::uint32_t>(i),
                    Msg::fillIn(Text::IgnoredLinks, {std::to_string(node.children.size())}));
            continue;
        }
        if (const std::uint32_t at = g.index(node.children.front()); at != None)
            g.targets.push_back(at);
        if (node.children.size() > 1)
            add(FindingKind::IgnoredLink, Severity::Warning, static_cast<std::uint32_t>(i),
                Msg::fillIn(Text::IgnoredLinks, {std::to_string(node.children.size())}));
    }
    g.first.push_back(static_cast<std::uint32_t>(g.targets.size()));
    return true;
}

void Analysis::reach()
{
    m_reached.assign(m_graph.size(), false);
    const std::uint32_t start = m_graph.index(m_doc.startNode());
    if (start == None)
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
                if (t != None && !m_reached[t] && !told[t]) {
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
                                                         return at == None || m_reached[at];
                                                     });
            if (!head)
                continue;
            const size_t more = claim(i);
            const NodeData &node = *g.nodes[i];
            if (m_duplicate[i]) {
                add(FindingKind::DuplicateKey, Severity::Error, i,
                    Msg::fillIn(Text::DuplicateBranch, {branchLabel(node.kind)}));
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
    for (std::uint32_t i = 0; i < g.size(); ++i) {
        if (!m_reached[i])
            continue;
        const NodeData &node = *g.nodes[i];
        // Branches a kind needs and lacks.
        for (NodeKind needed : neededBranches(m_doc, node)) {
            const bool present =
                std::any_of(node.children.begin(), node.children.end(), [&](NodeId child) {
                    const NodeData *c = m_doc.node(child);
                    return c && c->kind == needed;
                });
            if (!present)
                add(isInput(node.kind) ? FindingKind::NoWayOut : FindingKind::DeadEnd,
                    Severity::Warning, i,
                    Msg::fillIn(isInput(node.kind) ? Text::MissingInputBranch : Text::MissingBranch,
                                {branchLabel(needed)}));
        }
        if (g.first[i] != g.first[i + 1] || endsCall(node.kind))
            continue;
        // Nothing follows this node.
        const NodeData *parent = isBranchKind(node.kind) && !node.parents.empty()
                                     ? m_doc.node(node.parents[0])
                                     : nullptr;
        if (!parent) {
            add(FindingKind::DeadEnd, Severity::Warning, i, std::string(Text::FallsOff));
        } else if (isInput(parent->kind)) {
            add(FindingKind::NoWayOut, Severity::Warning, i,
                isKeyBranch(node.kind)
                    ? Msg::fillIn(Text::EmptyKey, {branchLabel(node.kind)})
                    : Msg::fillIn(Text::EmptyInputBranch, {branchLabel(node.kind)}));
        } else if (!((parent->kind == Kind::Transfer || parent->kind == Kind::TransferPBX) &&
                     node.kind == Kind::BranchIfSuccess)) {
            // (A transfer that succeeds has handed the call over.)
            add(FindingKind::DeadEnd, Severity::Warning, i,
                Msg::fillIn(Text::EmptyBranch, {branchLabel(node.kind)}));
        }
    }
}

void Analysis::loops()
{
    const Graph &g = m_graph;
    const std::uint32_t n = static_cast<std::uint32_t>(g.size());
    // Strongly connected parts of the reached flow (Tarjan's, with a stack of its own).
    std::vector<std::uint32_t> order(n, None), low(n, 0), part(n, None);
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
        if (!m_reached[root] || order[root] != None)
            continue;
        frames.push_back({root, g.first[root]});
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!frames.empty()) {
            Frame &f = frames.back();
            if (f.edge < g.first[f.node + 1]) {
                const std::uint32_t t = g.targets[f.edge++];
                if (order[t] == None) {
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
            for (std::uint32_t w = None; w != v;) {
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
    std::vector<std::uint32_t> firstOf(parts, None);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (part[i] == None)
            continue;
        const std::uint32_t p = part[i];
        if (firstOf[p] == None)
            firstOf[p] = i;
        const NodeKind kind = g.nodes[i]->kind;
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
        if (m_reached[i] && (endsCall(g.nodes[i]->kind) || g.first[i] == g.first[i + 1])) {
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

void Analysis::variables()
{
    struct Use
    {
        std::string declared; // as declared; empty when not
        size_t reads = 0;
        size_t writes = 0;
        std::uint32_t firstWriter = None;
    };
    std::unordered_map<std::string, Use> uses;
    for (const Variable &variable : m_doc.variables().items())
        uses[lowerCase(variable.name)].declared = variable.name;
    const bool asterisk = m_doc.isAsteriskMode();
    const KindCatalogue &catalogue = m_doc.catalogue();
    const Graph &g = m_graph;
    bool speaksValues = false;
    auto refer = [&](std::uint32_t at, const std::string &name, bool write) {
        Use &use = uses[lowerCase(name)];
        if (write) {
            if (use.writes++ == 0)
                use.firstWriter = at;
        } else {
            ++use.reads;
        }
        if (use.declared.empty()) {
            add(FindingKind::UndeclaredVariable, Severity::Warning, at,
                Msg::fillIn(write ? Text::UndeclaredSet : Text::Undeclared, {name}));
        } else if (use.declared != name) {
            add(FindingKind::VariableCase, asterisk ? Severity::Warning : Severity::Note, at,
                Msg::fillIn(asterisk ? Text::OtherCase : Text::OtherCaseNote,
                            {name, use.declared}));
        }
    };
    for (std::uint32_t i = 0; i < g.size(); ++i) {
        if (cancelled(i))
            return;
        const NodeData &node = *g.nodes[i];
        speaksValues = speaksValues || node.kind == Kind::PlayValue;
        const KindDescriptor *kind = catalogue.descriptor(node.kind);
        if (!kind)
            continue;
        for (size_t p = 0; p < kind->properties.size() && p < node.values.size(); ++p) {
            const PropertyDescriptor &property = kind->properties[p];
            const std::string &value = node.values[p];
            if (property.key == TooltipKey || value.find('$') == std::string::npos) {
                if (!value.empty() && writesByName(node.kind, property.key) && isIdentifier(value))
                    refer(i, value, true);
                continue;
            }
            if (writesByName(node.kind, property.key)) {
                std::string name;
                for (char c : value)
                    if (c != '$')
                        name += c;
                if (isIdentifier(name)) {
                    refer(i, name, true);
                    if (node.kind == Kind::Op)
                        refer(i, name, false);
                    continue;
                }
            }
            for (const std::string &name : referencedVariables(value))
                refer(i, name, false);
        }
    }
    // The number speaker reads its language from "lang".
    if (speaksValues)
        if (auto it = uses.find("lang"); it != uses.end())
            ++it->second.reads;
    for (const Variable &variable : m_doc.variables().items()) {
        const Use &use = uses[lowerCase(variable.name)];
        // Every new flow comes with the built-in ones: nobody declared them to use them.
        const bool builtIn = std::any_of(
            std::begin(BuiltInVariable::All), std::end(BuiltInVariable::All),
            [&](const BuiltInVariable::Entry &entry) { return entry.name == variable.name; });
        if (builtIn)
            continue;
        if (use.reads == 0 && use.writes == 0)
            add(FindingKind::UnusedVariable, Severity::Note, None,
                Msg::fillIn(Text::Unused, {variable.name}));
        else if (use.reads == 0)
            add(FindingKind::UnreadVariable, Severity::Note, use.firstWriter,
                Msg::fillIn(Text::Unread, {variable.name}));
    }
}

void Analysis::prompts()
{
    std::unordered_map<std::string, size_t> byName;
    for (std::uint32_t i = 0; i < m_graph.size(); ++i) {
        const NodeData &node = *m_graph.nodes[i];
        std::string_view key;
        if (node.kind == Kind::PlayWave || node.kind == Kind::MultiDTMF)
            key = "file";
        else if (node.kind == Kind::UserInput)
            key = "wavefile";
        else
            continue;
        std::string name = m_doc.nodeValue(node.id, key);
        if (name.find_first_not_of(' ') == std::string::npos)
            continue;
        auto [it, added] = byName.try_emplace(name, m_result.prompts.size());
        if (added) {
            PromptFile file;
            file.name = name;
            file.madeAtRunTime = name.find('$') != std::string::npos;
            m_result.prompts.push_back(std::move(file));
        }
        m_result.prompts[it->second].nodes.push_back(node.id);
    }
    if (!m_options.probe)
        return;
    for (PromptFile &file : m_result.prompts) {
        if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
            return;
        if (file.madeAtRunTime)
            continue;
        file.check = m_options.probe(file.name);
        file.checked = true;
        if (file.check.found && file.check.playable)
            m_result.promptSeconds += file.check.seconds;
        for (NodeId id : file.nodes) {
            const std::uint32_t at = m_graph.index(id);
            if (!file.check.found)
                add(FindingKind::MissingPrompt, Severity::Warning, at,
                    Msg::fillIn(Text::MissingPrompt, {file.name, file.check.path}));
            else if (!file.check.playable)
                add(FindingKind::UnplayablePrompt, Severity::Warning, at,
                    Msg::fillIn(Text::UnplayablePrompt, {file.name, file.check.format}));
        }
    }
}

void Analysis::deployNeeds()
{
    if (!m_doc.isAsteriskMode())
        return;
    const DialplanSettings &settings = m_doc.dialplanSettings();
    size_t agi = 0;
    bool records = false;
    bool speaks = false;
    std::vector<std::string> contexts;
    for (const NodeData *node : m_graph.nodes) {
        switch (node->kind) {
        case Kind::TTS:
            speaks = true;
            ++agi;
            break;
        case Kind::DbTransaction:
        case Kind::CSConnection:
        case Kind::ACCESSFILES:
            ++agi;
            break;
        case Kind::Record:
            records = true;
            break;
        case Kind::Transfer:
        case Kind::TransferPBX: {
            std::string context = m_doc.nodeValue(node->id, "context");
            if (context.find_first_not_of(' ') == std::string::npos)
                context = "default";
            if (std::find(contexts.begin(), contexts.end(), context) == contexts.end())
                contexts.push_back(context);
            break;
        }
        default:
            break;
        }
    }
    if (agi > 0)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployAgi, {countOf(agi, "node")}));
    for (const PromptFile &file : m_result.prompts) {
        if (file.madeAtRunTime)
            continue;
        std::string played = replaceAll(file.name, "\\", "/");
        if (endsWithIgnoringCase(played, ".wav"))
            played.resize(played.size() - 4);
        if (!played.starts_with('/'))
            played = settings.SoundFilePath + played;
        m_result.deploy.push_back(Msg::fillIn(Text::DeploySound, {played}));
    }
    for (const std::string &context : contexts)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployContext, {context}));
    if (records)
        m_result.deploy.push_back(Msg::fillIn(Text::DeployRecordings, {settings.RecordedPath}));
    if (speaks)
        m_result.deploy.push_back(Msg::fillIn(Text::DeploySpeech, {settings.TTSFilesPath}));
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
    variables();
    prompts();
    deployNeeds();
    if (m_options.cancel && m_options.cancel->load()) {
        m_result.cancelled = true;
        return std::move(m_result);
    }
    // By kind, then the grid's order (a finding's node index, flow-wide ones first).
    std::stable_sort(m_found.begin(), m_found.end(), [&](const Finding &a, const Finding &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        const std::uint32_t ia = m_graph.index(a.node);
        const std::uint32_t ib = m_graph.index(b.node);
        return (ia == None ? -1 : std::int64_t(ia)) < (ib == None ? -1 : std::int64_t(ib));
    });
    m_result.findings = std::move(m_found);
    return std::move(m_result);
}

} // namespace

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
    return KindNames.at(static_cast<size_t>(kind));
}

std::string_view findingKindTitle(FindingKind kind)
{
    return KindTitles.at(static_cast<size_t>(kind));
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
        if (isIdentifier(word) && !equalsIgnoringCase(word, "CID") &&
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
    return Analysis(doc, options).run();
}

} // namespace vocara
