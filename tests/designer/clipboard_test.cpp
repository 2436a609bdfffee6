// The clipboard: Select All, copy, cut and paste inside one window, at the pointer, and
// between designers through the system clipboard.
#include "designer/docks/variables_bar.h"
#include "document/clip_nodes.h"
#include "tests/designer/editing_fixture.h"

#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>

using namespace vocara;
using namespace vocara::test;

TEST_F(Editing, SelectAllCopyAndDelFromAnywhereInTheWindow)
{
    QGuiApplication::clipboard()->clear();
    adapter->setCopyList({});
    QApplication::setActiveWindow(frame.get());
    EXPECT_FALSE(frame->action(FrameCommand::Paste)->isEnabled());

    // Ctrl+A: every node but the start, as one group.
    QApplication::setActiveWindow(frame.get());
    view().setFocus();
    QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view().multiSelection().size(), doc().nodeCount() - 1);
    EXPECT_TRUE(frame->action(FrameCommand::Delete)->isEnabled());

    // Copy lets go of the group: a Del right after it deletes nothing.
    const size_t count = doc().nodeCount();
    QTest::keyClick(frame.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(view().multiSelection().empty());
    EXPECT_TRUE(frame->action(FrameCommand::Paste)->isEnabled());
    QTest::keyClick(frame.get(), Qt::Key_Delete);
    EXPECT_EQ(doc().nodeCount(), count);

    // Del is Edit > Delete's key, wherever the focus is in the window.
    click(cellCentre({1, 0}));
    frame->variablesBar()->list()->setFocus();
    QTest::keyClick(frame->variablesBar()->list(), Qt::Key_Delete);
    EXPECT_EQ(doc().nodeCount(), count - 1);
    EXPECT_EQ(frame->action(FrameCommand::Delete)->shortcut(), QKeySequence(Qt::Key_Delete));
    // A text field keeps its own Del.
    click(cellCentre({2, 0}));
    QLineEdit *name = frame->variablesBar()->nameField();
    name->setText(QStringLiteral("ab"));
    name->setFocus();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QStringLiteral("b"));
    EXPECT_EQ(doc().nodeCount(), count - 1);
}

TEST_F(Editing, CtrlVPastesAtThePointerIntoFreeCells)
{
    click(cellCentre({2, 0}));
    frame->action(FrameCommand::Copy)->trigger();
    const std::string before = flowText();
    // The pointer rests over the Compare's own cell: the copy goes whole below the nodes
    // there, pushing nothing.
    QApplication::setActiveWindow(frame.get());
    view().setFocus();
    const QPoint over = cellCentre({2, 0});
    QCursor::setPos(canvas()->mapToGlobal(over));
    QEnterEvent enter(over, over, canvas()->mapToGlobal(over));
    QApplication::sendEvent(canvas(), &enter);
    ASSERT_TRUE(canvas()->underMouse());
    QTest::keyClick(frame.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view().multiSelection().size(), 3u);
    const NodeData *pasted = nullptr;
    for (NodeId id : view().multiSelection())
        if (doc().node(id)->kind == Kind::Compare)
            pasted = doc().node(id);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->cell, (Cell{4, 0})); // rows 2 and 3 hold the compare and its branches
    stack().undo();
    EXPECT_EQ(flowText(), before);
}

TEST_F(Editing, CopyCutAndPasteThroughTheMenusAndTheSystemClipboard)
{
    click(cellCentre({2, 0}));
    frame->action(FrameCommand::Cut)->trigger();
    EXPECT_FALSE(doc().exists(at({2, 0})));
    EXPECT_EQ(stack().undoText(), "Cut"); // one step, named for what the user did
    // The cut nodes paste from their snapshots at the top-left visible cell.
    view().verticalScrollBar()->setValue(8 * CellSize);
    frame->action(FrameCommand::Paste)->trigger();
    ASSERT_NE(at({8, 0}), NoNode);
    EXPECT_EQ(doc().node(at({8, 0}))->kind, Kind::Compare);
    EXPECT_EQ(doc().node(at({9, 2}))->kind, Kind::BranchIfFalse);
    EXPECT_EQ(view().multiSelection().size(), 3u);
    stack().undo();
    EXPECT_EQ(at({8, 0}), NoNode);

    // Another designer (no copy list of its own) pastes the block from the clipboard.
    frame.reset();
    makeFrame();
    openFlow(MenuFlow);
    view().verticalScrollBar()->setValue(5 * CellSize);
    frame->action(FrameCommand::Paste)->trigger();
    ASSERT_NE(at({5, 0}), NoNode);
    EXPECT_EQ(doc().node(at({5, 0}))->kind, Kind::Compare);
    EXPECT_EQ(doc().node(at({6, 0}))->kind, Kind::BranchIfTrue);

    // A block that is not one: "Not Correct Format", and nothing pasted.
    frame.reset();
    makeFrame();
    openFlow(MenuFlow);
    auto *hostile = new QMimeData;
    hostile->setData("MY_CUSTOM_FORMAT", QByteArray(100, '\xff'));
    QGuiApplication::clipboard()->setMimeData(hostile);
    const size_t count = doc().nodeCount();
    frame->action(FrameCommand::Paste)->trigger();
    EXPECT_EQ(dialogs.texts().back(), "Not Correct Format");
    EXPECT_EQ(doc().nodeCount(), count);
}

TEST_F(Editing, AnotherProgramsNewerCopyIsPastedAndItsXmlPreferred)
{
    // This window copies the Compare; another designer then copies a Hang (XML) with a Wait
    // in the block beside it: Paste takes the newer copy, and of its two formats the XML.
    click(cellCentre({2, 0}));
    frame->action(FrameCommand::Copy)->trigger();
    ClipRecord hang;
    hang.kind = Kind::Hang;
    hang.cell = {1, 1};
    ClipRecord wait = hang;
    wait.kind = Kind::Wait;
    auto offer = [](const std::string &xml, const std::string &block) {
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(ClipNodes::MimeFormat), QByteArray::fromStdString(xml));
        mime->setData(QString::fromLatin1(ClipBlock::MimeFormat), QByteArray::fromStdString(block));
        QGuiApplication::clipboard()->setMimeData(mime);
    };
    const std::string block = ClipBlock::encode({{wait}}, doc().catalogue());
    offer(ClipNodes::encode({hang}, doc().catalogue()), block);
    EXPECT_TRUE(frame->action(FrameCommand::Paste)->isEnabled());
    view().verticalScrollBar()->setValue(10 * CellSize);
    frame->action(FrameCommand::Paste)->trigger();
    ASSERT_NE(at({10, 0}), NoNode);
    EXPECT_EQ(doc().node(at({10, 0}))->kind, Kind::Hang);
    // XML that is not a copy is refused as a bad block is, though the block is good.
    const size_t count = doc().nodeCount();
    offer("<VocaraNodes version=\"1\"><Node", block);
    frame->action(FrameCommand::Paste)->trigger();
    EXPECT_EQ(dialogs.texts().back(), "Not Correct Format");
    EXPECT_EQ(doc().nodeCount(), count);
}
