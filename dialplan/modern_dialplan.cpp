#include "dialplan/modern_dialplan.h"

#include "dialplan/context_file.h"
#include "dialplan/messages.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace vocara {

namespace {

constexpr std::string_view CRLF = "\r\n";
// A jump is written as a mark naming its target node and resolved once every node has its
// place: a cross link may point at a node that is written later.
constexpr char MarkOpen = '\x01';
constexpr char MarkClose = '\x02';
// Where a MultiDTMF node's Read puts the keys before they are known to be an answer.
constexpr std::string_view ReadVariable = "QENREAD";

bool isMenu(NodeKind kind)
{
    return kind == Kind::UserInput || kind == Kind::MultiDTMF;
}

bool isFork(NodeKind kind)
{
    return kind == Kind::Compare || kind == Kind::DbTransaction || kind == Kind::CSConnection ||
           kind == Kind::ACCESSFILES;
}

// The extension a key branch of a menu runs in; empty for other branches.
std::string keyExtension(NodeKind kind)
{
    if (kind >= Kind::BranchIf0 && kind <= Kind::BranchIf0 + 9)
        return std::string(1, static_cast<char>('0' + kind - Kind::BranchIf0));
    if (kind == Kind::BranchIfStar)
        return "*";
    if (kind == Kind::BranchIfHash)
        return "#";
    if (kind == Kind::BranchIfError)
        return "i";
    if (kind == Kind::BranchIfEndKeys)
        return "e";
    if (kind == Kind::BranchIfTimeOut || kind == Kind::BranchIfTimeOutRead)
        return "t";
    return {};
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string trimmedRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

} // namespace

ModernDialplan::ModernDialplan(const CVocaraDoc &doc, std::string_view flowName)
    : m_doc(doc)
    , m_prefix(flowName.empty() ? std::string("context") : safeName(flowName))
    , m_values(doc, true)
    , m_tracking(doc.dialplanSettings().AllowIVRCallTracking)
{}

// Places and lines.

namespace {

void appendSize(std::string &to, size_t size)
{
    const auto value = static_cast<std::uint32_t>(size);
    to.append(reinterpret_cast<const char *>(&value), sizeof value);
}

std::uint32_t sizeAt(const std::string &from, size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, from.data() + at, sizeof value);
    return value;
}

constexpr size_t LineHead = 3 * sizeof(std::uint32_t);

} // namespace

std::uint32_t ModernDialplan::newContext(std::string name)
{
    // Context names share one set, apart from every context's labels.
    const std::string unique = firstFree(UINT64_MAX, name, m_contextNames);
    m_contexts.push_back({unique, {}});
    return static_cast<std::uint32_t>(m_contexts.size() - 1);
}

std::uint32_t ModernDialplan::extensionIn(size_t context, std::string_view name)
{
    std::vector<Extension> &extensions = m_contexts[context].extensions;
    const char key = name.empty() ? 's' : name.front();
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (extensions[i].name == key)
            return static_cast<std::uint32_t>(i);
    }
    extensions.push_back({key, 0, 0, {}});
    return static_cast<std::uint32_t>(extensions.size() - 1);
}

std::string ModernDialplan::uniqueLabel(size_t context, std::string_view name)
{
    std::string base = safeName(name);
    if (base.empty())
        base = "node";
    // A label of digits would be taken for a priority.
    if (std::isdigit(static_cast<unsigned char>(base.front())))
        base = "n" + base;
    return firstFree(context, base, m_labels);
}

const ModernDialplan::Target *ModernDialplan::targetOf(NodeId node) const
{
    if (node >= m_targets.size() || m_targets[node].context == NoTarget)
        return nullptr;
    return &m_targets[node];
}

void ModernDialplan::add(Place place, std::string app, const NodeData *labelled)
{
    Extension &extension = m_contexts[place.context].extensions[place.extension];
    std::string label;
    std::string comment;
    if (labelled && !targetOf(labelled->id)) {
        label = uniqueLabel(place.context, labelled->name);
        const std::string tooltip = m_values.value(*labelled, "Tooltip");
        if (!isBlank(tooltip))
            comment = trimmedRight(std::string(DialplanText::TooltipComment) + tooltip);
        m_targets[labelled->id] = {place.context, place.extension,
                                   static_cast<std::uint32_t>(extension.lines.size() + LineHead),
                                   static_cast<std::uint32_t>(label.size())};
    }
    appendSize(extension.lines, label.size());
    appendSize(extension.lines, comment.size());
    appendSize(extension.lines, app.size());
    extension.lines += label;
    extension.lines += comment;
    extension.lastApp = static_cast<std::uint32_t>(extension.lines.size());
    extension.lines += app;
    ++extension.count;
}

