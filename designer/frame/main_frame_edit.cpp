// The main window's side of canvas editing: every edit goes onto the undo stack.
#include "designer/canvas/vocara_view.h"
#include "designer/commands/edit_commands.h"
#include "designer/debug_marks.h"
#include "designer/designer_text.h"
#include "designer/dialogs/user_input_dialog.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "designer/qt_text.h"
#include "document/canvas_edits.h"
#include "document/clip_nodes.h"
#include "document/messages.h"
#include "document/user_dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace vocara {

void CMainFrame::connectEditing()
{
    connect(m_view, &CVocaraView::deleteRequested, this, &CMainFrame::deleteSelection);
    connect(m_view, &CVocaraView::linkRequested, this, &CMainFrame::linkNodes);
    connect(
        m_view, &CVocaraView::moveRequested, this,
        [this](const std::vector<std::pair<NodeId, Cell>> &moves) { m_adapter.moveNodes(moves); });
    connect(m_view, &CVocaraView::contextMenuRequested, this, &CMainFrame::showCanvasMenu);
    connect(m_adapter.undoStack(), &QUndoStack::indexChanged, this, &CMainFrame::updateCommands);
}

void CMainFrame::linkNodes(NodeId source, NodeId target)
{
    m_adapter.link(source, target);
}

void CMainFrame::deleteSelection()
{
    removeSelection(false);
}

void CMainFrame::removeSelection(bool cut)
{
    const Canvas::LinkHit link = m_view->selectedLink();
    if (link.parent != NoNode && !cut) {
        if (!m_adapter.mayEdit(Msg::CantDeleteWhileSimulating))
            return;
        if (m_adapter.unlink(link.parent, link.child))
            m_view->selectLink({});
        return;
    }
    const bool removed =
        cut ? m_adapter.cutNodes(m_view->selectedNode(), m_view->multiSelection())
            : m_adapter.deleteNodes(m_view->selectedNode(), m_view->multiSelection());
    if (removed)
        m_view->clearSelection();
}

void CMainFrame::copySelection(bool cut)
{
    const std::vector<std::vector<ClipRecord>> groups =
        CanvasEdits::copyGroups(m_adapter.doc(), m_view->selectedNode(), m_view->multiSelection());
    if (groups.empty())
        return;
    std::vector<ClipRecord> list;
    for (const std::vector<ClipRecord> &group : groups)
        list.insert(list.end(), group.begin(), group.end());
    m_adapter.setCopyList(std::move(list));
    // Other running designers paste from the clipboard: the richer XML when they know it,
    // else the block.
    auto *mime = new QMimeData;
    const KindCatalogue &catalogue = m_adapter.doc().catalogue();
    const std::string block = ClipBlock::encode(groups, catalogue);
    mime->setData(qt(ClipBlock::MimeFormat), QByteArray(block.data(), qsizetype(block.size())));
    const std::string nodes = ClipNodes::encode(m_adapter.copyList(), catalogue);
    mime->setData(qt(ClipNodes::MimeFormat), QByteArray(nodes.data(), qsizetype(nodes.size())));
    m_ownClip = mime;
    QGuiApplication::clipboard()->setMimeData(mime);
    if (cut)
        removeSelection(true);
    // What was copied is no longer selected: a Del right after a copy deletes nothing.
    m_view->clearAllSelection();
    updateCommands();
}

std::optional<std::vector<ClipRecord>> CMainFrame::clipboardRecords() const
{
    // This window's own copy is pasted from its copy list, which keeps every slot; another
    // program's copy, newer than it, from the clipboard.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    const bool foreign = mime && mime != m_ownClip.data();
    const KindCatalogue &catalogue = m_adapter.doc().catalogue();
    if (foreign && mime->hasFormat(qt(ClipNodes::MimeFormat))) {
        const QByteArray text = mime->data(qt(ClipNodes::MimeFormat));
        return ClipNodes::decode(std::string_view(text.constData(), size_t(text.size())),
                                 catalogue);
    }
    if (foreign && mime->hasFormat(qt(ClipBlock::MimeFormat))) {
        const QByteArray block = mime->data(qt(ClipBlock::MimeFormat));
        return ClipBlock::decode(std::string_view(block.constData(), size_t(block.size())),
                                 catalogue);
    }
    if (!m_adapter.copyList().empty())
        return m_adapter.copyList();
    return std::nullopt;
}

