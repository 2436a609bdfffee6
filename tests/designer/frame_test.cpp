// The main window: commands, tools per mode, toolbars, docks, autosave, files.
#include "designer/commands/property_commands.h"
#include "designer/dialogs/designer_dialogs.h"
#include "designer/docks/variables_bar.h"
#include "tests/designer/designer_fixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace vocara;
using namespace vocara::test;

namespace {

class Frame : public DesignerFixture
{};

// Every command of a menu, submenus included.
void collect(QMenu *menu, QList<QAction *> &into)
{
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), into);
        else if (!action->isSeparator())
            into.append(action);
    }
}

} // namespace

TEST_F(Frame, MenusCarryTheirTextsAndNoCommandIsADeadClick)
{
    makeFrame();
    QStringList titles;
    for (QAction *menu : frame->menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Insert", "Settings", "&Help"}));
    EXPECT_EQ(frame->action(FrameCommand::Open)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(frame->action(FrameCommand::Validation)->shortcut(), QKeySequence(Qt::Key_F7));
    // Every command does something: none is a greyed placeholder.
    QList<QAction *> commands;
    for (QAction *menu : frame->menuBar()->actions())
        collect(menu->menu(), commands);
    for (QAction *command : commands)
        EXPECT_FALSE(command->property("later").toBool()) << command->text().toStdString();
    EXPECT_GT(commands.size(), 60);
}

TEST_F(Frame, NodeToolsFollowTheModeAndStayPressed)
{
    makeFrame();
    auto enabled = [&](NodeKind kind) {
        return frame->nodeTool(kind)->isEnabled();
    };
    openFlow(MenuFlow); // flow mode
    EXPECT_FALSE(enabled(Kind::MultiDTMF));
    EXPECT_TRUE(enabled(Kind::TransferPBX));
    EXPECT_TRUE(enabled(Kind::SendMail));
    frame->fileNew(); // File New: asterisk mode
    ASSERT_TRUE(doc().isAsteriskMode());
    for (NodeKind greyed :
         {Kind::TransferPBX, Kind::SendSMS, Kind::SendFax, Kind::SendMail, Kind::REGEDIT})
        EXPECT_FALSE(enabled(greyed)) << greyed;
    EXPECT_TRUE(enabled(Kind::MultiDTMF));

    frame->nodeTool(Kind::Wait)->trigger();
    EXPECT_EQ(view().tool(), CanvasTool::node(Kind::Wait));
    EXPECT_TRUE(frame->nodeTool(Kind::Wait)->isChecked());
    frame->action(FrameCommand::Arrow)->trigger();
    EXPECT_EQ(view().tool(), CanvasTool::pointer());
    EXPECT_FALSE(frame->nodeTool(Kind::Wait)->isChecked());
}

TEST_F(Frame, ToolbarSidesComeFromTheSettingsAndAreWrittenBack)
{
    settings->setNumber(Setting::ToolbarMainPosition, 16384);
    settings->setNumber(Setting::ToolbarTruePosition, 0);
    makeFrame();
    EXPECT_EQ(frame->toolBarArea(frame->mainToolBar()), Qt::RightToolBarArea);
    EXPECT_EQ(frame->toolBarArea(frame->nodeToolBar()), Qt::TopToolBarArea);
    frame->addToolBar(Qt::BottomToolBarArea, frame->mainToolBar());
    frame->close();
    IvrSettings reread(temp / "IvrSet.xml", temp.path().string());
    reread.load(dialogs);
    EXPECT_EQ(reread.number(Setting::ToolbarMainPosition), 32768);
    EXPECT_EQ(reread.number(Setting::ToolbarTruePosition), 8192);
    EXPECT_EQ(reread.get(Setting::ViewLeftSize), std::optional<std::string>("0"));
    // The bars' sizes are kept in the per-user profile.
    EXPECT_TRUE(registry
                    .value("HKEY_CURRENT_USER",
                           "Software\\Local AppWizard-Generated Applications\\Vocara\\"
                           "Properties-SCBar-1",
                           "sizeVertCX")
                    .has_value());
}

TEST_F(Frame, DocksToggleWithTheirViewMenuMarks)
{
    makeFrame();
    QAction *properties = frame->action(FrameCommand::Properties);
    EXPECT_TRUE(properties->isChecked());
    properties->trigger();
    EXPECT_TRUE(frame->propertiesDock()->isHidden());
    frame->propertiesDock()->show();
    EXPECT_TRUE(properties->isChecked());
    frame->action(FrameCommand::Variables)->trigger();
    EXPECT_TRUE(frame->variableDock()->isHidden());
    EXPECT_EQ(frame->dockWidgetArea(frame->propertiesDock()), Qt::LeftDockWidgetArea);
}

TEST_F(Frame, AutosaveIntervalRules)
{
    settings->setText(Setting::AutoSave, "1");
    settings->setText(Setting::AutoSaveInterval, "0");
    makeFrame();
    EXPECT_FALSE(frame->autoSaveTimer().isActive());
    IvrSettings reread(temp / "IvrSet.xml", temp.path().string());
    reread.load(dialogs);
    EXPECT_EQ(reread.text(Setting::AutoSave), "0"); // written back

    settings->setText(Setting::AutoSave, "1");
    settings->setText(Setting::AutoSaveInterval, "3");
    frame->restartAutoSave();
    EXPECT_TRUE(frame->autoSaveTimer().isActive());
    EXPECT_EQ(frame->autoSaveTimer().interval(), 3 * 60000);
    settings->setText(Setting::AutoSave, "0");
    frame->restartAutoSave();
    EXPECT_FALSE(frame->autoSaveTimer().isActive());
}

TEST_F(Frame, FilesOpenSaveAndComeBackThroughRecentFiles)
{
    makeFrame();
    openFlow(MenuFlow);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("menu.qfl - Vocara"));
    const QString saved = QString::fromStdString((temp / "copy").string());
    frame->setFileChooser(
        [&](CMainFrame::FileChoice choice, const QString &, const QString &filter) {
            EXPECT_EQ(choice, CMainFrame::FileChoice::SaveAs);
            EXPECT_EQ(filter, QStringLiteral("QEN Files (*.qfl);;Asterisk Files (*.conf)"));
            return saved;
        });
    ASSERT_TRUE(frame->fileSaveAs());
    EXPECT_TRUE(std::filesystem::exists(temp / "copy.qfl")); // the extension is added
    EXPECT_EQ(frame->recentFiles().files().front(),
              QString::fromStdString((temp / "copy.qfl").string()));

    // A second window reads the list back from the registry store.
    frame.reset();
    makeFrame();
    EXPECT_EQ(frame->recentFiles().files().size(), 2);

    // A changed flow asks before File New; Cancel keeps it.
    openFlow(MenuFlow);
    adapter->mutableDoc().setModified(true);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("menu.qfl* - Vocara"));
    dialogs.queueAnswer(Answer::Cancel);
    EXPECT_FALSE(frame->fileNew());
    EXPECT_EQ(doc().title(), "menu.qfl");
}

