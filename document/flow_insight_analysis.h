#pragma once

// The flow insight's own workings, shared by its two sources: the graph a call follows and
// the analysis over it.
#include "document/flow_insight.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vocara::insight {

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

inline constexpr std::uint32_t NoIndex = std::numeric_limits<std::uint32_t>::max();

// "1 node", "2 nodes".
std::string countOf(size_t count, std::string_view thing);
bool endsCall(NodeKind kind);
bool waitsForCaller(NodeKind kind);
bool isInput(NodeKind kind);
bool isIdentifier(std::string_view word);
std::string branchLabel(NodeKind kind);

// The flow as a call follows it: nodes in grid order by index, what the analysis reads of each
// kept side by side (a million nodes are walked many times: their records once or twice), and
// each node's successors.
struct Graph
{
    std::vector<NodeId> ids;
    std::vector<const NodeData *> nodes;
    std::vector<NodeKind> kinds;
    std::vector<Cell> cells;
    std::vector<std::uint32_t> parent;  // the first parent's index, or NoIndex
    std::vector<std::uint32_t> indexOf; // by id
    std::vector<std::uint32_t> first;   // successors of i: targets[first[i] .. first[i + 1])
    std::vector<std::uint32_t> targets;

    std::uint32_t index(NodeId id) const { return id < indexOf.size() ? indexOf[id] : NoIndex; }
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
        m_found.push_back({kind, severity, at == NoIndex ? NoNode : m_graph.ids[at],
                           at == NoIndex ? Cell{} : m_graph.cells[at], std::move(text)});
    }
    bool buildGraph();
    void reach();
    void unreachable();
    void deadEnds();
    void loops();
    void sortFindings();

    // Variables and prompts, read off each node's values as the graph is built.
    void beginValues();
    void scanValues(std::uint32_t at, const NodeData &node);
    void endValues();
    void deployNeeds();

    const CVocaraDoc &m_doc;
    const InsightOptions &m_options;
    Graph m_graph;
    std::vector<bool> m_reached;
    std::vector<bool> m_duplicate;                             // a branch offered twice
    std::vector<std::pair<std::uint32_t, NodeKind>> m_missing; // a branch its kind needs
    std::vector<Finding> m_found;
    FlowInsight m_result;

    struct Use
    {
        std::string declared; // as declared; empty when not
        size_t reads = 0;
        size_t writes = 0;
        std::uint32_t firstWriter = NoIndex;
    };
    std::unordered_map<std::string, Use> m_uses; // by the name in lower case
    std::vector<NodeId> m_speakers;              // the nodes that speak values
    std::unordered_map<std::string_view, size_t> m_promptsByName;
    int m_promptKeys[3] = {-1, -1, -1}; // of play wave, multi-DTMF, user input
};

} // namespace vocara::insight
