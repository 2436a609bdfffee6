#include "designer/work_aside.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <thread>

namespace vocara {

void runWithProgress(const QString &label, const std::function<void()> &job, QWidget *window)
{
    QEventLoop loop;
    std::thread worker([&] {
        job();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A busy bar without Cancel: the work reads the flow, which nothing changes meanwhile.
    QProgressDialog dialog(label, QString(), 0, 0, window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(100);
    dialog.setValue(0);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

} // namespace vocara
