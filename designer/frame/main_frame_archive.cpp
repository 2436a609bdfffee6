// File > Export and File > Import: the flow with its waves and files in one archive.
#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "designer/qt_text.h"
#include "dialplan/deploy_bundle.h"
#include "document/archive_transfer.h"
#include "document/flow_writer.h"
#include "document/messages.h"
#include "document/user_dialogs.h"
#include "platform/folders.h"
#include "platform/zip_archive.h"
#include "simulator/wave_image.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStatusBar>

namespace vocara {

bool CMainFrame::exportArchive()
{
    if (m_adapter.refuseWhileSimulating())
        return false;
    CVocaraDoc &doc = m_adapter.mutableDoc();
    // A flow that cannot be exported says so before anything is asked.
    if (hasParentlessNodes(doc)) {
        if (m_context.dialogs)
            m_context.dialogs->error(Msg::OrphansRefuseExport);
        return false;
    }
    // The flow's own name with the archive's extension, in the folder used last (else the
    // flow's own).
    QString suggested = m_lastFolder;
    if (!doc.path().empty()) {
        const QFileInfo flow(qt(doc.path()));
        suggested = (m_lastFolder.isEmpty() ? flow.absolutePath() : m_lastFolder) +
                    QLatin1Char('/') + flow.completeBaseName() + QStringLiteral(".zip");
    }
    const QString archive = chooseFile(FileChoice::ExportArchive, suggested, qt(Ui::ZipFilter));
    if (archive.isEmpty())
        return false;
    m_lastFolder = QFileInfo(archive).absolutePath();
    // Each wave goes as the IVR server plays it: 8 kHz mono A-law at twice the volume.
    const WaveConverter convert = [](const std::filesystem::path &in,
                                     const std::filesystem::path &out) {
        return ConvertWave(in, out, 8000, 2.0, 1);
    };
    if (doc.isAsteriskMode())
        return exportDeployBundle(QFileInfo(archive).absoluteFilePath());
    QProgressDialog progress(qt(Ui::ExportingArchive), qt(Ui::CancelButton), 0, 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const ArchiveProgress step = [&](size_t done, size_t total) {
        progress.setMaximum(int(total));
        progress.setValue(int(done));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    const bool exported = vocara::exportArchive(doc, utf8(QFileInfo(archive).absoluteFilePath()),
                                                convert, nullptr, step);
    progress.reset();
    if (exported)
        statusBar()->showMessage(qt(Msg::fillIn(Ui::ArchiveWritten, {utf8(archive)})));
    return exported;
}

bool CMainFrame::exportDeployBundle(const QString &archive)
{
    // A dialplan goes as its server needs it: the modern dialplan with every prompt it plays,
    // converted, and the note saying where each goes.
    CVocaraDoc &doc = m_adapter.mutableDoc();
    std::string error;
    const std::filesystem::path spool = privateTempFolder("deploy", &error);
    const std::filesystem::path folder =
        spool.empty() ? spool
                      : spool / ("bundle-" + std::to_string(QCoreApplication::applicationPid()));
    std::error_code status;
    if (!folder.empty())
        std::filesystem::remove_all(folder, status);
    if (folder.empty() || !std::filesystem::create_directories(folder, status)) {
        if (m_context.dialogs)
            m_context.dialogs->errorWithDetail(Ui::BundleFailed,
                                               error.empty() ? status.message() : error);
        return false;
    }
    const std::string name = doc.path().empty() ? std::string(Ui::Untitled)
                                                : std::filesystem::path(doc.path()).stem().string();
    // The dialplan is written from the model: the nodes with several parents settle theirs
    // here; converting the prompts and packing them runs aside while the window paints.
    FlowWriter::settlePrimaryParents(doc);
    DeployReport report;
    bool written = false;
    const std::string target = utf8(archive);
    doc.runAside(CVocaraDoc::AsideWork::Exporting, [&] {
        report = writeDeployBundle(doc, folder, name);
        written = report.written && writeZipFolder(target, folder, error);
    });
    std::filesystem::remove_all(folder, status);
    if (!written) {
        if (m_context.dialogs)
            m_context.dialogs->errorWithDetail(Ui::BundleFailed,
                                               report.error.empty() ? error : report.error);
        return false;
    }
    if (!report.missing.empty() && m_context.dialogs) {
        std::string list;
        for (const std::string &missing : report.missing)
            list += missing + "\n";
        m_context.dialogs->errorWithDetail(Ui::PromptsNotPacked, list);
    }
    statusBar()->showMessage(qt(Msg::fillIn(Ui::BundleWritten, {utf8(archive)})));
    return true;
}

bool CMainFrame::importArchive()
{
    if (m_adapter.refuseWhileSimulating())
        return false;
    const QString archive = chooseFile(FileChoice::ImportArchive, m_lastFolder, qt(Ui::ZipFilter));
    if (archive.isEmpty())
        return false;
    const QString folder = chooseFile(FileChoice::ImportFolder, QFileInfo(archive).absolutePath(),
                                      qt(Ui::ImportFolderTitle));
    if (folder.isEmpty() || !saveModified())
        return false;
    m_lastFolder = QFileInfo(archive).absolutePath();
    const bool imported = m_adapter.importArchive(QFileInfo(archive).absoluteFilePath(),
                                                  QFileInfo(folder).absoluteFilePath());
    if (imported) {
        m_recent.add(qt(m_adapter.doc().path()));
        updateRecentMenu();
    }
    return imported;
}

} // namespace vocara
