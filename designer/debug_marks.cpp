#include "designer/debug_marks.h"

#include "designer/document_adapter.h"
#include "document/flow_sidecar.h"
#include "document/vocara_doc.h"

namespace vocara {

DebugMarks::DebugMarks(DocumentAdapter &adapter, QObject *parent)
    : QObject(parent)
    , m_adapter(adapter)
{
    connect(&adapter, &DocumentAdapter::documentReset, this, &DebugMarks::load);
    // Saved under another name: the marks go with the flow.
    connect(&adapter, &DocumentAdapter::titleChanged, this, [this] {
        if (m_adapter.doc().path() != m_path) {
            m_path = m_adapter.doc().path();
            save();
        }
    });
    connect(&adapter, &DocumentAdapter::nodeRemoved, this, [this](NodeId id) {
        if (m_breakpoints.erase(id) > 0) {
            save();
            emit changed();
        }
    });
    load();
}

void DebugMarks::load()
{
    m_path = m_adapter.doc().path();
    m_breakpoints.clear();
    m_coverage = {};
    if (!m_path.empty()) {
        const FlowSidecar sidecar = loadSidecar(m_path);
        for (const auto &[row, column] : sidecar.breakpoints)
            if (const NodeId id = m_adapter.doc().nodeAt({row, column}); canBreakAt(id))
                m_breakpoints.insert(id);
        m_coverage = sidecar.coverage;
    }
    emit changed();
}

void DebugMarks::save()
{
    if (m_path.empty())
        return; // an unsaved flow keeps its marks until it has a file
    FlowSidecar sidecar;
    sidecar.breakpoints = breakpointCells();
    sidecar.coverage = m_coverage;
    sidecar.coverage.flow = m_path;
    saveSidecar(m_path, sidecar);
}

bool DebugMarks::canBreakAt(NodeId id) const
{
    const NodeData *node = m_adapter.doc().node(id);
    return node && (isActionKind(node->kind) || node->kind == Kind::Start);
}

void DebugMarks::toggleBreakpoint(NodeId id)
{
    if (!canBreakAt(id))
        return;
    if (!m_breakpoints.erase(id))
        m_breakpoints.insert(id);
    save();
    emit changed();
}

std::set<std::pair<int, int>> DebugMarks::breakpointCells() const
{
    std::set<std::pair<int, int>> cells;
    for (NodeId id : m_breakpoints)
        if (const NodeData *node = m_adapter.doc().node(id))
            cells.insert({node->cell.row, node->cell.column});
    return cells;
}

void DebugMarks::addCall(const std::vector<Cell> &path)
{
    m_coverage.addCall(path);
    save();
    emit changed();
}

void DebugMarks::resetCoverage()
{
    m_coverage = {};
    save();
    emit changed();
}

} // namespace vocara
