#include "designer/dialogs/go_to_node_dialog.h"

#include "designer/designer_text.h"
#include "designer/qt_text.h"
#include "document/flow_find.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

namespace vocara {

namespace {

constexpr size_t Suggestions = 50;

} // namespace

GoToNodeDialog::GoToNodeDialog(const CVocaraDoc &doc, QWidget *parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_name(new QLineEdit(this))
    , m_names(new QStringListModel(this))
{
    setWindowTitle(qt(Ui::GoToTitle));
    auto *form = new QFormLayout;
    form->addRow(qt(Ui::GoToLabel), m_name);
    m_name->setMinimumWidth(300);
    auto *completer = new QCompleter(m_names, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The list is made for what is typed: show it as it is.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_name->setCompleter(completer);
    connect(m_name, &QLineEdit::textEdited, this, &GoToNodeDialog::complete);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void GoToNodeDialog::complete(const QString &typed)
{
    QStringList names;
    for (const std::string &name : namesLike(m_doc, utf8(typed), Suggestions))
        names.append(qt(name));
    m_names->setStringList(names);
}

QString GoToNodeDialog::chosenName() const
{
    return m_name->text();
}

} // namespace vocara
