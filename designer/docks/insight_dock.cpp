#include "designer/docks/insight_dock.h"

#include "designer/canvas/vocara_view.h"
#include "designer/designer_text.h"
#include "designer/docks/insight_runner.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "document/flow_insight.h"
#include "document/messages.h"
#include "document/vocara_doc.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace vocara {

namespace {

constexpr int NodeRole = Qt::UserRole + 1;

QIcon severityIcon(const QStyle *style, Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case Severity::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case Severity::Note:
        break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

} // namespace

InsightDock::InsightDock(InsightRunner &runner, DocumentAdapter &adapter, CVocaraView &view,
                         QWidget *parent)
    : QWidget(parent)
    , m_runner(runner)
    , m_adapter(adapter)
    , m_view(view)
    , m_summary(new QLabel(this))
    , m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_summary->setWordWrap(true);
    m_summary->setObjectName(QStringLiteral("InsightSummary"));
    m_summary->setText(qt(Ui::InsightWorking));
    layout->addWidget(m_summary);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setTextElideMode(Qt::ElideRight);
    m_tree->header()->setStretchLastSection(true);
    layout->addWidget(m_tree, 1);
    connect(&runner, &InsightRunner::started, this, [this] {
        if (m_tree->topLevelItemCount() == 0)
            m_summary->setText(qt(Ui::InsightWorking));
    });
    connect(&runner, &InsightRunner::updated, this, &InsightDock::fill);
    // Enter and a double-click both activate a line.
    connect(m_tree, &QTreeWidget::itemActivated, this, &InsightDock::activate);
    fill();
}

void InsightDock::fill()
{
    const FlowInsight &insight = m_runner.insight();
    if (m_runner.isRunning() && insight.findings.empty() && insight.prompts.empty()) {
        m_tree->clear(); // another flow: its findings are on their way
        m_summary->setText(qt(Ui::InsightWorking));
        return;
    }
    // The groups that were open stay open.
    std::array<bool, size_t(FindingKind::Count)> open{};
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *group = m_tree->topLevelItem(i);
        open[size_t(group->data(0, NodeRole).toInt())] = group->isExpanded();
    }
    m_tree->clear();
    const CVocaraDoc &doc = m_adapter.doc();
    std::array<size_t, size_t(FindingKind::Count)> counts{};
    for (const Finding &f : insight.findings)
        ++counts[size_t(f.kind)];
    std::array<QTreeWidgetItem *, size_t(FindingKind::Count)> groups{};
    QList<QTreeWidgetItem *> lines;
    for (const Finding &f : insight.findings) {
        const size_t k = size_t(f.kind);
        if (!groups[k]) {
            groups[k] = new QTreeWidgetItem({qt(Msg::fillIn(
                Ui::InsightGroup, {findingKindTitle(f.kind), std::to_string(counts[k])}))});
            groups[k]->setData(0, NodeRole, int(k));
            groups[k]->setIcon(0, severityIcon(style(), f.severity));
            m_tree->addTopLevelItem(groups[k]);
        }
        const int shown = groups[k]->childCount();
        if (shown > LinesPerGroup)
            continue;
        if (shown == LinesPerGroup) {
            groups[k]->addChild(new QTreeWidgetItem({qt(Msg::fillIn(
                Ui::InsightMore, {std::to_string(counts[k] - size_t(LinesPerGroup))}))}));
            continue;
        }
        QString text = qt(f.text);
        if (const NodeData *node = doc.node(f.node))
            text = QStringLiteral("%1 (%2,%3): %4")
                       .arg(qt(node->name))
                       .arg(f.cell.row)
                       .arg(f.cell.column)
                       .arg(text);
        auto *line = new QTreeWidgetItem({text});
        line->setIcon(0, severityIcon(style(), f.severity));
        line->setToolTip(0, text);
        line->setData(0, NodeRole, QVariant::fromValue<qulonglong>(f.node));
        groups[k]->addChild(line);
    }
    // The gravest kinds first: errors, then warnings, then notes, each in the kinds' order.
    std::array<Severity, size_t(FindingKind::Count)> gravest{};
    gravest.fill(Severity::Note);
    for (const Finding &f : insight.findings)
        gravest[size_t(f.kind)] = std::min(gravest[size_t(f.kind)], f.severity);
    std::vector<size_t> order;
    for (size_t k = 0; k < groups.size(); ++k)
        if (groups[k])
            order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return gravest[a] < gravest[b]; });
    for (size_t k : order) {
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(groups[k]));
        m_tree->addTopLevelItem(groups[k]);
        groups[k]->setIcon(0, severityIcon(style(), gravest[k]));
        groups[k]->setExpanded(open[k] || order.size() == 1);
    }
    QString summary =
        insight.findings.empty()
            ? qt(Ui::InsightClean)
            : qt(Msg::fillIn(Ui::InsightSummary, {std::to_string(insight.count(Severity::Error)),
                                                  std::to_string(insight.count(Severity::Warning)),
                                                  std::to_string(insight.count(Severity::Note))}));
    const auto played = std::count_if(insight.prompts.begin(), insight.prompts.end(),
                                      [](const PromptFile &p) { return !p.spoken; });
    if (played > 0) {
        summary += QStringLiteral("\n") +
                   qt(Msg::fillIn(Ui::InsightPrompts,
                                  {std::to_string(played),
                                   QString::number(insight.promptSeconds, 'f', 1).toStdString()}));
    }
    m_summary->setText(summary);
}

void InsightDock::activate(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;
    const NodeId id = item->data(0, NodeRole).toULongLong();
    if (!m_adapter.doc().node(id))
        return;
    m_view.selectNode(id);
    m_view.scrollNodeIntoView(id);
}

} // namespace vocara