bool ModernDialplan::ended(Place place) const
{
    const Extension &extension = m_contexts[place.context].extensions[place.extension];
    if (extension.count == 0)
        return false;
    const std::string_view app = std::string_view(extension.lines).substr(extension.lastApp);
    return app.starts_with("Hangup(") || app.starts_with("Goto(");
}

void ModernDialplan::endPath(Place place)
{
    if (!ended(place))
        add(place, "Hangup()");
}

std::string ModernDialplan::jumpMark(NodeId target) const
{
    return MarkOpen + std::to_string(target) + MarkClose;
}

std::string ModernDialplan::resolved(std::string_view app) const
{
    std::string text;
    size_t at = 0;
    while (true) {
        const size_t open = app.find(MarkOpen, at);
        if (open == std::string::npos)
            break;
        const size_t close = app.find(MarkClose, open);
        text.append(app, at, open - at);
        NodeId id = NoNode;
        const char *first = app.data() + open + 1;
        const char *last = close == std::string::npos ? first : app.data() + close;
        if (std::from_chars(first, last, id).ptr != last || first == last) {
            // Not a mark of ours (typed values have theirs taken out): a character as any.
            text += MarkOpen;
            at = open + 1;
            continue;
        }
        const Target *target = targetOf(id);
        // A node no path writes (its primary parent is unreachable): nothing to jump to.
        if (!target)
            return "Hangup()";
        const Context &context = m_contexts[target->context];
        const Extension &extension = context.extensions[target->extension];
        text += context.name + "," + extension.name + ",";
        if (target->labelSize == 0)
            text += "1";
        else
            text.append(extension.lines, target->labelAt, target->labelSize);
        at = close + 1;
    }
    text.append(app, at);
    return text;
}

// The walk.

void ModernDialplan::walk()
{
    m_targets.assign(m_doc.idBound(), Target{});
    m_written.assign(m_doc.idBound(), false);
    m_contextNames.insert(UINT64_MAX, settingsContext());
    m_contextNames.insert(UINT64_MAX, globalsContext());
    const std::uint32_t main = newContext(mainContext());
    const Place top{main, extensionIn(main, "s")};
    // The call is answered before anything else: a flow whose first node takes keys hears
    // them only on an answered channel.
    add(top, "Answer()");
    const NodeData *start = m_doc.node(m_doc.startNode());
    if (!start || start->children.empty()) {
        add(top, "Hangup()");
        return;
    }
    // Depth first, without recursion: flows nest deeply. A whole path is written before the
    // next one, so every path's lines stay together in their extension. The stack holds one
    // frame a level, with the next of its node's children to visit.
    struct Frame
    {
        NodeId node;
        Place place;
        std::uint32_t next = 0;
    };
    std::vector<Frame> stack{{start->id, top, 0}};
    std::vector<Visit> next;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const NodeData &above = *m_doc.node(frame.node);
        // A menu's keys go in the order the dialplan lists them.
        const NodeId child =
            isMenu(above.kind)
                ? (frame.next < above.children.size() ? exportOrder(m_doc, above)[frame.next]
                                                      : NoNode)
                : (frame.next < above.children.size() ? above.children[frame.next] : NoNode);
        if (child == NoNode) {
            // Lines come to an extension while the paths below the node that opened it are
            // written: below this node they are all written, and its place holds what it takes.
            m_contexts[frame.place.context].extensions[frame.place.extension].lines.shrink_to_fit();
            stack.pop_back();
            continue;
        }
        ++frame.next;
        const Visit visit{child, frame.node, frame.place};
        const NodeData &node = *m_doc.node(visit.node);
        const NodeId primary = node.parents.size() < 2 ? NoNode : exportParent(m_doc, node.id);
        const bool here = node.parents.size() < 2 || primary == NoNode || primary == visit.parent;
        if (!here || m_written[node.id]) {
            // Reached again through a cross link: jump to where it is written. A fork's own
            // jump already names it.
            const NodeData *parent = m_doc.node(visit.parent);
            const NodeData *grand = parent ? m_doc.node(exportParent(m_doc, parent->id)) : nullptr;
            if (!(grand && isFork(grand->kind) && isBranchKind(parent->kind)))
                add(visit.place, "Goto(" + jumpMark(node.id) + ")");
            continue;
        }
        m_written[node.id] = true;
        next.clear();
        if (isBranchKind(node.kind))
            visitBranch(node, visit, next);
        else if (isMenu(node.kind))
            visitMenu(node, visit, next);
        else
            visitAction(node, visit, next);
        // Every child goes on from the same place.
        if (!next.empty())
            stack.push_back({node.id, next.front().place, 0});
    }
}

