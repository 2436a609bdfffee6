// vocara-cli test: scripted calls through a flow, each in a simulator of its own, checked
// against what must happen; JUnit XML for CI servers and coverage for `vocara-cli coverage`.
#include "cli/command.h"
#include "cli/stdio_files.h"
#include "cli/stream_dialogs.h"

#include "cli/private_asterisk.h"
#include "dialplan/dialplan_export.h"
#include "document/flow_coverage.h"
#include "document/flow_writer.h"
#include "document/vocara_doc.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/spawn.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

namespace vocara::cli {

namespace {

// One call of a test file: who calls, with what set up, and what must happen.
struct TestCall
{
    std::string file;
    std::string name;
    std::string caller;                                     // "1,2,T"
    std::vector<std::pair<std::string, std::string>> start; // variables set up
    std::string odbcini;                          // the data sources the call's database nodes use
    std::optional<std::vector<std::string>> path; // every node after the start
    std::vector<std::string> reaches;             // these, in this order
    std::optional<std::vector<std::string>> prompts;            // every wave played
    std::vector<std::pair<std::string, std::string>> variables; // final values
    std::string ends; // "hang-up", "end" (the flow ran out) or "caller" (hung up while waited for)
};

// What a call did.
struct CallRun
{
    bool ran = false;
    std::string problem; // why it could not run
    std::vector<Cell> cells;
    std::vector<std::string> path; // node names, the start left out
    std::vector<std::string> prompts;
    std::map<std::string, std::string> variables;
    std::string ended;
    double seconds = 0;
};

// (A key a call leaves out gives a node that is not there: nothing, not an error.)
std::string scalarText(const YAML::Node &node)
{
    return node && node.IsScalar() ? node.as<std::string>() : std::string();
}

std::vector<std::string> textList(const YAML::Node &node)
{
    std::vector<std::string> list;
    if (!node)
        return list;
    if (node.IsSequence())
        for (const YAML::Node &item : node)
            list.push_back(scalarText(item));
    else if (node.IsScalar())
        list.push_back(node.as<std::string>());
    return list;
}

std::vector<std::pair<std::string, std::string>> textMap(const YAML::Node &node)
{
    std::vector<std::pair<std::string, std::string>> map;
    if (node && node.IsMap())
        for (const auto &entry : node)
            map.emplace_back(entry.first.as<std::string>(), scalarText(entry.second));
    return map;
}

// The calls of a test file; false (said on `err`) for one that is not a test file.
bool readTests(const std::string &file, std::vector<TestCall> &calls, std::ostream &err)
{
    try {
        const YAML::Node root = YAML::LoadFile(file);
        const YAML::Node list = root["calls"];
        // The data sources, for the whole file or a call: beside the test file when relative.
        auto dataSources = [&](const YAML::Node &node) {
            const std::string named = scalarText(node);
            return named.empty() ? std::string()
                                 : std::filesystem::absolute(
                                       std::filesystem::path(file).parent_path() / named)
                                       .string();
        };
        const std::string fileSources = dataSources(root["odbcini"]);
        if (!list || !list.IsSequence()) {
            err << file << ": no list of calls (\"calls:\")\n";
            return false;
        }
        for (const YAML::Node &entry : list) {
            TestCall call;
            call.file = file;
            call.name = scalarText(entry["name"]);
            if (call.name.empty())
                call.name = "call " + std::to_string(calls.size() + 1);
            const YAML::Node caller = entry["caller"];
            if (caller && caller.IsSequence()) {
                for (const std::string &key : textList(caller))
                    call.caller += (call.caller.empty() ? "" : ",") + key;
            } else if (caller) {
                call.caller = scalarText(caller);
            }
            call.start = textMap(entry["set"]);
            call.odbcini = entry["odbcini"] ? dataSources(entry["odbcini"]) : fileSources;
            const YAML::Node expect = entry["expect"];
            if (expect && expect["path"])
                call.path = textList(expect["path"]);
            if (expect && expect["reaches"])
                call.reaches = textList(expect["reaches"]);
            if (expect && expect["prompts"])
                call.prompts = textList(expect["prompts"]);
            if (expect && expect["variables"])
                call.variables = textMap(expect["variables"]);
            if (expect && expect["ends"])
                call.ends = scalarText(expect["ends"]);
            if (!call.ends.empty() && call.ends != "hang-up" && call.ends != "end" &&
                call.ends != "caller") {
                err << file << ": " << call.name << ": ends is hang-up, end or caller\n";
                return false;
            }
            calls.push_back(std::move(call));
        }
    } catch (const YAML::Exception &e) {
        err << file << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

// A file's text; empty when it cannot be read (a simulator that wrote nothing).
std::string readAll(const std::filesystem::path &path)
{
    return readWholeFile(path).value_or(std::string());
}

// Runs one call in a simulator of its own (a process: nothing of one call reaches the next).
CallRun runCall(const TestCall &call, const std::string &cli, const std::string &flow,
                const CVocaraDoc &doc, const std::filesystem::path &scratch, size_t index,
                bool trust)
{
    CallRun run;
    const std::filesystem::path output = scratch / ("call" + std::to_string(index) + ".out");
    const std::filesystem::path log = scratch / ("call" + std::to_string(index) + ".log");
    std::vector<std::string> command = {cli,        "simulate", flow,    "--time-scale",
                                        "0",        "--path",   "--log", log.string(),
                                        "--caller", call.caller};
    for (const auto &[name, value] : call.start) {
        command.push_back("--set");
        command.push_back(name + "=" + value);
    }
    if (!call.odbcini.empty()) {
        command.push_back("--odbcini");
        command.push_back(call.odbcini);
    }
    if (trust)
        command.push_back("--trust");
    const auto began = std::chrono::steady_clock::now();
    const ProgramResult result = runAndWait(command, output.string(), {"VOCARA_AUDIO=null"});
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (!result.succeeded()) {
        run.problem = result.errorOutput.empty() ? "the simulator failed" : result.errorOutput;
        while (!run.problem.empty() && run.problem.back() == '\n')
            run.problem.pop_back();
        return run;
    }
    run.ran = true;
    // The cells of the nodes run, then NAME=VALUE for each variable.
    std::istringstream lines(readAll(output));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        const size_t comma = line.find(',');
        if (equals != std::string::npos) {
            run.variables[line.substr(0, equals)] = line.substr(equals + 1);
        } else if (comma != std::string::npos) {
            const Cell cell{std::atoi(line.c_str()), std::atoi(line.c_str() + comma + 1)};
            run.cells.push_back(cell);
            const NodeData *node = doc.node(doc.nodeAt(cell));
            if (node && node->kind != Kind::Start)
                run.path.push_back(node->name);
        }
    }
    // The waves queued, and how the call ended, from the simulator's log.
    constexpr std::string_view Played = "CIVRHandler::DoPlayWave>> Added to PlayList Wav ";
    bool hungUp = false;
    std::istringstream logged(readAll(log));
    for (std::string line; std::getline(logged, line);) {
        if (line.starts_with(Played))
            run.prompts.push_back(line.substr(Played.size()));
        hungUp = hungUp || line.starts_with("CIVRHandler::DoHang>>");
    }
    const NodeData *last = run.cells.empty() ? nullptr : doc.node(doc.nodeAt(run.cells.back()));
    run.ended = hungUp ? "hang-up"
                : last && (last->kind == Kind::UserInput || last->kind == Kind::MultiDTMF ||
                           last->kind == Kind::Record)
                    ? "caller"
                    : "end";
    return run;
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// The first way the call differs from what it must do; empty when it does not.
std::string firstDifference(const TestCall &call, const CallRun &run)
{
    if (!run.ran)
        return run.problem;
    if (call.path) {
        const std::vector<std::string> &want = *call.path;
        for (size_t i = 0; i < std::max(want.size(), run.path.size()); ++i) {
            if (i >= run.path.size())
                return "the call ended after " + std::to_string(i) + " nodes; node " +
                       std::to_string(i + 1) + " must be " + quoted(want[i]);
            if (i >= want.size())
                return "node " + std::to_string(i + 1) + " is " + quoted(run.path[i]) +
                       "; the path must end after " + std::to_string(want.size()) + " nodes";
            if (run.path[i] != want[i])
                return "node " + std::to_string(i + 1) + " is " + quoted(run.path[i]) +
                       ", must be " + quoted(want[i]);
        }
    }
    size_t from = 0;
    for (const std::string &name : call.reaches) {
        const auto it = std::find(run.path.begin() + long(from), run.path.end(), name);
        if (it == run.path.end())
            return "never reached " + quoted(name) +
                   (from > 0 ? " after " + quoted(run.path[from - 1]) : std::string());
        from = size_t(it - run.path.begin()) + 1;
    }
    if (call.prompts) {
        const std::vector<std::string> &want = *call.prompts;
        for (size_t i = 0; i < std::max(want.size(), run.prompts.size()); ++i) {
            if (i >= run.prompts.size())
                return "prompt " + std::to_string(i + 1) + " must be " + quoted(want[i]) +
                       "; only " + std::to_string(i) + " played";
            if (i >= want.size() || run.prompts[i] != want[i])
                return "prompt " + std::to_string(i + 1) + " is " + quoted(run.prompts[i]) +
                       (i >= want.size()
                            ? ", beyond the " + std::to_string(want.size()) + " expected"
                            : ", must be " + quoted(want[i]));
        }
    }
    for (const auto &[name, value] : call.variables) {
        const auto it = run.variables.find(name);
        if (it == run.variables.end())
            return "the flow has no variable " + name;
        if (it->second != value)
            return name + " is " + quoted(it->second) + ", must be " + quoted(value);
    }
    if (!call.ends.empty() && run.ended != call.ends)
        return "the call ended by " + run.ended + ", must end by " + call.ends;
    return {};
}

std::string xmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                out += c;
        }
    }
    return out;
}

// JUnit's XML, as CI servers read it: a suite a test file, a case a call.
std::string junitText(const std::string &flow, const std::vector<TestCall> &calls,
                      const std::vector<CallRun> &runs, const std::vector<std::string> &verdicts)
{
    std::map<std::string, std::vector<size_t>> byFile;
    for (size_t i = 0; i < calls.size(); ++i)
        byFile[calls[i].file].push_back(i);
    size_t failures = 0;
    for (const std::string &verdict : verdicts)
        failures += verdict.empty() ? 0 : 1;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
                      xmlText(flow) + "\" tests=\"" + std::to_string(calls.size()) +
                      "\" failures=\"" + std::to_string(failures) + "\">\n";
    for (const auto &[file, indices] : byFile) {
        size_t failed = 0;
        double seconds = 0;
        for (size_t i : indices) {
            failed += verdicts[i].empty() ? 0 : 1;
            seconds += runs[i].seconds;
        }
        xml += "  <testsuite name=\"" + xmlText(file) + "\" tests=\"" +
               std::to_string(indices.size()) + "\" failures=\"" + std::to_string(failed) +
               "\" time=\"" + std::to_string(seconds) + "\">\n";
        for (size_t i : indices) {
            xml += "    <testcase classname=\"" + xmlText(flow) + "\" name=\"" +
                   xmlText(calls[i].name) + "\" time=\"" + std::to_string(runs[i].seconds) + "\"";
            if (verdicts[i].empty())
                xml += "/>\n";
            else
                xml += ">\n      <failure message=\"" + xmlText(verdicts[i]) +
                       "\"/>\n    </testcase>\n";
        }
        xml += "  </testsuite>\n";
    }
    return xml + "</testsuites>\n";
}

// Where vocara-agi is: beside this program when installed, in the build tree's agi folder.
std::filesystem::path agiProgram(const std::string &cli)
{
    const std::filesystem::path here =
        std::filesystem::path(cli == "/proc/self/exe" ? std::filesystem::read_symlink(cli)
                                                      : std::filesystem::path(cli))
            .parent_path();
    for (const std::filesystem::path &place : {here / "vocara-agi", here / "../agi/vocara-agi"})
        if (std::filesystem::exists(place))
            return std::filesystem::canonical(place);
    return "/usr/bin/vocara-agi";
}

std::string cellsText(const std::vector<Cell> &cells)
{
    std::string text;
    for (const Cell &cell : cells)
        text += (text.empty() ? "" : " ") + std::to_string(cell.row) + "," +
                std::to_string(cell.column);
    return text.empty() ? "nothing" : text;
}

// The calls again on a real Asterisk, through the flow's dialplan for today's Asterisk with
// call tracking on: each call's path there (the nodes that report themselves) against the
// simulator's. False, said on `err`, when Asterisk cannot be used at all.
bool checkOnAsterisk(const std::string &binary, const std::string &flow, const std::string &cli,
                     const std::filesystem::path &scratch, const std::vector<TestCall> &calls,
                     const std::vector<CallRun> &runs, std::vector<std::string> &verdicts,
                     std::ostream &err)
{
    StreamDialogs quiet(err, Answer::Yes);
    CVocaraDoc doc(quiet);
    // Read with the dialplan's layout: a menu's prompt is a property only dialplans have.
    if (!doc.open(flow, DocumentMode::Asterisk))
        return false;
    DialplanSettings settings = doc.dialplanSettings();
    settings.AllowIVRCallTracking = true;
    settings.ContextDest.clear();
    doc.setDialplanSettings(settings);
    FlowWriter::settlePrimaryParents(doc);
    const std::filesystem::path dialplan = scratch / "calls.conf";
    const std::string text =
        modernFileText(doc, dialplan, doc.preparedFlowText(), std::time(nullptr));
    std::string error;
    if (!writeFileAtomically(dialplan, text, &error)) {
        err << error << '\n';
        return false;
    }
    // The context a call comes into: the one whose name ends "-setting".
    const size_t close = text.find("-setting]");
    const size_t open = close == std::string::npos ? std::string::npos : text.rfind('[', close);
    if (open == std::string::npos) {
        err << "the dialplan has no context to call\n";
        return false;
    }
    const std::string context = text.substr(open + 1, close + 8 - open - 1);
    // The nodes that report themselves on Asterisk: the simulator's paths are set beside
    // theirs on those alone.
    std::set<std::pair<int, int>> tracked;
    for (const Cell &cell : trackedCells(text, false))
        tracked.insert({cell.row, cell.column});
    PrivateAsterisk asterisk;
    if (!asterisk.start(binary, dialplan, agiProgram(cli), error)) {
        err << error << '\n';
        return false;
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!runs[i].ran)
            continue;
        std::vector<Cell> simulated;
        for (const Cell &cell : runs[i].cells)
            if (tracked.contains({cell.row, cell.column}))
                simulated.push_back(cell);
        const std::vector<Cell> dialled = asterisk.call(context, calls[i].caller);
        if (dialled != simulated && verdicts[i].empty())
            verdicts[i] = "on Asterisk the call ran " + cellsText(dialled) + ", in the simulator " +
                          cellsText(simulated);
    }
    return true;
}

} // namespace

