#include "designer/docks/overview.h"

#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/vocara_view.h"
#include "designer/document_adapter.h"
#include "document/vocara_doc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vocara {

namespace {

constexpr double MostPixelsPerCell = 12.0;
constexpr QRgb Empty = 0xffffffff;
constexpr QRgb Taken = 0xff505a6e;
// Marks beyond these many selected nodes would cost every frame without telling more.
constexpr size_t MostMarks = 4096;

} // namespace

Overview::Overview(DocumentAdapter &adapter, CVocaraView &view, const IvrSettings *settings,
                   QWidget *parent)
    : QWidget(parent)
    , m_adapter(adapter)
    , m_view(view)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Overview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    m_later.setSingleShot(true);
    m_later.setInterval(100);
    connect(&m_later, &QTimer::timeout, this, &Overview::rebuild);
    connect(&adapter, &DocumentAdapter::documentReset, this, &Overview::rebuild);
    connect(&adapter, &DocumentAdapter::cellCountChanged, this, &Overview::count);
    connect(&adapter, &DocumentAdapter::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
    connect(&view, &CVocaraView::zoomChanged, this, qOverload<>(&QWidget::update));
    connect(&view, &CVocaraView::simulatorPathChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void Overview::rebuild()
{
    m_later.stop();
    // Closed, it does nothing for the flow's changes; it draws them when it opens.
    m_dirty = !isVisible();
    if (m_dirty)
        return;
    const CVocaraDoc &doc = m_adapter.doc();
    const CanvasExtent extent = doc.canvasExtent();
    m_columns = std::max(1, extent.width / CellSize);
    m_rows = std::max(1, extent.height / CellSize);
    const double across = std::max(1, width()) / double(m_columns);
    const double down = std::max(1, height()) / double(m_rows);
    m_cellsPerPixel = 1.0 / std::min({across, down, MostPixelsPerCell});
    const int w = std::max(1, int(std::ceil(m_columns / m_cellsPerPixel)));
    const int h = std::max(1, int(std::ceil(m_rows / m_cellsPerPixel)));
    m_picture = QImage(w, h, QImage::Format_RGB32);
    m_picture.fill(Empty);
    m_counts.assign(size_t(w) * size_t(h), 0);
    for (NodeId id : doc.nodesInGridOrder())
        count(doc.node(id)->cell, 1);
    update();
}

QPoint Overview::pixelOf(Cell cell) const
{
    return {int(cell.column / m_cellsPerPixel), int(cell.row / m_cellsPerPixel)};
}

void Overview::count(Cell cell, int change)
{
    if (m_dirty)
        return;
    if (cell.row >= m_rows || cell.column >= m_columns) {
        // The flow grew past the miniature: drawn again at a smaller scale.
        m_later.start();
        return;
    }
    const QPoint at = pixelOf(cell);
    if (at.x() >= m_picture.width() || at.y() >= m_picture.height())
        return;
    std::uint32_t &nodes = m_counts[size_t(at.y()) * size_t(m_picture.width()) + size_t(at.x())];
    nodes = change > 0 ? nodes + 1 : nodes > 0 ? nodes - 1 : 0;
    // A cell of several pixels shows as a square with a gap, as a box in its cell.
    const int side = std::max(1, int(std::floor(1.0 / m_cellsPerPixel * 0.8)));
    const QRgb colour = nodes > 0 ? Taken : Empty;
    for (int y = at.y(); y < std::min(at.y() + side, m_picture.height()); ++y)
        for (int x = at.x(); x < std::min(at.x() + side, m_picture.width()); ++x)
            m_picture.setPixel(x, y, colour);
    update();
}

QPointF Overview::placeOf(double canvasX, double canvasY) const
{
    return {canvasX / CellSize / m_cellsPerPixel, canvasY / CellSize / m_cellsPerPixel};
}

QRectF Overview::visibleFrame() const
{
    const QRectF shown = m_view.visibleCanvas();
    return QRectF(placeOf(shown.left(), shown.top()), placeOf(shown.right(), shown.bottom()));
}

void Overview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, m_picture);
    const CanvasColors colors = CanvasColors::fromSettings(m_settings);
    const CVocaraDoc &doc = m_adapter.doc();
    const int side = std::max(3, int(1.0 / m_cellsPerPixel));
    auto mark = [&](NodeId id, const QColor &colour) {
        if (const NodeData *node = doc.node(id)) {
            const QPoint at = pixelOf(node->cell);
            painter.fillRect(QRect(at - QPoint(1, 1), QSize(side, side)), colour);
        }
    };
    const CanvasSelection &selection = m_adapter.selection();
    for (size_t i = 0; i < std::min(selection.group.size(), MostMarks); ++i)
        mark(selection.group[i], colors.nodeSelected);
    mark(selection.node, colors.nodeSelected);
    if (!m_view.simulatorPath().empty())
        mark(m_view.simulatorPath().back(), colors.simulatorNode);
    // The part the canvas shows.
    painter.setPen(QPen(palette().highlight().color(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(visibleFrame());
}

void Overview::resizeEvent(QResizeEvent *)
{
    m_later.start();
}

void Overview::showEvent(QShowEvent *)
{
    if (m_dirty)
        rebuild();
}

void Overview::moveViewTo(const QPointF &at)
{
    m_view.centerOn(at.x() * m_cellsPerPixel * CellSize, at.y() * m_cellsPerPixel * CellSize);
}

void Overview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The frame is taken where it was grabbed; a click elsewhere brings it there.
    const QRectF frame = visibleFrame();
    m_grab = frame.contains(event->position()) ? event->position() - frame.center() : QPointF();
    moveViewTo(event->position() - m_grab);
}

void Overview::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveViewTo(event->position() - m_grab);
}

} // namespace vocara
