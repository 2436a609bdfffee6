#pragma once

#include "document/canvas_geometry.h"
#include "document/flow_coverage.h"
#include "document/flow_insight.h"
#include "document/link_index.h"
#include "document/node_data.h"

#include <QColor>
#include <QRect>

#include <map>
#include <set>
#include <vector>

class QPainter;

namespace vocara {

struct FlowComparison;

class CVocaraDoc;
class IvrSettings;

// The canvas colours, read from the designer settings each time a canvas is painted.
struct CanvasColors
{
    QColor nodeSelected{0xfa, 0x5a, 0x00};
    QColor nodeNotSelected{Qt::white};
    QColor lineSelected{Qt::red};
    QColor lineNotSelected{Qt::black};
    QColor simulatorNode{Qt::blue};
    QColor simulatorPath{Qt::green};

    static CanvasColors fromSettings(const IvrSettings *settings);
};

// How a picture or a printout of the whole flow is drawn.
struct CanvasLook
{
    CanvasColors colors;
    bool names = false;
};

// A stored colour value (0x00BBGGRR) as Qt's colour.
QColor storedColor(long long value, const QColor &fallback = Qt::black);
// The node tooltip's background.
QColor tooltipColor(const IvrSettings *settings);
// A colour as the settings store it: 0x00BBGGRR.
long long storedValue(const QColor &color);

// What the view shows beside the flow itself.
// What a comparison's frames say: green added, orange changed, blue moved, red (dashed) gone.
namespace ChangeColors {
constexpr QRgb Added = qRgb(0, 150, 60);
constexpr QRgb Changed = qRgb(230, 130, 0);
constexpr QRgb Moved = qRgb(40, 110, 220);
constexpr QRgb Removed = qRgb(200, 30, 30);
} // namespace ChangeColors

struct CanvasMarks
{
    NodeId selected = NoNode;
    std::vector<NodeId> multiSelection;
    Canvas::LinkHit selectedLink;
    std::vector<NodeId> simulatorPath;
    bool showSimulatorPath = false;
    bool names = false;          // each node's name under its box
    Canvas::LinkHit hoveredLink; // drawn emphasised
    // The selected node's links, filed on their own (LinkIndex::rebuildOf the node).
    const Canvas::LinkIndex *selectedLinks = nullptr;
    // Nodes with findings, by node, with the gravest: a badge on each box.
    const std::vector<std::pair<NodeId, Severity>> *findings = nullptr;
    // Nodes the simulator stops before: a red dot on each box.
    const std::set<NodeId> *breakpoints = nullptr;
    // What simulated calls ran: the nodes and links never run are drawn faded, those taken
    // (filed on their own) in full.
    const CoverageRecord *coverage = nullptr;
    const Canvas::LinkIndex *coveredLinks = nullptr;
    // A comparison with another version: a frame round each node added, moved or changed, and
    // the nodes gone drawn faintly where they were.
    const FlowComparison *comparison = nullptr;
};

// How the grid is drawn: tiles of a ready-made cell for screens and pictures, lines for
// drawings that scale (SVG, PDF).
enum class GridStyle { Tiles, Lines };

// Paints the part `area` of the canvas (in canvas pixels, before scrolling) as the screen
// shows it: the grid, the links, the node boxes; drawn small (the painter's scale well below
// 1), a lighter picture: squares of the icons' colours, links without arrowheads, no grid. Work
// grows with the area, not the flow: node boxes are looked up cell by cell and links come from the
// index by where they run.
void paintCanvas(QPainter &painter, const CVocaraDoc &doc, const Canvas::LinkIndex &links,
                 const QRect &area, const CanvasMarks &marks, const CanvasColors &colors,
                 GridStyle grid = GridStyle::Tiles);

// Every link of the index in one colour, with only what `area` (canvas pixels) shows of them:
// the same pixels as painting each link's whole route, at a cost that follows the area.
void paintLinks(QPainter &painter, const Canvas::LinkIndex &links, const QColor &color,
                const Canvas::Rect &area, bool arrowheads = true);

// A link's segments and arrowheads in one colour, `width` pixels (or units) wide.
void paintRoute(QPainter &painter, const Canvas::LinkRoute &route, const QColor &color,
                int width = 1);

// The names of the nodes in `cells`, each under its box, when the painter's scale leaves them
// legible.
void paintNames(QPainter &painter, const CVocaraDoc &doc, const Canvas::CellRange &cells);

// One node box at its cell.
void paintNodeBox(QPainter &painter, const NodeData &node, const QColor &frame);

} // namespace vocara
