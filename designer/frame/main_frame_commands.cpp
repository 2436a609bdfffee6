// The main window's commands: menus, toolbars and what enables them.
#include "designer/canvas/find_bar.h"
#include "designer/canvas/kind_icons.h"
#include "designer/canvas/vocara_view.h"
#include "designer/debug_marks.h"
#include "designer/designer_text.h"
#include "designer/dialogs/go_to_node_dialog.h"
#include "designer/docks/node_tool_grid.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "designer/frame/view_prefs.h"
#include "designer/qt_text.h"
#include "document/clip_nodes.h"
#include "document/flow_find.h"
#include "document/ivr_settings.h"
#include "document/user_dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

namespace vocara {

namespace {

// Tools a mode cannot use.
bool toolAllowed(NodeKind kind, const CVocaraDoc &doc)
{
    if (doc.isAsteriskMode()) {
        return kind != Kind::TransferPBX && kind != Kind::SendSMS && kind != Kind::SendFax &&
               kind != Kind::SendMail && kind != Kind::REGEDIT;
    }
    return kind != Kind::MultiDTMF || !doc.isFlowMode();
}

// Insert > Nodes: each group's kinds, in the menu's order.
struct NodeGroup
{
    std::string_view title;
    std::vector<NodeKind> kinds;
};

const std::vector<NodeGroup> &nodeGroups()
{
    static const std::vector<NodeGroup> groups = {
        {Ui::SoundActions, {Kind::PlayWave, Kind::PlayValue, Kind::TTS}},
        {Ui::ServerActions, {Kind::Run, Kind::DbTransaction, Kind::Hang, Kind::CSConnection}},
        {Ui::CallActions,
         {Kind::UserInput, Kind::MultiDTMF, Kind::SendDTMF, Kind::Transfer, Kind::TransferPBX,
          Kind::Record}},
        {Ui::MathActions, {Kind::SetVar, Kind::Compare, Kind::Op}},
        {Ui::BroadcastActions, {Kind::SendSMS, Kind::SendFax, Kind::SendMail}},
        {Ui::DataAccessActions, {Kind::ACCESSFILES, Kind::REGEDIT}},
        {Ui::GeneralActions, {Kind::Wait}},
    };
    return groups;
}

} // namespace

void CMainFrame::createActions()
{
    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    auto *arrow = new QAction(QIcon(QStringLiteral(":/icons/arrow.svg")), qt(Ui::ToolArrow), this);
    arrow->setCheckable(true);
    arrow->setChecked(true);
    arrow->setStatusTip(qt(Ui::ArrowPrompt));
    m_tools->addAction(arrow);
    m_arrowAction = arrow;
    m_commands.emplace(FrameCommand::Arrow, arrow);
    connect(arrow, &QAction::triggered, this, [this] { m_view->setTool(CanvasTool::pointer()); });
    for (const Ui::NodeCommand &command : Ui::NodeCommands) {
        auto *tool = new QAction(kindIcon(command.kind), qt(command.menuText), this);
        tool->setCheckable(true);
        // Tooltip and status prompt: what the node does, then its name.
        tool->setStatusTip(qt(command.prompt));
        tool->setToolTip(qt(command.prompt) + QStringLiteral("\n") + qt(command.menuText));
        m_tools->addAction(tool);
        m_toolActions[command.kind] = tool;
        connect(tool, &QAction::triggered, this,
                [this, kind = command.kind] { m_view->setTool(CanvasTool::node(kind)); });
    }
}

void CMainFrame::createMenus()
{
    QMenuBar *bar = menuBar();
    m_fileMenu = bar->addMenu(qt(Ui::FileMenu));
    QAction *newFile =
        addCommand(FrameCommand::New, m_fileMenu, Ui::New, QKeySequence::New, Ui::NewPrompt);
    newFile->setIcon(themedIcon("document-new", QStringLiteral(":/icons/new.svg")));
    connect(newFile, &QAction::triggered, this, &CMainFrame::fileNew);
    QAction *open =
        addCommand(FrameCommand::Open, m_fileMenu, Ui::Open, QKeySequence::Open, Ui::OpenPrompt);
    open->setIcon(themedIcon("document-open", QStringLiteral(":/icons/open.svg")));
    connect(open, &QAction::triggered, this, [this] { fileOpen(); });
    QAction *save =
        addCommand(FrameCommand::Save, m_fileMenu, Ui::Save, QKeySequence::Save, Ui::SavePrompt);
    save->setIcon(themedIcon("document-save", QStringLiteral(":/icons/save.svg")));
    connect(save, &QAction::triggered, this, &CMainFrame::fileSave);
    QAction *saveAs = addCommand(FrameCommand::SaveAs, m_fileMenu, Ui::SaveAs, QKeySequence::SaveAs,
                                 Ui::SaveAsPrompt);
    connect(saveAs, &QAction::triggered, this, &CMainFrame::fileSaveAs);
    QAction *compare = addCommand(FrameCommand::CompareWith, m_fileMenu, Ui::CompareWith, {},
                                  Ui::CompareWithPrompt);
    connect(compare, &QAction::triggered, this, [this] {
        const QString other = chooseFile(FileChoice::Open, m_lastFolder, qt(Ui::OpenFilter));
        if (!other.isEmpty())
            compareWith(other);
    });
    m_fileMenu->addSeparator();
    QAction *simulate = addCommand(FrameCommand::SimulatorStart, m_fileMenu, Ui::SimulatorStart);
    connect(simulate, &QAction::triggered, this, &CMainFrame::startSimulation);
    simulate->setIcon(themedIcon("media-playback-start", QStringLiteral(":/icons/simulate.svg")));
    connect(addCommand(FrameCommand::Export, m_fileMenu, Ui::Export, {}, Ui::ExportPrompt),
            &QAction::triggered, this, &CMainFrame::exportArchive);
    connect(addCommand(FrameCommand::Import, m_fileMenu, Ui::Import, {}, Ui::ImportPrompt),
            &QAction::triggered, this, &CMainFrame::importArchive);
    QAction *attach = addCommand(FrameCommand::AttachFiles, m_fileMenu, Ui::AttachFiles);
    connect(attach, &QAction::triggered, this, &CMainFrame::attachFiles);
    QAction *image = addCommand(FrameCommand::ExportImage, m_fileMenu, Ui::ExportImage, {},
                                Ui::ExportImagePrompt);
    connect(image, &QAction::triggered, this, [this] {
        const QString path = chooseFile(FileChoice::ExportImage, QString(), qt(Ui::ImageFilter));
        if (path.isEmpty() || !m_context.dialogs)
            return;
        QString error;
        QString notice;
        if (!exportImage(path, &error, &notice))
            m_context.dialogs->error(utf8(error));
        else if (!notice.isEmpty())
            m_context.dialogs->inform(utf8(notice));
    });
    m_fileMenu->addSeparator();
    connect(addCommand(FrameCommand::Print, m_fileMenu, Ui::Print, QKeySequence::Print,
                       Ui::PrintPrompt),
            &QAction::triggered, this, &CMainFrame::filePrint);
    connect(addCommand(FrameCommand::PrintPreview, m_fileMenu, Ui::PrintPreview, {},
                       Ui::PrintPreviewPrompt),
            &QAction::triggered, this, &CMainFrame::filePrintPreview);
    connect(
        addCommand(FrameCommand::PrintSetup, m_fileMenu, Ui::PrintSetup, {}, Ui::PrintSetupPrompt),
        &QAction::triggered, this, &CMainFrame::filePrintSetup);
    m_fileMenu->addSeparator();
    m_recentMenu = m_fileMenu->addMenu(qt(Ui::RecentFilesMenu));
    m_fileMenu->addSeparator();
    m_exitAction =
        addCommand(FrameCommand::Exit, m_fileMenu, Ui::Exit, QKeySequence::Quit, Ui::ExitPrompt);
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = bar->addMenu(qt(Ui::EditMenu));
    // Undo and Redo name the edit they take back or do again.
    QAction *undo = m_adapter.undoStack()->createUndoAction(this, qt(Ui::Undo));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(undo);
    m_commands.emplace(FrameCommand::Undo, undo);
    QAction *redo = m_adapter.undoStack()->createRedoAction(this, qt(Ui::Redo));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(redo);
    m_commands.emplace(FrameCommand::Redo, redo);
    edit->addSeparator();
    QAction *remove =
        addCommand(FrameCommand::Delete, edit, Ui::Delete, QKeySequence(Qt::Key_Delete));
    // Anywhere in the window; a text field that has the focus keeps its own Del.
    remove->setShortcutContext(Qt::WindowShortcut);
    connect(remove, &QAction::triggered, this, &CMainFrame::deleteSelection);
    QAction *undoDelete = addCommand(FrameCommand::UndoDelete, edit, Ui::UndoDelete,
                                     QKeySequence(Qt::ALT | Qt::Key_Backspace));
    connect(undoDelete, &QAction::triggered, this, &CMainFrame::undoDelete);
    edit->addSeparator();
    QAction *copy = addCommand(FrameCommand::Copy, edit, Ui::Copy);
    copy->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    connect(copy, &QAction::triggered, this, [this] { copySelection(false); });
    QAction *cut = addCommand(FrameCommand::Cut, edit, Ui::Cut);
    cut->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    connect(cut, &QAction::triggered, this, [this] { copySelection(true); });
    QAction *paste = addCommand(FrameCommand::Paste, edit, Ui::Paste);
    paste->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // At the pointer when it is over the canvas (Ctrl+V), else at the top-left visible cell.
    connect(paste, &QAction::triggered, this, [this] {
        const QWidget *canvas = m_view->viewport();
        const QPoint pointer = canvas->mapFromGlobal(QCursor::pos());
        pasteAt(canvas->underMouse() && canvas->rect().contains(pointer)
                    ? Canvas::cellAt(m_view->canvasPoint(pointer))
                    : m_view->firstVisibleCell());
    });
    // Another program's copy enables Paste: told by the clipboard, looked at again whenever
    // the Edit menu opens or the window comes back to the front.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CMainFrame::updateCommands);
    connect(edit, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CMainFrame::updateCommands);
    QAction *selectAll =
        addCommand(FrameCommand::SelectAll, edit, Ui::SelectAll, QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] {
        m_view->selectAll();
        updateCommands();
    });

