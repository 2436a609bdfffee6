#pragma once

#include "document/canvas_geometry.h"
#include "document/clip_block.h"
#include "document/document_observer.h"
#include "document/link_index.h"
#include "document/recovery_store.h"
#include "document/run_lock.h"
#include "document/vocara_doc.h"

#include <QObject>
#include <QUndoStack>

#include <memory>

namespace vocara {

class UserDialogs;

// What is selected on the canvas: the node the properties bar shows, a group of nodes (Ctrl,
// a sweep, Select All, what a paste made) and a link.
struct CanvasSelection
{
    NodeId node = NoNode;
    std::vector<NodeId> group;
    Canvas::LinkHit link;
    bool operator==(const CanvasSelection &) const = default;
};

// The designer's hold on the flow: owns the core document and the undo stack, and announces
// every change the document makes as a signal. Widgets read the document through `doc()` and
// change it only through this adapter (and, for edits, through undo commands on `undoStack()`).
class DocumentAdapter : public QObject
{
    Q_OBJECT

public:
    explicit DocumentAdapter(UserDialogs &dialogs, QObject *parent = nullptr);
    ~DocumentAdapter() override;

    const CVocaraDoc &doc() const { return *m_doc; }
    // For the few owners that configure it (folders, exporter) and for undo commands.
    CVocaraDoc &mutableDoc() { return *m_doc; }
    QUndoStack *undoStack() { return &m_undo; }

    bool newDocument();
    bool open(const QString &path);
    bool save(const QString &path);
    // Save As: a flow file or a dialplan by the name's extension, the mode following it.
    bool saveAs(const QString &path);
    // Unpacks a flow archive into a folder and opens the flow it brought.
    bool importArchive(const QString &archive, const QString &folder);
    // Opens a recovery snapshot as unsaved work named after its own file.
    bool restore(const RecoverySnapshot &snapshot);
    // Writes the flow into the default save folder as autosave.qfl or autosave.conf: no
    // questions, no server. Used when the designer closes.
    bool writeExitAutosave();
    bool validate();
    // The simulator runs the flow: it may be neither replaced nor redrawn meanwhile.
    void setSimulatorRunning(bool running) { m_runLock.hold(running); }
    bool isSimulatorRunning() const { return m_runLock.held(); }
    // While the simulator runs the flow must not be replaced: says so and returns true.
    bool refuseWhileSimulating() const;

    // What Copy took last, as value snapshots (it outlives the nodes and the flow).
    const std::vector<ClipRecord> &copyList() const { return m_copyList; }
    void setCopyList(std::vector<ClipRecord> records) { m_copyList = std::move(records); }

    // The file name shown in the title bar: the document's title, or "Untitled".
    QString displayName() const;

    // The canvas's link index of a flow just opened, filed while it was read; the canvas takes
    // it when it rebuilds (none: it files the links itself).
    std::unique_ptr<Canvas::LinkIndex> takeOpenedLinks() { return std::move(m_openedLinks); }
    // Whether the canvas draws links in lanes of their own: how a flow's links are filed as it
    // is read.
    void setLinkLanes(bool on) { m_linkLanes = on; }

    // The selection, kept here for every widget; a change is announced once.
    const CanvasSelection &selection() const { return m_selection; }
    void setSelection(CanvasSelection selection);

