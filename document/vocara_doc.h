#pragma once

#include "document/dialplan_settings.h"
#include "document/document_observer.h"
#include "document/grid_tables.h"
#include "document/kind_catalogue.h"
#include "document/node_data.h"
#include "document/node_store.h"
#include "document/removed_stack.h"
#include "document/variable_list.h"
#include "document/xml_reader.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace vocara {

class FlowStorage;
class UserDialogs;

// The outcome of the User Input dialog for a new UserInput node.
struct UserInputChoice
{
    bool accepted = false;
    bool dtmf = false;
    bool perKeyBranches = false; // one branch per key in `keys`
    std::vector<int> keys;       // 0..9, 10 for '*', 11 for '#', in the dialog's order
    bool asr = false;
};

enum class LinkOutcome {
    Linked,
    ToItself,
    HasBuiltInChildren,
    AlreadyHasChild,
    IntoStart, // never allowed, and nothing to say about it
    NoSuchNode,
};

struct LinkResult
{
    LinkOutcome outcome = LinkOutcome::NoSuchNode;

    bool linked() const { return outcome == LinkOutcome::Linked; }
    // The text to show for a refusal; empty when there is nothing to say.
    std::string_view message() const;
};

enum class RemoveMode { Forget, KeepForUndo, KeepForUndoInGroup };

struct CanvasExtent
{
    int width = 0;
    int height = 0;
};

inline constexpr int InitialGridColumns = 15;
inline constexpr CanvasExtent InitialCanvasExtent{InitialGridColumns * CellSize,
                                                  InitialGridColumns *CellSize};

// The flow document: nodes on their grid, links, variables, dialplan settings and attached
// files. It is the only thing that changes a flow, and tells its observers each change.
class CVocaraDoc
{
public:
    explicit CVocaraDoc(UserDialogs &dialogs);
    ~CVocaraDoc();
    CVocaraDoc(const CVocaraDoc &) = delete;
    CVocaraDoc &operator=(const CVocaraDoc &) = delete;

    UserDialogs &dialogs() const { return m_dialogs; }

    // Mode and catalogue. A document in neither mode uses the flow catalogue.
    DocumentMode mode() const { return m_mode; }
    bool isAsteriskMode() const { return m_mode == DocumentMode::Asterisk; }
    bool isFlowMode() const { return m_mode == DocumentMode::Flow; }
    // Nodes already in the document keep their values: each moves to its key's place in the
    // new mode's layout (keys the new layout lacks are dropped).
    void setMode(DocumentMode mode);
    const KindCatalogue &catalogue() const { return *m_catalogue; }

    // Reading and writing the flow's files (folders, exporter, the default flow of New) is the
    // storage's work; the document is given one that answers to its dialogs.
    FlowStorage &storage() { return *m_storage; }
    const FlowStorage &storage() const { return *m_storage; }

    // File New (and the document of start-up): the default flow, the first time in a run
    // that the settings name one and it opens; otherwise an empty asterisk-mode flow.
    bool newDocument();
    // Files. Open and save say what went wrong through the dialogs.
    bool open(const std::string &path);
    // Opens a file with another mode's property layout: a flow file read as a dialplan's flow
    // keeps the properties only that layout names (the export of a .qfl needs them all).
    bool open(const std::string &path, DocumentMode layout);
    // Opens a recovery snapshot as unsaved work: read in `mode`, named after `originalPath`
    // (an untitled flow when empty), so that Save writes there after the usual questions.
    bool restore(const std::string &snapshot, DocumentMode mode, const std::string &originalPath);
    // Writes the flow (validating first) to `path`, or in asterisk mode the dialplan next to
    // it. An autosave leaves the document's own path and modified flag alone.
    bool save(const std::string &path, bool isAutosave = false);
    // Save As: the file's type decides. A flow saved as a dialplan becomes an asterisk-mode
    // document (its properties kept, the dialplan's built-in variables added); a dialplan's
    // flow saved as a flow file is written with every property it holds and becomes a flow.
    // A save that fails or is cancelled leaves the document as it was.
    bool saveAs(const std::string &path);
    // The copy kept when the designer closes: autosave.qfl or autosave.conf in the default
    // save folder, written with no question, no message and no server step.
    bool saveExitCopy();
    // Inserts a script's flow, unlinked, its top-left node at the canvas point.
    bool insertScript(std::string_view name, int x, int y);

