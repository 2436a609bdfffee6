#include "document/flow_sidecar.h"

#include "platform/atomic_file.h"

#include <sstream>

namespace vocara {

namespace {

constexpr std::string_view Header = "vocara sidecar 1";

} // namespace

std::filesystem::path sidecarPath(const std::filesystem::path &flow)
{
    std::filesystem::path path = flow;
    path += ".vocara";
    return path;
}

std::string sidecarText(const FlowSidecar &sidecar)
{
    std::string text = std::string(Header) + "\n";
    for (const auto &[row, column] : sidecar.breakpoints)
        text += "break " + std::to_string(row) + "," + std::to_string(column) + "\n";
    // The coverage in its own lines, its header left out.
    const std::string coverage = coverageText(sidecar.coverage);
    text += coverage.substr(coverage.find('\n') + 1);
    return text;
}

std::optional<FlowSidecar> parseSidecar(std::string_view text)
{
    FlowSidecar sidecar;
    std::string coverage = "vocara coverage 1\n";
    bool first = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != Header)
                return std::nullopt;
            first = false;
        } else if (line.starts_with("break ")) {
            const std::string cell(line.substr(6));
            const size_t comma = cell.find(',');
            if (comma == std::string::npos)
                return std::nullopt;
            sidecar.breakpoints.insert(
                {std::atoi(cell.c_str()), std::atoi(cell.c_str() + comma + 1)});
        } else {
            coverage.append(line).push_back('\n');
        }
    }
    if (first)
        return std::nullopt;
    std::optional<CoverageRecord> record = parseCoverage(coverage);
    if (!record)
        return std::nullopt;
    sidecar.coverage = std::move(*record);
    return sidecar;
}

FlowSidecar loadSidecar(const std::filesystem::path &flow)
{
    const std::optional<std::string> text = readWholeFile(sidecarPath(flow));
    if (!text)
        return {};
    return parseSidecar(*text).value_or(FlowSidecar{});
}

bool saveSidecar(const std::filesystem::path &flow, const FlowSidecar &sidecar, std::string *error)
{
    const std::filesystem::path path = sidecarPath(flow);
    if (sidecar.empty()) {
        std::error_code status;
        std::filesystem::remove(path, status);
        return true;
    }
    return writeFileAtomically(path, sidecarText(sidecar), error);
}

} // namespace vocara
