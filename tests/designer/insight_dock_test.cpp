// The flow insight in the window: worked out off the window's thread after edits, listed in its
// dock by kind, a line taking the canvas to its node, and badges on the nodes.
#include "designer/canvas/vocara_view.h"
#include "designer/docks/insight_dock.h"
#include "designer/docks/insight_runner.h"
#include "tests/designer/designer_fixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace vocara;
using namespace vocara::test;

namespace {

class InsightWindow : public DesignerFixture
{
protected:
    InsightWindow()
    {
        makeFrame();
        openFlow(MenuFlow);
        frame->action(FrameCommand::FlowInsight)->setChecked(true);
    }
    InsightRunner &runner() const { return *frame->insightRunner(); }
    InsightDock &dock() const
    {
        return *qobject_cast<InsightDock *>(frame->insightDock()->widget());
    }
    // Lets the pause after an edit run out and the work end (the event loop turns meanwhile).
    void awaitInsight()
    {
        QSignalSpy updated(&runner(), &InsightRunner::updated);
        ASSERT_TRUE(updated.wait(10000));
    }
    QTreeWidgetItem *group(const QString &title) const
    {
        for (int i = 0; i < dock().tree()->topLevelItemCount(); ++i)
            if (dock().tree()->topLevelItem(i)->text(0).startsWith(title))
                return dock().tree()->topLevelItem(i);
        return nullptr;
    }
};

} // namespace

TEST_F(InsightWindow, TheDockListsByKindAndALineTakesTheCanvasToItsNode)
{
    awaitInsight();
    // The compare's "False" branch leads nowhere; "Welcome" plays a file that is not there.
    QTreeWidgetItem *deadEnds = group(QStringLiteral("Dead ends (1)"));
    ASSERT_NE(deadEnds, nullptr);
    ASSERT_EQ(deadEnds->childCount(), 1);
    QTreeWidgetItem *line = deadEnds->child(0);
    EXPECT_EQ(line->text(0),
              QStringLiteral("No (3,2): The False branch leads nowhere: the call ends there"));
    EXPECT_NE(group(QStringLiteral("Missing prompts (1)")), nullptr);
    EXPECT_TRUE(dock().summary()->text().startsWith(QStringLiteral("0 errors, 2 warnings")))
        << dock().summary()->text().toStdString();

    // A double-click on the line selects the node (the first click of the two picks it).
    deadEnds->setExpanded(true);
    dock().tree()->scrollToItem(line);
    const QPoint at = dock().tree()->visualItemRect(line).center();
    QTest::mouseClick(dock().tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dock().tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({3, 2}));

    // An edit: the branch gets a hang-up; after the pause the dead end is gone.
    const NodeId hang = adapter->placeNode({4, 2}, Kind::Hang);
    adapter->link(doc().nodeAt({3, 2}), hang);
    EXPECT_NE(group(QStringLiteral("Dead ends")), nullptr); // not yet: edits settle first
    awaitInsight();
    EXPECT_EQ(group(QStringLiteral("Dead ends")), nullptr);
}

TEST_F(InsightWindow, NodesWithFindingsWearABadgeWhenAskedFor)
{
    awaitInsight();
    // "Welcome" (1,0) plays a file that is not there: the top right corner of its box.
    auto badge = [&] {
        const QImage shown = view().viewport()->grab().toImage();
        return shown.pixelColor(view().viewportPoint({5 + 38 - 1, 50 + 5 + 1}));
    };
    ASSERT_FALSE(runner().marks().empty());
    const QColor without = badge();
    frame->action(FrameCommand::FindingMarks)->setChecked(true);
    const QColor with = badge();
    EXPECT_NE(with, without);
    EXPECT_EQ(with, QColor(240, 150, 0)); // a warning's
    frame->action(FrameCommand::FindingMarks)->setChecked(false);
    EXPECT_EQ(badge(), without);
}