    edit->addSeparator();
    QAction *find =
        addCommand(FrameCommand::Find, edit, Ui::Find, QKeySequence::Find, Ui::FindPrompt);
    connect(find, &QAction::triggered, m_findBar, &FindBar::open);
    QAction *goTo = addCommand(FrameCommand::GoToNode, edit, Ui::GoToNode,
                               QKeySequence(Qt::CTRL | Qt::Key_G), Ui::GoToNodePrompt);
    connect(goTo, &QAction::triggered, this, [this] {
        GoToNodeDialog dialog(m_adapter.doc(), this);
        if (runDialog(dialog) == QDialog::Accepted)
            goToNode(dialog.chosenName());
    });

    QMenu *view = bar->addMenu(qt(Ui::ViewMenu));
    QAction *toolbars = addCommand(FrameCommand::Toolbar, view, Ui::Toolbar, {}, Ui::ToolbarPrompt);
    toolbars->setCheckable(true);
    toolbars->setChecked(true);
    connect(toolbars, &QAction::toggled, this, [this](bool on) {
        m_mainBar->setVisible(on);
        m_nodeBar->setVisible(on);
    });
    QAction *status =
        addCommand(FrameCommand::StatusBar, view, Ui::StatusBar, {}, Ui::StatusBarPrompt);
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    addCommand(FrameCommand::Properties, view, Ui::Properties, {}, Ui::PropertiesPrompt);
    addCommand(FrameCommand::Variables, view, Ui::Variables, {}, Ui::VariablesPrompt);
    addCommand(FrameCommand::Overview, view, Ui::OverviewCommand, {}, Ui::OverviewPrompt);
    addCommand(FrameCommand::FlowInsight, view, Ui::FlowInsightCommand, {}, Ui::FlowInsightPrompt);
    view->addSeparator();
    QAction *names =
        addCommand(FrameCommand::NodeNames, view, Ui::NodeNames, {}, Ui::NodeNamesPrompt);
    names->setCheckable(true);
    names->setChecked(viewPrefs().nodeNames());
    m_view->setShowNames(names->isChecked());
    connect(names, &QAction::toggled, this, [this](bool on) {
        m_view->setShowNames(on);
        viewPrefs().setNodeNames(on);
    });
    QAction *badges =
        addCommand(FrameCommand::FindingMarks, view, Ui::FindingMarks, {}, Ui::FindingMarksPrompt);
    badges->setCheckable(true);
    badges->setChecked(viewPrefs().findingMarks());
    connect(badges, &QAction::toggled, this, [this](bool on) {
        viewPrefs().setFindingMarks(on);
        showFindingMarks();
    });
    view->addSeparator();
    QAction *breakpoint = addCommand(FrameCommand::ToggleBreakpoint, view, Ui::ToggleBreakpoint,
                                     QKeySequence(Qt::Key_F9), Ui::ToggleBreakpointPrompt);
    connect(breakpoint, &QAction::triggered, this,
            [this] { m_debug->toggleBreakpoint(m_adapter.selection().node); });
    QAction *coverage =
        addCommand(FrameCommand::ShowCoverage, view, Ui::ShowCoverage, {}, Ui::ShowCoveragePrompt);
    coverage->setCheckable(true);
    connect(coverage, &QAction::toggled, this, &CMainFrame::showDebugMarks);
    QAction *reset = addCommand(FrameCommand::ResetCoverage, view, Ui::ResetCoverage, {},
                                Ui::ResetCoveragePrompt);
    connect(reset, &QAction::triggered, this, [this] { m_debug->resetCoverage(); });
    view->addSeparator();
    QAction *zoomIn = addCommand(FrameCommand::ZoomIn, view, Ui::ZoomIn, {}, Ui::ZoomInPrompt);
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    connect(zoomIn, &QAction::triggered, this, [this] { m_view->zoomStep(1); });
    QAction *zoomOut = addCommand(FrameCommand::ZoomOut, view, Ui::ZoomOut,
                                  QKeySequence(Qt::CTRL | Qt::Key_Minus), Ui::ZoomOutPrompt);
    connect(zoomOut, &QAction::triggered, this, [this] { m_view->zoomStep(-1); });
    QAction *actual = addCommand(FrameCommand::ActualSize, view, Ui::ActualSize,
                                 QKeySequence(Qt::CTRL | Qt::Key_0), Ui::ActualSizePrompt);
    connect(actual, &QAction::triggered, this, [this] { m_view->setZoom(1.0); });
    QAction *fit = addCommand(FrameCommand::ZoomToFit, view, Ui::ZoomToFit,
                              QKeySequence(Qt::CTRL | Qt::Key_9), Ui::ZoomToFitPrompt);
    connect(fit, &QAction::triggered, m_view, &CVocaraView::zoomToFit);
    QAction *toSelection =
        addCommand(FrameCommand::ZoomToSelection, view, Ui::ZoomToSelection,
                   QKeySequence(Qt::CTRL | Qt::Key_8), Ui::ZoomToSelectionPrompt);
    connect(toSelection, &QAction::triggered, m_view, &CVocaraView::zoomToSelection);
    view->addSeparator();
    QAction *validation = addCommand(FrameCommand::Validation, view, Ui::Validation,
                                     QKeySequence(Qt::Key_F7), Ui::ValidationPrompt);
    connect(validation, &QAction::triggered, this, &CMainFrame::runValidation);

