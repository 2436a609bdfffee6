#pragma once

#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/canvas_tool.h"
#include "document/canvas_geometry.h"

#include "designer/canvas/node_tooltip.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <optional>

namespace vocara {

class DocumentAdapter;
struct CanvasSelection;
class IvrSettings;

// The flow canvas: the grid, the links and the node boxes of the document, scrolled; the
// selection, link selection, keyboard navigation, tooltips, dropped files and the running
// simulation's path. It reads the document and never changes it behind the adapter's back.
class CVocaraView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    CVocaraView(DocumentAdapter &adapter, const IvrSettings *settings, QWidget *parent = nullptr);

    // The selection lives in the adapter; these read it.
    NodeId selectedNode() const;
    const std::vector<NodeId> &multiSelection() const;
    Canvas::LinkHit selectedLink() const;
    const std::vector<NodeId> &simulatorPath() const { return m_marks.simulatorPath; }
    void selectNode(NodeId id);
    void clearSelection();
    // Nothing selected at all: no node, no group, no link (Esc, Copy).
    void clearAllSelection();
    // Edit > Select All: every node but the start, as one group.
    void selectAll();

    // The tool of the next click: a node kind, the sample tool or the pointer.
    CanvasTool tool() const { return m_tool; }

    // The zoom, 0.1 to 4: the scale the canvas is drawn at.
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 4.0;
    double zoom() const { return m_zoom; }
    // Keeps the canvas point under `anchor` (a viewport point; its middle when none) in place.
    void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    // Steps up (positive) or down the zoom ladder, about the pointer when it is on the canvas.
    void zoomStep(int steps, std::optional<QPoint> anchor = std::nullopt);
    // The whole flow (at most its own size) or the selection in the view.
    void zoomToFit();
    void zoomToSelection();
    // The canvas pixels the view shows; scrolls the canvas point to the view's middle.
    QRectF visibleCanvas() const;
    void centerOn(double x, double y);

    // Each node's name under its box.
    // Badges on the nodes with findings (none: no badges); the list outlives the marks.
    void setFindingMarks(const std::vector<std::pair<NodeId, Severity>> *findings);
    // A comparison's frames and ghosts (none: not drawn); it outlives the marks.
    void setComparison(const FlowComparison *comparison);
    // Breakpoints' dots and the coverage's faded nodes (none: not drawn); they outlive the marks.
    void setDebugMarks(const std::set<NodeId> *breakpoints, const CoverageRecord *coverage);
    bool showsNames() const { return m_showNames; }
    void setShowNames(bool on);
    void setTool(CanvasTool tool);

    // The simulator reached `id`; on restart the path starts again. Scrolls it into view.
    void highlightRunningNode(NodeId id, bool restart);
    void clearSimulatorPath();

    // The top-left visible cell, where Paste puts what it pastes.
    Cell firstVisibleCell() const;
    // Canvas pixels of a point of the viewport, and back.
    Canvas::Point canvasPoint(const QPoint &viewportPoint) const;
    QPoint viewportPoint(Canvas::Point canvasPoint) const;
    // Scrolls a page at a time until the node's box is inside the viewport.
    void scrollNodeIntoView(NodeId id);

    // The nodes a paste made, shown selected together.
    void showPasted(const std::vector<NodeId> &nodes);
    // Selects the link itself (the node lets go of the selection).
    void selectLink(Canvas::LinkHit link);

    // The tooltip text shown over the node under the pointer, empty while none shows.
    const QString &shownTooltip() const { return m_tooltip; }
    Canvas::LinkHit hoveredLink() const { return m_hoveredLink; }
    // How long the pointer rests on a node box before its tooltip shows (tests: 0).
    void setTooltipDelay(int milliseconds) { m_tipDelay = milliseconds; }
    NodeTooltip *tooltipWindow() const { return m_tip; }

    // The colours changed (options sheet): repaint with the new ones.
    void settingsChanged();

signals:
    void toolChanged(vocara::CanvasTool tool);
    void fileDropped(const QString &path);
    // A click with a node tool or the sample tool on a cell that may take a node.
    void placeRequested(vocara::CanvasTool tool, int row, int column);
    // Edits the canvas asks for; the main window carries them out through the undo stack.
    void deleteRequested();
    void linkRequested(vocara::NodeId source, vocara::NodeId target);
    // Each node to its cell, in order.
    void moveRequested(const std::vector<std::pair<vocara::NodeId, vocara::Cell>> &moves);
    void contextMenuRequested(vocara::NodeId underPointer, const QPoint &globalPos);
    void statusMessage(const QString &text);
    void zoomChanged(double zoom);
    void simulatorPathChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void rebuild();
    // The node tooltip: the box under the pointer starts its timer; leaving it hides it.
    void followPointerForTooltip(const QPoint &pos);
    void showTooltip();
    // "name (kind)" of a node.
    QString nodeAndKind(NodeId id) const;
    void hideTooltip();
    void updateScrollRange();
    void selectAndShow(NodeId id);
    void pageScroll(Qt::Orientation orientation, bool forward);
    void updateCursor();
    static void addToGroup(CanvasSelection &selection, NodeId id);
    void leftPress(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    void leftRelease(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    NodeId nodeUnder(const QPoint &viewportPos) const;
    void keyboardMove(int rows, int columns);

    DocumentAdapter &m_adapter;
    const IvrSettings *m_settings;
    CanvasMarks m_marks; // the simulator's path; the selection is filled in when painting
    // Whether the links keep to lanes of their own, as the names and the zoom call for.
    void updateLanes();
    bool m_showNames = false;
    double m_zoom = 1.0;
    int m_wheelZoom = 0; // eighths of a degree the wheel turned towards the next step
    void zoomToArea(const QRect &area, double largest);
    CanvasTool m_tool;
    // What the left button is doing on the canvas.
    enum class Gesture {
        Idle,     // no press under way
        Pressed,  // held down: dragging the selected node to another cell would move it
        Moving,   // dragged to another cell: the release moves the node (or its group)
        Linking,  // from a node's out-port, or with Ctrl: the release links to the node there
        Sweeping, // from the empty canvas: the nodes passed over join the multi-selection
    };
    Gesture m_gesture = Gesture::Idle;
    std::optional<Cell> m_dragCell; // while Moving: where the drag's feedback frame is
    QString m_tooltip;
    NodeTooltip *m_tip = nullptr;
    QTimer m_tipTimer;
    int m_tipDelay = 700;
    NodeId m_tipNode = NoNode;
    Canvas::LinkHit m_hoveredLink; // the link under the pointer
    // The links filed for painting and hit-testing, filed anew after the flow changed shape.
    const Canvas::LinkIndex &links() const;
    mutable Canvas::LinkIndex m_links;
    // Files every link of a large flow anew on a worker, with progress; false for a flow
    // small enough to file at once.
    bool refileAside() const;
    bool refileDue() const;
    mutable bool m_refiling = false;
    bool m_refileQueued = false;
    Canvas::LinkIndex m_noLinks; // what a frame draws while the links are being filed
    // The selected node's links, filed again when the selection or the flow's links change.
    Canvas::LinkIndex m_selectedLinks;
    Canvas::LinkIndex m_coveredLinks; // the links the coverage's calls took
    bool m_coveredLinksStale = true;
    NodeId m_selectedLinksOf = NoNode;
    bool m_selectedLinksStale = true;
};

} // namespace vocara
