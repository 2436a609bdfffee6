#pragma once

#include "document/flow_diff.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <thread>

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
// what the selected node was. Worked out again a moment after each edit, off the window's thread
// on a copy of the flow made in no time: the canvas never waits for it, however large the flow.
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
    // True while a comparison is being worked out; updated() says when it is shown.
    bool isWorking() const { return m_working; }
    // Works the comparison out again, aside, now (what the pause after an edit leads to); once
    // the one under way ends when there is one.
    void refresh();
    const FlowComparison &comparison() const { return m_comparison; }
    QListWidget *list() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    QSize sizeHint() const override { return {360, 240}; }

    // The list shows this many changes at most; the command line lists them all.
    static constexpr int MostLines = 2000;

signals:
    void started();
    void updated();

private:
    void finished(const std::shared_ptr<FlowComparison> &result, std::uint64_t run);
    void present(FlowComparison comparison);
    void activate(QListWidgetItem *item);
    void showSelectedNode();

    DocumentAdapter &m_adapter;
    CVocaraView &m_view;
    PropertiesBar *m_properties;
    std::shared_ptr<const CVocaraDoc> m_other;
    QString m_otherName;
    FlowComparison m_comparison;
    QTimer m_later;
    std::thread m_worker;
    std::uint64_t m_run = 0; // a newer comparison, or none any more, drops an older's result
    bool m_working = false;
    bool m_again = false; // the flow changed while the comparison was worked out
    QLabel *m_summary;
    QListWidget *m_list;
    QPushButton *m_close;
};

} // namespace vocara