    // F6 and Shift+F6 walk the panes: the canvas, then the docks.
    auto *nextPane = new QAction(qt(Ui::NextPanePrompt), this);
    nextPane->setShortcut(QKeySequence(Qt::Key_F6));
    auto *previousPane = new QAction(qt(Ui::PreviousPanePrompt), this);
    previousPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    addAction(nextPane);
    addAction(previousPane);
    connect(nextPane, &QAction::triggered, this, [this] { switchPane(1); });
    connect(previousPane, &QAction::triggered, this, [this] { switchPane(-1); });

    QMenu *insert = bar->addMenu(qt(Ui::InsertMenu));
    QMenu *nodes = insert->addMenu(qt(Ui::NodesMenu));
    for (const NodeGroup &group : nodeGroups()) {
        QMenu *menu = nodes->addMenu(qt(group.title));
        for (NodeKind kind : group.kinds)
            menu->addAction(m_toolActions.at(kind));
    }
    QMenu *samples = nodes->addMenu(qt(Ui::ReadyMade));
    auto sampleCommand = [&](QMenu *menu, const Ui::SampleCommand &sample) {
        QAction *command = menu->addAction(qt(sample.menuText));
        connect(command, &QAction::triggered, this,
                [this, name = std::string(sample.sample)] { chooseSample(name); });
    };
    sampleCommand(samples, Ui::HelloWorldSample);
    sampleCommand(samples, Ui::RecordSample);
    QMenu *extension = samples->addMenu(qt(Ui::ExtensionMenu));
    for (const Ui::SampleCommand &sample : Ui::ExtensionSamples)
        sampleCommand(extension, sample);
    QMenu *database = samples->addMenu(qt(Ui::DatabaseMenu));
    for (const Ui::SampleCommand &sample : Ui::DatabaseSamples)
        sampleCommand(database, sample);
    for (const Ui::SampleCommand &sample : Ui::OtherSamples)
        sampleCommand(samples, sample);
    QAction *browse = samples->addAction(qt(Ui::BrowseSamples));
    connect(browse, &QAction::triggered, this, [this] {
        const QString path = chooseFile(FileChoice::Script, m_lastFolder, qt(Ui::ScriptFilter));
        if (!path.isEmpty())
            chooseSample(utf8(path));
    });

