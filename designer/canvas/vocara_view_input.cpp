// The canvas under the mouse and the keyboard: clicks, drags, sweeps, the wheel, keys and
// dropped files.
#include "designer/canvas/vocara_view.h"

#include "document/ivr_settings.h"

#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "document/canvas_edits.h"
#include "document/user_dialogs.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <QCursor>
#include <QStyle>

#include <algorithm>

namespace vocara {

void CVocaraView::leftPress(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    m_dragCell.reset();
    const Canvas::Point p = canvasPoint(pos);
    const Cell cell = Canvas::cellAt(p);
    const bool ctrl = modifiers & Qt::ControlModifier;
    m_gesture = Gesture::Pressed;
    if (!m_tool.isPointer()) {
        // The adapter decides whether the node may be placed (not while simulating).
        const CanvasTool tool = m_tool;
        setTool(CanvasTool::pointer());
        if (cell != Cell{0, 0})
            emit placeRequested(tool, cell.row, cell.column);
        return;
    }
    const NodeId hit = Canvas::onNodeBox(p) ? m_adapter.doc().nodeAt(cell) : NoNode;
    if (hit != NoNode) {
        // One change of the selection for the whole click.
        CanvasSelection selection = m_adapter.selection();
        selection.link = {};
        if (ctrl) {
            if (selection.node != NoNode && selection.group.empty())
                addToGroup(selection, selection.node);
            addToGroup(selection, hit);
        }
        selection.node = hit;
        m_adapter.setSelection(std::move(selection));
        if (Canvas::onOutPort(p) || ctrl) {
            m_gesture = Gesture::Linking;
            updateCursor();
        }
        return;
    }
    // Empty canvas: a sweep may start here.
    CanvasSelection selection = m_adapter.selection();
    if (!ctrl)
        selection.group.clear();
    selection.node = NoNode;
    selection.link = links().linkAt(m_adapter.doc(), p);
    m_adapter.setSelection(std::move(selection));
    m_gesture = Gesture::Sweeping;
    viewport()->update();
}

void CVocaraView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        leftPress(event->position().toPoint(), event->modifiers());
    } else if (event->button() == Qt::RightButton && m_tool.isPointer()) {
        const Canvas::Point p = canvasPoint(event->position().toPoint());
        const NodeId hit =
            Canvas::onNodeBox(p) ? m_adapter.doc().nodeAt(Canvas::cellAt(p)) : NoNode;
        if (hit != NoNode) {
            selectAndShow(hit);
        } else {
            CanvasSelection selection = m_adapter.selection();
            selection.link = {};
            selection.node = NoNode;
            m_adapter.setSelection(std::move(selection));
        }
    }
}

void CVocaraView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        followPointerForTooltip(event->position().toPoint());
    else
        hideTooltip();
    const bool dragging = m_gesture == Gesture::Pressed || m_gesture == Gesture::Moving;
    if (dragging && m_tool.isPointer() && selectedNode() != NoNode &&
        (event->buttons() & Qt::LeftButton)) {
        const Cell cell = Canvas::cellAt(canvasPoint(event->position().toPoint()));
        const NodeData *node = m_adapter.doc().node(selectedNode());
        if (node && cell != node->cell && cell != Cell{0, 0}) {
            m_gesture = Gesture::Moving;
            m_dragCell = cell;
            viewport()->update();
        }
    }
    if (m_gesture == Gesture::Sweeping && (event->buttons() & Qt::LeftButton)) {
        const Canvas::Point p = canvasPoint(event->position().toPoint());
        const NodeId hit =
            Canvas::onNodeBox(p) ? m_adapter.doc().nodeAt(Canvas::cellAt(p)) : NoNode;
        if (hit != NoNode) {
            CanvasSelection selection = m_adapter.selection();
            addToGroup(selection, hit);
            m_adapter.setSelection(std::move(selection));
        }
    }
}

