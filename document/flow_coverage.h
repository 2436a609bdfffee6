#pragma once

#include "document/node_data.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vocara {

class CVocaraDoc;

// Which nodes simulated calls ran, by cell, counted over the calls: what a test run leaves for
// the next to add to. Kept as lines of text, so that runs merge and diffs read:
//
//   vocara coverage 1
//   flow /home/me/flows/menu.qfl
//   calls 3
//   ran 2,0 3
//   took 1,0 2,0 3
//
// A branch taken is the branch node run (a menu's key, a time-out, "Success", ...).
struct CoverageRecord
{
    std::string flow;
    size_t calls = 0;
    std::map<std::pair<int, int>, size_t> ran; // (row, column) -> times run
    // The links taken: from one node's cell to the next's, the times taken.
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, size_t> took;

    void addCall(const std::vector<Cell> &path);
    void merge(const CoverageRecord &other);
};

std::string coverageText(const CoverageRecord &record);
// None, with `error` saying where, for a text that is no coverage record.
std::optional<CoverageRecord> parseCoverage(std::string_view text, std::string *error = nullptr);

// The record set against a flow: its nodes (branch nodes apart) and its branches, and those
// never run, in grid order.
struct CoverageSummary
{
    size_t nodes = 0;
    size_t nodesRun = 0;
    size_t branches = 0;
    size_t branchesTaken = 0;
    std::vector<NodeId> notRun;
    std::vector<NodeId> notTaken;
    // Branches no simulated call can take, left out of the count: a transfer's success (the
    // simulator does not transfer calls).
    std::vector<NodeId> neverSimulated;

    double branchShare() const { return branches == 0 ? 1.0 : double(branchesTaken) / branches; }
};
CoverageSummary summariseCoverage(const CVocaraDoc &doc, const CoverageRecord &record);

// "n of m nodes, k of l branches covered".
std::string coverageLine(const CoverageSummary &summary);

} // namespace vocara
