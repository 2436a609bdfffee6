// How the flow model scales: building, looking up and tearing down flows of call-centre size.
#include "document/flow_find.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vocara;

namespace {

// A menu tree of `count` nodes: UserInput menus with per-key branches leading to waves.
void buildFlow(CVocaraDoc &doc, int count)
{
    const UserInputChoice keys{true, true, true, {1, 2, 3}, false};
    NodeId parent = doc.startNode();
    int row = 1;
    while (static_cast<int>(doc.nodeCount()) < count) {
        const NodeId wave = doc.createNode({row, 0}, Kind::PlayWave);
        doc.linkUnchecked(parent, wave);
        const NodeId menu = doc.addNode({row + 1, 0}, Kind::UserInput, keys);
        doc.linkUnchecked(wave, menu);
        parent = doc.node(menu)->children.front();
        row += 3;
    }
}

void BM_BuildFlow(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RecordingDialogs dialogs;
        CVocaraDoc doc(dialogs);
        buildFlow(doc, count);
        benchmark::DoNotOptimize(doc.nodeCount());
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildFlow)->Arg(1000)->Arg(10000)->Complexity();

void BM_NodeAtCell(benchmark::State &state)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    buildFlow(doc, static_cast<int>(state.range(0)));
    const std::vector<NodeId> nodes = doc.nodesInGridOrder();
    size_t i = 0;
    for (auto _ : state) {
        const NodeData *data = doc.node(nodes[i++ % nodes.size()]);
        benchmark::DoNotOptimize(doc.nodeAt(data->cell));
    }
}
BENCHMARK(BM_NodeAtCell)->Arg(1000)->Arg(10000);

void BM_RemoveEveryNode(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    RecordingDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CVocaraDoc>(dialogs);
        buildFlow(*doc, count);
        const std::vector<NodeId> nodes = doc->nodesInGridOrder();
        state.ResumeTiming();
        for (NodeId id : nodes)
            doc->removeNode(id, RemoveMode::KeepForUndo);
        benchmark::DoNotOptimize(doc->undoList().size());
        // Freeing the emptied document and its undo list is not part of the removals.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveEveryNode)->Arg(1000)->Arg(10000)->Arg(1000000)->Complexity();

// Find over every node's name and values: what the find bar waits for after a pause in typing.
void BM_FindText(benchmark::State &state)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    buildFlow(doc, static_cast<int>(state.range(0)));
    doc.nodesInGridOrder();
    size_t found = 0;
    for (auto _ : state)
        found += findNodes(doc, {"userinput no12", false, {}}).size();
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FindText)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
