#include "cli/command.h"
#include "cli/stdio_files.h"
#include "cli/stream_dialogs.h"

#include "document/autosave_timer.h"
#include "document/flow_insight.h"
#include "document/flow_trailer.h"
#include "document/node_kind.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "simulator/prompt_probe.h"

#include <charconv>
#include <map>
#include <ostream>
#include <sstream>

namespace vocara::cli {

namespace {

// The line of each node's element in a flow's text (1 for the first line), by cell: a node
// element carries its row in "X" and its column in "Y"; a cross link ("BranchTo") is not one.
// Also the line of the variables, where findings about the flow as a whole point.
struct FlowLines
{
    std::map<std::pair<int, int>, int> nodes;
    int variables = 1;
};

FlowLines flowLines(std::string_view text, int firstLine)
{
    FlowLines lines;
    int line = firstLine;
    size_t counted = 0;
    auto lineAt = [&](size_t at) {
        for (; counted < at; ++counted)
            line += text[counted] == '\n' ? 1 : 0;
        return line;
    };
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (at + 1 >= text.size() || text[at + 1] == '/' || text[at + 1] == '?' ||
            text[at + 1] == '!')
            continue;
        size_t end = at + 1;
        while (end < text.size() && text[end] != ' ' && text[end] != '>' && text[end] != '/' &&
               text[end] != '\n' && text[end] != '\t' && text[end] != '\r')
            ++end;
        const std::string_view tag = text.substr(at + 1, end - at - 1);
        if (tag == "Variables") {
            lines.variables = lineAt(at);
            continue;
        }
        if (tag == "BranchTo" || (kindFromElementName(tag) < 0 && !tag.starts_with(BranchPrefix)))
            continue;
        // The start tag's attributes, quotes honoured.
        int row = -1;
        int column = -1;
        size_t i = end;
        while (i < text.size() && text[i] != '>') {
            const size_t equals = text.find('=', i);
            if (equals == std::string_view::npos)
                break;
            const size_t nameStart = text.find_last_of(" \t\r\n", equals) + 1;
            const std::string_view name = text.substr(nameStart, equals - nameStart);
            const char quote = equals + 1 < text.size() ? text[equals + 1] : '"';
            const size_t close = text.find(quote, equals + 2);
            if (close == std::string_view::npos)
                break;
            const std::string_view value = text.substr(equals + 2, close - equals - 2);
            int number = -1;
            if (name == "X" || name == "Y") {
                std::from_chars(value.data(), value.data() + value.size(), number);
                (name == "X" ? row : column) = number;
            }
            i = close + 1;
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                                       text[i] == '\n' || text[i] == '/'))
                ++i;
        }
        if (row >= 0 && column >= 0)
            lines.nodes.try_emplace({row, column}, lineAt(at));
    }
    return lines;
}

// A dialplan's flow starts on the line after its marker.
FlowLines linesOfFile(const std::string &path)
{
    const std::string text = readWholeFile(path).value_or(std::string());
    if (const size_t marker = text.find(TrailerMarker); marker != std::string::npos) {
        const int before =
            static_cast<int>(std::count(text.begin(), text.begin() + long(marker), '\n'));
        if (const std::optional<std::string> flow = extractFlowText(text))
            return flowLines(*flow, before + 1); // the flow text starts on the marker's line
    }
    return flowLines(text, 1);
}

// One linted file: what the output needs of it.
struct Linted
{
    std::string file;
    FlowInsight insight;
    std::vector<std::string> names; // of each finding's node
    std::vector<int> lines;         // of each finding
};

std::string cellText(const Cell &cell)
{
    return std::to_string(cell.row) + "," + std::to_string(cell.column);
}

void printText(const Linted &linted, std::ostream &out)
{
    for (size_t i = 0; i < linted.insight.findings.size(); ++i) {
        const Finding &f = linted.insight.findings[i];
        out << linted.file << ':' << linted.lines[i] << ": " << severityName(f.severity) << ": ";
        if (f.node != NoNode)
            out << linted.names[i] << " (" << cellText(f.cell) << "): ";
        out << f.text << " [" << findingKindName(f.kind) << "]\n";
    }
}

