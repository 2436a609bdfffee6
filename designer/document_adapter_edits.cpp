// The edits of the flow as the designer's widgets ask for them: each pushes its undo command,
// with the rules of when an edit is refused kept here and nowhere else.
#include "designer/commands/edit_commands.h"
#include "designer/commands/property_commands.h"
#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "document/messages.h"
#include "document/property_edits.h"
#include "document/user_dialogs.h"

namespace vocara {

bool DocumentAdapter::mayEdit(std::string_view refusal)
{
    if (!m_runLock.held())
        return true;
    m_doc->dialogs().inform(refusal);
    return false;
}

NodeId DocumentAdapter::placeNode(Cell cell, NodeKind kind, UserInputChoice keys)
{
    if (!mayEdit(Ui::CantAddWhileSimulating))
        return NoNode;
    auto *command = new AddNodeCommand(*this, cell, kind, std::move(keys));
    m_undo.push(command);
    return command->node();
}

void DocumentAdapter::insertSample(const std::string &sample, Cell at)
{
    if (!sample.empty() && mayEdit(Ui::CantAddWhileSimulating))
        m_undo.push(new InsertSampleCommand(*this, sample, at));
}

void DocumentAdapter::moveNodes(std::vector<std::pair<NodeId, Cell>> moves)
{
    if (!mayEdit(Msg::CantMoveWhileSimulating))
        return;
    // A node's branch row goes with it, in the same undo step.
    m_undo.push(new MoveNodesCommand(*this, CanvasEdits::withBranchRows(*m_doc, std::move(moves))));
}

void DocumentAdapter::link(NodeId source, NodeId target)
{
    const LinkResult result = m_doc->checkLink(source, target);
    if (result.linked())
        m_undo.push(new LinkCommand(*this, source, target, false));
    else if (!result.message().empty())
        m_doc->dialogs().error(result.message());
}

bool DocumentAdapter::unlink(NodeId parent, NodeId child)
{
    // A branch a node brings with it is part of the node, not a link to take away.
    if (!CanvasEdits::linkDeletable(*m_doc, parent))
        return false;
    m_undo.push(new LinkCommand(*this, parent, child, true));
    return true;
}

bool DocumentAdapter::deleteNodes(NodeId selected, const std::vector<NodeId> &multiSelection)
{
    if (!mayEdit(Msg::CantDeleteWhileSimulating))
        return false;
    auto command = std::make_unique<DeleteNodesCommand>(*this, selected, multiSelection);
    if (command->isEmpty())
        return false;
    m_undo.push(command.release());
    return true;
}

bool DocumentAdapter::cutNodes(NodeId selected, const std::vector<NodeId> &multiSelection)
{
    if (!mayEdit(Msg::CantDeleteWhileSimulating))
        return false;
    auto command = std::make_unique<DeleteNodesCommand>(*this, selected, multiSelection);
    if (command->isEmpty())
        return false;
    // One step named for what the user did.
    m_undo.beginMacro(qt(Ui::CutStep));
    m_undo.push(command.release());
    m_undo.endMacro();
    return true;
}

std::vector<NodeId> DocumentAdapter::paste(std::vector<ClipRecord> records, Cell at)
{
    if (records.empty())
        return {};
    auto *command = new PasteCommand(*this, std::move(records), at);
    m_undo.push(command);
    return command->pasted();
}

std::vector<NodeId> DocumentAdapter::undoDelete()
{
    if (m_doc->undoList().empty())
        return {};
    auto *command = new UndoDeleteCommand(*this);
    m_undo.push(command);
    for (std::string_view message : command->messages())
        m_doc->dialogs().inform(message);
    return command->restored();
}

bool DocumentAdapter::setProperty(NodeId node, const std::string &label, const std::string &text)
{
    UserDialogs &dialogs = m_doc->dialogs();
    if (const std::string_view refused = PropertyEdits::refusal(*m_doc, node, label, text);
        !refused.empty()) {
        dialogs.error(refused);
        return false;
    }
    auto command = std::make_unique<PropertyCommand>(*this, node, label, text);
    // Tried first: a change that cuts nodes off the flow asks before it is made.
    command->redo();
    command->undo();
    const auto [branches, nodes] = PropertyEdits::orphanedBy(*m_doc, command->removedBranches());
    if (branches > 0 && dialogs.ask(Msg::fillIn(Msg::BranchesWillBeRemoved,
                                                {std::to_string(branches), std::to_string(nodes)}),
                                    Question::YesNo) != Answer::Yes)
        return false;
    m_undo.push(command.release());
    return true;
}

void DocumentAdapter::setVariables(const QString &step, VariableList variables)
{
    m_undo.push(new VariablesCommand(*this, step, std::move(variables)));
}

void DocumentAdapter::setAttachedFiles(const QString &step, std::vector<std::string> files)
{
    if (files != m_doc->attachedFiles())
        m_undo.push(new AttachedFilesCommand(*this, step, std::move(files)));
}

void DocumentAdapter::dialplanSettingsChanged(const QString &step, DialplanSettings before,
                                              VariableList variablesBefore)
{
    m_undo.push(
        new DialplanSettingsCommand(*this, step, std::move(before), std::move(variablesBefore)));
}

} // namespace vocara
