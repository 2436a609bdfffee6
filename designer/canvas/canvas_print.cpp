#include "designer/canvas/canvas_print.h"

#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/kind_icons.h"
#include "document/vocara_doc.h"

#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>

namespace vocara {

namespace {

QRect toQt(const Canvas::Rect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

CanvasPrint::CanvasPrint(const CVocaraDoc &doc, Canvas::Point reportedPage, const CanvasLook &look)
    : m_doc(doc)
    , m_colors(look.colors)
    , m_names(look.names)
    , m_page(Canvas::Print::pageSize(reportedPage.x, reportedPage.y))
{
    int rows = 0;
    int columns = 0;
    for (NodeId id : doc.nodesInGridOrder()) {
        rows = std::max(rows, doc.node(id)->cell.row);
        columns = std::max(columns, doc.node(id)->cell.column);
    }
    m_grid = Canvas::Print::pageGrid(rows, columns, m_page);
}

void CanvasPrint::paintPage(QPainter &painter, int page, const QRectF &target) const
{
    using namespace Canvas::Print;
    painter.save();
    const double scale = std::min(target.width() / m_page.x, target.height() / m_page.y);
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);

    // The faint grid and the page frame, in the page's own units.
    painter.setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
    for (int y = Origin; y + 190 <= m_page.y; y += CellUnits) {
        for (int x = Origin; x + 190 <= m_page.x; x += CellUnits)
            painter.drawRect(x + 5, y + 5, 190, 190);
    }
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(QRect(QPoint(25, 20), QPoint(m_page.x - 25, m_page.y - 20)));

    // The flow stays inside the page frame; what runs on goes on the next page.
    painter.setClipRect(QRect(QPoint(25, 20), QPoint(m_page.x - 25, m_page.y - 20)));
    const Canvas::Rect area = pageArea(m_grid, page, m_page);
    painter.translate(-area.left, -area.top);
    // Only what lies on the page is looked at: the links near it, the nodes of its cells.
    const Canvas::Rect screenArea{area.left / Scale - CellSize, area.top / Scale - CellSize,
                                  area.right / Scale + CellSize, area.bottom / Scale + CellSize};
    for (const Canvas::LinkIndex::Link *link : links().linksNear(screenArea)) {
        const Canvas::LinkRoute route = linkRoute(link->from, link->to, m_names);
        if (route.bounds.intersects(area))
            paintRoute(painter, route, m_colors.lineNotSelected, Scale);
    }
    const QColor frame = m_colors.nodeNotSelected == QColor(Qt::white) ? QColor(Qt::black)
                                                                       : m_colors.nodeNotSelected;
    const Canvas::CellRange cells = Canvas::cellsIn(screenArea);
    for (int row = std::max(0, cells.firstRow); row <= cells.lastRow; ++row)
        for (int column = std::max(0, cells.firstColumn); column <= cells.lastColumn; ++column) {
            const NodeData *node = m_doc.node(m_doc.nodeAt({row, column}));
            if (!node || !cellSquare(node->cell).intersects(area))
                continue;
            painter.setPen(QPen(frame, Scale));
            painter.drawRect(toQt(nodeFrame(node->cell)));
            QSvgRenderer(kindIconPath(node->kind)).render(&painter, QRectF(toQt(icon(node->cell))));
            painter.fillRect(toQt(outPort(node->cell)), QColor(255, 0, 0));
            painter.fillRect(toQt(inPort(node->cell)), QColor(0, 0, 90));
        }
    if (m_names) {
        // As on the screen, four times larger, between one row's frames and the next's.
        painter.translate(Origin, Origin + Scale);
        painter.scale(Scale, Scale);
        paintNames(painter, m_doc, cells);
    }
    painter.restore();
}

const Canvas::LinkIndex &CanvasPrint::links() const
{
    if (!m_links) {
        m_links = std::make_unique<Canvas::LinkIndex>();
        m_links->rebuild(m_doc);
    }
    return *m_links;
}

void CanvasPrint::print(QPrinter &printer,
                        const std::function<bool(int done, int pages)> &progress) const
{
    QPainter painter(&printer);
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) : pageCount();
    for (int page = first; page < last; ++page) {
        if (progress && !progress(page - first, last - first)) {
            printer.abort();
            return;
        }
        if (page > first)
            printer.newPage();
        paintPage(painter, page, printer.pageRect(QPrinter::DevicePixel));
    }
}

} // namespace vocara