    const std::string &path() const { return m_path; }
    const std::string &title() const { return m_title; }
    // The file the flow is now known by (empty: untitled); the title follows.
    void setPath(const std::string &path);
    // The flow as a save would write it now (after a save: as its file holds it).
    std::string flowText() const;
    // A save's text, with what the document keeps of it once it is written: the primary
    // parents settled and the file skeleton brought up to date. Preparing changes nothing.
    struct PreparedFlow
    {
        std::string text;
        XmlImage skeleton;
        std::unordered_map<NodeId, int> primaryParents;
    };
    // Without `withText` only the parents and skeleton (a save that streams the text).
    PreparedFlow prepareFlow(bool withText = true) const;
    // The text alone (a recovery snapshot's content, written while the user edits).
    std::string preparedFlowText() const { return prepareFlow().text; }
    // The same text handed to `write` in pieces as it is made, never held whole.
    bool writePreparedFlow(const ByteSink &write) const;
    // The prepared flow was written: the document keeps its parents and skeleton (the text
    // stays with `flow`).
    void keepSaved(PreparedFlow &flow);

    // Work that only reads the flow and grows with it (validation, a save's text and its
    // writing) is handed to this runner, which may do it on another thread while the window
    // waits and shows progress; nothing changes the flow meanwhile. Without one it runs here.
    enum class AsideWork { Validating, Saving, Exporting, Finding };
    using AsideRunner = std::function<void(AsideWork what, const std::function<void()> &job)>;
    void setAsideRunner(AsideRunner runner) { m_aside = std::move(runner); }
    void runAside(AsideWork what, const std::function<void()> &job) const;
    // Such work is under way: whatever would change the flow waits or is skipped.
    bool isBusyAside() const { return m_asideBusy; }
    // Empties the document: only the start node, the built-in variables of the current mode,
    // no settings, no files, nothing to undo.
    void resetContent();
    // A read-only copy of the flow as it stands, made in no time (the nodes are shared until
    // this document changes them), for work on another thread while the user goes on editing:
    // a recovery snapshot, the flow insight, a comparison. It answers what the flow holds as
    // this document does; which node is on a cell and how many carry a name are filed the
    // first time it is asked, on the thread that asks (one thread at a time reads a copy).
    std::unique_ptr<const CVocaraDoc> frozenCopy() const;
    // Told what a reset of a large flow leaves to free (any thread may free it).
    void setDiscard(std::function<void(std::shared_ptr<void> gone)> discard)
    {
        m_discard = std::move(discard);
    }
    // Takes the whole flow of another document (read elsewhere, on another thread perhaps), its
    // file and mode too, as an open would, and tells the observers. `other` is left with the
    // flow this document held, for the caller to free where it likes.
    void adoptContent(CVocaraDoc &other);

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // Nodes.
    NodeId startNode() const { return m_startNode; }
    const NodeData *node(NodeId id) const;
    bool exists(NodeId id) const { return node(id) != nullptr; }
    size_t nodeCount() const { return m_nodes.size(); }
    // Grows with every change of the flow's content.
    std::uint64_t revision() const { return m_revision; }
    // Every node id is below this.
    NodeId idBound() const { return m_nextId; }
    // The node at a cell; when a damaged file put two there, the one placed first.
    NodeId nodeAt(Cell cell) const;
    // Every node, columns from 0 up, within a column in the order they were placed.
    std::vector<NodeId> nodesInGridOrder() const;
    int nodesOfKind(NodeKind kind) const;
    bool isNameTaken(std::string_view name) const;
    // How many nodes carry exactly this name.
    int nameUseCount(std::string_view name) const;
    // The same for one of the document's nodes, without looking its name up.
    int nameUseCount(const NodeData &node) const;
    // Where that count is kept, for reading ahead of a walk over many nodes.
    const void *nameUseAddress(const NodeData &node) const
    {
        return m_names.address(node.nameSlot);
    }
    std::string defaultNodeName(NodeKind kind) const;

