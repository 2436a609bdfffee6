#pragma once

#include "document/node_data.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

class CVocaraDoc;

// What the flow as a whole shows before a caller finds it: nodes no call reaches, calls that
// fall off the end or loop without waiting, inputs without a way out, variables used and never
// declared (or declared and never used), and the prompts it plays. Linear in the flow's size,
// without recursion; the graph is the flow's links as a call follows them (the first link out of
// a node, or every branch of one that branches).

enum class Severity { Error, Warning, Note };
std::string_view severityName(Severity severity); // "error", "warning", "note"

enum class FindingKind {
    Unreachable,        // no path from the start reaches the node
    DeadEnd,            // the call falls off the end of the flow there
    NoWayOut,           // an input's time-out, error or key leads nowhere
    DuplicateKey,       // a branch offered twice: the second never runs
    IgnoredLink,        // a link after the first out of a node that does not branch
    Trap,               // a loop that never waits for the caller nor ends the call
    NoEnd,              // nothing from here ends the call
    UndeclaredVariable, // used, or set, and not declared
    VariableCase,       // declared in another case
    UnusedVariable,     // declared and never used
    UnreadVariable,     // set and never read
    MissingPrompt,      // a wave the flow plays is not there
    UnplayablePrompt,   // a wave neither Asterisk nor the simulator plays as it is
    Count
};
// The short name shown after a finding ("unreachable", "dead-end", ...).
std::string_view findingKindName(FindingKind kind);
// The heading of a kind's group ("Unreachable nodes", ...).
std::string_view findingKindTitle(FindingKind kind);

struct Finding
{
    FindingKind kind = FindingKind::Unreachable;
    Severity severity = Severity::Warning;
    NodeId node = NoNode; // none for the flow as a whole (a variable never used)
    Cell cell;
    std::string text;
};

// A wave file as the prompt check sees it.
struct PromptCheck
{
    std::string path; // where it was looked for
    bool found = false;
    bool playable = false;
    std::string format; // "PCM 16-bit mono 8000 Hz", ...
    double seconds = 0;
};
// Looks a prompt up by the name the flow gives it (file access: another layer's).
using PromptProbe = std::function<PromptCheck(const std::string &name)>;

struct PromptFile
{
    std::string name;           // as the flow names it
    std::vector<NodeId> nodes;  // that play it, in grid order
    bool madeAtRunTime = false; // the name holds a variable: not a file to check
    bool spoken = false;        // one of the number speaker's, played as values need it
    bool checked = false;
    PromptCheck check;
};

struct FlowInsight
{
    std::vector<Finding> findings; // by kind, then the grid's order
    std::vector<PromptFile> prompts;
    double promptSeconds = 0;        // of the prompts found
    std::vector<std::string> deploy; // what a server needs, for a flow edited for Asterisk
    bool cancelled = false;

    size_t count(Severity severity) const;
};

struct InsightOptions
{
    PromptProbe probe; // none: prompts are listed, not looked at
    // The files the number speaker may play in a language (the "lang" variable's, English
    // without one), for the flows that speak values; none: those are not listed.
    std::function<std::vector<std::string>(const std::string &language)> spokenPrompts;
    const std::atomic<bool> *cancel = nullptr; // checked now and then: a newer flow is waiting
};

FlowInsight analyseFlow(const CVocaraDoc &doc, const InsightOptions &options = {});

// The variable names a property value reads: each `$name$` (`$Fn(...)$` reads those of its
// argument; the built-in CID, DATENOW and TIMENOW are not variables), in order.
std::vector<std::string> referencedVariables(std::string_view value);

} // namespace vocara
