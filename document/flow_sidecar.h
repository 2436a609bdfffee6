#pragma once

#include "document/flow_coverage.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace vocara {

// What the designer keeps beside a flow file, never inside it (the flow's format stays as it
// is): its breakpoints and what simulated calls covered of it, in FLOW.qfl.vocara:
//
//   vocara sidecar 1
//   break 2,0
//   calls 3
//   ran 0,0 3
struct FlowSidecar
{
    std::set<std::pair<int, int>> breakpoints; // (row, column)
    CoverageRecord coverage;

    bool empty() const { return breakpoints.empty() && coverage.calls == 0; }
};

std::filesystem::path sidecarPath(const std::filesystem::path &flow);
std::string sidecarText(const FlowSidecar &sidecar);
std::optional<FlowSidecar> parseSidecar(std::string_view text);
// Reads the sidecar of `flow`; an empty one when there is none or it cannot be read.
FlowSidecar loadSidecar(const std::filesystem::path &flow);
// Writes it through a temporary file beside it; an empty sidecar removes the file.
bool saveSidecar(const std::filesystem::path &flow, const FlowSidecar &sidecar,
                 std::string *error = nullptr);

} // namespace vocara