    // A bare node with its default name, or NoNode for a kind that cannot be placed (the
    // start node, cross links, kinds without a descriptor). Coordinates are clamped to the grid.
    NodeId createNode(Cell cell, NodeKind kind);
    // The same with the name a file gives it.
    NodeId createNode(Cell cell, NodeKind kind, std::string_view name);
    // A node as the user places it: with its built-in branch children in the row below.
    NodeId addNode(Cell cell, NodeKind kind, const UserInputChoice &userInput = {});
    bool removeNode(NodeId id, RemoveMode mode = RemoveMode::Forget);
    // Puts a node on another cell with its name, values and links; it comes last among the
    // nodes of its new column, as a node placed there anew. Never onto the start's cell, and
    // the start node never moves.
    // A move back (undo) passes the place the node had among its column's nodes.
    bool moveNode(NodeId id, Cell to, std::optional<std::uint64_t> sequence = std::nullopt);
    // The node's place in the grid order (a sequence number).
    std::uint64_t sequenceOf(NodeId id) const;
    // Clears a cell for a new node: its occupant moves one row down, pushing its own lower
    // neighbour first, and so on. The moves made, first to last.
    struct NodeMove
    {
        NodeId id = NoNode;
        Cell from;
        Cell to;
        std::uint64_t fromSequence = 0;
        std::uint64_t toSequence = 0;
    };
    std::vector<NodeMove> makeRoomAt(Cell cell);

    // A node as it stands, with where it sits among its parents' children and its children's
    // parents: restoring snapshots in the reverse of the order they were taken (and removed)
    // gives back exactly the flow before, ids, links and their order included.
    struct NodeSnapshot
    {
        NodeData data;
        std::uint64_t sequence = 0;
        std::vector<size_t> indexInParent; // per parent: our place among its children
        std::vector<size_t> indexInChild;  // per child: our place among its parents
        std::vector<bool> primaryOfChild;  // per child: we are its primary parent
    };
    std::optional<NodeSnapshot> snapshotNode(NodeId id) const;
    // Brings a removed node back under its own id; false when the id is in use.
    bool restoreNode(const NodeSnapshot &snapshot);
    // A link at given places in both lists (clamped to their ends), for undoing an unlink.
    bool linkAt(NodeId parent, NodeId child, size_t childIndex, size_t parentIndex);

    // The user's link, with its rules and their messages.
    LinkResult link(NodeId source, NodeId target);
    // The same rules without linking: Linked when the link may be made.
    LinkResult checkLink(NodeId source, NodeId target) const;
    // Loading, built-in branches, moves, undo and paste: no rules beyond the start node never
    // being a child and a pair being linked once.
    bool linkUnchecked(NodeId source, NodeId target);
    bool unlink(NodeId parent, NodeId child);

    bool setNodeName(NodeId id, std::string name);
    bool setNodeValue(NodeId id, int index, std::string value);
    bool setNodeValue(NodeId id, std::string_view key, std::string value);
    // The value under a property key of the node's kind; empty when it has none.
    std::string nodeValue(NodeId id, std::string_view key) const;
    void setPrimaryParent(NodeId id, int index);
    void setSavedCounts(NodeId id, int children, int parents);

    // Grid index and the canvas it needs.
    int gridColumnCount() const { return m_columnCount; }
    void ensureGridColumns(int count);
    CanvasExtent canvasExtent() const { return m_extent; }

    // Variables.
    const VariableList &variables() const { return m_variables; }
    void addOrUpdateVariable(std::string_view name, std::string_view defaultValue,
                             std::string_view description);
    bool removeVariable(std::string_view name);
    // The whole list at once (the variables bar and its undo).
    void setVariables(VariableList variables);

    const DialplanSettings &dialplanSettings() const { return m_dialplanSettings; }
    void setDialplanSettings(const DialplanSettings &settings);
    const std::vector<std::string> &attachedFiles() const { return m_attachedFiles; }
    void setAttachedFiles(std::vector<std::string> files);
    // A comment the file carries before its root element, told apart by how it begins (a
    // merge's conflicts); an empty text takes it away.
    void setLeadingComment(std::string_view marker, std::string_view text);
    std::string leadingComment(std::string_view marker) const;

    // Nodes removed for undo, oldest first.
    const RemovedStack &undoList() const { return m_undoList; }
    std::optional<RemovedNode> takeLastRemoved();
    // Puts an entry back at the end of the undo list (undoing an Undo Delete).
    void pushRemoved(RemovedNode removed) { m_undoList.push_back(std::move(removed)); }
    // Re-creates a removed node under the id it had, at its cell, with its kind, values and
    // name (the current second appended when the name is taken meanwhile); no links.
    NodeId recreateRemoved(const RemovedNode &removed);
    void clearUndoList() { m_undoList.clear(); }

