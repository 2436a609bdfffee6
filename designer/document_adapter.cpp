#include "designer/document_adapter.h"

#include "designer/designer_text.h"
#include "designer/flow_loader.h"
#include "designer/qt_text.h"
#include "designer/work_aside.h"
#include "document/archive_transfer.h"
#include "document/flow_merge.h"
#include "document/flow_storage.h"
#include "document/flow_trust.h"
#include "document/messages.h"
#include "platform/content_hash.h"

#include <QApplication>

#include <optional>

namespace vocara {

DocumentAdapter::DocumentAdapter(UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_threadDialogs(std::make_unique<WindowThreadDialogs>(dialogs))
    , m_doc(std::make_unique<CVocaraDoc>(*m_threadDialogs))
{
    // Checks and saves of a large flow run aside while the window paints and shows progress.
    m_doc->setDiscard([](std::shared_ptr<void> gone) { freeAside(std::move(gone)); });
    m_doc->setAsideRunner([](CVocaraDoc::AsideWork what, const std::function<void()> &job) {
        const std::string_view label = what == CVocaraDoc::AsideWork::Saving ? Ui::SavingFlow
                                       : what == CVocaraDoc::AsideWork::Exporting
                                           ? Ui::ExportingFlow
                                       : what == CVocaraDoc::AsideWork::Finding ? Ui::FindingNodes
                                                                                : Ui::CheckingFlow;
        runWithProgress(qt(label), job, QApplication::activeWindow());
    });
    m_doc->addObserver(&m_relay);
    m_doc->storage().setRunLock(&m_runLock);
    // What the user saves here is theirs: the simulator lets it act without asking.
    m_doc->storage().setSavedHook([](const std::string &written) {
        if (const std::optional<std::string> hash = fileSha256Hex(written))
            TrustStore().add(*hash);
    });
    // The flow is changed exactly when the stack is away from where it was saved.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (m_doc->isModified() == clean)
            m_doc->setModified(!clean);
    });
}

DocumentAdapter::~DocumentAdapter()
{
    m_doc->removeObserver(&m_relay);
}

void DocumentAdapter::setSelection(CanvasSelection selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    emit selectionChanged();
}

void DocumentAdapter::forgetInSelection(NodeId id)
{
    CanvasSelection kept = m_selection;
    std::erase(kept.group, id);
    if (kept.node == id)
        kept.node = NoNode;
    if (kept.link.parent == id || kept.link.child == id)
        kept.link = {};
    setSelection(std::move(kept));
}

void DocumentAdapter::resetAll()
{
    // Edits of the flow that was replaced cannot be undone in the new one.
    m_undo.clear();
    setSelection({});
    emit documentReset();
    emit titleChanged();
}

bool DocumentAdapter::newDocument()
{
    const bool made = m_doc->newDocument();
    if (made && m_doc->path().empty()) {
        // A flow begun here is written for today's Asterisk; a file keeps what it says.
        DialplanSettings settings = m_doc->dialplanSettings();
        settings.Dialect = DialplanDialect::Modern;
        m_doc->setDialplanSettings(settings);
        m_doc->setModified(false);
    }
    emit titleChanged();
    return made;
}

bool DocumentAdapter::open(const QString &path)
{
    // Read off the window's thread: a large flow keeps the window painting, with progress;
    // the canvas's link index is filed there too, and taken when the canvas sees the flow.
    m_openedLinks = std::make_unique<Canvas::LinkIndex>();
    m_openedLinks->setLanes(m_linkLanes);
    Canvas::LinkIndex *links = m_openedLinks.get();
    const bool opened =
        openOffThread(*m_doc, m_doc->dialogs(), utf8(path), QApplication::activeWindow(),
                      [links](const CVocaraDoc &doc) { links->rebuild(doc); });
    m_openedLinks.reset();
    if (opened)
        tellMergeConflicts();
    emit titleChanged();
    return opened;
}

void DocumentAdapter::tellMergeConflicts()
{
    // A merge that kept ours where both sides changed one thing noted it in the file: the user
    // is told once, and the note goes with the next save.
    const std::string note = m_doc->leadingComment(MergeNoteMarker);
    if (note.empty())
        return;
    m_doc->dialogs().warn(Msg::fillIn(Ui::MergeConflictsLeft,
                                      {std::string_view(note).substr(MergeNoteMarker.size())}));
    m_doc->setLeadingComment(MergeNoteMarker, "");
}

bool DocumentAdapter::importArchive(const QString &archive, const QString &folder)
{
    const bool opened = vocara::importArchive(*m_doc, utf8(archive), utf8(folder));
    emit titleChanged();
    return opened;
}

bool DocumentAdapter::restore(const RecoverySnapshot &snapshot)
{
    const bool restored =
        m_doc->restore(snapshot.flowFile.string(), snapshot.mode, snapshot.originalPath);
    emit titleChanged();
    return restored;
}

bool DocumentAdapter::afterSave(bool saved)
{
    if (saved)
        m_undo.setClean();
    emit titleChanged();
    return saved;
}

bool DocumentAdapter::save(const QString &path)
{
    return afterSave(m_doc->save(utf8(path)));
}

bool DocumentAdapter::saveAs(const QString &path)
{
    return afterSave(m_doc->saveAs(utf8(path)));
}

bool DocumentAdapter::writeExitAutosave()
{
    return m_doc->saveExitCopy();
}

bool DocumentAdapter::validate()
{
    return m_doc->validateFlow(false);
}

bool DocumentAdapter::refuseWhileSimulating() const
{
    return m_doc->storage().refuseWhileRunning();
}

QString DocumentAdapter::displayName() const
{
    return m_doc->title().empty() ? qt(Ui::Untitled) : qt(m_doc->title());
}

} // namespace vocara