void printInventory(const Linted &linted, std::ostream &out)
{
    out << linted.file << ": prompts\n";
    size_t count = 0;
    size_t spoken = 0;
    std::vector<std::string> unspoken; // the number speaker's files that are not there
    for (const PromptFile &prompt : linted.insight.prompts) {
        if (prompt.spoken) {
            ++spoken;
            if (prompt.checked && !(prompt.check.found && prompt.check.playable))
                unspoken.push_back(prompt.check.path);
            continue;
        }
        ++count;
        out << "  " << prompt.name << "  (" << prompt.nodes.size() << " node"
            << (prompt.nodes.size() == 1 ? "" : "s") << "): ";
        if (prompt.madeAtRunTime)
            out << "named when the call runs";
        else if (!prompt.check.found)
            out << "missing, looked for at " << prompt.check.path;
        else {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f s", prompt.check.seconds);
            out << prompt.check.format << ", " << seconds
                << (prompt.check.playable ? "" : ", not playable as it is");
        }
        out << '\n';
    }
    char total[32];
    std::snprintf(total, sizeof total, "%.1f", linted.insight.promptSeconds);
    out << "  " << count << (count == 1 ? " prompt, " : " prompts, ") << total
        << " seconds of audio\n";
    if (spoken > 0) {
        out << "  the number speaker's " << spoken << " files: "
            << (unspoken.empty() ? std::string("all there and playable")
                                 : std::to_string(unspoken.size()) + " missing or not playable")
            << '\n';
        for (const std::string &path : unspoken)
            out << "    " << path << '\n';
    }
    if (!linted.insight.deploy.empty()) {
        out << linted.file << ": the server needs\n";
        for (const std::string &need : linted.insight.deploy)
            out << "  " << need << '\n';
    }
}

void printJson(const std::vector<Linted> &files, std::ostream &out)
{
    out << "{\"files\": [";
    for (size_t n = 0; n < files.size(); ++n) {
        const Linted &linted = files[n];
        out << (n ? ", " : "") << "{\"file\": " << jsonText(linted.file) << ", \"findings\": [";
        for (size_t i = 0; i < linted.insight.findings.size(); ++i) {
            const Finding &f = linted.insight.findings[i];
            out << (i ? ", " : "") << "{\"severity\": \"" << severityName(f.severity)
                << "\", \"kind\": \"" << findingKindName(f.kind)
                << "\", \"line\": " << linted.lines[i];
            if (f.node != NoNode)
                out << ", \"node\": " << jsonText(linted.names[i]) << ", \"row\": " << f.cell.row
                    << ", \"column\": " << f.cell.column;
            out << ", \"text\": " << jsonText(f.text) << "}";
        }
        out << "], \"prompts\": [";
        for (size_t i = 0; i < linted.insight.prompts.size(); ++i) {
            const PromptFile &p = linted.insight.prompts[i];
            out << (i ? ", " : "") << "{\"name\": " << jsonText(p.name)
                << ", \"nodes\": " << p.nodes.size()
                << ", \"runTime\": " << (p.madeAtRunTime ? "true" : "false")
                << ", \"spoken\": " << (p.spoken ? "true" : "false");
            if (p.checked)
                out << ", \"path\": " << jsonText(p.check.path)
                    << ", \"found\": " << (p.check.found ? "true" : "false")
                    << ", \"playable\": " << (p.check.playable ? "true" : "false")
                    << ", \"format\": " << jsonText(p.check.format)
                    << ", \"seconds\": " << p.check.seconds;
            out << "}";
        }
        out << "], \"promptSeconds\": " << linted.insight.promptSeconds << ", \"deploy\": [";
        for (size_t i = 0; i < linted.insight.deploy.size(); ++i)
            out << (i ? ", " : "") << jsonText(linted.insight.deploy[i]);
        out << "]}";
    }
    out << "]}\n";
}

