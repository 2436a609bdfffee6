// Finding one's way: zooming the canvas (about the pointer, with the keys, to the flow and to
// the selection; what is clicked, hovered and highlighted at any zoom), Find and Go to Node.
#include "designer/canvas/find_bar.h"
#include "designer/canvas/vocara_view.h"
#include "designer/dialogs/go_to_node_dialog.h"
#include "designer/docks/overview.h"
#include "tests/designer/designer_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QWheelEvent>

using namespace vocara;
using namespace vocara::test;

namespace {

class Zoom : public DesignerFixture
{
protected:
    Zoom()
    {
        makeFrame();
        openFlow(MenuFlow);
    }
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        const QPointF global = canvas()->mapToGlobal(QPointF(at));
        QWheelEvent event(QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
    }
    QString zoomShown() const
    {
        return frame->statusBar()->findChild<QLabel *>(QStringLiteral("ZoomLabel"))->text();
    }
};

} // namespace

TEST_F(Zoom, TheWheelZoomsAboutThePointerAndClicksFindTheirNodeAtEveryZoom)
{
    // Zooming in has to scroll to keep the point under the pointer in place.
    const QPoint at = cellCentre({3, 2});
    const Canvas::Point before = view().canvasPoint(at);
    for (int notches : {1, 2, -1, -2, 1}) {
        wheel(at, 120 * notches);
        const Canvas::Point now = view().canvasPoint(at);
        EXPECT_LE(std::abs(now.x - before.x), 2) << view().zoom();
        EXPECT_LE(std::abs(now.y - before.y), 2) << view().zoom();
    }
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25);
    EXPECT_EQ(zoomShown(), QStringLiteral("125%"));
    // Half a notch waits for the other half; a plain turn still scrolls.
    wheel(at, 60);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25);
    wheel(at, 60);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.5);
    const int top = view().verticalScrollBar()->value();
    wheel(at, -120, Qt::NoModifier);
    EXPECT_GT(view().verticalScrollBar()->value(), top);

    // A click on a box selects its node at 50 % and at 200 %; a click beside it, nothing.
    for (double zoom : {0.5, 2.0}) {
        view().setZoom(zoom);
        view().verticalScrollBar()->setValue(0);
        view().horizontalScrollBar()->setValue(0);
        view().clearSelection();
        click(cellCentre({2, 0}));
        EXPECT_EQ(view().selectedNode(), doc().nodeAt({2, 0})) << zoom;
        click(view().viewportPoint({CellSize * 2 + 1, CellSize * 2 + 1}));
        EXPECT_EQ(view().selectedNode(), NoNode) << zoom;
        // The status bar names what the pointer is over.
        QTest::mouseMove(canvas(), cellCentre({1, 0}));
        EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Welcome (Play Wave)"));
    }

    // The zoom stays within 10 % and 400 %.
    for (int i = 0; i < 30; ++i)
        wheel(at, 120);
    EXPECT_DOUBLE_EQ(view().zoom(), CVocaraView::MaxZoom);
    for (int i = 0; i < 30; ++i)
        wheel(at, -120);
    EXPECT_DOUBLE_EQ(view().zoom(), CVocaraView::MinZoom);
    EXPECT_EQ(zoomShown(), QStringLiteral("10%"));
}

