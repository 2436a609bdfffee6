// Coverage records: kept as text, merged run after run, and set against a flow.
#include "document/flow_coverage.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

using namespace vocara;

TEST(Coverage, RecordsMergeAndReadBackAsTheyWereWritten)
{
    CoverageRecord first;
    first.flow = "/flows/menu.qfl";
    first.addCall({{0, 0}, {1, 0}, {2, 0}});
    CoverageRecord second;
    second.addCall({{0, 0}, {1, 0}, {3, 1}});
    second.addCall({{0, 0}});
    first.merge(second);
    EXPECT_EQ(first.calls, 3u);
    EXPECT_EQ(first.ran.at({0, 0}), 3u);
    EXPECT_EQ(first.ran.at({3, 1}), 1u);
    EXPECT_EQ(first.flow, "/flows/menu.qfl"); // a record without a flow takes the other's

    EXPECT_EQ(first.took.at({{0, 0}, {1, 0}}), 2u); // the links taken, from one node to the next
    const std::string text = coverageText(first);
    EXPECT_EQ(text, "vocara coverage 1\nflow /flows/menu.qfl\ncalls 3\nran 0,0 3\nran 1,0 2\n"
                    "ran 2,0 1\nran 3,1 1\ntook 0,0 1,0 2\ntook 1,0 2,0 1\ntook 1,0 3,1 1\n");
    const std::optional<CoverageRecord> back = parseCoverage(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(coverageText(*back), text);
    // Windows line ends and blank lines are taken; anything else is said, with its line.
    EXPECT_TRUE(parseCoverage("vocara coverage 1\r\n\r\ncalls 1\r\nran 2,3 4\r\n"));
    std::string error;
    EXPECT_FALSE(parseCoverage("", &error));
    EXPECT_FALSE(parseCoverage("coverage\n", &error));
    EXPECT_EQ(error, "line 1: not a coverage record");
    EXPECT_FALSE(parseCoverage("vocara coverage 1\nran 2;3 4\n", &error));
    EXPECT_EQ(error, "line 2: bad cell");
    EXPECT_FALSE(parseCoverage("vocara coverage 1\nran 99999999999,3 4\n", &error));
    EXPECT_FALSE(parseCoverage("vocara coverage 1\ntook 2,3 4\n", &error));
    EXPECT_EQ(error, "line 2: bad link");
    EXPECT_FALSE(parseCoverage("vocara coverage 1\nwalked 2,3 4\n", &error));
    EXPECT_EQ(error, "line 2: unknown line");
    // A flow's name with line ends in it (found by fuzzing the sidecar) is written on one
    // line, and what is read back is written the same again.
    CoverageRecord odd;
    odd.flow = "a\rb\nc\r";
    const std::string oddText = coverageText(odd);
    EXPECT_EQ(oddText, "vocara coverage 1\nflow abc\ncalls 0\n");
    ASSERT_TRUE(parseCoverage(oddText));
    EXPECT_EQ(coverageText(*parseCoverage(oddText)), oddText);
}

TEST(Coverage, NodesAndBranchesRunAndThoseNoSimulatedCallTakes)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    const NodeId compare = doc.addNode({1, 0}, Kind::Compare);
    doc.linkUnchecked(doc.startNode(), compare);
    const NodeId transfer = doc.addNode({3, 0}, Kind::Transfer);
    doc.linkUnchecked(doc.node(compare)->children[0], transfer);
    CoverageRecord record;
    record.addCall({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}); // True, the transfer fails
    const CoverageSummary summary = summariseCoverage(doc, record);
    EXPECT_EQ(summary.nodes, 3u);
    EXPECT_EQ(summary.nodesRun, 3u);
    // True and the transfer's failure taken; False not; the transfer's success not counted.
    EXPECT_EQ(summary.branches, 3u);
    EXPECT_EQ(summary.branchesTaken, 2u);
    ASSERT_EQ(summary.notTaken.size(), 1u);
    EXPECT_EQ(doc.node(summary.notTaken[0])->kind, Kind::BranchIfFalse);
    ASSERT_EQ(summary.neverSimulated.size(), 1u);
    EXPECT_EQ(doc.node(summary.neverSimulated[0])->kind, Kind::BranchIfSuccess);
    EXPECT_EQ(coverageLine(summary), "3 of 3 nodes, 2 of 3 branches covered");
}