int runTest(const Arguments &args, std::ostream &out, std::ostream &err)
{
    const std::string flow = std::filesystem::absolute(args[0]).string();
    std::vector<TestCall> calls;
    for (size_t i = 1; i < args.size(); ++i)
        if (!readTests(args[i], calls, err))
            return ExitCannotRun;
    size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    if (const std::optional<std::string> text = args.value("--jobs")) {
        char *end = nullptr;
        const long value = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end || value < 1 || value > 256)
            return args.usageError(err, "bad value for --jobs");
        jobs = size_t(value);
    }
    StreamDialogs dialogs(err, Answer::No);
    CVocaraDoc doc(dialogs);
    if (!doc.open(flow))
        return ExitCannotRun;
    std::string error;
    std::optional<TemporaryFolder> folder;
    if (!makeScratch(folder, err))
        return ExitCannotRun;
    const std::filesystem::path scratch = folder->path();
    const std::string &simulated = flow;
    // The simulator is this program (a test harness names it in VOCARA_CLI).
    const char *named = std::getenv("VOCARA_CLI");
    const std::string cli = named && *named ? named : "/proc/self/exe";
    std::vector<CallRun> runs(calls.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min(jobs, calls.size()); ++w)
        workers.emplace_back([&] {
            for (size_t i = next++; i < calls.size(); i = next++)
                runs[i] = runCall(calls[i], cli, simulated, doc, scratch, i, args.has("--trust"));
        });
    for (std::thread &worker : workers)
        worker.join();

    std::vector<std::string> verdicts;
    for (size_t i = 0; i < calls.size(); ++i)
        verdicts.push_back(firstDifference(calls[i], runs[i]));
    if (const std::optional<std::string> asterisk = args.value("--asterisk"))
        if (!checkOnAsterisk(*asterisk, flow, cli, scratch, calls, runs, verdicts, err))
            return ExitCannotRun;
    size_t failed = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        failed += verdicts[i].empty() ? 0 : 1;
        out << (verdicts[i].empty() ? "ok   " : "FAIL ") << calls[i].name
            << (verdicts[i].empty() ? "" : ": " + verdicts[i]) << '\n';
    }
    out << calls.size() - failed << " of " << calls.size() << " calls passed\n";
    if (const std::optional<std::string> junit = args.value("--junit")) {
        if (!writeFileAtomically(*junit, junitText(args[0], calls, runs, verdicts), &error)) {
            err << error << '\n';
            return ExitCannotRun;
        }
    }
    if (const std::optional<std::string> file = args.value("--coverage")) {
        CoverageRecord record;
        std::error_code status;
        if (std::filesystem::exists(*file, status)) {
            const std::optional<CoverageRecord> before = parseCoverage(readAll(*file), &error);
            if (!before) {
                err << *file << ": " << error << '\n';
                return ExitCannotRun;
            }
            record = *before;
        }
        record.flow = record.flow.empty() ? flow : record.flow;
        for (const CallRun &run : runs)
            if (run.ran)
                record.addCall(run.cells);
        if (!writeFileAtomically(*file, coverageText(record), &error)) {
            err << error << '\n';
            return ExitCannotRun;
        }
    }
    return failed == 0 ? ExitOk : ExitFound;
}

