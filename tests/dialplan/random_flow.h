#pragma once

#include "document/kind_catalogue.h"
#include "document/vocara_doc.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vocara::test {

// The random choices of a generated flow, repeatable from a seed.
struct Dice
{
    explicit Dice(std::uint32_t seed)
        : random(seed)
    {}
    template<typename Items>
    auto pick(const Items &items)
    {
        return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
    }
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }
    size_t below(size_t count)
    {
        return std::uniform_int_distribution<size_t>(0, count - 1)(random);
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random;
};

// A node of `kind` in a column of its own (its branches take the next): no two nodes share a
// cell. Its branches, or the node itself unless it hangs up, become places for the next node.
inline NodeId placeNode(CVocaraDoc &doc, int index, NodeKind kind, const UserInputChoice &choice,
                        std::vector<NodeId> &open)
{
    Cell cell{2 * index + 1, index % 7};
    while (doc.nodeAt(cell) != NoNode)
        ++cell.row;
    const NodeId id = doc.addNode(cell, kind, choice);
    const NodeData *node = doc.node(id);
    if (!node->children.empty()) {
        for (NodeId branch : node->children)
            open.push_back(branch);
    } else if (kind != Kind::Hang) {
        open.push_back(id);
    }
    return id;
}

// Builds a random asterisk-mode flow into `doc` (a new document): up to `maxNodes` action
// nodes of every kind hung under the start node's path and the branches the kinds bring,
// cross links back into the flow, and names and values that are hard on a dialplan line
// (commas, quotes, semicolons, brackets, blanks, references, letters beyond ASCII, empty).
inline void buildRandomFlow(CVocaraDoc &doc, std::uint32_t seed, int maxNodes = 40)
{
    Dice dice(seed);
    static const std::vector<std::string> names = {
        "Menu",  "Menu", "Home(1)", "123",  "a;b",  "",   "Hello world", "Über", "x,y",
        "Check", "t",    "s",       "Bye!", "[no]", "#1", "Goto",        "n",
    };
    static const std::vector<std::string> values = {
        "",    "5",   "$v1$",  "${v2}", "a,b",    "say \"hi\"", "x;y",      "(1)",
        "((",  "é",   "a b",   "-3",    "${v1}x", "1,2,3",      "$v2$.wav", "c:\\d",
        "a|b", "100", "opera", "0",     "$[1+2]", " ",          "ab)",      "f'q'",
    };
    static const std::vector<NodeKind> kinds = {
        Kind::PlayWave, Kind::PlayValue,    Kind::TTS,      Kind::Run,         Kind::DbTransaction,
        Kind::Hang,     Kind::UserInput,    Kind::Transfer, Kind::TransferPBX, Kind::Record,
        Kind::SetVar,   Kind::Compare,      Kind::Op,       Kind::SendSMS,     Kind::SendFax,
        Kind::SendMail, Kind::CSConnection, Kind::REGEDIT,  Kind::ACCESSFILES, Kind::MultiDTMF,
        Kind::SendDTMF, Kind::Wait,
    };
    doc.addOrUpdateVariable("v1", "7", "");
    doc.addOrUpdateVariable("v2", "", "");
    DialplanSettings settings = doc.dialplanSettings();
    settings.AllowIVRCallTracking = dice.chance(30);
    settings.AllowIVRMonitor = dice.chance(30);
    settings.Dialect = DialplanDialect::Modern;
    doc.setDialplanSettings(settings);

    // Nodes that can take a next node: the start, actions without one, empty branches.
    std::vector<NodeId> open{doc.startNode()};
    std::vector<NodeId> actions;
    const int count = dice.between(1, maxNodes);
    for (int i = 0; i < count && !open.empty(); ++i) {
        const size_t slot = dice.below(open.size());
        const NodeId parent = open[slot];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(slot));
        if (!actions.empty() && dice.chance(10)) {
            doc.linkUnchecked(parent, dice.pick(actions)); // a cross link, maybe a loop
            continue;
        }
        const NodeKind kind = dice.pick(kinds);
        UserInputChoice choice;
        if (kind == Kind::UserInput) {
            choice = {true, true, true, {}, false};
            for (int key = 0; key < 12; ++key) {
                if (dice.chance(30))
                    choice.keys.push_back(key);
            }
        }
        const NodeId id = placeNode(doc, i, kind, choice, open);
        doc.setNodeName(id, dice.pick(names));
        const KindDescriptor *descriptor = doc.catalogue().descriptor(kind);
        for (const PropertyDescriptor &property : descriptor->properties) {
            // A check box holds what its editor can give it.
            if (property.editorType == Editor::CheckBox) {
                doc.setNodeValue(id, property.key, dice.chance(50) ? "1" : "0");
                continue;
            }
            const auto items = dropDownItems(property.editorType);
            doc.setNodeValue(id, property.key,
                             !items.empty() && dice.chance(80) ? std::string(dice.pick(items))
                                                               : dice.pick(values));
        }
        doc.linkUnchecked(parent, id);
        actions.push_back(id);
    }
}