void CMainFrame::pasteAt(Cell at)
{
    std::optional<std::vector<ClipRecord>> records = clipboardRecords();
    if (!records) {
        if (m_context.dialogs)
            m_context.dialogs->error(Msg::NotCorrectFormat);
        return;
    }
    m_view->showPasted(m_adapter.paste(std::move(*records), at));
}

void CMainFrame::undoDelete()
{
    const std::vector<NodeId> restored = m_adapter.undoDelete();
    if (!restored.empty())
        m_view->showPasted(restored);
}

void CMainFrame::showCanvasMenu(NodeId underPointer, const QPoint &globalPos)
{
    const CVocaraDoc &doc = m_adapter.doc();
    const CanvasEdits::ContextMenuState state = CanvasEdits::contextMenuState(
        doc, m_view->selectedNode(), m_view->multiSelection().size(), underPointer);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CanvasMenu"));
    QAction *createLink = menu.addAction(qt(Ui::CreateLinkToChild));
    createLink->setEnabled(state.createLink);
    connect(createLink, &QAction::triggered, this, [this] {
        const NodeId source = m_view->selectedNode();
        SelectNodeNameDialog dialog(m_adapter.doc(), this);
        connect(&dialog, &SelectNodeNameDialog::linkRequested, this,
                [this, source](NodeId target) { linkNodes(source, target); });
        runDialog(dialog);
    });
    QAction *deleteLink = menu.addAction(qt(Ui::DeleteLinkToChild));
    deleteLink->setEnabled(state.deleteLink);
    QAction *selectLink = menu.addAction(qt(Ui::SelectLinkToChild));
    selectLink->setEnabled(state.selectLink);
    menu.addSeparator();
    QAction *copy = menu.addAction(qt(Ui::ContextCopy));
    copy->setEnabled(state.copyCutDelete);
    QAction *cut = menu.addAction(qt(Ui::ContextCut));
    cut->setEnabled(state.copyCutDelete);
    QAction *remove = menu.addAction(qt(Ui::ContextDelete));
    remove->setEnabled(state.copyCutDelete);
    QAction *paste = menu.addAction(qt(Ui::ContextPaste));
    paste->setEnabled(state.paste);
    connect(copy, &QAction::triggered, this, [this] { copySelection(false); });
    connect(cut, &QAction::triggered, this, [this] { copySelection(true); });
    // Pasted where the menu was asked for.
    const Cell clicked =
        Canvas::cellAt(m_view->canvasPoint(m_view->viewport()->mapFromGlobal(globalPos)));
    connect(paste, &QAction::triggered, this, [this, clicked] { pasteAt(clicked); });

    // Both link items act on the first child of the node under the pointer.
    const NodeId node = underPointer;
    auto firstChild = [this, node]() -> NodeId {
        const NodeData *parent = m_adapter.doc().node(node);
        if (parent && !parent->children.empty())
            return parent->children.front();
        if (m_context.dialogs)
            m_context.dialogs->inform(Msg::NoLinksExist);
        return NoNode;
    };
    connect(deleteLink, &QAction::triggered, this, [this, node, firstChild] {
        const NodeId child = firstChild();
        if (child != NoNode)
            m_adapter.unlink(node, child);
    });
    connect(selectLink, &QAction::triggered, this, [this, node, firstChild] {
        if (const NodeId child = firstChild(); child != NoNode)
            m_view->selectLink({node, child});
    });
    connect(remove, &QAction::triggered, this, &CMainFrame::deleteSelection);
    // The simulator stops before the node, or no longer (F9 too).
    menu.addSeparator();
    QAction *breakpoint = menu.addAction(qt(Ui::ToggleBreakpoint));
    breakpoint->setObjectName(QStringLiteral("ToggleBreakpoint"));
    breakpoint->setEnabled(m_debug->canBreakAt(node));
    connect(breakpoint, &QAction::triggered, this,
            [this, node] { m_debug->toggleBreakpoint(node); });
    if (m_menuRunner)
        m_menuRunner(menu);
    else
        menu.exec(globalPos);
}

} // namespace vocara