int runCoverage(const Arguments &args, std::ostream &out, std::ostream &err)
{
    std::string error;
    const std::optional<std::string> stored = readWholeFile(args[0], &error);
    if (!stored) {
        err << "cannot open " << args[0] << ": " << error << '\n';
        return ExitCannotRun;
    }
    const std::optional<CoverageRecord> record = parseCoverage(*stored, &error);
    if (!record) {
        err << args[0] << ": " << error << '\n';
        return ExitCannotRun;
    }
    double least = 0;
    if (const std::optional<std::string> text = args.value("--min-branches")) {
        char *end = nullptr;
        least = std::strtod(text->c_str(), &end);
        if (text->empty() || *end || !(least >= 0 && least <= 100))
            return args.usageError(err, "--min-branches takes a percentage, 0 to 100");
    }
    StreamDialogs dialogs(err, Answer::No);
    CVocaraDoc doc(dialogs);
    if (!doc.open(args.value("--flow", record->flow)))
        return ExitCannotRun;
    const CoverageSummary summary = summariseCoverage(doc, *record);
    out << coverageLine(summary) << " (" << record->calls << " calls)\n";
    for (NodeId id : summary.notRun) {
        const NodeData &node = *doc.node(id);
        out << "never run: " << node.name << " (" << node.cell.row << ',' << node.cell.column
            << ")\n";
    }
    for (NodeId id : summary.notTaken) {
        const NodeData &node = *doc.node(id);
        const NodeData *parent = node.parents.empty() ? nullptr : doc.node(node.parents.front());
        out << "never taken: " << branchValue(node.kind) << " of "
            << (parent ? parent->name : std::string("?")) << " (" << node.cell.row << ','
            << node.cell.column << ")\n";
    }
    for (NodeId id : summary.neverSimulated) {
        const NodeData &node = *doc.node(id);
        out << "not counted: " << branchValue(node.kind) << " of "
            << doc.node(node.parents.front())->name << " (" << node.cell.row << ','
            << node.cell.column << "), which the simulator never takes\n";
    }
    return summary.branchShare() * 100 + 1e-9 < least ? ExitFound : ExitOk;
}

} // namespace vocara::cli
