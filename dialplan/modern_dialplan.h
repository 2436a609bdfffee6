#pragma once

#include "dialplan/line_values.h"
#include "document/node_data.h"
#include "platform/atomic_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocara {

class CVocaraDoc;

// Writes a flow as a dialplan that Asterisk 18 and later load without a warning: arguments
// in parentheses separated by commas, every jump to a label or priority that exists, every
// label unique in its context, and a call that reaches the end of a path hangs up instead of
// running on into the next one.
//
// The start node and every menu become contexts. Lines go into the extension they run in:
// "s" for the path from the context's top, one extension per key of a menu. Every node's
// first line carries its label, so that forks and cross links jump to it by name.
class ModernDialplan
{
public:
    // The contexts are named after the flow ("menu-MainMenu", "menu-setting"...), so that
    // several flows load into one Asterisk; without a name they are "context-...".
    explicit ModernDialplan(const CVocaraDoc &doc, std::string_view flowName = {});

    // Works out every context and line of the flow; once only.
    void build();
    // The settings, globals and flow contexts, with CR LF line ends, once built: handed to
    // `write` a line at a time.
    bool write(const ByteSink &write) const;
    // The same, built and whole.
    std::string text();

    // A label or context name Asterisk takes as it is: letters, digits, "_" and "-".
    static std::string safeName(std::string_view name);
    // `text` as one application argument: commas, quotes and backslashes outside "${...}"
    // and "$[...]" escaped, so that the application receives the text as typed.
    static std::string argument(std::string_view text);

private:
    // An extension's lines, one after the other in one string (a million-node flow has
    // millions of lines): for each, the lengths of its label, comment and application, then
    // their text. The application may hold jump marks, resolved when written.
    struct Extension
    {
        char name = 's'; // "s", or the key of a menu's branch: one character
        std::uint32_t count = 0;
        std::uint32_t lastApp = 0; // where the last line's application begins, to the end
        std::string lines;
    };
    struct Context
    {
        std::string name;
        std::vector<Extension> extensions;
    };
    struct Place
    {
        std::uint32_t context = 0;
        std::uint32_t extension = 0;
    };
    // Where a node's first line is; a key branch without a line of its own jumps to priority 1.
    struct Target
    {
        std::uint32_t context = NoTarget;
        std::uint32_t extension = 0;
        std::uint32_t labelAt = 0; // in the extension's lines
        std::uint32_t labelSize = 0;
    };
    static constexpr std::uint32_t NoTarget = UINT32_MAX;

    // The names a set already holds, by their 64-bit hashes: a million labels cost 16 bytes
    // each. Two names with one hash (about one flow in ten million at a million nodes) make
    // the second one take a number it did not need; the dialplan stays sound.
    class NameSet
    {
    public:
        bool insert(std::uint64_t context, std::string_view name);

    private:
        std::vector<std::uint64_t> m_slots;
        size_t m_count = 0;
    };

    struct Visit
    {
        NodeId node;
        NodeId parent;
        Place place;
    };

    void walk();
    void visitBranch(const NodeData &node, const Visit &visit, std::vector<Visit> &next);
    void visitMenu(const NodeData &node, const Visit &visit, std::vector<Visit> &next);
    void visitAction(const NodeData &node, const Visit &visit, std::vector<Visit> &next);
    enum class After { GoesOn, Forks, Ends };
    // The lines that do what the node does, and how the call goes on after them.
    After writeOwnLines(const NodeData &node, Place place);
    // The jump of a node with a success and a failure (or true and false) branch.
    void writeFork(const NodeData &node, Place place, const std::string &condition);
    std::string settingsAndGlobals() const;
    std::string settingsContext() const;
    std::string globalsContext() const;
    std::string mainContext() const;

    void add(Place place, std::string app, const NodeData *labelled = nullptr);
    void endPath(Place place);
    bool ended(Place place) const;
    std::uint32_t newContext(std::string name);
    std::uint32_t extensionIn(size_t context, std::string_view name);
    std::string uniqueLabel(size_t context, std::string_view name);
    std::string firstFree(std::uint64_t context, const std::string &base, NameSet &taken);
    const Target *targetOf(NodeId node) const;
    std::string jumpMark(NodeId target) const;
    std::string resolved(std::string_view app) const;

    std::string condition(const NodeData &node) const;
    std::string tracking(const NodeData &node) const;

    const CVocaraDoc &m_doc;
    std::string m_prefix; // of every context's name
    LineValues m_values;
    bool m_tracking = false;
    std::vector<Context> m_contexts;
    std::vector<Target> m_targets; // by node
    std::vector<bool> m_written;   // by node
    NameSet m_labels;              // by context
    NameSet m_contextNames;
    // Where the numbers go on for a name taken more than once, so that many equal names cost
    // no more than different ones: context and name, then the next number to try.
    std::unordered_map<std::string, int> m_suffixes;
};

} // namespace vocara
