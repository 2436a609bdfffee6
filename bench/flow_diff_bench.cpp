// Comparing two versions of a large flow that differ in a hundred places, against reading
// both files: what `vocara-cli diff` (and git's diff driver) costs beyond opening them.
//
//   flow_diff_bench [NODES...]     (100000 by default)
#include "bench/bench_folder.h"
#include "bench/flow_shapes.h"
#include "document/flow_diff.h"
#include "document/flow_storage.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace vocara;

namespace {

long peakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A menu tree of `count` nodes, and the same with a hundred edits spread over it: values,
// names and cells, a third each.
void writeVersions(int count, const std::string &older, const std::string &newer)
{
    RecordingDialogs dialogs(Answer::Yes);
    CVocaraDoc doc(dialogs);
    doc.storage().setUserFolder(benchFolder());
    doc.setMode(DocumentMode::Flow);
    doc.resetContent();
    bench::buildWideMenuTree(doc, count);
    doc.save(older);
    const std::vector<NodeId> order = doc.nodesInGridOrder();
    for (int i = 0; i < 100; ++i) {
        const NodeId id = order[1 + static_cast<size_t>(i) * (order.size() - 2) / 100];
        const NodeData *node = doc.node(id);
        if (i % 3 == 0)
            doc.setNodeValue(id, "Tooltip", "edited " + std::to_string(i));
        else if (i % 3 == 1)
            doc.setNodeName(id, node->name + " renamed");
        else
            doc.moveNode(id, {node->cell.row, node->cell.column + 10000});
    }
    doc.save(newer);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes.push_back(100000);
    std::printf("%10s %10s %10s %10s %12s %12s %10s\n", "nodes", "changes", "read s", "diff s",
                "diff/read", "read MB", "+diff MB");
    for (int count : sizes) {
        const std::string older = (benchFolder() / "older.qfl").string();
        const std::string newer = (benchFolder() / "newer.qfl").string();
        // Written by a child process, so that its memory is not counted here.
        const pid_t child = ::fork();
        if (child == 0) {
            writeVersions(count, older, newer);
            std::_Exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0)
            return 1;
        RecordingDialogs dialogs(Answer::No);
        CVocaraDoc before(dialogs), after(dialogs);
        before.storage().setUserFolder(benchFolder());
        after.storage().setUserFolder(benchFolder());
        auto start = std::chrono::steady_clock::now();
        if (!before.open(older) || !after.open(newer))
            return 1;
        const double read = secondsSince(start);
        const long readPeak = peakMegabytes();
        start = std::chrono::steady_clock::now();
        const std::vector<FlowChange> changes = compareFlows(before, after);
        const double compared = secondsSince(start);
        std::printf("%10d %10zu %10.3f %10.3f %12.2f %12ld %10ld\n", count, changes.size(), read,
                    compared, compared / read, readPeak, peakMegabytes() - readPeak);
    }
    std::filesystem::remove_all(benchFolder());
    return 0;
}