    // Edits of the flow, each one undo step. While the simulator runs, the edits that change
    // the drawing are refused with `refusal`'s message (mayEdit says so and answers false).
    bool mayEdit(std::string_view refusal);
    // A node of a kind as a node tool places it; the node made, none when refused.
    NodeId placeNode(Cell cell, NodeKind kind, UserInputChoice keys = {});
    void insertSample(const std::string &sample, Cell at);
    // Moves nodes (with their branch rows) to cells.
    void moveNodes(std::vector<std::pair<NodeId, Cell>> moves);
    // Links by the document's rules; a refusal is said.
    void link(NodeId source, NodeId target);
    // Takes a drawn link away; false for a node's own branches.
    bool unlink(NodeId parent, NodeId child);
    // Delete and Cut of the selection: false when nothing was removed.
    bool deleteNodes(NodeId selected, const std::vector<NodeId> &multiSelection);
    bool cutNodes(NodeId selected, const std::vector<NodeId> &multiSelection);
    // The nodes made by pasting copied records at a cell.
    std::vector<NodeId> paste(std::vector<ClipRecord> records, Cell at);
    // Edit > Undo Delete: the nodes brought back (what went missing is said).
    std::vector<NodeId> undoDelete();
    // A property of a node by its label; a refusal, or a No to losing branches, changes nothing
    // (false).
    bool setProperty(NodeId node, const std::string &label, const std::string &text);
    void setVariables(const QString &step, VariableList variables);
    void setAttachedFiles(const QString &step, std::vector<std::string> files);
    // The Asterisk settings dialog changed the settings (and path variables) in place: one step
    // that can go back to `before`.
    void dialplanSettingsChanged(const QString &step, DialplanSettings before,
                                 VariableList variablesBefore);

signals:
    void nodeAdded(vocara::NodeId id);
    void nodeRemoved(vocara::NodeId id);
    void nodeChanged(vocara::NodeId id);
    void nodeMoved(vocara::NodeId id);
    // A node came to a cell (+1) or left it (-1): added, removed or moved.
    void cellCountChanged(vocara::Cell cell, int change);
    void linkAdded(vocara::NodeId parent, vocara::NodeId child);
    void linkRemoved(vocara::NodeId parent, vocara::NodeId child);
    void variablesChanged();
    void settingsChanged();
    void modeChanged();
    void modifiedChanged(bool modified);
    // The whole flow was replaced (new, open): views rebuild.
    void documentReset();
    void validated();
    // The path or title changed.
    void titleChanged();
    void selectionChanged();

private:
    void tellMergeConflicts();
    // Hears the core document and speaks for the adapter.
    class Relay : public DocumentObserver
    {
    public:
        explicit Relay(DocumentAdapter &adapter)
            : m_adapter(adapter)
        {}
        void nodeAdded(NodeId id, Cell cell) override
        {
            emit m_adapter.cellCountChanged(cell, 1);
            emit m_adapter.nodeAdded(id);
        }
        void nodeRemoved(NodeId id, Cell cell) override
        {
            m_adapter.forgetInSelection(id);
            emit m_adapter.cellCountChanged(cell, -1);
            emit m_adapter.nodeRemoved(id);
        }
        void nodeChanged(NodeId id) override { emit m_adapter.nodeChanged(id); }
        void nodeMoved(NodeId id, Cell from, Cell to) override
        {
            emit m_adapter.cellCountChanged(from, -1);
            emit m_adapter.cellCountChanged(to, 1);
            emit m_adapter.nodeMoved(id);
        }
        void linkAdded(NodeId parent, NodeId child) override
        {
            emit m_adapter.linkAdded(parent, child);
        }
        void linkRemoved(NodeId parent, NodeId child) override
        {
            if (m_adapter.m_selection.link == Canvas::LinkHit{parent, child}) {
                CanvasSelection kept = m_adapter.m_selection;
                kept.link = {};
                m_adapter.setSelection(std::move(kept));
            }
            emit m_adapter.linkRemoved(parent, child);
        }
        void variablesChanged() override { emit m_adapter.variablesChanged(); }
        void settingsChanged() override { emit m_adapter.settingsChanged(); }
        void modeChanged(DocumentMode) override { emit m_adapter.modeChanged(); }
        void modifiedChanged(bool modified) override { emit m_adapter.modifiedChanged(modified); }
        void documentReset() override { m_adapter.resetAll(); }
        void validated() override { emit m_adapter.validated(); }

    private:
        DocumentAdapter &m_adapter;
    };

    void resetAll();
    // A node went: it leaves the selection.
    void forgetInSelection(NodeId id);
    // A save's end: the undo stack is clean when it wrote, the title says where.
    bool afterSave(bool saved);

    Relay m_relay{*this};
    // The document's dialogs, usable from the threads its long work runs on.
    std::unique_ptr<UserDialogs> m_threadDialogs;
    RunLock m_runLock;
    std::unique_ptr<CVocaraDoc> m_doc;
    std::vector<ClipRecord> m_copyList;
    std::unique_ptr<Canvas::LinkIndex> m_openedLinks;
    bool m_linkLanes = false;
    CanvasSelection m_selection;
    QUndoStack m_undo;
};

} // namespace vocara
