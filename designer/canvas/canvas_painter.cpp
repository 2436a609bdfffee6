#include "designer/canvas/canvas_painter.h"

#include "designer/canvas/kind_icons.h"
#include "designer/qt_text.h"
#include "document/flow_diff.h"
#include "document/ivr_settings.h"
#include "document/node_labels.h"
#include "document/vocara_doc.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vocara {

namespace {

bool contains(const std::vector<NodeId> &list, NodeId id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// One cell of the background grid: a dotted square 5 to 45 pixels into it. Made once and
// kept for the program's life (a pixmap must not outlive the application object).
const QPixmap &gridTile()
{
    static const QPixmap *tile = [] {
        QImage image(CellSize, CellSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        painter.drawRect(5, 5, 40, 40);
        painter.end();
        return new QPixmap(QPixmap::fromImage(image));
    }();
    return *tile;
}

// Only what `area` shows of the link: a long link's arrowheads elsewhere are not even made.
void paintLink(QPainter &painter, Cell parent, Cell child, const QColor &color,
               const Canvas::Rect &area, bool lanes)
{
    paintRoute(painter, Canvas::linkRoute(parent, child, area, lanes), color);
}

struct TriangleHash
{
    size_t operator()(const std::array<int, 6> &t) const
    {
        size_t h = 0;
        for (int v : t)
            h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(v));
        return h;
    }
};

// Below this scale the canvas is drawn lighter: no grid, no arrowheads, each node a square of
// its icon's colour.
constexpr double LightDetailBelow = 0.4;

// The colour a kind's icon looks from afar: the icon shrunk to one pixel. Worked out once a
// kind; pictures are drawn on worker threads too.
QColor kindColor(NodeKind kind)
{
    static std::mutex lock;
    static std::unordered_map<NodeKind, QRgb> colors;
    const std::lock_guard hold(lock);
    auto it = colors.find(kind);
    if (it == colors.end()) {
        const QImage icon = kindImage(kind, Canvas::IconSize)
                                .convertToFormat(QImage::Format_ARGB32)
                                .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QColor seen = icon.pixelColor(0, 0);
        it = colors
                 .emplace(kind, seen.alpha() < 40 ? qRgb(128, 128, 128)
                                                  : qRgb(seen.red(), seen.green(), seen.blue()))
                 .first;
    }
    return QColor::fromRgb(it->second);
}

// A node gone since the other version, where it was: its box, faint, in a dashed frame.
void paintGhost(QPainter &painter, const FlowComparison::Ghost *ghost)
{
    if (!ghost)
        return;
    NodeData gone;
    gone.kind = ghost->kind;
    gone.cell = ghost->cell;
    gone.imageClass = imageClassOf(ghost->kind);
    painter.save();
    painter.setOpacity(0.3);
    paintNodeBox(painter, gone, Qt::white);
    painter.setOpacity(1);
    const Canvas::Rect box = Canvas::nodeBox(ghost->cell);
    painter.setPen(QPen(QColor(ChangeColors::Removed), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.left - 2, box.top - 2, NodeBoxSize + 4, NodeBoxSize + 4));
    painter.restore();
}

// The frame round a node that differs from the other version: added, changed or moved.
void paintChangeFrame(QPainter &painter, const Canvas::Rect &box, std::uint8_t mark)
{
    if (!mark)
        return;
    const QColor color(mark & FlowComparison::Added     ? ChangeColors::Added
                       : mark & FlowComparison::Changed ? ChangeColors::Changed
                                                        : ChangeColors::Moved);
    painter.save();
    painter.setPen(QPen(color, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.left - 3, box.top - 3, NodeBoxSize + 6, NodeBoxSize + 6));
    painter.restore();
}

// A round badge on the box's top right corner in the colour of the node's gravest finding.
void paintFindingBadge(QPainter &painter, const NodeData &node,
                       const std::vector<std::pair<NodeId, Severity>> &findings)
{
    const auto it = std::lower_bound(findings.begin(), findings.end(),
                                     std::pair<NodeId, Severity>{node.id, Severity::Error});
    if (it == findings.end() || it->first != node.id)
        return;
    const QColor colour = it->second == Severity::Error     ? QColor(220, 30, 30)
                          : it->second == Severity::Warning ? QColor(240, 150, 0)
                                                            : QColor(40, 110, 220);
    const Canvas::Rect box = Canvas::nodeBox(node.cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(box.right - 1, box.top + 1), 4.5, 4.5);
    painter.restore();
}

} // namespace

// Every link of the index in one colour, with only what `area` shows: the ends of the links
// whose cells are near, and the legs lane by lane however many links run in a lane, so that a
// frame costs what it shows. Lines go in one call; each arrowhead is drawn once.
void paintLinks(QPainter &painter, const Canvas::LinkIndex &links, const QColor &color,
                const Canvas::Rect &area, bool arrowheads)
{
    std::vector<QLine> lines;
    std::unordered_set<std::array<int, 6>, TriangleHash> drawn;
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    auto arrow = [&](const Canvas::Triangle &t) {
        if (!arrowheads || !drawn.insert({t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y}).second)
            return;
        const QPoint points[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
        painter.drawPolygon(points, 3);
    };
    for (const Canvas::LinkIndex::Link *link : links.endsNear(area)) {
        const Canvas::LinkRoute ends = Canvas::linkEnds(link->from, link->to, links.lanes());
        for (const Canvas::Segment &s : ends.segments)
            lines.emplace_back(s.from.x, s.from.y, s.to.x, s.to.y);
        for (const Canvas::Triangle &t : ends.arrows)
            arrow(t);
    }
    const Canvas::Rect clip = area.normalized();
    // Drawn small, a piece of a lane shorter than a pixel (a turn from one lane to the next)
    // would not show.
    const int shortest = arrowheads ? 0 : int(1.0 / std::max(painter.transform().m11(), 1e-3));
    for (const Canvas::LinkLeg *lane : links.lanesNear(clip)) {
        // Only the part of a long lane that the area shows (a picture drawn in parts would
        // otherwise hold it again and again).
        const int from = std::max(lane->from, (lane->vertical ? clip.top : clip.left) - 1);
        const int to = std::min(lane->to, (lane->vertical ? clip.bottom : clip.right) + 1);
        if (lane->from <= lane->to && from <= to && lane->to - lane->from >= shortest) {
            if (lane->vertical)
                lines.emplace_back(lane->at, from, lane->at, to);
            else
                lines.emplace_back(from, lane->at, to, lane->at);
        }
        if (lane->first > lane->last || !arrowheads)
            continue;
        // The arrowheads on the lane's beat that the area can show.
        const int low = (lane->vertical ? clip.top : clip.left) - 4;
        const int high = (lane->vertical ? clip.bottom : clip.right) + 4;
        const int step = CellSize;
        int position = lane->first;
        if (position < low)
            position += (low - position + step - 1) / step * step;
        for (; position <= lane->last && position <= high; position += step) {
            const int d = lane->direction;
            if (lane->vertical)
                arrow({Canvas::Point{lane->at - 2, position},
                       {lane->at + 2, position},
                       {lane->at, position + d * 2}});
            else
                arrow({Canvas::Point{position - d * 2, lane->at - 2},
                       {position - d * 2, lane->at + 2},
                       {position, lane->at}});
        }
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.setBrush(Qt::NoBrush);
}

void paintRoute(QPainter &painter, const Canvas::LinkRoute &route, const QColor &color, int width)
{
    painter.setPen(QPen(color, width));
    for (const Canvas::Segment &s : route.segments)
        painter.drawLine(s.from.x, s.from.y, s.to.x, s.to.y);
    painter.setBrush(color);
    for (const Canvas::Triangle &t : route.arrows) {
        const QPoint points[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
        painter.drawPolygon(points, 3);
    }
    painter.setBrush(Qt::NoBrush);
}

long long storedValue(const QColor &color)
{
    return (static_cast<long long>(color.blue()) << 16) | (color.green() << 8) | color.red();
}

QColor storedColor(long long value, const QColor &fallback)
{
    // 0x00BBGGRR; a value with bits above the 24 of a colour is not one.
    if (value < 0 || value > 0xffffff)
        return fallback;
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

QColor tooltipColor(const IvrSettings *settings)
{
    // The stored default, 176236249, is the pale yellow 249, 236, 176 written as three
    // decimal bytes: it is kept in the file as it is, and shown as it was meant.
    const QColor paleYellow(249, 236, 176);
    return settings ? storedColor(settings->number(Setting::ToolTipColor), paleYellow) : paleYellow;
}

CanvasColors CanvasColors::fromSettings(const IvrSettings *settings)
{
    CanvasColors colors;
    if (!settings)
        return colors;
    colors.nodeSelected = storedColor(settings->number(Setting::NodeColorSel));
    colors.nodeNotSelected = storedColor(settings->number(Setting::NodeColorNotSel));
    colors.lineSelected = storedColor(settings->number(Setting::LineColorSel));
    colors.lineNotSelected = storedColor(settings->number(Setting::LineColorNotSel));
    colors.simulatorNode = storedColor(settings->number(Setting::SimulatorNodeColorSel));
    colors.simulatorPath = storedColor(settings->number(Setting::SimulatorPathColorSel));
    return colors;
}

void paintNodeBox(QPainter &painter, const NodeData &node, const QColor &frame)
{
    const Canvas::Rect box = Canvas::nodeBox(node.cell);
    const QPoint at(box.left, box.top);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRect(at, QSize(NodeBoxSize - 1, NodeBoxSize - 1)));
    // The two-pixel frame from (2,2) to the far corner.
    painter.setPen(QPen(frame, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRect(at + QPoint(2, 2), at + QPoint(NodeBoxSize - 2, NodeBoxSize - 2)));
    painter.setPen(QPen(Qt::black, 1));
    const Canvas::Rect f = Canvas::IconFrame;
    painter.drawRect(QRect(at + QPoint(f.left, f.top), at + QPoint(f.right - 1, f.bottom - 1)));
    // Icons as sharp as the screen and the zoom draw them.
    const double device = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const int dpr = std::max(1, int(std::ceil(device * painter.transform().m11() - 1e-6)));
    painter.drawImage(at + QPoint(Canvas::IconOrigin.x, Canvas::IconOrigin.y),
                      kindImage(node.kind, Canvas::IconSize, dpr));
    auto port = [&](const Canvas::Rect &r, const QColor &color) {
        painter.fillRect(QRect(at + QPoint(r.left, r.top), at + QPoint(r.right - 1, r.bottom - 1)),
                         color);
    };
    port(Canvas::OutPort, QColor(255, 0, 0));
    port(Canvas::InPort, QColor(0, 0, 90));
}

void paintNames(QPainter &painter, const CVocaraDoc &doc, const Canvas::CellRange &cells)
{
    // Nine pixels fill the band under a box; shrunk below six they could not be read.
    constexpr int TextPixels = 9;
    if (TextPixels * painter.transform().m11() < 6)
        return;
    QFont font = painter.font();
    font.setPixelSize(TextPixels);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    painter.setPen(QColor(40, 40, 40));
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
            const NodeData *node = doc.node(doc.nodeAt({row, column}));
            if (!node)
                continue;
            const Canvas::Rect band = Canvas::labelBand(doc, node->cell);
            const QRect space(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1));
            const QString text =
                metrics.elidedText(qt(Canvas::nodeLabel(*node)), Qt::ElideRight, space.width() - 4);
            if (text.isEmpty())
                continue;
            // A pale patch behind the text: the links under it still show through.
            const int width = metrics.horizontalAdvance(text) + 4;
            const QRect patch(space.center().x() - width / 2, space.top(), width, space.height());
            painter.fillRect(patch, QColor(255, 255, 255, 215));
            painter.drawText(patch, Qt::AlignCenter, text);
        }
    }
}

void paintCanvas(QPainter &painter, const CVocaraDoc &doc, const Canvas::LinkIndex &links,
                 const QRect &area, const CanvasMarks &marks, const CanvasColors &colors,
                 GridStyle grid)
{
    const Canvas::CellRange cells =
        Canvas::cellsIn({area.left(), area.top(), area.right(), area.bottom()});
    const bool light = painter.transform().m11() < LightDetailBelow;
    if (light) {
        painter.fillRect(area, Qt::white);
    } else if (grid == GridStyle::Tiles) {
        // Tiles line up with the canvas's own cells wherever the area starts.
        const QPoint phase(((area.left() % CellSize) + CellSize) % CellSize,
                           ((area.top() % CellSize) + CellSize) % CellSize);
        painter.drawTiledPixmap(area, gridTile(), phase);
    } else {
        painter.fillRect(area, Qt::white);
        painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A row of squares at a time: a picture or a page writes them as one shape.
        std::vector<QRect> squares;
        for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
            squares.clear();
            for (int column = cells.firstColumn; column <= cells.lastColumn; ++column)
                squares.emplace_back(column * CellSize + 5, row * CellSize + 5, 40, 40);
            painter.drawRects(squares.data(), static_cast<int>(squares.size()));
        }
    }

    // Links: those near the area, then the selected link and the simulator's path over them.
    const Canvas::Rect clip{area.left(), area.top(), area.right(), area.bottom()};
    if (marks.coverage) {
        // Every link faded, then those calls took in full.
        const QColor line = colors.lineNotSelected;
        const QColor faded(line.red() + (255 - line.red()) * 7 / 10,
                           line.green() + (255 - line.green()) * 7 / 10,
                           line.blue() + (255 - line.blue()) * 7 / 10);
        paintLinks(painter, links, faded, clip, !light);
        if (marks.coveredLinks)
            paintLinks(painter, *marks.coveredLinks, line, clip, !light);
    } else {
        paintLinks(painter, links, colors.lineNotSelected, clip, !light);
    }
    // The names over the links; the links that stand out (the selection's, the one under the
    // pointer, the simulator's path) over the names, so that they are never hidden.
    if (marks.names) {
        // A name runs below its cell and beside it: those of the cells around the area too.
        Canvas::CellRange around = cells;
        around.firstRow = std::max(0, around.firstRow - 1);
        around.firstColumn = std::max(0, around.firstColumn - 1);
        ++around.lastColumn;
        paintNames(painter, doc, around);
    }
    // The links in and out of the selected node, in the selection colour, lane by lane as the
    // others: a top menu that thousands of time-outs come back to costs what shows of them.
    if (marks.selectedLinks)
        paintLinks(painter, *marks.selectedLinks, colors.lineSelected, clip, !light);
    if (const NodeData *from = doc.node(marks.hoveredLink.parent)) {
        if (const NodeData *to = doc.node(marks.hoveredLink.child)) {
            const bool selected = marks.hoveredLink == marks.selectedLink ||
                                  from->id == marks.selected || to->id == marks.selected;
            paintRoute(painter, Canvas::linkRoute(from->cell, to->cell, clip, links.lanes()),
                       selected ? colors.lineSelected : colors.lineNotSelected, 2);
        }
    }
    const NodeData *linkParent = doc.node(marks.selectedLink.parent);
    const NodeData *linkChild = doc.node(marks.selectedLink.child);
    if (linkParent && linkChild)
        paintLink(painter, linkParent->cell, linkChild->cell, colors.lineSelected, clip,
                  links.lanes());
    if (marks.showSimulatorPath) {
        for (size_t i = 1; i < marks.simulatorPath.size(); ++i) {
            const NodeData *from = doc.node(marks.simulatorPath[i - 1]);
            const NodeData *to = doc.node(marks.simulatorPath[i]);
            if (from && to && contains(from->children, to->id))
                paintLink(painter, from->cell, to->cell, colors.simulatorPath, clip, links.lanes());
        }
    }

    // Node boxes, cell by cell.
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
            const NodeId id = doc.nodeAt({row, column});
            const NodeData *node = doc.node(id);
            if (!node) {
                if (marks.comparison && !light)
                    paintGhost(painter, marks.comparison->ghostAt({row, column}));
                continue;
            }
            // Only the running node stands out; those run before it show by their links.
            const bool running = marks.showSimulatorPath && !marks.simulatorPath.empty() &&
                                 marks.simulatorPath.back() == id;
            const bool selected = id == marks.selected || contains(marks.multiSelection, id);
            if (light) {
                const Canvas::Rect box = Canvas::nodeBox(node->cell);
                painter.fillRect(QRect(box.left, box.top, NodeBoxSize, NodeBoxSize),
                                 running    ? colors.simulatorNode
                                 : selected ? colors.nodeSelected
                                            : kindColor(node->kind));
                continue;
            }
            paintNodeBox(painter, *node,
                         running    ? colors.simulatorNode
                         : selected ? colors.nodeSelected
                                    : colors.nodeNotSelected);
            const Canvas::Rect box = Canvas::nodeBox(node->cell);
            if (marks.coverage &&
                !marks.coverage->ran.contains({node->cell.row, node->cell.column}))
                painter.fillRect(QRect(box.left, box.top, NodeBoxSize + 1, NodeBoxSize + 1),
                                 QColor(255, 255, 255, 170)); // never run
            if (marks.findings)
                paintFindingBadge(painter, *node, *marks.findings);
            if (marks.comparison)
                paintChangeFrame(painter, box, marks.comparison->markOf(id));
            if (marks.breakpoints && marks.breakpoints->contains(id)) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(Qt::white, 1));
                painter.setBrush(QColor(210, 0, 0));
                painter.drawEllipse(QPointF(box.left + 1, box.top + 1), 5, 5);
                painter.restore();
            }
        }
    }
}

} // namespace vocara