TEST_F(Frame, ValidationCountsInTheStatusBarAndAsteriskSettingsNeedTheMode)
{
    makeFrame();
    openFlow(MenuFlow);
    frame->action(FrameCommand::Validation)->trigger();
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("No Errors!"));
    adapter->mutableDoc().setNodeName(doc().nodeAt({30, 0}), "");
    frame->action(FrameCommand::Validation)->trigger();
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("1 Error(s) have been found"));
    frame->action(FrameCommand::SettingsAsterisk)->trigger();
    EXPECT_EQ(dialogs.texts().back(), "Must be in asterisk mode");
    // Help names the guide it cannot find.
    frame->action(FrameCommand::HelpContents)->trigger();
    EXPECT_EQ(dialogs.texts().back(), "The specified file was not found.");
}

TEST_F(Frame, TheNodeToolsWrapRatherThanHideBehindAnOverflowButton)
{
    settings->setNumber(Setting::ToolbarTruePosition, 4096); // on the left
    makeFrame();
    frame->resize(1000, 600);
    QCoreApplication::processEvents();
    QWidget *tools = frame->nodeTools();
    ASSERT_TRUE(tools->isVisible());
    const QList<QToolButton *> buttons = tools->findChildren<QToolButton *>();
    EXPECT_EQ(buttons.size(), 22);
    // Two columns, each button inside the toolbar and on the screen.
    QSet<int> columns;
    for (QToolButton *button : buttons) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(frame->nodeToolBar()->rect().contains(
            button->mapTo(frame->nodeToolBar(), button->rect().bottomRight())))
            << button->defaultAction()->text().toStdString();
        columns.insert(button->x());
    }
    EXPECT_EQ(columns.size(), 2);
    // Room enough: one column again.
    frame->resize(1000, 1000);
    QCoreApplication::processEvents();
    columns.clear();
    for (QToolButton *button : buttons)
        columns.insert(button->x());
    EXPECT_EQ(columns.size(), 1);
}

TEST_F(Frame, TheWindowComesBackWithItsSizeAndDocksFromTheLastRun)
{
    makeFrame();
    EXPECT_FALSE(frame->layoutRestored()); // the first run: the program fills the screen
    frame->addDockWidget(Qt::RightDockWidgetArea, frame->variableDock());
    frame->resize(900, 640);
    frame.reset();
    makeFrame();
    EXPECT_TRUE(frame->layoutRestored());
    EXPECT_EQ(frame->dockWidgetArea(frame->variableDock()), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->propertiesDock()), Qt::LeftDockWidgetArea);
}

TEST_F(Frame, TheValidationWindowStaysInsideTheWindowAndFollowsTheFlow)
{
    makeFrame();
    openFlow(MenuFlow);
    adapter->undoStack()->push(
        new PropertyCommand(*adapter, doc().nodeAt({30, 0}), "Node Name", "")); // an error
    frame->action(FrameCommand::Validation)->trigger();
    ValidationWindow &window = frame->validationWindow();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.list()->count(), 1);
    EXPECT_TRUE(frame->geometry().contains(window.geometry()));
    // An undo while it is open: it lists what the flow has now.
    adapter->undoStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.list()->count(), 0);
    EXPECT_EQ(window.status()->text(), QStringLiteral("No Errors!"));
    adapter->undoStack()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.list()->count(), 1);
}

TEST_F(Frame, ExitAsksAboutAChangedFlowAndPanesTakeTurnsWithF6)
{
    makeFrame();
    openFlow(MenuFlow);
    adapter->mutableDoc().setModified(true);
    dialogs.queueAnswer(Answer::Cancel);
    frame->action(FrameCommand::Exit)->trigger();
    EXPECT_TRUE(frame->isVisible()); // cancelled
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Save changes to menu.qfl?"});

    QApplication::setActiveWindow(frame.get());
    view().setFocus();
    // Each bar passes the focus on to its first control.
    QTest::keyClick(frame.get(), Qt::Key_F6);
    EXPECT_TRUE(frame->propertiesDock()->widget()->hasFocus());
    QTest::keyClick(frame.get(), Qt::Key_F6);
    EXPECT_TRUE(frame->variableDock()->widget()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(frame->variablesBar()->list()));
    QTest::keyClick(frame.get(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(frame->propertiesDock()->widget()->hasFocus());

    // Closing without saving still keeps the flow as autosave.qfl, asking nothing more.
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(dialogs.texts().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(temp / "autosave.qfl"));
}
