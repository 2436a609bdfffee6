#include "designer/flow_loader.h"

#include "designer/designer_text.h"
#include "designer/qt_text.h"
#include "designer/work_aside.h"
#include "document/flow_storage.h"
#include "document/user_dialogs.h"
#include "document/vocara_doc.h"
#include "document/xml_reader.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vocara {

bool openOffThread(CVocaraDoc &doc, UserDialogs &dialogs, const std::string &path, QWidget *window,
                   const std::function<void(const CVocaraDoc &)> &prepare)
{
    if (doc.storage().refuseWhileRunning())
        return false;
    WindowThreadDialogs relay(dialogs);
    XmlReadProgress progress;
    // Made here, read there, handed back whole.
    auto made = std::make_unique<CVocaraDoc>(relay);
    CVocaraDoc &loaded = *made;
    loaded.storage().useFoldersOf(doc.storage());
    loaded.storage().setReadProgress(&progress);
    // What is left in it at the end (the flow it replaced, or what a cancelled reading got to)
    // is freed on a thread of its own: a large flow takes a while to free.
    struct FreeAside
    {
        std::unique_ptr<CVocaraDoc> &doc;
        ~FreeAside() { freeAside(std::move(doc)); }
    } freeAside{made};

    QEventLoop loop;
    std::atomic<bool> opened = false;
    std::thread worker([&] {
        opened = loaded.open(path);
        if (opened && prepare && !progress.cancelled)
            prepare(loaded);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A dialog only for a reading that takes a while; the window paints meanwhile.
    QProgressDialog dialog(qt(Ui::OpeningFlow).arg(QFileInfo(qt(path)).fileName()),
                           qt(Ui::CancelButton), 0, 1000, window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(200);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&progress] { progress.cancelled = true; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog,
                     [&] { dialog.setValue(static_cast<int>(progress.fraction() * 1000)); });
    poll.start(50);
    loop.exec();
    poll.stop();
    worker.join();
    dialog.reset();
    if (!opened || progress.cancelled)
        return false;
    doc.adoptContent(loaded);
    return true;
}

} // namespace vocara
