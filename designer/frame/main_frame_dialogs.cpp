// The main window's dialogs: the options sheet, the validation window, the keyboard help,
// the attached files and the dialplan settings.
#include "designer/app/recovery_keeper.h"
#include "designer/canvas/find_bar.h"
#include "designer/canvas/vocara_view.h"
#include "designer/designer_text.h"
#include "designer/dialog_text.h"
#include "designer/dialogs/designer_dialogs.h"
#include "designer/dialogs/options_sheet.h"
#include "designer/dialogs/recovery_dialog.h"
#include "designer/dialogs/user_input_dialog.h"
#include "designer/docks/insight_dock.h"
#include "designer/docks/insight_runner.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "designer/qt_text.h"
#include "designer/simulator/simulator_settings_dialog.h"
#include "designer/simulator/simulator_window.h"
#include "designer/simulator_text.h"
#include "dialplan/asterisk_settings_form.h"
#include "document/flow_storage.h"
#include "document/ivr_settings.h"
#include "document/messages.h"
#include "document/user_dialogs.h"
#include "platform/folders.h"

#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace vocara {

void CMainFrame::showOptions()
{
    if (!m_context.settings)
        return;
    OptionsSheet sheet(*m_context.settings, m_context.registry, this);
    if (runDialog(sheet) != QDialog::Accepted)
        return;
    if (sheet.saveFailed() && m_context.dialogs)
        m_context.dialogs->warn(Msg::fillIn(
            Msg::SettingsNotSaved, {m_context.settings->file().string(), sheet.saveError()}));
    // New colours on the canvas, new folders for the document, a new autosave period.
    m_view->viewport()->update();
    CVocaraDoc &doc = m_adapter.mutableDoc();
    doc.storage().setDefaultSaveFolder(m_context.settings->defaultSaveFolder());
    doc.storage().setDefaultTreePath(m_context.settings->text(Setting::DefaultTreePath));
    restartAutoSave();
}

ValidationWindow &CMainFrame::validationWindow()
{
    if (!m_validation) {
        m_validation = new ValidationWindow(this);
        // While it is open it lists the flow's errors as they are now: every change of the
        // flow checks it again, once the change (an undo, a paste) is complete.
        m_revalidate.setSingleShot(true);
        connect(&m_revalidate, &QTimer::timeout, this, [this] {
            if (m_validation->isVisible())
                refreshValidation();
        });
        auto later = [this] {
            if (m_validation->isVisible())
                m_revalidate.start(0);
        };
        for (auto change : {&DocumentAdapter::nodeAdded, &DocumentAdapter::nodeRemoved,
                            &DocumentAdapter::nodeChanged, &DocumentAdapter::nodeMoved})
            connect(&m_adapter, change, this, later);
        connect(&m_adapter, &DocumentAdapter::linkAdded, this, later);
        connect(&m_adapter, &DocumentAdapter::linkRemoved, this, later);
        connect(&m_adapter, &DocumentAdapter::variablesChanged, this, later);
        connect(&m_adapter, &DocumentAdapter::modeChanged, this, later);
        connect(&m_adapter, &DocumentAdapter::documentReset, this, later);
        connect(m_validation, &ValidationWindow::nodeChosen, this, [this](NodeId id) {
            // The node of the line, selected and in view, its properties shown.
            m_view->clearSelection();
            m_view->selectNode(id);
            m_view->scrollNodeIntoView(id);
        });
    }
    return *m_validation;
}

void CMainFrame::refreshValidation()
{
    m_adapter.validate();
    const CVocaraDoc &doc = m_adapter.doc();
    const size_t count = doc.errorLines().size();
    statusBar()->showMessage(count == 0
                                 ? qt(Msg::NoErrors)
                                 : qt(Msg::fillIn(Msg::ErrorsFound, {std::to_string(count)})));
    validationWindow().fill(doc.errorLines(), doc.errorNodes());
}

