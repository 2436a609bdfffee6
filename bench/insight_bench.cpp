// The whole-flow findings refresh as the flow changes: their cost per node must stay flat, and a
// 100,000-node flow takes well under the 100 ms a refresh may.
#include "bench/flow_shapes.h"
#include "document/flow_insight.h"
#include "document/recording_dialogs.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vocara;

namespace {

// Menu trees whose time-outs go back to the top and whose errors fall off a Set Var: every
// kind of finding in numbers, as a flow under work has them.
const CVocaraDoc &menuTree(int count)
{
    static RecordingDialogs dialogs;
    static std::map<int, std::unique_ptr<CVocaraDoc>> made;
    auto &doc = made[count];
    if (!doc) {
        doc = std::make_unique<CVocaraDoc>(dialogs);
        doc->newDocument();
        bench::buildWideMenuTree(*doc, count);
    }
    return *doc;
}

void BM_InsightMenuTree(benchmark::State &state)
{
    const CVocaraDoc &doc = menuTree(static_cast<int>(state.range(0)));
    size_t findings = 0;
    for (auto _ : state) {
        const FlowInsight insight = analyseFlow(doc);
        findings = insight.findings.size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["per node"] = benchmark::Counter(static_cast<double>(doc.nodeCount()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_InsightMenuTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace
