// The canvas's zoom: the steps, zooming about a point, to the whole flow and to the selection.
#include "designer/canvas/vocara_view.h"

#include "designer/document_adapter.h"
#include "document/vocara_doc.h"

#include <QCursor>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace vocara {

namespace {

constexpr std::array<double, 14> ZoomSteps = {0.1, 0.15, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75,
                                              0.9, 1.0,  1.25, 1.5,     2.0, 3.0,     4.0};

// The canvas pixels the nodes take, from the first cell to the far edge of the last.
QRect nodesBounds(const CVocaraDoc &doc, const std::vector<NodeId> &ids)
{
    QRect bounds;
    for (NodeId id : ids) {
        if (const NodeData *node = doc.node(id))
            bounds |=
                QRect(node->cell.column * CellSize, node->cell.row * CellSize, CellSize, CellSize);
    }
    return bounds;
}

} // namespace

void CVocaraView::setZoom(double zoom, std::optional<QPoint> anchor)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    // The canvas point under the anchor stays under it.
    const QPoint at = anchor.value_or(viewport()->rect().center());
    const double x = (at.x() + horizontalScrollBar()->value()) / m_zoom;
    const double y = (at.y() + verticalScrollBar()->value()) / m_zoom;
    m_zoom = zoom;
    updateLanes();
    hideTooltip();
    updateScrollRange();
    horizontalScrollBar()->setValue(int(std::lround(x * m_zoom)) - at.x());
    verticalScrollBar()->setValue(int(std::lround(y * m_zoom)) - at.y());
    viewport()->update();
    emit zoomChanged(m_zoom);
    // Another node may be under the pointer now: the status line follows.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->underMouse() && viewport()->rect().contains(pointer))
        followPointerForTooltip(pointer);
}

void CVocaraView::zoomStep(int steps, std::optional<QPoint> anchor)
{
    // The next step up or down from wherever the zoom is, fitted zooms included.
    double zoom = m_zoom;
    for (; steps > 0; --steps) {
        const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom + 1e-6);
        zoom = next == ZoomSteps.end() ? MaxZoom : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom - 1e-6);
        zoom = next == ZoomSteps.begin() ? MinZoom : *(next - 1);
    }
    if (!anchor) {
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        if (viewport()->rect().contains(pointer))
            anchor = pointer;
    }
    setZoom(zoom, anchor);
}

void CVocaraView::zoomToArea(const QRect &area, double largest)
{
    if (area.isEmpty())
        return;
    const QSize page = viewport()->size();
    const double zoom = std::min(
        {largest, double(page.width()) / area.width(), double(page.height()) / area.height()});
    setZoom(zoom);
    // The area's middle in the middle of the view.
    centerOn(area.center().x(), area.center().y());
}

QRectF CVocaraView::visibleCanvas() const
{
    return QRectF(horizontalScrollBar()->value() / m_zoom, verticalScrollBar()->value() / m_zoom,
                  viewport()->width() / m_zoom, viewport()->height() / m_zoom);
}

void CVocaraView::centerOn(double x, double y)
{
    horizontalScrollBar()->setValue(int(std::lround(x * m_zoom)) - viewport()->width() / 2);
    verticalScrollBar()->setValue(int(std::lround(y * m_zoom)) - viewport()->height() / 2);
}

void CVocaraView::zoomToFit()
{
    // A small flow is shown at its own size, not blown up.
    zoomToArea(nodesBounds(m_adapter.doc(), m_adapter.doc().nodesInGridOrder()), 1.0);
}

void CVocaraView::zoomToSelection()
{
    std::vector<NodeId> chosen = multiSelection();
    if (selectedNode() != NoNode)
        chosen.push_back(selectedNode());
    zoomToArea(
        nodesBounds(m_adapter.doc(), chosen).adjusted(-CellSize, -CellSize, CellSize, CellSize),
        2.0);
}

} // namespace vocara
