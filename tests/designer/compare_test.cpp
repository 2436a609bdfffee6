// The open flow compared with another version of it: the Changes dock, the canvas's frames and
// ghosts, the properties bar's note, and a comparison that follows edits and can be closed.
#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/vocara_view.h"
#include "designer/docks/compare_dock.h"
#include "designer/docks/properties_bar.h"
#include "tests/designer/designer_fixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace vocara;
using namespace vocara::test;

namespace {

// The sample menu as it was: the greeting played another file, "Bye" was called "Goodbye", and
// "No" led to a hang-up since taken away.
const std::string OlderMenu =
    R"(<?xml standalone="no" ?><QenIvr><Start version="3">)"
    R"(<PlayWave file="old.wav" type="sync" Tooltip="greets the caller" name="Welcome" X="1" Y="0">)"
    R"(<Compare var1="1" op="=" var2="1" Tooltip="" name="Check" X="2" Y="0">)"
    R"(<BranchIf value="True" Tooltip="" name="Yes" X="3" Y="0">)"
    R"(<Hang Tooltip="" name="Goodbye" X="30" Y="0"/></BranchIf>)"
    R"(<BranchIf value="False" Tooltip="" name="No" X="3" Y="2">)"
    R"(<Hang Tooltip="" name="Gone" X="4" Y="2"/></BranchIf>)"
    R"(</Compare></PlayWave></Start></QenIvr>)";

class Compare : public DesignerFixture
{
protected:
    Compare()
    {
        makeFrame();
        openFlow(MenuFlow);
        writeText(temp / "older.qfl", OlderMenu);
    }
    CompareDock &dock() const { return *frame->comparison(); }
    QStringList listed() const
    {
        QStringList lines;
        for (int i = 0; i < dock().list()->count(); ++i)
            lines << dock().list()->item(i)->text();
        return lines;
    }
    // Whether the canvas shows `color` anywhere along the top edge of the frame round a cell.
    bool framed(Cell cell, QRgb color) const
    {
        const QImage shown = view().viewport()->grab().toImage();
        const Canvas::Rect box = Canvas::nodeBox(cell);
        for (int x = box.left - 3; x < box.left + NodeBoxSize + 3; ++x) {
            for (int y : {box.top - 3, box.top - 2}) {
                if (shown.pixel(view().viewportPoint({x, y})) == color)
                    return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(Compare, TheDockListsTheChangesAndTheCanvasFramesThemAndShowsWhatIsGone)
{
    // File > Compare With... asks for the other version as Open does.
    frame->setFileChooser([this](CMainFrame::FileChoice, const QString &, const QString &) {
        return QString::fromStdString((temp / "older.qfl").string());
    });
    EXPECT_FALSE(frame->compareDock()->isVisible());
    frame->action(FrameCommand::CompareWith)->trigger();
    ASSERT_TRUE(dock().comparing());
    EXPECT_TRUE(frame->compareDock()->isVisible());
    // Worked out aside; the dock says so meanwhile.
    if (dock().isWorking()) {
        EXPECT_EQ(dock().summary()->text(), QStringLiteral("Comparing with older.qfl..."));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dock().isWorking(); }, 5000));
    EXPECT_EQ(dock().summary()->text(), QStringLiteral("Since older.qfl: 3 changes"));
    EXPECT_EQ(listed(),
              QStringList({R"(~ "Welcome" file: "old.wav" -> "a.wav")",
                           R"(~ renamed "Goodbye" to "Bye")", R"(- node "Gone" Hang at (4,2))"}));
    EXPECT_TRUE(framed({1, 0}, ChangeColors::Changed));
    EXPECT_FALSE(framed({2, 0}, ChangeColors::Changed));
    EXPECT_TRUE(framed({4, 2}, ChangeColors::Removed)); // the ghost, where "Gone" was

    // A line selects its node; the properties bar says what it was.
    dock().list()->setCurrentRow(0);
    QTest::keyClick(dock().list(), Qt::Key_Return);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({1, 0}));
    QLabel *note = frame->propertiesBar()->changeNote();
    EXPECT_TRUE(note->isVisibleTo(frame.get()));
    EXPECT_TRUE(note->text().contains(R"("old.wav" -> "a.wav")")) << note->text().toStdString();

    // An edit that takes the greeting back: the list follows a moment later.
    ASSERT_TRUE(adapter->setProperty(doc().nodeAt({1, 0}), "File Path", "old.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock().list()->count() == 2; }, 5000));
    EXPECT_FALSE(framed({1, 0}, ChangeColors::Changed));
    EXPECT_FALSE(note->isVisibleTo(frame.get()));

    // Edits while a comparison is worked out: the first list shown is the one for the flow as
    // the last edit left it; one worked out for an older flow is never shown.
    std::vector<int> shownCounts;
    const QMetaObject::Connection watch = QObject::connect(
        &dock(), &CompareDock::updated, [&] { shownCounts.push_back(dock().list()->count()); });
    for (const char *file : {"a.wav", "b.wav", "old.wav"}) {
        ASSERT_TRUE(adapter->setProperty(doc().nodeAt({1, 0}), "File Path", file));
        dock().refresh();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownCounts.empty(); }, 5000));
    QObject::disconnect(watch);
    EXPECT_EQ(shownCounts.front(), 2);

    // Closed: no frames, no ghosts, no note.
    dock().findChild<QPushButton *>()->click();
    EXPECT_FALSE(dock().comparing());
    EXPECT_FALSE(framed({4, 2}, ChangeColors::Removed));
    EXPECT_EQ(dock().list()->count(), 0);
}

TEST_F(Compare, AMergedFlowWithConflictsSaysSoOnOpeningAndLosesTheNoteWhenSaved)
{
    std::string merged = MenuFlow;
    merged.insert(merged.find("<QenIvr>"),
                  "<!-- vocara merge conflicts, ours kept:\n \"Check\" var2: "
                  "ours \"1\", theirs \"2\"\n-->");
    writeText(temp / "merged.qfl", merged);
    dialogs.clear();
    ASSERT_TRUE(frame->fileOpen(QString::fromStdString((temp / "merged.qfl").string())));
    const std::vector<std::string> said = dialogs.texts();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("\"Check\" var2: ours \"1\", theirs \"2\""), std::string::npos)
        << said.back();
    EXPECT_TRUE(doc().isModified());
    ASSERT_TRUE(frame->fileSave());
    EXPECT_EQ(readText(temp / "merged.qfl").find("vocara merge"), std::string::npos);
}
