#pragma once

#include "document/flow_coverage.h"
#include "document/node_data.h"

#include <QObject>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vocara {

class DocumentAdapter;

// The open flow's breakpoints and what simulated calls covered of it, kept beside the flow
// file (FLOW.qfl.vocara) and read again when the flow is opened. A breakpoint belongs to its
// node: it moves with it and goes with it.
class DebugMarks : public QObject
{
    Q_OBJECT

public:
    explicit DebugMarks(DocumentAdapter &adapter, QObject *parent = nullptr);

    const std::set<NodeId> &breakpoints() const { return m_breakpoints; }
    // Action nodes only take one: a branch is a label, not a step.
    bool canBreakAt(NodeId id) const;
    void toggleBreakpoint(NodeId id);
    // The cells of the breakpoints, as the interpreter takes them.
    std::set<std::pair<int, int>> breakpointCells() const;

    const CoverageRecord &coverage() const { return m_coverage; }
    // One simulated call's path, by cell.
    void addCall(const std::vector<Cell> &path);
    void resetCoverage();

signals:
    void changed();

private:
    void load();
    void save();

    DocumentAdapter &m_adapter;
    std::string m_path; // the flow the marks were read for
    std::set<NodeId> m_breakpoints;
    CoverageRecord m_coverage;
};

} // namespace vocara