    // Checks every node in grid order and keeps the error lines with the node of each. With
    // errors and `askToForce`, asks whether to save anyway: false only when the answer is No.
    bool validateFlow(bool askToForce);
    const std::vector<std::string> &errorLines() const { return m_errorLines; }
    const std::vector<NodeId> &errorNodes() const { return m_errorNodes; }

    void addObserver(DocumentObserver *observer);
    void removeObserver(DocumentObserver *observer);

    // The second of the minute that tells clashing default names apart; tests fix it.
    void setSecondSource(std::function<int()> source) { m_second = std::move(source); }

private:
    // Replaces the flow it reads with a file's and announces the new one.
    friend class FlowStorage;

    NodeData *mutableNode(NodeId id);
    void remapValues(const KindCatalogue &from, const KindCatalogue &to);
    NodeId insertNode(Cell cell, NodeKind kind, const std::string_view *name = nullptr);
    void addBuiltInBranches(NodeId parent, const UserInputChoice &userInput);
    void growCanvasFor(Cell cell);
    // The grid index: a node entered under its cell and column at its place in the grid order,
    // and taken out again.
    void enterGrid(NodeData &node, Cell cell, std::uint64_t sequence);
    void leaveGrid(const NodeData &node);
    // Takes `parent` out of the node's parents, keeping its primary parent; false when absent.
    static bool dropParent(NodeData &to, NodeId parent);
    void sortGridOrder() const;
    // Counts one more use of a name; where the count is kept.
    std::uint32_t useName(std::string_view name) { return m_names.use(name); }
    void forgetName(const NodeData &node) { m_names.forget(node.nameSlot); }
    void markModified();
    template<typename F>
    void notify(F &&f)
    {
        // Copied so that an observer may unregister itself while being told; a document has a
        // few, and is told of each node and link of a large flow: no allocation for them.
        if (m_observers.empty())
            return;
        if (m_observers.size() <= 8) {
            std::array<DocumentObserver *, 8> observers{};
            std::copy(m_observers.begin(), m_observers.end(), observers.begin());
            const size_t count = m_observers.size();
            for (size_t i = 0; i < count; ++i)
                f(*observers[i]);
            return;
        }
        const std::vector<DocumentObserver *> observers = m_observers;
        for (DocumentObserver *observer : observers)
            f(*observer);
    }

    UserDialogs &m_dialogs;
    const KindCatalogue *m_catalogue;
    DocumentMode m_mode = DocumentMode::None;
    bool m_modified = false;
    std::string m_path;
    std::string m_title;
    XmlImage m_image;
    std::unique_ptr<FlowStorage> m_storage;
    std::function<int()> m_second;
    AsideRunner m_aside;
    std::function<void(std::shared_ptr<void>)> m_discard;
    mutable bool m_asideBusy = false;

    NodeId m_nextId = 1;
    NodeId m_startNode = NoNode;
    NodeStore m_nodes;
    // Grid index. The grid order (columns from 0 up, within a column by sequence number) is
    // sorted when asked for after a change, and kept.
    mutable std::vector<NodeId> m_gridOrder;
    mutable bool m_gridOrderKnown = true;
    int m_columnCount = 0;
    // The node placed first on each cell; more than one only comes from a damaged file, and
    // those wait by cell in the order they were placed.
    CellTable m_cells;
    std::map<std::pair<Cell, std::uint64_t>, NodeId> m_stacked;
    std::uint64_t m_nextSequence = 0;
    std::array<int, Kind::Count> m_kindCounts{};
    NameTable m_names;
    // A frozen copy's own cells and name counts, filed when first asked for: its nodes keep the
    // name slots of the document they were copied from.
    struct FrozenIndex
    {
        CellTable cells;
        NameTable names;
    };
    const FrozenIndex &frozenIndex() const;
    bool m_frozen = false;
    mutable std::unique_ptr<FrozenIndex> m_frozenIndex;
    CanvasExtent m_extent = InitialCanvasExtent;

    VariableList m_variables;
    DialplanSettings m_dialplanSettings;
    std::vector<std::string> m_attachedFiles;
    RemovedStack m_undoList;
    std::vector<std::string> m_errorLines;
    std::vector<NodeId> m_errorNodes;
    std::vector<DocumentObserver *> m_observers;
    // Counts the changes that validation depends on; the errors are of m_validatedRevision.
    std::uint64_t m_revision = 0;
    std::uint64_t m_validatedRevision = ~std::uint64_t(0);
};

} // namespace vocara
