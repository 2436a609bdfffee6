#include "designer/frame/main_frame.h"

#include "designer/docks/properties_bar.h"
#include "designer/docks/variables_bar.h"

#include "designer/canvas/canvas_export.h"
#include "designer/canvas/find_bar.h"
#include "designer/canvas/kind_icons.h"
#include "designer/canvas/vocara_view.h"
#include "designer/commands/edit_commands.h"
#include "designer/debug_marks.h"
#include "designer/designer_text.h"
#include "designer/dialog_text.h"
#include "designer/dialogs/designer_dialogs.h"
#include "designer/dialogs/user_input_dialog.h"
#include "designer/docks/compare_dock.h"
#include "designer/docks/insight_dock.h"
#include "designer/docks/insight_runner.h"
#include "designer/docks/overview.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "document/flow_coverage.h"
#include "document/flow_format.h"
#include "document/ivr_settings.h"
#include "document/messages.h"
#include "document/user_dialogs.h"
#include "platform/registry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vocara {

namespace {

constexpr std::string_view UserHive = "HKEY_CURRENT_USER";
constexpr int PropertiesBarId = 1;
constexpr int VariableBarId = 2;
constexpr QSize BarMinimum(120, 80);

Qt::ToolBarArea areaForSide(long long side)
{
    switch (side) {
    case 4096:
        return Qt::LeftToolBarArea;
    case 16384:
        return Qt::RightToolBarArea;
    case 32768:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea; // 8192, absent or 0
    }
}

int sideForArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea:
        return 4096;
    case Qt::RightToolBarArea:
        return 16384;
    case Qt::BottomToolBarArea:
        return 32768;
    default:
        return 8192;
    }
}

std::string barSection(const QDockWidget *dock, int id)
{
    return std::string(Ui::ProfileKey) + "\\" +
           Msg::fillIn(Ui::BarSection, {utf8(dock->objectName()), std::to_string(id)});
}

} // namespace