void ModernDialplan::visitBranch(const NodeData &node, const Visit &visit, std::vector<Visit> &next)
{
    const NodeData *parent = m_doc.node(visit.parent);
    const std::string key = keyExtension(node.kind);
    Place place = visit.place;
    if (!key.empty() && parent && isMenu(parent->kind)) {
        // A key of a menu: its own extension in the menu's context.
        place.extension = extensionIn(place.context, key);
        if (!targetOf(node.id))
            m_targets[node.id] = {place.context, place.extension, 0, 0};
        if (m_tracking)
            add(place, "UserEvent(DTMF,Key: " + key + ")");
        // The key pressed goes into the menu's variable, as in the simulator.
        const bool pressed = key.size() == 1 && std::string_view("0123456789*#").find(key[0]) !=
                                                    std::string_view::npos;
        if (pressed && parent->kind == Kind::UserInput &&
            !isBlank(m_values.value(*parent, "retVar")))
            add(place, "Set(" + m_values.bare(*parent, "retVar") + "=" + key + ")");
    } else if (node.children.empty() && parent && isFork(parent->kind)) {
        return; // the fork does not jump here
    }
    if (node.children.empty())
        endPath(place);
    for (NodeId child : node.children)
        next.push_back({child, node.id, place});
}

void ModernDialplan::visitMenu(const NodeData &node, const Visit &visit, std::vector<Visit> &next)
{
    const DialplanSettings &settings = m_doc.dialplanSettings();
    add(visit.place, "Goto(" + jumpMark(node.id) + ")");
    const std::uint32_t context = newContext(m_prefix + "-" + safeName(node.name));
    m_contexts[context].extensions.reserve(1 + node.children.size()); // "s" and a key a branch
    const Place place{context, extensionIn(context, "s")};
    const std::string timeout = m_values.converted(node, "timeOut");
    const std::string wave = removeAll(
        m_values.converted(node, node.kind == Kind::UserInput ? "wavefile" : "file"), ".wav");
    if (!isBlank(timeout))
        add(place, "Set(TIMEOUT(response)=" + timeout + ")", &node);
    if (node.kind == Kind::UserInput) {
        if (m_tracking)
            add(place, tracking(node), &node);
        if (!isBlank(wave))
            add(place,
                "Background(" + argument(settings.SoundFilePath + wave) + ",m,," +
                    m_contexts[context].name + ")",
                &node);
        add(place, "WaitExten()", &node);
    } else {
        // Read into a variable of its own: on a time-out (silence, or digits then silence)
        // the flow's variable keeps its value and the call takes the time-out branch, or
        // ends where there is none; the delimiter alone is an empty answer, as in the
        // simulator.
        const std::string variable = m_values.bare(node, "retVar");
        add(place,
            "Read(" + std::string(ReadVariable) +
                (isBlank(wave) ? std::string() : "," + argument(settings.SoundFilePath + wave)) +
                ")",
            &node);
        // A prompt Asterisk cannot open fails the Read at once; the simulator skips it and
        // waits for the keys all the same, and so does the call.
        if (!isBlank(wave))
            add(place,
                "ExecIf($[\"${READSTATUS}\" = \"ERROR\"]?Read(" + std::string(ReadVariable) + "))");
        const bool timeOutBranch =
            std::any_of(node.children.begin(), node.children.end(), [this](NodeId child) {
                return m_doc.node(child)->kind == Kind::BranchIfTimeOutRead;
            });
        const std::string timedOut = "$[\"${READSTATUS}\" = \"TIMEOUT\"]?";
        if (timeOutBranch)
            add(place, "GotoIf(" + timedOut + m_contexts[context].name + ",t,1)");
        else
            add(place, "ExecIf(" + timedOut + "Hangup())");
        add(place, "Set(" + variable + "=${" + std::string(ReadVariable) + "})");
        if (m_tracking)
            add(place, "UserEvent(DTMF,Key: ${" + variable + "})");
    }
    bool continues = false;
    for (NodeId child : exportOrder(m_doc, node)) {
        next.push_back({child, node.id, place});
        continues = continues || keyExtension(m_doc.node(child)->kind).empty();
    }
    // A menu's keys each have their own extension; after the Read of a MultiDTMF the call
    // goes on only where a branch says so.
    if (!continues && node.kind == Kind::MultiDTMF)
        endPath(place);
}

void ModernDialplan::visitAction(const NodeData &node, const Visit &visit, std::vector<Visit> &next)
{
    const After after = writeOwnLines(node, visit.place);
    if (after == After::Ends)
        return;
    if (after == After::GoesOn && node.children.empty())
        endPath(visit.place);
    for (NodeId child : node.children)
        next.push_back({child, node.id, visit.place});
}

std::string ModernDialplan::tracking(const NodeData &node) const
{
    return "UserEvent(BranchToIVRNode,Node: " + std::to_string(node.cell.column) + "\\," +
           std::to_string(node.cell.row) + ")";
}