TEST_F(Zoom, TheKeysFitTheFlowOrTheSelectionAndComeBackToItsOwnSize)
{
    canvas()->setFocus();
    QTest::keyClick(frame.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25);
    QTest::keyClick(frame.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 0.9);
    QTest::keyClick(frame.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);

    // The flow reaches row 30: fitting it shows its first and last node.
    auto shown = [&](Cell cell) {
        return canvas()->rect().contains(cellCentre(cell));
    };
    ASSERT_FALSE(shown({30, 0}));
    QTest::keyClick(frame.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_LT(view().zoom(), 1.0);
    EXPECT_TRUE(shown({0, 0}));
    EXPECT_TRUE(shown({30, 0}));

    // One node zooms to at most 200 %, and shows.
    view().selectNode(doc().nodeAt({3, 2}));
    QTest::keyClick(frame.get(), Qt::Key_8, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 2.0);
    EXPECT_TRUE(shown({3, 2}));

    // The simulator's running node is scrolled into view at this zoom too.
    view().highlightRunningNode(doc().nodeAt({30, 0}), true);
    EXPECT_TRUE(shown({30, 0}));
}

TEST_F(Zoom, FindWalksItsMatchesAndGoToNodeSelectsByName)
{
    FindBar &bar = *frame->findBar();
    EXPECT_FALSE(bar.isVisible());
    canvas()->setFocus();
    QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.textField()->hasFocus());

    // "e" is in Welcome, Check, Yes and Bye (and "No" has none): Enter walks them in grid
    // order, Shift+Enter back, each selected with its properties shown.
    QTest::keyClicks(bar.textField(), QStringLiteral("E"));
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({1, 0}));
    EXPECT_EQ(bar.countText(), QStringLiteral("1 of 4"));
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({30, 0})); // Bye, scrolled to
    EXPECT_TRUE(canvas()->rect().contains(cellCentre({30, 0})));
    EXPECT_EQ(bar.countText(), QStringLiteral("4 of 4"));
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(bar.countText(), QStringLiteral("1 of 4")); // round again
    QTest::keyClick(bar.textField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar.countText(), QStringLiteral("4 of 4"));

    // Whole words and a kind narrow it; a property value is found too.
    bar.wholeWordBox()->setChecked(true);
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(bar.countText(), QStringLiteral("No matches"));
    bar.textField()->setText(QStringLiteral("a.wav"));
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({1, 0}));
    bar.kindBox()->setCurrentIndex(bar.kindBox()->findText(QStringLiteral("Compare")));
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(bar.countText(), QStringLiteral("No matches"));
    // An edit is found at once.
    adapter->mutableDoc().setNodeValue(doc().nodeAt({2, 0}), "var1", "a.wav");
    QTest::keyClick(bar.textField(), Qt::Key_Return);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({2, 0}));

    QTest::keyClick(bar.textField(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(view().hasFocus());

    // Ctrl+G: the name typed, with the names that start with it offered.
    frame->setDialogRunner([](QDialog &dialog) {
        auto &goTo = dynamic_cast<GoToNodeDialog &>(dialog);
        QTest::keyClicks(goTo.nameField(), QStringLiteral("by"));
        const QStringList offered =
            qobject_cast<QStringListModel *>(goTo.nameField()->completer()->model())->stringList();
        EXPECT_EQ(offered, QStringList{QStringLiteral("Bye")});
        goTo.nameField()->setText(QStringLiteral("Check"));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(frame.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(view().selectedNode(), doc().nodeAt({2, 0}));
    EXPECT_FALSE(frame->goToNode(QStringLiteral("Nobody")));
}

TEST_F(Zoom, TheOverviewFollowsTheCanvasAndMovesIt)
{
    frame->resize(1000, 500);
    QDockWidget *dock = frame->overviewDock();
    EXPECT_FALSE(dock->isVisible());
    frame->action(FrameCommand::Overview)->trigger();
    ASSERT_TRUE(dock->isVisible());
    auto &overview = dynamic_cast<Overview &>(*dock->widget());
    overview.resize(200, 300);
    overview.rebuild(); // as it does once a resize pauses
    auto at = [](QPointF p) {
        return QPoint(int(p.x()), int(p.y()));
    };

    // Nodes show where they are; the frame is the part the canvas shows, and follows it.
    const QImage picture = overview.grab().toImage();
    const QPointF bye = overview.placeOf(24, 30 * CellSize + 24);
    EXPECT_LT(qGray(picture.pixel(at(bye))), 128);
    const QRectF top = overview.visibleFrame();
    view().verticalScrollBar()->setValue(view().verticalScrollBar()->maximum());
    EXPECT_GT(overview.visibleFrame().top(), top.top());
    view().setZoom(0.5, QPoint(0, 0));
    EXPECT_GT(overview.visibleFrame().height(), top.height() * 1.5);
    view().setZoom(1.0, QPoint(0, 0));

    // A click elsewhere brings the view there; a drag of the frame carries it along.
    view().verticalScrollBar()->setValue(0);
    QTest::mouseClick(&overview, Qt::LeftButton, {}, overview.placeOf(24, 30 * CellSize).toPoint());
    EXPECT_TRUE(canvas()->rect().contains(cellCentre({30, 0})));
    view().verticalScrollBar()->setValue(0);
    const QPoint grab = overview.visibleFrame().center().toPoint() + QPoint(0, 2);
    QTest::mousePress(&overview, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&overview, grab + QPoint(0, 20));
    QTest::mouseRelease(&overview, Qt::LeftButton, {}, grab + QPoint(0, 20));
    EXPECT_NEAR(overview.visibleFrame().center().y(), grab.y() - 2 + 20, 2);

    // A node placed, then taken away, comes and goes in the miniature.
    const QPointF free = overview.placeOf(10 * CellSize + 24, 20 * CellSize + 24);
    EXPECT_GT(qGray(overview.grab().toImage().pixel(at(free))), 200);
    const NodeId added = adapter->mutableDoc().createNode({20, 10}, Kind::Hang);
    EXPECT_LT(qGray(overview.grab().toImage().pixel(at(free))), 128);
    adapter->mutableDoc().removeNode(added);
    EXPECT_GT(qGray(overview.grab().toImage().pixel(at(free))), 200);
}

TEST_F(Zoom, LinksKeepToLanesOfTheirOwnUnderNamesAndZoomedIn)
{
    // The compare's link across to its "False" branch runs one lane below the line of the
    // classic drawing (the compare's lane): a click just below that line reaches it only in
    // lanes.
    const Canvas::Point belowClassic{100, 154};
    auto linkClicked = [&] {
        click(view().viewportPoint(belowClassic));
        return view().selectedLink();
    };
    const NodeId check = doc().nodeAt({2, 0});
    ASSERT_TRUE(frame->action(FrameCommand::NodeNames)->isChecked());
    EXPECT_EQ(linkClicked().parent, check); // names on: lanes
    frame->action(FrameCommand::NodeNames)->setChecked(false);
    EXPECT_EQ(linkClicked(), Canvas::LinkHit{}); // 100 %, names off: the classic routes
    view().setZoom(2.0, QPoint(0, 0));
    EXPECT_EQ(linkClicked().parent, check); // zoomed in: lanes again
    view().setZoom(0.5, QPoint(0, 0));
    EXPECT_EQ(linkClicked(), Canvas::LinkHit{});
    // The selected node's links follow: drawn where the others are.
    view().setZoom(2.0, QPoint(0, 0));
    click(view().viewportPoint({24, 124}));
    ASSERT_EQ(view().selectedNode(), check);
    const QImage shown = view().viewport()->grab().toImage();
    const QPoint onLane = view().viewportPoint({100, 151});
    const QPoint onClassic = view().viewportPoint({100, 149});
    EXPECT_EQ(shown.pixelColor(onLane), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(onClassic), QColor(Qt::red));
}

TEST_F(Zoom, ALargeFlowsLinksAreFiledAfterTheFrameWithTheWindowPainting)
{
    // Twenty thousand more nodes, out of the way. Names off: the links leave their lanes and
    // are filed anew, which for a flow this size runs on a worker after the frame, not in it.
    CVocaraDoc &flow = adapter->mutableDoc();
    for (int i = 0; i < 20000; ++i)
        flow.createNode({1 + i % 200, 40 + i / 200}, Kind::PlayWave);
    frame->action(FrameCommand::NodeNames)->setChecked(false);
    const QPoint onClassic = view().viewportPoint({100, 149});
    const QImage first = view().viewport()->grab().toImage();
    EXPECT_NE(first.pixelColor(onClassic), QColor(Qt::black)); // no links yet, and no wait
    // The next turn of the event loop files them; the frame after draws them.
    QCoreApplication::processEvents();
    const QImage filed = view().viewport()->grab().toImage();
    EXPECT_EQ(filed.pixelColor(onClassic), QColor(Qt::black));
    const QPoint belowClassic = view().viewportPoint({100, 154});
    click(belowClassic);
    EXPECT_EQ(view().selectedLink(), Canvas::LinkHit{});
    // A click that needs the links before any frame has them files them there and then.
    frame->action(FrameCommand::NodeNames)->setChecked(true);
    click(belowClassic);
    EXPECT_EQ(view().selectedLink().parent, flow.nodeAt({2, 0}));
}
