#pragma once

#include "tests/designer/designer_fixture.h"

namespace vocara::test {

// A designer window on the menu flow, edited through its canvas and undo stack.
class Editing : public DesignerFixture
{
protected:
    Editing()
    {
        makeFrame();
        openFlow(MenuFlow);
    }
    NodeId at(Cell cell) const { return doc().nodeAt(cell); }
    QUndoStack &stack() { return *adapter->undoStack(); }
    // A press, a move and a release on the canvas.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(canvas(), Qt::LeftButton, modifiers, from);
        QMouseEvent move(QEvent::MouseMove, to, canvas()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(canvas(), &move);
        QTest::mouseRelease(canvas(), Qt::LeftButton, modifiers, to);
    }
};

} // namespace vocara::test
