// The designer's main window opening a large flow offscreen, as a user waits for it: the time
// until the canvas shows the flow, the longest the window's thread went without handling its
// events meanwhile, and the memory the process reached.
//
//   designer_scale FLOW...          (flows written by `flow_file_bench --write-flow=N`)
#include "designer/canvas/vocara_view.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "document/recording_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

    std::printf("%-40s %10s %12s %12s %10s\n", "flow", "nodes", "usable (s)", "stall (ms)",
                "peak (MB)");
    for (int i = 1; i < argc; ++i) {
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
        clock.start();
        beat.start();
        qint64 usable = -1;
        QTimer::singleShot(0, [&] {
            frame.fileOpen(QString::fromLocal8Bit(argv[i]));
            frame.view()->viewport()->repaint();
            usable = clock.elapsed();
            longest = std::max(longest, usable - lastBeat);
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        beat.stop();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%-40s %10zu %12.2f %12lld %10ld\n", argv[i], adapter.doc().nodeCount(),
                    double(usable) / 1000.0, static_cast<long long>(longest),
                    usage.ru_maxrss / 1024);
        std::fflush(stdout);
    }
    return 0;
}