void ModernDialplan::writeFork(const NodeData &node, Place place, const std::string &condition)
{
    // The node's label goes on its first line, so that a cross link to it runs the test.
    if (m_tracking)
        add(place, tracking(node), &node);
    auto firstOf = [this, &node](size_t index) {
        if (index >= node.children.size())
            return NoNode;
        const NodeData *branch = m_doc.node(node.children[index]);
        return branch->children.empty() ? NoNode : branch->children.front();
    };
    const NodeId yes = firstOf(0);
    const NodeId no = firstOf(1);
    if (yes == NoNode && no == NoNode) {
        add(place, "Hangup()", &node);
        return;
    }
    std::string jump = "GotoIf(" + condition + "?";
    if (yes != NoNode)
        jump += jumpMark(yes);
    if (no != NoNode)
        jump += ":" + jumpMark(no);
    add(place, jump + ")", &node);
    // Where one side has nothing, that side of the call ends here.
    if (yes == NoNode || no == NoNode)
        add(place, "Hangup()");
}

void ModernDialplan::build()
{
    if (m_contexts.empty())
        walk();
}

bool ModernDialplan::write(const ByteSink &write) const
{
    if (!write(settingsAndGlobals()))
        return false;
    std::string text;
    for (const Context &context : m_contexts) {
        const std::string &name = context.name;
        text = std::string(37, ';') + name.substr(name.find('-') + 1) + " Context" +
               std::string(32, ';') + "\r\n";
        text += "[" + name + "]\r\n";
        if (!write(text))
            return false;
        for (const Extension &extension : context.extensions) {
            size_t at = 0;
            for (size_t i = 0; i < extension.count; ++i) {
                const std::string_view lines = extension.lines;
                const size_t labelSize = sizeAt(extension.lines, at);
                const size_t commentSize = sizeAt(extension.lines, at + 4);
                const size_t appSize = sizeAt(extension.lines, at + 8);
                const std::string_view label = lines.substr(at + LineHead, labelSize);
                const std::string_view comment =
                    lines.substr(at + LineHead + labelSize, commentSize);
                const std::string_view app =
                    lines.substr(at + LineHead + labelSize + commentSize, appSize);
                at += LineHead + labelSize + commentSize + appSize;
                text.clear();
                if (!comment.empty()) {
                    text += comment;
                    text += CRLF;
                }
                text += "exten => ";
                text += extension.name;
                text += i == 0 ? ",1" : ",n";
                if (!label.empty()) {
                    text += "(";
                    text += label;
                    text += ")";
                }
                text += "," + escapeSemicolons(resolved(app)) + "\r\n";
                if (!write(text))
                    return false;
            }
        }
        if (!write(CRLF))
            return false;
    }
    return true;
}

std::string ModernDialplan::text()
{
    build();
    std::string text;
    write([&text](std::string_view bytes) {
        text += bytes;
        return true;
    });
    return text;
}

std::string ModernDialplan::globalsContext() const
{
    return m_prefix + "-variable";
}

std::string ModernDialplan::mainContext() const
{
    return m_prefix + "-MainMenu";
}

std::string ModernDialplan::settingsContext() const
{
    const std::string header = settingsHeader(m_doc.dialplanSettings().ContextDest);
    const std::string name = safeName(header.substr(1, header.size() - 2));
    // The settings jump to the globals and they to the main menu: none may be the other. The
    // default name is the flow's own, so that flows can be loaded side by side.
    if (name.empty() || name == globalsContext() || name == mainContext() ||
        "[" + name + "]" == DialplanText::DefaultSettingsHeader)
        return m_prefix + "-setting";
    return name;
}

std::string ModernDialplan::settingsAndGlobals() const
{
    using namespace DialplanText;
    const DialplanSettings &settings = m_doc.dialplanSettings();
    std::string text;
    text += std::string(SettingsBanner) + "\r\n";
    text += "[" + settingsContext() + "]\r\n";
    for (std::string_view body : ModernSettingsBody)
        text += std::string(body) + "\r\n";
    if (settings.AllowIVRMonitor)
        text += std::string(ModernMonitorLine) + "\r\n";
    text += "exten => s,n,Goto(" + globalsContext() + ",s,1)\r\n\r\n";

    text += std::string(GlobalsBanner) + "\r\n";
    text += "[" + globalsContext() + "]\r\n";
    bool first = true;
    for (const Variable &variable : m_doc.variables().items()) {
        if (variable.name == "nCallerId" || variable.name == "strTime" ||
            variable.name == "strDate")
            continue;
        text += "exten => s," + std::string(first ? "1" : "n") + ",Set(" +
                escapeSemicolons(oneLine(variable.name) + "=" + oneLine(variable.defaultValue)) +
                ")\r\n";
        first = false;
    }
    text +=
        "exten => s," + std::string(first ? "1" : "n") + ",Goto(" + mainContext() + ",s,1)\r\n\r\n";
    return text;
}

} // namespace vocara