void CVocaraView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_tool.isPointer()) {
        const NodeId hit = nodeUnder(event->position().toPoint());
        if (hit != NoNode)
            selectAndShow(hit);
        emit contextMenuRequested(hit, viewport()->mapToGlobal(event->position().toPoint()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setTool(CanvasTool::pointer());
    if (m_gesture != Gesture::Sweeping)
        leftRelease(event->position().toPoint(), event->modifiers());
    m_gesture = Gesture::Idle;
    m_dragCell.reset();
    updateCursor();
    viewport()->update();
}

void CVocaraView::leftRelease(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    const NodeId selected = selectedNode();
    if (selected == NoNode)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const NodeId target = nodeUnder(pos);
    const Cell release = Canvas::cellAt(canvasPoint(pos));
    const bool linking = m_gesture == Gesture::Linking;
    const bool moved = m_gesture == Gesture::Moving;
    std::vector<NodeId> group = multiSelection();
    if (group.size() < 2 || ctrl || !moved) {
        // A plain click lets a group go; Ctrl keeps gathering it.
        if (!ctrl) {
            CanvasSelection selection = m_adapter.selection();
            selection.group.clear();
            m_adapter.setSelection(std::move(selection));
        }
        if (linking && target != NoNode && target != selected)
            emit linkRequested(selected, target);
        else if (moved)
            emit moveRequested({{selected, release}});
        return;
    }
    if (linking) {
        for (NodeId id : group) {
            if (target != NoNode && id != target)
                emit linkRequested(id, target);
        }
        return;
    }
    emit moveRequested(CanvasEdits::groupMoveTargets(m_adapter.doc(), group, selected, release));
}

void CVocaraView::wheelEvent(QWheelEvent *event)
{
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch a step, about the point under the pointer.
        m_wheelZoom += delta;
        const int steps = m_wheelZoom / 120;
        m_wheelZoom %= 120;
        if (steps != 0)
            zoomStep(steps, event->position().toPoint());
        event->accept();
        return;
    }
    const bool sideways = event->buttons() & Qt::RightButton;
    pageScroll(sideways ? Qt::Horizontal : Qt::Vertical, delta < 0);
    event->accept();
}

bool CVocaraView::focusNextPrevChild(bool)
{
    return false; // Tab walks the flow, not the window's widgets
}

void CVocaraView::keyPressEvent(QKeyEvent *event)
{
    const CVocaraDoc &doc = m_adapter.doc();
    const NodeId selected = selectedNode();
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            keyboardMove(0, -1);
            return;
        case Qt::Key_Right:
            keyboardMove(0, 1);
            return;
        case Qt::Key_Up:
            keyboardMove(-1, 0);
            return;
        case Qt::Key_Down:
            keyboardMove(1, 0);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        clearAllSelection();
        setTool(CanvasTool::pointer());
        break;
    case Qt::Key_Tab:
        // With nothing selected, Tab starts the walk at the flow's top node.
        selectAndShow(selected == NoNode ? doc.startNode() : Canvas::tabTarget(doc, selected));
        break;
    case Qt::Key_Delete:
        emit deleteRequested();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = event->key() == Qt::Key_Right;
        selectAndShow(Canvas::siblingTarget(doc, selected, right ? 1 : -1));
        pageScroll(Qt::Horizontal, right);
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        selectAndShow(down ? Canvas::firstChild(doc, selected)
                           : Canvas::firstParent(doc, selected));
        pageScroll(Qt::Vertical, down);
        break;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CVocaraView::keyboardMove(int rows, int columns)
{
    const NodeData *node = m_adapter.doc().node(selectedNode());
    if (!node)
        return;
    // Never off the grid's top or left edge.
    if ((columns < 0 && node->cell.column == 0) || (rows < 0 && node->cell.row == 0))
        return;
    const NodeId id = node->id;
    emit moveRequested({{id, Cell{node->cell.row + rows, node->cell.column + columns}}});
    selectNode(id);
}

void CVocaraView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CVocaraView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CVocaraView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    QString last;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            last = url.toLocalFile();
    }
    if (last.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(last);
}

} // namespace vocara