    QMenu *settings = bar->addMenu(qt(Ui::SettingsMenu));
    QAction *simulatorSettings =
        addCommand(FrameCommand::SettingsSimulator, settings, Ui::SettingsSimulator);
    connect(simulatorSettings, &QAction::triggered, this, &CMainFrame::simulatorSettings);
    QAction *asterisk = addCommand(FrameCommand::SettingsAsterisk, settings, Ui::SettingsAsterisk,
                                   {}, Ui::AsteriskPrompt);
    connect(asterisk, &QAction::triggered, this, &CMainFrame::asteriskSettings);
    QAction *customize =
        addCommand(FrameCommand::SettingsCustomize, settings, Ui::SettingsCustomize);
    connect(customize, &QAction::triggered, this, &CMainFrame::showOptions);

    QMenu *help = bar->addMenu(qt(Ui::HelpMenu));
    QAction *contains = addCommand(FrameCommand::HelpContents, help, Ui::HelpContains,
                                   QKeySequence::HelpContents, Ui::HelpPrompt);
    connect(contains, &QAction::triggered, this, &CMainFrame::openHelp);
    QAction *keys = addCommand(FrameCommand::KeyboardShortcuts, help, Ui::KeyboardShortcuts);
    connect(keys, &QAction::triggered, this, &CMainFrame::showHotKeys);
    QAction *about = addCommand(FrameCommand::About, help, Ui::About, {}, Ui::AboutPrompt);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &CMainFrame::showAbout);
}