// Builds a random flow for calls made both in the simulator and on Asterisk: menus and PIN
// reads with short time-outs and no prompts, waves, variables set and computed, comparisons
// and hang-ups, up to `maxNodes` of them with cross links; every node reports itself as the
// call runs it (call tracking), so that the two paths can be set side by side. Left out are
// the nodes whose outcome is the machine's, not the flow's (databases, peers, files, speech,
// transfers, random numbers, numbers said from sound files Asterisk may not have).
inline void buildCallFlow(CVocaraDoc &doc, std::uint32_t seed, int maxNodes = 24)
{
    Dice dice(seed);
    static const std::vector<NodeKind> kinds = {
        Kind::PlayWave, Kind::SetVar, Kind::Op,        Kind::Compare,   Kind::Compare,
        Kind::Hang,     Kind::Wait,   Kind::UserInput, Kind::UserInput, Kind::MultiDTMF,
    };
    static const std::vector<std::string> variables = {"$v1$", "$v2$"};
    static const std::vector<std::string> operands = {"",     "5", "7",  "$v1$",
                                                      "$v2$", "0", "-3", "12"};
    static const std::vector<std::string> comparisons = {">", ">=", "<", "<=", "=", "<>"};
    static const std::vector<std::string> operations = {"Increment", "Decrement", "Multiply"};
    doc.addOrUpdateVariable("v1", "7", "");
    doc.addOrUpdateVariable("v2", "", "");
    DialplanSettings settings = doc.dialplanSettings();
    settings.AllowIVRCallTracking = true;
    settings.Dialect = DialplanDialect::Modern;
    doc.setDialplanSettings(settings);

    std::vector<NodeId> open{doc.startNode()};
    std::vector<NodeId> actions;
    const int count = dice.between(3, maxNodes);
    for (int i = 0; i < count && !open.empty(); ++i) {
        // Depth first, mostly: a call goes somewhere before the flow fans out.
        const size_t slot = dice.chance(70) ? open.size() - 1 : dice.below(open.size());
        const NodeId parent = open[slot];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(slot));
        if (!actions.empty() && dice.chance(8)) {
            doc.linkUnchecked(parent, dice.pick(actions));
            continue;
        }
        // The first node is a menu, so that every call has keys to press.
        const NodeKind kind = i == 0 ? Kind::UserInput : dice.pick(kinds);
        UserInputChoice choice;
        if (kind == Kind::UserInput) {
            choice = {true, true, true, {}, false};
            for (int key = 1; key <= 3; ++key) {
                if (dice.chance(70))
                    choice.keys.push_back(key);
            }
        }
        const NodeId id = placeNode(doc, i, kind, choice, open);
        doc.setNodeName(id, "N" + std::to_string(i));
        switch (kind) {
        case Kind::PlayWave:
            doc.setNodeValue(id, "file", dice.chance(50) ? "a.wav" : "b.wav");
            break;
        case Kind::SetVar:
            doc.setNodeValue(id, "var", dice.pick(variables));
            doc.setNodeValue(id, "value", dice.pick(operands));
            break;
        case Kind::Op:
            doc.setNodeValue(id, "var", dice.pick(variables));
            doc.setNodeValue(id, "op", dice.pick(operations));
            doc.setNodeValue(id, "value", dice.pick(operands));
            break;
        case Kind::Compare:
            doc.setNodeValue(id, "var1", dice.pick(operands));
            doc.setNodeValue(id, "op", dice.pick(comparisons));
            doc.setNodeValue(id, "var2", dice.pick(operands));
            break;
        case Kind::Wait:
            doc.setNodeValue(id, "second", "0");
            break;
        case Kind::UserInput:
            doc.setNodeValue(id, "timeOut", "2");
            doc.setNodeValue(id, "retVar", "$v2$");
            doc.setNodeValue(id, "wavefile", "");
            break;
        case Kind::MultiDTMF:
            doc.setNodeValue(id, "timeOut", "3");
            doc.setNodeValue(id, "retVar", dice.pick(variables));
            doc.setNodeValue(id, "file", "");
            break;
        default:
            break;
        }
        doc.linkUnchecked(parent, id);
        actions.push_back(id);
    }
}

} // namespace vocara::test
