// Zooming the canvas: about the pointer, with the keys, to the flow and to the selection; what
// is clicked, hovered and highlighted at any zoom.
#include "designer/canvas/vocara_view.h"
#include "tests/designer/designer_fixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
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