ViewPrefs CMainFrame::viewPrefs() const
{
    return m_context.viewPrefsFile.isEmpty() ? ViewPrefs::forUserFolder()
                                             : ViewPrefs(m_context.viewPrefsFile);
}

void CMainFrame::createToolBars()
{
    m_mainBar = new QToolBar(qt(Ui::MainToolbarTitle), this);
    m_mainBar->setObjectName(QStringLiteral("MainToolBar"));
    m_mainBar->setIconSize(QSize(24, 24));
    m_mainBar->addAction(action(FrameCommand::New));
    m_mainBar->addAction(action(FrameCommand::Open));
    m_mainBar->addAction(action(FrameCommand::Save));
    m_mainBar->addSeparator();
    m_mainBar->addAction(action(FrameCommand::Arrow));
    QAction *remove = action(FrameCommand::Delete);
    remove->setIcon(themedIcon("edit-delete", QStringLiteral(":/icons/delete.svg")));
    m_mainBar->addAction(remove);
    m_mainBar->addSeparator();
    QAction *simulate = action(FrameCommand::SimulatorStart);
    simulate->setIconText(qt(Ui::ToolStartSimulation));
    simulate->setToolTip(qt(Ui::ToolStartSimulation));
    m_mainBar->addAction(simulate);
    placeToolBar(m_mainBar, Setting::ToolbarMainPosition);

    m_nodeBar = new QToolBar(qt(Ui::NodeToolbarTitle), this);
    m_nodeBar->setObjectName(QStringLiteral("NodeToolBar"));
    m_nodeBar->setIconSize(QSize(24, 24));
    QList<QAction *> tools;
    QList<QAction *> groupEnds;
    for (const Ui::NodeCommand &command : Ui::NodeCommands) {
        tools.append(m_toolActions.at(command.kind));
        if (std::find(std::begin(Ui::NodeGroupEnds), std::end(Ui::NodeGroupEnds), command.kind) !=
            std::end(Ui::NodeGroupEnds))
            groupEnds.append(tools.back());
    }
    // The tools wrap into a second row or column rather than hide behind an overflow button.
    m_nodeTools = new NodeToolGrid(tools, groupEnds, m_nodeBar);
    m_nodeBar->addWidget(m_nodeTools);
    connect(m_nodeBar, &QToolBar::orientationChanged, m_nodeTools, [this](Qt::Orientation o) {
        m_nodeTools->setOrientation(o);
        fitNodeTools();
    });
    placeToolBar(m_nodeBar, Setting::ToolbarTruePosition);
    m_nodeTools->setOrientation(m_nodeBar->orientation());
}

