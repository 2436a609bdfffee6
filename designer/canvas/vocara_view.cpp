#include "designer/canvas/vocara_view.h"

#include "document/ivr_settings.h"

#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "designer/work_aside.h"
#include "document/canvas_edits.h"
#include "document/messages.h"
#include "document/user_dialogs.h"
#include "document/vocara_doc.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <QCursor>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace vocara {

CVocaraView::CVocaraView(DocumentAdapter &adapter, const IvrSettings *settings, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_adapter(adapter)
    , m_settings(settings)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    m_tip = new NodeTooltip(viewport());
    m_tipTimer.setSingleShot(true);
    m_tipDelay = style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    connect(&m_tipTimer, &QTimer::timeout, this, &CVocaraView::showTooltip);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);

    // The link index follows each change of the flow's shape; a new flow files it anew.
    connect(&adapter, &DocumentAdapter::documentReset, this, &CVocaraView::rebuild);
    connect(&adapter, &DocumentAdapter::nodeAdded, this, [this] {
        updateScrollRange();
        viewport()->update();
    });
    connect(&adapter, &DocumentAdapter::nodeRemoved, this, [this](NodeId id) {
        std::erase(m_marks.simulatorPath, id);
        viewport()->update();
    });
    connect(&adapter, &DocumentAdapter::selectionChanged, this, [this] { viewport()->update(); });
    connect(&adapter, &DocumentAdapter::nodeChanged, this, [this] { viewport()->update(); });
    connect(&adapter, &DocumentAdapter::linkAdded, this, [this](NodeId from, NodeId to) {
        m_links.linkAdded(m_adapter.doc(), from, to);
        m_selectedLinksStale = true;
        m_coveredLinksStale = true;
        viewport()->update();
    });
    connect(&adapter, &DocumentAdapter::linkRemoved, this, [this](NodeId from, NodeId to) {
        m_links.linkRemoved(m_adapter.doc(), from, to);
        m_selectedLinksStale = true;
        m_coveredLinksStale = true;
        viewport()->update();
    });
    connect(&adapter, &DocumentAdapter::nodeMoved, this, [this](NodeId id) {
        m_links.nodeMoved(m_adapter.doc(), id);
        m_selectedLinksStale = true;
        m_coveredLinksStale = true;
        updateScrollRange();
        viewport()->update();
    });
    rebuild();
}

void CVocaraView::rebuild()
{
    // The frame's marks, for whatever flow is open.
    const CanvasMarks kept = m_marks;
    m_marks = {};
    m_marks.findings = kept.findings;
    m_marks.breakpoints = kept.breakpoints;
    m_marks.coverage = kept.coverage;
    m_marks.comparison = kept.comparison;
    m_selectedLinksStale = true;
    m_coveredLinksStale = true;
    // A flow just opened comes with its links filed.
    // The links of the flow that went are freed aside (a large flow's take a while); a flow
    // just opened comes with its own filed, any other is filed on the next frame.
    auto opened = m_adapter.takeOpenedLinks();
    if (!opened || opened->isStale())
        opened = std::make_unique<Canvas::LinkIndex>();
    std::swap(m_links, *opened);
    freeAside(std::move(opened));
    updateLanes();
    m_tool = CanvasTool::pointer();
    m_gesture = Gesture::Idle;
    updateScrollRange();
    updateCursor();
    emit toolChanged(m_tool);
    viewport()->update();
}

void CVocaraView::setShowNames(bool on)
{
    m_showNames = on;
    updateLanes();
    viewport()->update();
}

void CVocaraView::updateLanes()
{
    // Links keep to lanes of their own wherever the picture is not the classic one: under
    // names, and zoomed in, where the lanes a few pixels apart show as such.
    const bool lanes = m_showNames || m_zoom > 1.0;
    m_adapter.setLinkLanes(lanes);
    if (lanes == m_links.lanes())
        return;
    m_links.setLanes(lanes);
    m_selectedLinks.setLanes(lanes);
    m_selectedLinksStale = true;
    m_coveredLinksStale = true;
}

void CVocaraView::setFindingMarks(const std::vector<std::pair<NodeId, Severity>> *findings)
{
    m_marks.findings = findings;
    viewport()->update();
}

void CVocaraView::setComparison(const FlowComparison *comparison)
{
    m_marks.comparison = comparison;
    viewport()->update();
}

