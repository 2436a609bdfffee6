// The designer's main window with a large flow offscreen, as a user waits for it: opening (until
// the canvas shows the flow), a check (F7), a save, and a comparison with the saved version
// (until the changes are listed, then again after an edit), each with the longest the window's
// thread went without handling its events meanwhile, and the memory the process reached.
//
//   designer_scale FLOW...          (flows written by `flow_file_bench --write-flow=N`)
#include "designer/canvas/vocara_view.h"
#include "designer/docks/compare_dock.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "document/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace vocara;

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: designer_scale FLOW...\n");
        return 2;
    }
    RecordingDialogs dialogs(Answer::Yes);
    DocumentAdapter adapter(dialogs);
    FrameContext context;
    context.dialogs = &dialogs;
    CMainFrame frame(adapter, context);
    frame.resize(1920, 1080);
    frame.show();
    QCoreApplication::processEvents();

    std::printf("%-40s %10s %19s %19s %19s %19s %19s %19s %8s %8s %8s\n", "flow", "nodes",
                "open: usable, stall", "lanes: time, stall", "check: time, stall",
                "save: time, stall", "compare: time, stall", "again: time, stall", "new", "snap ms",
                "peak MB");
    // A beat every 5 ms: the longest gap between beats is the longest the window was busy.
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastBeat);
        lastBeat = now;
    });
    // Runs `step` as the window would, and says how long it took and the longest stall.
    auto measure = [&](const std::function<void()> &step) {
        clock.restart();
        lastBeat = 0;
        longest = 0;
        beat.start();
        qint64 took = -1;
        // A loop of its own: quitting the application's would close the window.
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            step();
            took = clock.elapsed();
            longest = std::max(longest, took - lastBeat);
            loop.quit();
        });
        loop.exec();
        beat.stop();
        return std::pair<double, qint64>(double(took) / 1000.0, longest);
    };
    const std::string saved = std::filesystem::temp_directory_path() /
                              ("designer_scale_" + std::to_string(::getpid()) + ".qfl");
    for (int i = 1; i < argc; ++i) {
        const auto [opened, openStall] = measure([&] {
            frame.fileOpen(QString::fromLocal8Bit(argv[i]));
            frame.view()->viewport()->repaint();
        });
        // Names off and on again: the links leave their lanes and come back, each time filed
        // anew (on a worker, after the frame).
        const auto [relaid, relayStall] = measure([&] {
            QAction *names = frame.action(FrameCommand::NodeNames);
            for (bool on : {!names->isChecked(), names->isChecked()}) {
                names->setChecked(on);
                frame.view()->viewport()->repaint();
                QCoreApplication::processEvents();
            }
        });
        const auto [checked, checkStall] = measure([&] {
            adapter.mutableDoc().setNodeName(adapter.doc().nodeAt({1, 0}), "Renamed");
            adapter.validate();
        });
        const auto [written, saveStall] =
            measure([&] { adapter.save(QString::fromStdString(saved)); });
        // The saved version compared with the open flow: until the changes are listed, and
        // again after an edit (what the pause after it leads to).
        CompareDock &dock = *frame.comparison();
        auto listed = [&dock] {
            while (dock.isWorking())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        const auto [compared, compareStall] = measure([&] {
            frame.compareWith(QString::fromStdString(saved));
            listed();
        });
        const auto [again, againStall] = measure([&] {
            adapter.mutableDoc().setNodeName(adapter.doc().nodeAt({1, 0}), "Renamed again");
            dock.refresh();
            listed();
        });
        dock.stop();
        // What a recovery snapshot costs the window: a frozen copy (the text is written aside).
        QElapsedTimer copying;
        copying.start();
        const auto frozen = adapter.doc().frozenCopy();
        const double copyMs = double(copying.nsecsElapsed()) / 1e6;
        // Replacing it with a new flow.
        const auto [cleared, newStall] = measure([&] { adapter.newDocument(); });
        (void)cleared;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf(
            "%-40s %10zu %6.2f s %5lld ms %6.2f s %5lld ms %6.2f s %5lld ms %6.2f s %5lld ms "
            "%6.2f s %5lld ms %6.2f s %5lld ms %5lld ms %8.2f %8ld\n",
            argv[i], frozen->nodeCount(), opened, static_cast<long long>(openStall), relaid,
            static_cast<long long>(relayStall), checked, static_cast<long long>(checkStall),
            written, static_cast<long long>(saveStall), compared,
            static_cast<long long>(compareStall), again, static_cast<long long>(againStall),
            static_cast<long long>(newStall), copyMs, usage.ru_maxrss / 1024);
        std::fflush(stdout);
    }
    std::filesystem::remove(saved);
    return 0;
}