CMainFrame::CMainFrame(DocumentAdapter &adapter, const FrameContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_adapter(adapter)
    , m_context(context)
    , m_recent(context.registry)
{
    setWindowIcon(applicationIcon());
    m_view = new CVocaraView(adapter, context.settings, this);
    setCentralWidget(m_view);
    // Over the canvas's top edge when it is open.
    m_findBar = new FindBar(adapter, *m_view, m_view);
    m_findBar->hide();
    statusBar()->showMessage(qt(Ui::Ready));
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("ModeLabel"));
    auto *zoomLabel = new QLabel(this);
    zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    m_coverageLabel = new QLabel(this);
    m_coverageLabel->setObjectName(QStringLiteral("CoverageLabel"));
    m_coverageLabel->hide();
    statusBar()->addPermanentWidget(m_coverageLabel);
    statusBar()->addPermanentWidget(zoomLabel);
    statusBar()->addPermanentWidget(m_modeLabel);
    // Breakpoints and coverage, kept beside the flow file.
    m_debug = new DebugMarks(adapter, this);

    createActions();
    createMenus();
    createToolBars();
    createDocks();

    connect(m_view, &CVocaraView::fileDropped, this, &CMainFrame::openDropped);
    connect(m_view, &CVocaraView::placeRequested, this, &CMainFrame::placeNode);
    connectEditing();
    auto showZoom = [zoomLabel](double zoom) {
        zoomLabel->setText(
            qt(Msg::fillIn(Ui::ZoomLevel, {std::to_string(std::lround(zoom * 100))})));
    };
    showZoom(m_view->zoom());
    connect(m_view, &CVocaraView::zoomChanged, this, showZoom);
    connect(m_view, &CVocaraView::statusMessage, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
    connect(m_view, &CVocaraView::toolChanged, this, [this](CanvasTool tool) {
        if (tool.isPointer())
            m_arrowAction->setChecked(true);
        else if (auto it = m_toolActions.find(tool.kind);
                 tool.type == CanvasTool::Type::Node && it != m_toolActions.end())
            it->second->setChecked(true);
    });
    connect(&adapter, &DocumentAdapter::selectionChanged, this, &CMainFrame::updateCommands);
    // The properties bar shows the selected node (refilled only when another node is chosen).
    connect(&adapter, &DocumentAdapter::selectionChanged, this, [this] {
        const NodeId id = m_adapter.selection().node;
        if (id != m_propertiesBar->shownNode())
            m_propertiesBar->showNode(id);
    });
    connect(&adapter, &DocumentAdapter::titleChanged, this, &CMainFrame::updateTitle);
    connect(&adapter, &DocumentAdapter::modifiedChanged, this, &CMainFrame::updateTitle);
    connect(&adapter, &DocumentAdapter::modeChanged, this, &CMainFrame::updateCommands);
    connect(&adapter, &DocumentAdapter::modeChanged, this, &CMainFrame::updateTitle);
    connect(&adapter, &DocumentAdapter::settingsChanged, this, &CMainFrame::updateTitle);
    connect(&adapter, &DocumentAdapter::documentReset, this, &CMainFrame::updateCommands);
    connect(&m_autoSave, &QTimer::timeout, this, [this] {
        if (m_context.settings && m_context.dialogs)
            m_autoSaveLogic.tick(m_adapter.doc().isModified(), *m_context.settings,
                                 *m_context.dialogs, [this] { fileSave(); });
    });
    restartAutoSave();
    updateTitle();
    updateCommands();
    updateRecentMenu();
    m_layoutRestored = restoreWindowLayout();
}

CMainFrame::~CMainFrame()
{
    writeBackLayout();
}

QAction *CMainFrame::action(FrameCommand id) const
{
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

QAction *CMainFrame::nodeTool(NodeKind kind) const
{
    auto it = m_toolActions.find(kind);
    return it == m_toolActions.end() ? nullptr : it->second;
}

QAction *CMainFrame::addCommand(FrameCommand id, QMenu *menu, std::string_view text,
                                const QKeySequence &shortcut, std::string_view prompt)
{
    auto *command = new QAction(qt(text), this);
    if (!shortcut.isEmpty())
        command->setShortcut(shortcut);
    if (!prompt.empty())
        command->setStatusTip(qt(prompt));
    if (menu)
        menu->addAction(command);
    m_commands.emplace(id, command);
    return command;
}

void CMainFrame::createDocks()
{
    auto makeDock = [this](std::string_view title, std::string_view name, int id, QWidget *contents,
                           const QRect &rect) {
        auto *dock = new QDockWidget(qt(title), this);
        dock->setObjectName(qt(name));
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        contents->setParent(dock);
        contents->setFocusPolicy(Qt::StrongFocus); // F6 comes here
        contents->setMinimumSize(BarMinimum);
        dock->setWidget(contents);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        QSize size = rect.size();
        if (m_context.registry) {
            // The sizes the bar had when the designer last closed, never below its minimum.
            const std::string section = barSection(dock, id);
            auto stored = [&](std::string_view value, int fallback) {
                const std::optional<std::string> text =
                    m_context.registry->value(UserHive, section, value);
                return text ? std::atoi(text->c_str()) : fallback;
            };
            size =
                QSize(std::max(stored(Ui::BarSizeValues[2], size.width()), BarMinimum.width()),
                      std::max(stored(Ui::BarSizeValues[3], size.height()), BarMinimum.height()));
        }
        dock->resize(size);
        return std::pair{dock, size};
    };
    const QStringList plugins = m_context.propertyGridPlugins.isEmpty()
                                    ? CFieldora::pluginFiles()
                                    : m_context.propertyGridPlugins;
    m_propertiesBar = new PropertiesBar(m_adapter, plugins);
    m_variablesBar = new VariablesBar(m_adapter);
    auto [properties, propertiesSize] = makeDock(Ui::PropertiesBar, "Properties", PropertiesBarId,
                                                 m_propertiesBar, {10, 10, 290, 490});
    auto [variables, variablesSize] =
        makeDock(Ui::VariableBar, "Variable", VariableBarId, m_variablesBar, {10, 520, 290, 260});
    m_propertiesDock = properties;
    m_variableDock = variables;
    splitDockWidget(m_propertiesDock, m_variableDock, Qt::Vertical);
    resizeDocks({m_propertiesDock}, {propertiesSize.width()}, Qt::Horizontal);
    resizeDocks({m_propertiesDock, m_variableDock},
                {propertiesSize.height(), variablesSize.height()}, Qt::Vertical);

    auto bindToggle = [this](QDockWidget *dock, FrameCommand id) {
        QAction *toggle = action(id);
        toggle->setCheckable(true);
        toggle->setChecked(true);
        connect(toggle, &QAction::toggled, dock, &QDockWidget::setVisible);
        connect(dock, &QDockWidget::visibilityChanged, toggle,
                [toggle, dock] { toggle->setChecked(!dock->isHidden()); });
    };
    bindToggle(m_propertiesDock, FrameCommand::Properties);
    bindToggle(m_variableDock, FrameCommand::Variables);

    // The miniature, on the right until the user puts it elsewhere; open when asked for.
    m_overviewDock = new QDockWidget(qt(Ui::OverviewBar), this);
    m_overviewDock->setObjectName(QStringLiteral("Overview"));
    m_overviewDock->setWidget(new Overview(m_adapter, *m_view, m_context.settings, m_overviewDock));
    addDockWidget(Qt::RightDockWidgetArea, m_overviewDock);
    bindToggle(m_overviewDock, FrameCommand::Overview);
    action(FrameCommand::Overview)->setChecked(false);

    // The flow insight, below the miniature; worked out off the window's thread as the flow
    // changes, open or not (the canvas's marks need it too).
    m_insight = new InsightRunner(m_adapter, this);
    m_insightDock = new QDockWidget(qt(Ui::FlowInsightBar), this);
    m_insightDock->setObjectName(QStringLiteral("FlowInsight"));
    m_insightDock->setWidget(new InsightDock(*m_insight, m_adapter, *m_view, m_insightDock));
    addDockWidget(Qt::RightDockWidgetArea, m_insightDock);
    bindToggle(m_insightDock, FrameCommand::FlowInsight);
    action(FrameCommand::FlowInsight)->setChecked(false);
    connect(m_insight, &InsightRunner::updated, this, &CMainFrame::showFindingMarks);
    showFindingMarks();
    // Another version's changes: shown when a comparison starts.
    m_compareDock = new QDockWidget(qt(Ui::ChangesBar), this);
    m_compareDock->setObjectName(QStringLiteral("Changes"));
    m_compare = new CompareDock(m_adapter, *m_view, m_propertiesBar, m_compareDock);
    m_compareDock->setWidget(m_compare);
    addDockWidget(Qt::RightDockWidgetArea, m_compareDock);
    m_compareDock->hide();
    connect(m_compare, &CompareDock::started, m_compareDock, &QDockWidget::show);
    connect(m_debug, &DebugMarks::changed, this, &CMainFrame::showDebugMarks);
    showDebugMarks();
}

void CMainFrame::showDebugMarks()
{
    const bool coverage = action(FrameCommand::ShowCoverage)->isChecked();
    m_view->setDebugMarks(&m_debug->breakpoints(), coverage ? &m_debug->coverage() : nullptr);
    m_coverageLabel->setVisible(coverage);
    if (coverage)
        m_coverageLabel->setText(
            qt(coverageLine(summariseCoverage(m_adapter.doc(), m_debug->coverage()))));
}

void CMainFrame::showFindingMarks()
{
    const bool on = action(FrameCommand::FindingMarks)->isChecked();
    m_view->setFindingMarks(on && m_insight ? &m_insight->marks() : nullptr);
}

bool CMainFrame::compareWith(const QString &other)
{
    return m_compare->compareWith(other);
}

bool CMainFrame::restoreWindowLayout()
{
    if (!m_context.registry)
        return false;
    const std::string section = std::string(Ui::ProfileKey) + "\\" + std::string(Ui::WindowSection);
    auto stored = [&](std::string_view name) {
        const std::optional<std::string> text = m_context.registry->value(UserHive, section, name);
        return text ? QByteArray::fromBase64(QByteArray::fromStdString(*text)) : QByteArray();
    };
    const QByteArray geometry = stored(Ui::WindowGeometryValue);
    const QByteArray state = stored(Ui::WindowStateValue);
    if (!state.isEmpty())
        restoreState(state);
    return !geometry.isEmpty() && restoreGeometry(geometry);
}

void CMainFrame::placeToolBar(QToolBar *bar, int settingId)
{
    const long long side = m_context.settings ? m_context.settings->number(settingId) : 0;
    addToolBar(areaForSide(side), bar);
}

void CMainFrame::writeBackLayout()
{
    if (m_layoutWritten)
        return;
    m_layoutWritten = true;
    if (IvrSettings *settings = m_context.settings) {
        settings->setNumber(Setting::ToolbarMainPosition, sideForArea(toolBarArea(m_mainBar)));
        settings->setNumber(Setting::ToolbarTruePosition, sideForArea(toolBarArea(m_nodeBar)));
        settings->setNumber(Setting::ViewLeftSize, 0);
        settings->setNumber(Setting::ViewRightSize, 0);
        settings->save();
    }
    if (Registry *registry = m_context.registry) {
        // Where the window was, its size and its docks, for the next start.
        const std::string window =
            std::string(Ui::ProfileKey) + "\\" + std::string(Ui::WindowSection);
        registry->setValue(UserHive, window, Ui::WindowGeometryValue,
                           saveGeometry().toBase64().toStdString());
        registry->setValue(UserHive, window, Ui::WindowStateValue,
                           saveState().toBase64().toStdString());
        const std::pair<QDockWidget *, int> bars[] = {{m_propertiesDock, PropertiesBarId},
                                                      {m_variableDock, VariableBarId}};
        for (const auto &[dock, id] : bars) {
            const std::string section = barSection(dock, id);
            const QSize size = dock->size();
            const bool horizontal = dockWidgetArea(dock) == Qt::TopDockWidgetArea ||
                                    dockWidgetArea(dock) == Qt::BottomDockWidgetArea;
            const int at = dock->isFloating() ? 4 : horizontal ? 0 : 2;
            registry->setValue(UserHive, section, Ui::BarSizeValues[at],
                               std::to_string(size.width()));
            registry->setValue(UserHive, section, Ui::BarSizeValues[at + 1],
                               std::to_string(size.height()));
        }
    }
}

void CMainFrame::updateTitle()
{
    const CVocaraDoc &doc = m_adapter.doc();
    setWindowTitle(QStringLiteral("%1%2 - %3")
                       .arg(m_adapter.displayName(),
                            doc.isModified() ? QStringLiteral("*") : QString(), qt(Ui::AppName)));
    // What a save writes: a flow file or a dialplan, of which kind.
    QString mode;
    if (doc.isFlowMode())
        mode = qt(Ui::FlowModeLabel);
    else if (doc.isAsteriskMode())
        mode = qt(Msg::fillIn(Ui::DialplanModeLabel,
                              {doc.dialplanSettings().Dialect == DialplanDialect::Modern
                                   ? Ui::ModernModeWord
                                   : Ui::ClassicModeWord}));
    m_modeLabel->setText(mode);
}

void CMainFrame::restartAutoSave()
{
    m_autoSave.stop();
    if (!m_context.settings)
        return;
    const bool wasOn = m_context.settings->number(Setting::AutoSave) != 0;
    const int period = m_autoSaveLogic.setUp(*m_context.settings);
    if (wasOn && period == 0)
        m_context.settings->save(); // "AutoSave" was written back as "0"
    if (period > 0)
        m_autoSave.start(period);
}

QString CMainFrame::chooseFile(FileChoice choice, const QString &suggested, const QString &filter)
{
    if (m_chooser)
        return m_chooser(choice, suggested, filter);
    switch (choice) {
    case FileChoice::Open:
    case FileChoice::Script:
        return QFileDialog::getOpenFileName(this, QString(), suggested, filter);
    case FileChoice::SaveAs:
    case FileChoice::ExportArchive:
    case FileChoice::ExportImage: {
        QString chosenFilter;
        QString path =
            QFileDialog::getSaveFileName(this, QString(), suggested, filter, &chosenFilter);
        // A name without an extension takes the chosen type's.
        const qsizetype star = chosenFilter.indexOf(QLatin1String("(*"));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && star >= 0)
            path += chosenFilter.mid(star + 2)
                        .section(QLatin1Char(')'), 0, 0)
                        .section(QLatin1Char(' '), 0, 0);
        return path;
    }
    case FileChoice::ImportArchive:
        return QFileDialog::getOpenFileName(this, QString(), suggested, filter);
    case FileChoice::ImportFolder:
        return QFileDialog::getExistingDirectory(this, filter, suggested);
    }
    return {};
}

bool CMainFrame::saveModified()
{
    if (!m_adapter.doc().isModified() || !m_context.dialogs)
        return true;
    const Answer answer = m_context.dialogs->ask(
        Msg::fillIn(Ui::SaveChangesQuestion, {utf8(m_adapter.displayName())}),
        Question::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    return answer == Answer::No || fileSave();
}

bool CMainFrame::fileNew()
{
    if (m_adapter.refuseWhileSimulating() || !saveModified())
        return false;
    return m_adapter.newDocument();
}

bool CMainFrame::fileOpen(const QString &given)
{
    QString path = given;
    if (path.isEmpty()) {
        path = chooseFile(FileChoice::Open, m_lastFolder, qt(Ui::OpenFilter));
        if (path.isEmpty())
            return false;
    }
    if (m_adapter.refuseWhileSimulating() || !saveModified())
        return false;
    m_lastFolder = QFileInfo(path).absolutePath();
    if (!m_adapter.open(QFileInfo(path).absoluteFilePath())) {
        return false;
    }
    m_recent.add(QFileInfo(path).absoluteFilePath());
    updateRecentMenu();
    return true;
}

void CMainFrame::openDropped(const QString &path)
{
    // A drop replaces the flow: the same question as File Open first.
    fileOpen(path);
}

bool CMainFrame::fileSave()
{
    if (m_adapter.doc().path().empty())
        return fileSaveAs();
    const bool saved = m_adapter.save(qt(m_adapter.doc().path()));
    if (!saved)
        showErrorsAfterRefusedSave();
    return saved;
}

bool CMainFrame::fileSaveAs()
{
    const CVocaraDoc &doc = m_adapter.doc();
    if (doc.mode() == DocumentMode::None)
        return false;
    const bool flow = doc.isFlowMode();
    const QString extension = qt(flow ? FlowFiles::FlowExtension : FlowFiles::ContextExtension);
    const QString suggested =
        (m_lastFolder.isEmpty() ? QString() : m_lastFolder + QLatin1Char('/')) + qt(Ui::Untitled) +
        extension;
    // Both types are offered, this document's first; the name's extension decides.
    QString path = chooseFile(FileChoice::SaveAs, suggested,
                              qt(flow ? Ui::SaveAsFlowFirst : Ui::SaveAsDialplanFirst));
    if (path.isEmpty())
        return false;
    if (modeForPath(utf8(path)) == DocumentMode::None)
        path += extension;
    m_lastFolder = QFileInfo(path).absolutePath();
    const DocumentMode before = doc.mode();
    if (!m_adapter.saveAs(path)) {
        showErrorsAfterRefusedSave();
        return false;
    }
    if (doc.mode() != before)
        statusBar()->showMessage(qt(doc.isAsteriskMode() ? Ui::NowADialplan : Ui::NowAFlow));
    m_recent.add(qt(m_adapter.doc().path()));
    updateRecentMenu();
    return true;
}

void CMainFrame::showErrorsAfterRefusedSave()
{
    // The flow was not saved for its errors: they are listed for the user to mend.
    if (!m_adapter.doc().errorLines().empty())
        runValidation();
}

void CMainFrame::placeNode(CanvasTool tool, int row, int column)
{
    if (tool.type == CanvasTool::Type::Sample) {
        m_adapter.insertSample(m_sample, {row, column});
        return;
    }
    const NodeKind kind = tool.kind;
    if (tool.type != CanvasTool::Type::Node || kind < 0 || kind > Kind::LastAction ||
        !m_adapter.mayEdit(Ui::CantAddWhileSimulating))
        return;
    UserInputChoice keys;
    if (kind == Kind::UserInput) {
        // What the new node listens for decides its branches.
        UserInputDialog dialog(this);
        runDialog(dialog);
        keys = dialog.choice();
    }
    // A new action node is the selected one.
    if (const NodeId node = m_adapter.placeNode({row, column}, kind, keys); node != NoNode)
        m_view->selectNode(node);
}

int CMainFrame::runDialog(QDialog &dialog)
{
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

bool CMainFrame::exportImage(const QString &path, QString *error, QString *notice)
{
    // A large flow's picture takes a while: it is drawn aside while the window paints.
    const CanvasLook look{CanvasColors::fromSettings(m_context.settings), m_view->showsNames()};
    bool exported = false;
    m_adapter.doc().runAside(CVocaraDoc::AsideWork::Exporting, [&] {
        exported = exportCanvasImage(m_adapter.doc(), path, error, look, notice);
    });
    return exported;
}

void CMainFrame::openHelp()
{
    const QFileInfo guide(m_context.installFolder + QLatin1Char('/') + qt(Ui::HelpFile));
    std::string_view problem;
    if (!QFileInfo(guide.absolutePath()).isDir())
        problem = Ui::HelpPathNotFound;
    else if (!guide.exists())
        problem = Ui::HelpFileNotFound;
    else if (!guide.isReadable())
        problem = Ui::HelpAccessDenied;
    if (!problem.empty()) {
        if (m_context.dialogs)
            m_context.dialogs->error(problem);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(guide.absoluteFilePath()));
}

void CMainFrame::showAbout()
{
    AboutDialog about(qt(Ui::About).remove(QLatin1Char('&')),
                      QStringLiteral("<h3>%1 %2</h3><p>%3</p><p><a href=\"guide\">%4</a></p>"
                                     "<p>Qt %5</p>")
                          .arg(qt(Ui::AppName), qt(programVersion()), qt(Ui::AboutLine),
                               qt(Ui::AboutGuide), QString::fromLatin1(qVersion())),
                      this);
    connect(&about, &AboutDialog::guideRequested, this, &CMainFrame::openHelp);
    runDialog(about);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!saveModified()) {
        event->ignore();
        return;
    }
    // The flow is kept as autosave.qfl (or .conf) in the default save folder.
    m_adapter.writeExitAutosave();
    writeBackLayout();
    event->accept();
}

} // namespace vocara
