// Painting a full-HD view of the canvas: the time per frame must stay well under 16 ms and
// must not grow with the flow, since only what is visible is drawn.
#include "bench/flow_shapes.h"
#include "designer/canvas/canvas_painter.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

using namespace vocara;

namespace {

// A field of nodes 40 columns wide (wider than the view), each linked to the one below it and
// every fifth to the next column, so that links cross the view in every direction; the view
// is full whatever the flow's size, and only the flow's depth grows.
CVocaraDoc &fieldFlow(int count)
{
    static std::map<int, std::pair<std::unique_ptr<RecordingDialogs>, std::unique_ptr<CVocaraDoc>>>
        flows;
    auto &entry = flows[count];
    if (!entry.second) {
        entry.first = std::make_unique<RecordingDialogs>(Answer::Yes);
        entry.second = std::make_unique<CVocaraDoc>(*entry.first);
        CVocaraDoc &doc = *entry.second;
        doc.setMode(DocumentMode::Flow);
        doc.resetContent();
        const int side = 40;
        std::map<std::pair<int, int>, NodeId> placed;
        for (int i = 0; static_cast<int>(doc.nodeCount()) < count; ++i) {
            const int row = 1 + i / side;
            const int column = i % side;
            const NodeId id = doc.createNode({row, column}, Kind::PlayWave);
            placed[{row, column}] = id;
            const auto above = placed.find({row - 1, column});
            doc.linkUnchecked(above != placed.end() ? above->second : doc.startNode(), id);
            const auto left = placed.find({row - 1, column - 1});
            if (column % 5 == 0 && left != placed.end())
                doc.linkUnchecked(left->second, id);
        }
    }
    return *entry.second;
}

void paintView(benchmark::State &state, bool middle)
{
    const CVocaraDoc &doc = fieldFlow(static_cast<int>(state.range(0)));
    QImage frame(1920, 1080, QImage::Format_RGB32);
    const int rows = static_cast<int>(doc.nodeCount()) / 40;
    const int offsetCells = middle ? (rows - 22) / 2 : 0;
    const QPoint scroll(0, offsetCells * CellSize);
    Canvas::LinkIndex links;
    links.rebuild(doc);
    CanvasMarks marks;
    marks.selected = doc.nodeAt({offsetCells + 3, 3});
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.translate(-scroll);
        paintCanvas(painter, doc, links, QRect(scroll, frame.size()), marks, CanvasColors{});
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["nodes"] = static_cast<double>(doc.nodeCount());
}

void BM_PaintTopLeft(benchmark::State &state)
{
    paintView(state, false);
}
BENCHMARK(BM_PaintTopLeft)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaintMiddle(benchmark::State &state)
{
    paintView(state, true);
}
BENCHMARK(BM_PaintMiddle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Real flows' shape: menus three keys wide, level under level, every menu's time-out linked
// back to the top menu, so that links run the whole height and width of the canvas.
const CVocaraDoc &menuFlow(int count)
{
    static std::map<int, std::pair<std::unique_ptr<RecordingDialogs>, std::unique_ptr<CVocaraDoc>>>
        flows;
    auto &entry = flows[count];
    if (!entry.second) {
        entry.first = std::make_unique<RecordingDialogs>(Answer::Yes);
        entry.second = std::make_unique<CVocaraDoc>(*entry.first);
        entry.second->setMode(DocumentMode::Asterisk);
        entry.second->resetContent();
        bench::buildWideMenuTree(*entry.second, count);
    }
    return *entry.second;
}

// A frame of the menu tree: at its top, where every menu's time-out arrives, in its middle,
// where the long links pass, or at its bottom right, where the last menus send theirs off.
enum class Where { Top, Middle, Bottom };
void paintMenuTree(benchmark::State &state, Where where)
{
    const CVocaraDoc &doc = menuFlow(static_cast<int>(state.range(0)));
    Cell last;
    for (NodeId id : doc.nodesInGridOrder()) {
        last.row = std::max(last.row, doc.node(id)->cell.row);
        last.column = std::max(last.column, doc.node(id)->cell.column);
    }
    QImage frame(1920, 1080, QImage::Format_RGB32);
    const QPoint scroll =
        where == Where::Middle   ? QPoint(last.column / 2 * CellSize, last.row / 2 * CellSize)
        : where == Where::Bottom ? QPoint(std::max(0, (last.column + 1) * CellSize - frame.width()),
                                          std::max(0, (last.row + 1) * CellSize - frame.height()))
                                 : QPoint();
    Canvas::LinkIndex links;
    links.rebuild(doc);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.translate(-scroll);
        paintCanvas(painter, doc, links, QRect(scroll, frame.size()), {}, CanvasColors{});
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["nodes"] = static_cast<double>(doc.nodeCount());
    state.counters["links"] = static_cast<double>(links.size());
}

void BM_PaintMenuTreeTop(benchmark::State &state)
{
    paintMenuTree(state, Where::Top);
}
void BM_PaintMenuTreeMiddle(benchmark::State &state)
{
    paintMenuTree(state, Where::Middle);
}
void BM_PaintMenuTreeBottom(benchmark::State &state)
{
    paintMenuTree(state, Where::Bottom);
}
#define MENU_SIZES Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PaintMenuTreeTop)->MENU_SIZES;
BENCHMARK(BM_PaintMenuTreeMiddle)->MENU_SIZES;
BENCHMARK(BM_PaintMenuTreeBottom)->MENU_SIZES;

// A frame of the top of the menu tree with its top menu selected: every menu's time-out comes
// back to it, and each of those links is drawn in the selection colour where it shows.
void BM_PaintSelectedHub(benchmark::State &state)
{
    const CVocaraDoc &doc = menuFlow(static_cast<int>(state.range(0)));
    NodeId hub = NoNode;
    for (NodeId id : doc.nodesInGridOrder()) {
        if (hub == NoNode || doc.node(id)->parents.size() > doc.node(hub)->parents.size())
            hub = id;
    }
    QImage frame(1920, 1080, QImage::Format_RGB32);
    // In lanes, as the window draws links under names.
    Canvas::LinkIndex links;
    links.setLanes(true);
    links.rebuild(doc);
    CanvasMarks marks;
    marks.selected = hub;
    marks.names = true;
    Canvas::LinkIndex selected; // filed as the view does when the node is selected
    selected.setLanes(true);
    selected.rebuildOf(doc, hub);
    marks.selectedLinks = &selected;
    for (auto _ : state) {
        QPainter painter(&frame);
        paintCanvas(painter, doc, links, frame.rect(), marks, CanvasColors{});
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["links in"] = static_cast<double>(doc.node(hub)->parents.size());
}
BENCHMARK(BM_PaintSelectedHub)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A frame of the middle of the menu tree at a zoom (in percent), with names as the window has
// them at first: at a low zoom the view shows many more cells, drawn lighter.
void BM_PaintMenuTreeZoomed(benchmark::State &state)
{
    const CVocaraDoc &doc = menuFlow(static_cast<int>(state.range(0)));
    const double zoom = static_cast<double>(state.range(1)) / 100.0;
    Cell last;
    for (NodeId id : doc.nodesInGridOrder()) {
        last.row = std::max(last.row, doc.node(id)->cell.row);
        last.column = std::max(last.column, doc.node(id)->cell.column);
    }
    QImage frame(1920, 1080, QImage::Format_RGB32);
    const QSize shown(int(frame.width() / zoom) + 2, int(frame.height() / zoom) + 2);
    const QPoint origin(std::max(0, last.column * CellSize / 2 - shown.width() / 2),
                        std::max(0, last.row * CellSize / 2 - shown.height() / 2));
    Canvas::LinkIndex links;
    links.setLanes(true);
    links.rebuild(doc);
    CanvasMarks marks;
    marks.names = true;
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.scale(zoom, zoom);
        painter.translate(-origin);
        paintCanvas(painter, doc, links, QRect(origin, shown), marks, CanvasColors{});
        painter.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["nodes"] = static_cast<double>(doc.nodeCount());
}
BENCHMARK(BM_PaintMenuTreeZoomed)
    ->ArgsProduct({{1000, 1000000}, {10, 25, 50, 100, 400}})
    ->Unit(benchmark::kMillisecond);

// Filing every link of the menu tree (done when the flow is opened and after an edit), in
// lanes (the second argument 1) or classic.
void BM_LinkIndexRebuildMenuTree(benchmark::State &state)
{
    const CVocaraDoc &doc = menuFlow(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Canvas::LinkIndex links;
        links.setLanes(state.range(1) != 0);
        links.rebuild(doc);
        benchmark::DoNotOptimize(links.size());
    }
}
BENCHMARK(BM_LinkIndexRebuildMenuTree)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
