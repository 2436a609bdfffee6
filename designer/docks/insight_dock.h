#pragma once

#include "document/node_data.h"

#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vocara {

class CVocaraView;
class DocumentAdapter;
class InsightRunner;

// The flow insight as a list: a group a kind of finding with its count, a line a finding with
// its severity's icon, the node's name and cell and what was found. Activating a line (a
// double-click, Enter) selects its node and brings it into view.
class InsightDock : public QWidget
{
    Q_OBJECT

public:
    InsightDock(InsightRunner &runner, DocumentAdapter &adapter, CVocaraView &view,
                QWidget *parent = nullptr);

    QSize sizeHint() const override { return {360, 240}; }
    QTreeWidget *tree() const { return m_tree; }
    QLabel *summary() const { return m_summary; }

    // A group shows this many lines at most: the dock stays quick on a flow with a million
    // findings (the command line lists them all).
    static constexpr int LinesPerGroup = 500;

private:
    void fill();
    void activate(QTreeWidgetItem *item);

    InsightRunner &m_runner;
    DocumentAdapter &m_adapter;
    CVocaraView &m_view;
    QLabel *m_summary;
    QTreeWidget *m_tree;
};

} // namespace vocara
