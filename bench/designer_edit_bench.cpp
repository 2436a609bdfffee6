// Edits through the document adapter on a small and a million-node flow, each with the frame the
// canvas paints after it: an edit must cost its own size, not the flow's.
#include "bench/flow_shapes.h"
#include "designer/canvas/vocara_view.h"
#include "designer/document_adapter.h"
#include "document/canvas_edits.h"
#include "document/recording_dialogs.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace vocara;

namespace {

struct Session
{
    RecordingDialogs dialogs{Answer::Yes};
    DocumentAdapter adapter{dialogs};
    std::unique_ptr<CVocaraView> view;
    Cell free; // a column of empty cells right of the flow
};

// The menu tree of `count` nodes in a window-sized canvas, scrolled to its top-left.
Session &session(int count)
{
    static std::map<int, std::unique_ptr<Session>> sessions;
    auto &entry = sessions[count];
    if (!entry) {
        entry = std::make_unique<Session>();
        CVocaraDoc &doc = entry->adapter.mutableDoc();
        doc.newDocument();
        bench::buildWideMenuTree(doc, count);
        int right = 0;
        for (NodeId id : doc.nodesInGridOrder())
            right = std::max(right, doc.node(id)->cell.column);
        entry->free = {2, right + 10};
        entry->view = std::make_unique<CVocaraView>(entry->adapter, nullptr);
        entry->view->resize(1920, 1080);
        entry->view->grab(); // the first frame files every link
    }
    return *entry;
}

void frame(Session &s)
{
    benchmark::DoNotOptimize(s.view->viewport()->grab());
    // What the frame left for after it (a large flow's links filed anew) is the edit's too.
    QCoreApplication::processEvents();
}

void BM_PlaceNode(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.adapter.placeNode(s.free, Kind::Hang);
        frame(s);
        state.PauseTiming();
        s.adapter.undoStack()->undo();
        frame(s);
        state.ResumeTiming();
    }
}

void BM_MoveNode(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    // A menu's prompt, with its link in and its link out.
    const NodeId wave = s.adapter.doc().nodeAt({5, 7});
    int step = 0;
    for (auto _ : state) {
        s.adapter.moveNodes({{wave, ++step % 2 ? s.free : Cell{5, 7}}});
        frame(s);
    }
}

// The top menu, which every menu's time-out comes back to: the edit is as long as its links.
void BM_MoveHub(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    const CVocaraDoc &doc = s.adapter.doc();
    NodeId hub = NoNode;
    for (NodeId id : doc.nodesInGridOrder()) {
        if (hub == NoNode || doc.node(id)->parents.size() > doc.node(hub)->parents.size())
            hub = id;
    }
    const Cell home = doc.node(hub)->cell;
    int step = 0;
    for (auto _ : state) {
        s.adapter.moveNodes({{hub, ++step % 2 ? s.free : home}});
        frame(s);
    }
    if (step % 2)
        s.adapter.moveNodes({{hub, home}});
    state.counters["links in"] = static_cast<double>(doc.node(hub)->parents.size());
}

void BM_LinkAndUnlink(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    const NodeId a = s.adapter.placeNode(s.free, Kind::Wait);
    const NodeId b = s.adapter.placeNode({s.free.row + 3, s.free.column + 2}, Kind::Hang);
    for (auto _ : state) {
        s.adapter.link(a, b);
        frame(s);
        s.adapter.unlink(a, b);
        frame(s);
    }
    s.adapter.undoStack()->setIndex(0);
}

void BM_DeleteNode(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    const NodeId wave = s.adapter.doc().nodeAt({5, 7}); // a menu's prompt, linked both ways
    for (auto _ : state) {
        s.adapter.deleteNodes(wave, {});
        frame(s);
        state.PauseTiming();
        s.adapter.undoStack()->undo();
        frame(s);
        state.ResumeTiming();
    }
}

void BM_Paste1000(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    // The first 1,000 nodes of the tree, links among them kept.
    std::vector<NodeId> first;
    for (NodeId id : s.adapter.doc().nodesInGridOrder()) {
        if (id != s.adapter.doc().startNode() && first.size() < 1000)
            first.push_back(id);
    }
    std::vector<ClipRecord> records;
    for (auto &group : CanvasEdits::copyGroups(s.adapter.doc(), NoNode, first))
        records.insert(records.end(), group.begin(), group.end());
    for (auto _ : state) {
        s.adapter.paste(records, s.free);
        frame(s);
        state.PauseTiming();
        s.adapter.undoStack()->undo();
        frame(s);
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records.size());
}

void BM_UndoRedoPlace(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    s.adapter.placeNode(s.free, Kind::Hang);
    for (auto _ : state) {
        s.adapter.undoStack()->undo();
        frame(s);
        s.adapter.undoStack()->redo();
        frame(s);
    }
    s.adapter.undoStack()->undo();
}

// A frame alone, for comparison.
void BM_FrameOnly(benchmark::State &state)
{
    Session &s = session(static_cast<int>(state.range(0)));
    for (auto _ : state)
        frame(s);
}

#define SIZES Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FrameOnly)->SIZES;
BENCHMARK(BM_PlaceNode)->SIZES;
BENCHMARK(BM_MoveNode)->SIZES;
BENCHMARK(BM_MoveHub)->SIZES;
BENCHMARK(BM_LinkAndUnlink)->SIZES;
BENCHMARK(BM_DeleteNode)->SIZES;
BENCHMARK(BM_UndoRedoPlace)->SIZES;
BENCHMARK(BM_Paste1000)->SIZES;

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