QWidget *CMainFrame::nodeTools() const
{
    return m_nodeTools;
}

void CMainFrame::fitNodeTools()
{
    // The toolbar's room: the window's width, or its height between the top and bottom bars.
    const int room =
        m_nodeTools->orientation() == Qt::Horizontal ? width() - 16 : m_view->height() - 12;
    m_nodeTools->setAvailableLength(room);
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitNodeTools();
}

void CMainFrame::chooseSample(const std::string &sample)
{
    m_sample = sample;
    m_view->setTool(CanvasTool::sample());
}

bool CMainFrame::goToNode(const QString &name)
{
    const NodeId id = nodeNamed(m_adapter.doc(), utf8(name));
    if (id == NoNode)
        return false;
    m_view->selectNode(id);
    m_view->scrollNodeIntoView(id);
    m_view->setFocus(Qt::OtherFocusReason);
    return true;
}

void CMainFrame::switchPane(int step)
{
    QList<QWidget *> panes{m_view};
    for (QDockWidget *dock : {m_propertiesDock, m_variableDock}) {
        if (dock->isVisible())
            panes.append(dock->widget());
    }
    int at = 0;
    for (int i = 0; i < panes.size(); ++i) {
        if (panes[i]->isAncestorOf(focusWidget()) || panes[i] == focusWidget())
            at = i;
    }
    QWidget *next = panes[(at + step + panes.size()) % panes.size()];
    next->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::updateCommands()
{
    const CVocaraDoc &doc = m_adapter.doc();
    for (const auto &[kind, tool] : m_toolActions)
        tool->setEnabled(toolAllowed(kind, doc));
    // Delete: a non-start node, a group or a link to take away.
    const NodeId selected = m_view->selectedNode();
    const bool nodes =
        (selected != NoNode && selected != doc.startNode()) || m_view->multiSelection().size() >= 2;
    action(FrameCommand::Delete)->setEnabled(nodes || m_view->selectedLink().parent != NoNode);
    action(FrameCommand::Copy)->setEnabled(nodes);
    action(FrameCommand::UndoDelete)->setEnabled(!doc.undoList().empty());
    action(FrameCommand::Cut)->setEnabled(nodes);
    action(FrameCommand::SaveAs)->setEnabled(doc.mode() != DocumentMode::None);
    // Paste: after a copy here, or with another designer's copy on the clipboard.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    action(FrameCommand::Paste)
        ->setEnabled(!m_adapter.copyList().empty() ||
                     (clip && (clip->hasFormat(qt(ClipBlock::MimeFormat)) ||
                               clip->hasFormat(qt(ClipNodes::MimeFormat)))));
}

void CMainFrame::updateRecentMenu()
{
    m_recentMenu->clear();
    const QStringList &files = m_recent.files();
    for (int i = 0; i < files.size(); ++i) {
        QAction *entry = m_recentMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        entry->setStatusTip(files[i]);
        connect(entry, &QAction::triggered, this, [this, path = files[i]] {
            if (!fileOpen(path) && !QFileInfo::exists(path)) {
                m_recent.remove(path);
                updateRecentMenu();
            }
        });
    }
    m_recentMenu->setEnabled(!files.isEmpty());
}

} // namespace vocara
