#include "document/flow_coverage.h"

#include "document/vocara_doc.h"

#include <charconv>
#include <sstream>

namespace vocara {

namespace {

constexpr std::string_view Header = "vocara coverage 1";

bool number(std::string_view text, size_t &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

void CoverageRecord::addCall(const std::vector<Cell> &path)
{
    ++calls;
    for (size_t i = 0; i < path.size(); ++i) {
        ++ran[{path[i].row, path[i].column}];
        if (i > 0)
            ++took[{{path[i - 1].row, path[i - 1].column}, {path[i].row, path[i].column}}];
    }
}

void CoverageRecord::merge(const CoverageRecord &other)
{
    if (flow.empty())
        flow = other.flow;
    calls += other.calls;
    for (const auto &[cell, times] : other.ran)
        ran[cell] += times;
    for (const auto &[link, times] : other.took)
        took[link] += times;
}

std::string coverageText(const CoverageRecord &record)
{
    std::string text = std::string(Header) + "\n";
    // The flow's name on one line: a line break in it would end the line early, and a carriage
    // return before the end is taken for the line's own.
    std::string flow = record.flow;
    std::erase_if(flow, [](char c) { return c == '\n' || c == '\r'; });
    text += "flow " + flow + "\n";
    text += "calls " + std::to_string(record.calls) + "\n";
    for (const auto &[cell, times] : record.ran)
        text += "ran " + std::to_string(cell.first) + "," + std::to_string(cell.second) + " " +
                std::to_string(times) + "\n";
    for (const auto &[link, times] : record.took)
        text += "took " + std::to_string(link.first.first) + "," +
                std::to_string(link.first.second) + " " + std::to_string(link.second.first) + "," +
                std::to_string(link.second.second) + " " + std::to_string(times) + "\n";
    return text;
}

std::optional<CoverageRecord> parseCoverage(std::string_view text, std::string *error)
{
    CoverageRecord record;
    size_t lineNumber = 0;
    auto fail = [&](std::string_view why) -> std::optional<CoverageRecord> {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + std::string(why);
        return std::nullopt;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != Header)
                return fail("not a coverage record");
            continue;
        }
        if (line.empty())
            continue;
        if (line.starts_with("flow ")) {
            record.flow = std::string(line.substr(5));
        } else if (line.starts_with("calls ")) {
            if (!number(line.substr(6), record.calls))
                return fail("bad count of calls");
        } else if (line.starts_with("took ")) {
            // Two cells and a count: "took R,C R,C N".
            std::string_view rest = line.substr(5);
            size_t numbers[5] = {};
            for (size_t i = 0; i < 5; ++i) {
                const size_t stop = rest.find_first_of(i % 2 == 0 && i < 4 ? "," : " ");
                const std::string_view part = rest.substr(0, stop);
                if (!number(part, numbers[i]) || (i < 4 && numbers[i] > size_t(MaxGridCoordinate)))
                    return fail("bad link");
                rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop + 1);
                if (i < 4 && stop == std::string_view::npos)
                    return fail("bad link");
            }
            record.took[{{int(numbers[0]), int(numbers[1])}, {int(numbers[2]), int(numbers[3])}}] +=
                numbers[4];
        } else if (line.starts_with("ran ")) {
            const std::string_view rest = line.substr(4);
            const size_t comma = rest.find(',');
            const size_t space = rest.find(' ');
            size_t row = 0;
            size_t column = 0;
            size_t times = 0;
            if (comma == std::string_view::npos || space == std::string_view::npos ||
                space < comma || !number(rest.substr(0, comma), row) ||
                !number(rest.substr(comma + 1, space - comma - 1), column) ||
                !number(rest.substr(space + 1), times) || row > size_t(MaxGridCoordinate) ||
                column > size_t(MaxGridCoordinate))
                return fail("bad cell");
            record.ran[{int(row), int(column)}] += times;
        } else {
            return fail("unknown line");
        }
    }
    if (lineNumber == 0)
        return fail("empty");
    return record;
}

CoverageSummary summariseCoverage(const CVocaraDoc &doc, const CoverageRecord &record)
{
    CoverageSummary summary;
    for (NodeId id : doc.nodesInGridOrder()) {
        const NodeData &node = *doc.node(id);
        const bool ran = record.ran.contains({node.cell.row, node.cell.column});
        const NodeData *parent = node.parents.empty() ? nullptr : doc.node(node.parents.front());
        if (node.kind == Kind::BranchIfSuccess && parent &&
            (parent->kind == Kind::Transfer || parent->kind == Kind::TransferPBX) && !ran) {
            summary.neverSimulated.push_back(id);
        } else if (isBranchKind(node.kind)) {
            ++summary.branches;
            if (ran)
                ++summary.branchesTaken;
            else
                summary.notTaken.push_back(id);
        } else {
            ++summary.nodes;
            if (ran)
                ++summary.nodesRun;
            else
                summary.notRun.push_back(id);
        }
    }
    return summary;
}

std::string coverageLine(const CoverageSummary &summary)
{
    return std::to_string(summary.nodesRun) + " of " + std::to_string(summary.nodes) + " nodes, " +
           std::to_string(summary.branchesTaken) + " of " + std::to_string(summary.branches) +
           " branches covered";
}

} // namespace vocara
