#pragma once

#include "document/flow_diff.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vocara {

class CVocaraDoc;
class CVocaraView;
class DocumentAdapter;
class PropertiesBar;

// The open flow compared with another version of it (another file, or one from git's history):
// the changes listed, a double-click or Enter selecting the node; the canvas frames the nodes
// added, changed and moved and draws the ones gone where they were; the properties bar says
// what the selected node was. Worked out again a moment after each edit.
class CompareDock : public QWidget
{
    Q_OBJECT

public:
    CompareDock(DocumentAdapter &adapter, CVocaraView &view, PropertiesBar *properties,
                QWidget *parent = nullptr);
    ~CompareDock() override;

    // Reads the other version (said through the flow's dialogs when it cannot be read).
    bool compareWith(const QString &path);
    // No comparison any more: the canvas and the properties bar as they were.
    void stop();
    bool comparing() const { return m_other != nullptr; }
    const FlowComparison &comparison() const { return m_comparison; }
    QListWidget *list() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    QSize sizeHint() const override { return {360, 240}; }

    // The list shows this many changes at most; the command line lists them all.
    static constexpr int MostLines = 2000;

signals:
    void started();

private:
    void refresh();
    void activate(QListWidgetItem *item);
    void showSelectedNode();

    DocumentAdapter &m_adapter;
    CVocaraView &m_view;
    PropertiesBar *m_properties;
    std::unique_ptr<CVocaraDoc> m_other;
    QString m_otherName;
    FlowComparison m_comparison;
    QTimer m_later;
    QLabel *m_summary;
    QListWidget *m_list;
    QPushButton *m_close;
};

} // namespace vocara
