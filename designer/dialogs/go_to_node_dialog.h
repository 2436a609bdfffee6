#pragma once

#include <QDialog>

class QLineEdit;
class QStringListModel;

namespace vocara {

class CVocaraDoc;

// Go to Node: a node's name typed with completion from the flow's names (those starting with
// what is typed first), looked up as it is typed so that a large flow is never listed whole.
class GoToNodeDialog : public QDialog
{
    Q_OBJECT

public:
    GoToNodeDialog(const CVocaraDoc &doc, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QString chosenName() const;

private:
    void complete(const QString &typed);

    const CVocaraDoc &m_doc;
    QLineEdit *m_name;
    QStringListModel *m_names;
};

} // namespace vocara