void CVocaraView::setDebugMarks(const std::set<NodeId> *breakpoints, const CoverageRecord *coverage)
{
    m_marks.breakpoints = breakpoints;
    m_marks.coverage = coverage;
    m_coveredLinksStale = true;
    viewport()->update();
}

void CVocaraView::settingsChanged()
{
    viewport()->update();
}

void CVocaraView::updateScrollRange()
{
    // The scroll bars count the view's pixels: the canvas at the zoom.
    const CanvasExtent extent = m_adapter.doc().canvasExtent();
    const QSize page = viewport()->size();
    const int width = int(std::ceil(extent.width * m_zoom));
    const int height = int(std::ceil(extent.height * m_zoom));
    horizontalScrollBar()->setRange(0, std::max(0, width - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    const int step = std::max(1, int(std::lround(CellSize * m_zoom)));
    horizontalScrollBar()->setSingleStep(step);
    verticalScrollBar()->setSingleStep(step);
}

Canvas::Point CVocaraView::canvasPoint(const QPoint &p) const
{
    const int x = p.x() + horizontalScrollBar()->value();
    const int y = p.y() + verticalScrollBar()->value();
    if (m_zoom == 1.0)
        return {x, y};
    return {int(std::floor(x / m_zoom)), int(std::floor(y / m_zoom))};
}

QPoint CVocaraView::viewportPoint(Canvas::Point p) const
{
    return {int(std::lround(p.x * m_zoom)) - horizontalScrollBar()->value(),
            int(std::lround(p.y * m_zoom)) - verticalScrollBar()->value()};
}

Cell CVocaraView::firstVisibleCell() const
{
    return Canvas::cellAt(canvasPoint({0, 0}));
}

bool CVocaraView::refileDue() const
{
    // Below this many nodes every link is filed in well under a frame's time.
    constexpr size_t LargeFlow = 20000;
    return m_links.isStale() && m_adapter.doc().nodeCount() >= LargeFlow;
}

bool CVocaraView::refileAside() const
{
    if (!refileDue() || m_refiling)
        return m_refiling;
    m_refiling = true;
    // The worker reads a frozen copy; the user's input waits meanwhile, and should anything
    // else change the flow, the new index is filed again.
    const CVocaraDoc &doc = m_adapter.doc();
    const std::uint64_t revision = doc.revision();
    std::shared_ptr<const CVocaraDoc> copy = doc.frozenCopy();
    // The stale index goes first, on the worker: two of a million links each would be a lot
    // to hold at once.
    auto stale = std::make_unique<Canvas::LinkIndex>();
    stale->setLanes(m_links.lanes());
    std::swap(m_links, *stale);
    auto filed = std::make_unique<Canvas::LinkIndex>();
    filed->setLanes(m_links.lanes());
    runWithProgress(
        qt(Ui::FilingLinks),
        [&] {
            stale.reset();
            filed->rebuild(*copy);
        },
        window());
    if (doc.revision() != revision)
        filed->invalidate();
    std::swap(m_links, *filed);
    freeAside(std::move(filed));
    freeAside(std::move(copy));
    m_refiling = false;
    viewport()->update();
    return true;
}

const Canvas::LinkIndex &CVocaraView::links() const
{
    if (!refileAside())
        m_links.refresh(m_adapter.doc());
    return m_refiling ? m_noLinks : m_links;
}

void CVocaraView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scroll);
    QRect area = event->rect().translated(scroll);
    if (m_zoom != 1.0) {
        painter.scale(m_zoom, m_zoom);
        // The canvas pixels the view's show, and the one beyond each edge that a part covers.
        area = QRectF(area.left() / m_zoom, area.top() / m_zoom, area.width() / m_zoom,
                      area.height() / m_zoom)
                   .toAlignedRect()
                   .adjusted(-1, -1, 1, 1);
    }
    CanvasMarks marks = m_marks;
    const CanvasSelection &selection = m_adapter.selection();
    marks.selected = selection.node;
    marks.multiSelection = selection.group;
    marks.selectedLink = selection.link;
    marks.names = m_showNames;
    marks.hoveredLink = m_hoveredLink;
    if (marks.selected != m_selectedLinksOf || m_selectedLinksStale) {
        m_selectedLinks.rebuildOf(m_adapter.doc(), marks.selected);
        m_selectedLinksOf = marks.selected;
        m_selectedLinksStale = false;
    }
    marks.selectedLinks = &m_selectedLinks;
    if (marks.coverage) {
        if (m_coveredLinksStale) {
            // The links taken, by their ends' cells, that the flow still has.
            std::vector<std::pair<NodeId, NodeId>> taken;
            const CVocaraDoc &doc = m_adapter.doc();
            for (const auto &[link, times] : marks.coverage->took) {
                const NodeId from = doc.nodeAt({link.first.first, link.first.second});
                const NodeId to = doc.nodeAt({link.second.first, link.second.second});
                const NodeData *parent = doc.node(from);
                if (parent && std::find(parent->children.begin(), parent->children.end(), to) !=
                                  parent->children.end())
                    taken.emplace_back(from, to);
            }
            m_coveredLinks.setLanes(m_links.lanes());
            m_coveredLinks.rebuildFrom(doc, taken);
            m_coveredLinksStale = false;
        }
        marks.coveredLinks = &m_coveredLinks;
    }
    // A frame never waits for a large flow's links: they are filed after it, with progress.
    const Canvas::LinkIndex *drawn = &m_noLinks;
    if (m_refiling) {
    } else if (refileDue()) {
        if (!m_refileQueued) {
            m_refileQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_refileQueued = false;
                refileAside();
            });
        }
    } else {
        drawn = &links();
    }
    paintCanvas(painter, m_adapter.doc(), *drawn, area, marks,
                CanvasColors::fromSettings(m_settings));
    if (m_dragCell) {
        // Where a dragged node would land: its box there, a pixel larger all round.
        const Canvas::Rect box = Canvas::nodeBox(*m_dragCell);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(box.left - 1, box.top - 1), QPoint(box.right, box.bottom)));
    }
}