// SARIF 2.1.0: one run, a rule a kind of finding, a result a finding at its file and line.
void printSarif(const std::vector<Linted> &files, std::ostream &out)
{
    out << "{\"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": {\"name\": "
           "\"vocara-cli lint\", \"version\": "
        << jsonText(programVersion()) << ", \"rules\": [";
    for (size_t k = 0; k < size_t(FindingKind::Count); ++k) {
        const auto kind = static_cast<FindingKind>(k);
        out << (k ? ", " : "") << "{\"id\": \"" << findingKindName(kind)
            << "\", \"shortDescription\": {\"text\": " << jsonText(findingKindTitle(kind)) << "}}";
    }
    out << "]}}, \"results\": [";
    bool first = true;
    for (const Linted &linted : files) {
        for (size_t i = 0; i < linted.insight.findings.size(); ++i) {
            const Finding &f = linted.insight.findings[i];
            out << (first ? "" : ", ") << "{\"ruleId\": \"" << findingKindName(f.kind)
                << "\", \"level\": \"" << severityName(f.severity)
                << "\", \"message\": {\"text\": " << jsonText(f.text)
                << "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": "
                << jsonText(linted.file) << "}, \"region\": {\"startLine\": " << linted.lines[i]
                << "}}";
            if (f.node != NoNode)
                out << ", \"logicalLocations\": [{\"name\": " << jsonText(linted.names[i])
                    << ", \"fullyQualifiedName\": "
                    << jsonText(linted.names[i] + " (" + cellText(f.cell) + ")")
                    << ", \"kind\": \"member\"}]";
            out << "}]}";
            first = false;
        }
    }
    out << "]}]}\n";
}

} // namespace

int runLint(const Arguments &args, std::ostream &out, std::ostream &err)
{
    const std::string format = args.value("--format", "text");
    const std::string threshold = args.value("--severity", "error");
    if (format != "text" && format != "json" && format != "sarif")
        return args.usageError(err, "--format takes text, json or sarif");
    if (threshold != "error" && threshold != "warning" && threshold != "note")
        return args.usageError(err, "--severity takes error, warning or note");
    const Severity limit = threshold == "error"     ? Severity::Error
                           : threshold == "warning" ? Severity::Warning
                                                    : Severity::Note;
    std::vector<Linted> files;
    bool unreadable = false;
    bool found = false;
    for (const std::string &name : args.plain()) {
        InputFile input;
        if (!input.open(args, name, err)) {
            unreadable = true;
            continue;
        }
        StreamDialogs dialogs(err, Answer::No);
        CVocaraDoc doc(dialogs);
        if (!doc.open(input.path())) {
            unreadable = true;
            continue;
        }
        const std::string folder =
            std::filesystem::absolute(input.path()).parent_path().string() + "/";
        InsightOptions options;
        options.probe = promptProbe(installFolder(), folder);
        options.spokenPrompts = [](const std::string &language) {
            return spokenPrompts(installFolder(), language);
        };
        Linted linted{name, analyseFlow(doc, options), {}, {}};
        const FlowLines lines = linesOfFile(input.path());
        for (const Finding &f : linted.insight.findings) {
            const NodeData *node = doc.node(f.node);
            linted.names.push_back(node ? node->name : std::string());
            const auto line = lines.nodes.find({f.cell.row, f.cell.column});
            linted.lines.push_back(node && line != lines.nodes.end() ? line->second
                                                                     : lines.variables);
            if (f.severity <= limit)
                found = true;
        }
        files.push_back(std::move(linted));
    }
    if (args.has("--inventory")) {
        // Here only the prompts count: one missing or unplayable fails the run.
        found = false;
        for (const Linted &linted : files) {
            printInventory(linted, out);
            for (const PromptFile &prompt : linted.insight.prompts)
                found = found || (prompt.checked && !(prompt.check.found && prompt.check.playable));
        }
    } else if (format == "json") {
        printJson(files, out);
    } else if (format == "sarif") {
        printSarif(files, out);
    } else {
        for (const Linted &linted : files)
            printText(linted, out);
    }
    if (unreadable)
        return ExitCannotRun;
    return found ? ExitFound : ExitOk;
}

} // namespace vocara::cli