void CMainFrame::runValidation()
{
    refreshValidation();
    ValidationWindow &window = validationWindow();
    // Wide enough for its lines, as the main window allows; at the lower right of the
    // canvas, and always inside the main window and the screen.
    int widest = 0;
    for (const std::string &line : m_adapter.doc().errorLines())
        widest = std::max(widest, window.list()->fontMetrics().horizontalAdvance(qt(line)));
    const QRect frame = geometry();
    const int width = std::clamp(widest + 60, 350, std::max(350, frame.width() - 40));
    window.resize(width, std::min(340, std::max(200, frame.height() - 80)));
    const QWidget *canvas = m_view->viewport();
    const QPoint corner = canvas->mapToGlobal(QPoint(canvas->width(), canvas->height()));
    QRect placed(corner - QPoint(window.width(), window.height()), window.size());
    QRect room = frame;
    if (const QScreen *screen = this->screen())
        room = room.intersected(screen->availableGeometry());
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    window.move(placed.topLeft());
    window.show();
    window.raise();
}

void CMainFrame::showHotKeys()
{
    HotKeysDialog dialog(this);
    runDialog(dialog);
}

void CMainFrame::attachFiles()
{
    AttachFilesDialog dialog(m_adapter.doc().attachedFiles(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const std::vector<std::string> files = dialog.files();
    m_adapter.setAttachedFiles(qt(Ui::AttachTitle), files);
}

void CMainFrame::asteriskSettings()
{
    if (!m_adapter.doc().isAsteriskMode()) {
        if (m_context.dialogs)
            m_context.dialogs->inform(Ui::MustBeAsteriskMode);
        return;
    }
    const DialplanSettings settingsBefore = m_adapter.doc().dialplanSettings();
    const VariableList variablesBefore = m_adapter.doc().variables();
    AsteriskSettingsForm form(m_adapter.mutableDoc());
    AsteriskSettingsDialog dialog(form, this);
    if (runDialog(dialog) != QDialog::Accepted || !form.okEnabled())
        return;
    form.accept();
    m_adapter.dialplanSettingsChanged(qt(Ui::AsteriskTitle), settingsBefore, variablesBefore);
}

} // namespace vocara

namespace vocara {

bool CMainFrame::offerRecovery(RecoveryKeeper &keeper)
{
    std::vector<RecoverySnapshot> left = keeper.store().takeLeftOvers();
    if (left.empty())
        return false;
    RecoveryDialog dialog(
        std::move(left), [&keeper](const RecoverySnapshot &gone) { keeper.store().discard(gone); },
        this);
    const bool restored = runDialog(dialog) == QDialog::Accepted && dialog.chosen() &&
                          keeper.restore(*dialog.chosen());
    // What is neither restored nor discarded is offered again next time.
    keeper.store().leaveForLater();
    return restored;
}

QWidget *CMainFrame::openForPicture(const QString &name)
{
    QDialog *dialog = nullptr;
    if (name == QLatin1String("options") || name == QLatin1String("colors") ||
        name == QLatin1String("server")) {
        if (!m_context.settings)
            return nullptr;
        auto *sheet = new OptionsSheet(*m_context.settings, m_context.registry, this);
        sheet->pages()->setCurrentIndex(name == QLatin1String("colors")   ? 1
                                        : name == QLatin1String("server") ? 2
                                                                          : 0);
        dialog = sheet;
    } else if (name == QLatin1String("find")) {
        // The find bar at its first match of a word the sample menu has.
        m_findBar->open();
        m_findBar->textField()->setText(QStringLiteral("pin"));
        m_findBar->step(1);
        return this;
    } else if (name == QLatin1String("overview")) {
        action(FrameCommand::Overview)->setChecked(true);
        return this;
    } else if (name == QLatin1String("coverage")) {
        action(FrameCommand::ShowCoverage)->setChecked(true);
        return this;
    } else if (name == QLatin1String("insight")) {
        // The dock with its findings, and the canvas's badges (for this picture only).
        action(FrameCommand::FlowInsight)->setChecked(true);
        QEventLoop done;
        connect(m_insight, &InsightRunner::updated, &done, &QEventLoop::quit);
        m_insight->runNow();
        done.exec();
        m_view->setFindingMarks(&m_insight->marks());
        auto *list = qobject_cast<InsightDock *>(m_insightDock->widget())->tree();
        if (list->topLevelItemCount() > 0)
            list->topLevelItem(0)->setExpanded(true);
        return this;
    } else if (name == QLatin1String("validation")) {
        runValidation();
        return m_validation;
    } else if (name == QLatin1String("hotkeys")) {
        dialog = new HotKeysDialog(this);
    } else if (name == QLatin1String("attach")) {
        dialog = new AttachFilesDialog(m_adapter.doc().attachedFiles(), this);
    } else if (name == QLatin1String("asterisk") && m_adapter.doc().isAsteriskMode()) {
        auto *form = new AsteriskSettingsForm(m_adapter.mutableDoc());
        dialog = new AsteriskSettingsDialog(*form, this);
        connect(dialog, &QObject::destroyed, this, [form] { delete form; });
    } else if (name == QLatin1String("userinput")) {
        dialog = new UserInputDialog(this);
    } else if (name == QLatin1String("recovery")) {
        RecoverySnapshot sample;
        sample.originalPath = m_adapter.doc().path();
        sample.time = std::time(nullptr);
        sample.nodes = m_adapter.doc().nodeCount();
        RecoverySnapshot untitled = sample;
        untitled.originalPath.clear();
        untitled.time -= 3600;
        untitled.nodes = 3;
        dialog = new RecoveryDialog(
            {sample, untitled}, [](const RecoverySnapshot &) {}, this);
    } else if (name == QLatin1String("simulator")) {
        startSimulation();
        return m_simulator;
    } else {
        return nullptr;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace vocara

namespace vocara {

void CMainFrame::startSimulation()
{
    if (m_simulator && m_adapter.isSimulatorRunning()) {
        m_simulator->show();
        m_simulator->raise();
        return;
    }
    const CVocaraDoc &doc = m_adapter.doc();
    if (doc.path().empty()) {
        if (m_context.dialogs)
            m_context.dialogs->inform(Ui::FileMustBeSaved);
        if (!fileSaveAs())
            return;
    } else if (doc.isModified() && m_context.dialogs &&
               m_context.dialogs->ask(Ui::FileChangedSave, Question::YesNo) == Answer::Yes) {
        fileSave();
    }
    if (!m_context.registry)
        return;
    m_adapter.setSimulatorRunning(true);
    SimulatorServices services;
    services.registry = m_context.registry;
    services.dialogs = m_context.dialogs;
    services.installFolder = utf8(m_context.installFolder);
    services.userFolder = userFolder();
    services.timeScale = m_context.simulatorTimeScale;
    m_simulator = new CIVRSimulatorDlg(m_adapter, *m_view, services, this);
    m_simulator->setDebugMarks(m_debug);
    connect(m_simulator, &CIVRSimulatorDlg::closed, this, [this] {
        // The window itself was closed: the call is over and the flow can be edited again.
        m_simulator->deleteLater();
        m_simulator = nullptr;
        m_adapter.setSimulatorRunning(false);
        m_view->clearSimulatorPath();
        updateCommands();
    });
    m_simulator->show();
    updateCommands();
}

void CMainFrame::simulatorSettings()
{
    if (m_simulator) {
        m_simulator->showSettings();
        return;
    }
    if (!m_context.registry || !m_context.dialogs)
        return;
    SimulatorSettings settings;
    if (!settings.load(*m_context.registry))
        m_context.dialogs->error(Msg::SettingsNotLoaded);
    SimulatorSettingsDialog dialog(settings, *m_context.registry, *m_context.dialogs, this);
    runDialog(dialog);
}

} // namespace vocara