void CVocaraView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

NodeId CVocaraView::selectedNode() const
{
    return m_adapter.selection().node;
}

const std::vector<NodeId> &CVocaraView::multiSelection() const
{
    return m_adapter.selection().group;
}

Canvas::LinkHit CVocaraView::selectedLink() const
{
    return m_adapter.selection().link;
}

void CVocaraView::selectNode(NodeId id)
{
    CanvasSelection selection = m_adapter.selection();
    selection.node = m_adapter.doc().exists(id) ? id : NoNode;
    m_adapter.setSelection(std::move(selection));
}

void CVocaraView::clearSelection()
{
    selectNode(NoNode);
}

void CVocaraView::clearAllSelection()
{
    m_adapter.setSelection({});
}

void CVocaraView::selectAll()
{
    const CVocaraDoc &doc = m_adapter.doc();
    CanvasSelection selection = m_adapter.selection();
    selection.link = {};
    selection.group = doc.nodesInGridOrder();
    std::erase(selection.group, doc.startNode());
    m_adapter.setSelection(std::move(selection));
}

void CVocaraView::selectAndShow(NodeId id)
{
    if (id == NoNode)
        return;
    CanvasSelection selection = m_adapter.selection();
    selection.link = {};
    selection.node = m_adapter.doc().exists(id) ? id : NoNode;
    m_adapter.setSelection(std::move(selection));
}

void CVocaraView::addToGroup(CanvasSelection &selection, NodeId id)
{
    auto &group = selection.group;
    if (std::find(group.begin(), group.end(), id) == group.end())
        group.push_back(id);
}

void CVocaraView::setTool(CanvasTool tool)
{
    if (m_tool == tool)
        return;
    m_tool = tool;
    updateCursor();
    emit toolChanged(tool);
}

void CVocaraView::updateCursor()
{
    if (m_gesture == Gesture::Linking)
        viewport()->setCursor(Qt::UpArrowCursor);
    else if (!m_tool.isPointer())
        viewport()->setCursor(Qt::CrossCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void CVocaraView::pageScroll(Qt::Orientation orientation, bool forward)
{
    QScrollBar *bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->triggerAction(forward ? QAbstractSlider::SliderPageStepAdd
                               : QAbstractSlider::SliderPageStepSub);
}

NodeId CVocaraView::nodeUnder(const QPoint &viewportPos) const
{
    const Canvas::Point p = canvasPoint(viewportPos);
    return Canvas::onNodeBox(p) ? m_adapter.doc().nodeAt(Canvas::cellAt(p)) : NoNode;
}

void CVocaraView::showPasted(const std::vector<NodeId> &nodes)
{
    CanvasSelection selection = m_adapter.selection();
    selection.group.clear();
    for (NodeId id : nodes) {
        if (m_adapter.doc().exists(id))
            addToGroup(selection, id);
    }
    m_adapter.setSelection(std::move(selection));
}

void CVocaraView::selectLink(Canvas::LinkHit link)
{
    CanvasSelection selection = m_adapter.selection();
    selection.link = link;
    selection.node = NoNode;
    m_adapter.setSelection(std::move(selection));
}

bool CVocaraView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // the node tooltip window speaks instead
    case QEvent::Leave:
        hideTooltip();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CVocaraView::followPointerForTooltip(const QPoint &pos)
{
    const Canvas::Point p = canvasPoint(pos);
    const NodeId hit = Canvas::onNodeBox(p) ? m_adapter.doc().nodeAt(Canvas::cellAt(p)) : NoNode;
    if (hit != m_tipNode) {
        // Out of the box the pointer rested in: the window goes; a new box starts the timer.
        hideTooltip();
        m_tipNode = hit;
        if (hit != NoNode)
            m_tipTimer.start(m_tipDelay);
        emit statusMessage(hit != NoNode ? nodeAndKind(hit) : qt(Ui::Ready));
    }
    // The link under the pointer stands out, off the boxes.
    const Canvas::LinkHit link =
        hit == NoNode ? links().linkAt(m_adapter.doc(), p) : Canvas::LinkHit{};
    if (link != m_hoveredLink) {
        m_hoveredLink = link;
        viewport()->update();
    }
}

QString CVocaraView::nodeAndKind(NodeId id) const
{
    const CVocaraDoc &doc = m_adapter.doc();
    const NodeData *node = doc.node(id);
    if (!node)
        return {};
    const KindDescriptor *kind = doc.catalogue().descriptor(node->kind);
    return qt(
        Msg::fillIn(Ui::NodeUnderPointer,
                    {node->name, std::string(kind ? kind->displayName : elementName(node->kind))}));
}

void CVocaraView::showTooltip()
{
    // A node without a tooltip of its own says what it is.
    const std::string text = Canvas::tooltipText(m_adapter.doc(), m_tipNode);
    m_tooltip = text.empty() ? nodeAndKind(m_tipNode) : qt(text);
    if (m_tooltip.isEmpty())
        return;
    m_tip->showText(m_tooltip, tooltipColor(m_settings), QCursor::pos() + QPoint(12, 18));
}

void CVocaraView::hideTooltip()
{
    if (m_hoveredLink != Canvas::LinkHit{}) {
        m_hoveredLink = {};
        viewport()->update();
    }
    m_tipTimer.stop();
    m_tipNode = NoNode;
    m_tooltip.clear();
    m_tip->hide();
}

void CVocaraView::scrollNodeIntoView(NodeId id)
{
    const NodeData *node = m_adapter.doc().node(id);
    if (!node)
        return;
    const Canvas::Rect box = Canvas::nodeBox(node->cell);
    // A page at a time, as far as the scroll range lets it go.
    for (int guard = 0; guard < 10000; ++guard) {
        const QPoint top = viewportPoint({box.left, box.top});
        const QPoint bottom = viewportPoint({box.right, box.bottom});
        const QSize size = viewport()->size();
        QScrollBar *h = horizontalScrollBar();
        QScrollBar *v = verticalScrollBar();
        const int before = h->value() + v->value();
        if (bottom.x() > size.width())
            pageScroll(Qt::Horizontal, true);
        else if (top.x() < 0)
            pageScroll(Qt::Horizontal, false);
        else if (bottom.y() > size.height())
            pageScroll(Qt::Vertical, true);
        else if (top.y() < 0)
            pageScroll(Qt::Vertical, false);
        else
            break;
        if (h->value() + v->value() == before)
            break;
    }
}

void CVocaraView::highlightRunningNode(NodeId id, bool restart)
{
    if (restart)
        m_marks.simulatorPath.clear();
    m_marks.showSimulatorPath = true;
    // The selection lets go, and the bars and menus hear of it.
    CanvasSelection selection = m_adapter.selection();
    selection.node = NoNode;
    selection.group.clear();
    m_adapter.setSelection(std::move(selection));
    if (m_adapter.doc().exists(id))
        m_marks.simulatorPath.push_back(id);
    scrollNodeIntoView(id);
    viewport()->update();
    emit simulatorPathChanged();
}

void CVocaraView::clearSimulatorPath()
{
    m_marks.simulatorPath.clear();
    m_marks.showSimulatorPath = false;
    viewport()->update();
    emit simulatorPathChanged();
}

} // namespace vocara
