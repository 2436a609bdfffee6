#include "designer/simulator/debug_pane.h"

#include "designer/qt_text.h"
#include "designer/simulator_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vocara {

DebugPane::DebugPane(std::function<void(const std::string &, const std::string &)> post,
                     QWidget *parent)
    : QWidget(parent)
    , m_post(std::move(post))
    , m_continue(new QPushButton(qt(Ui::ContinueButton), this))
    , m_step(new QPushButton(qt(Ui::StepButton), this))
    , m_pause(new QPushButton(qt(Ui::PauseButton), this))
    , m_table(new QTableWidget(0, 2, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    m_continue->setToolTip(qt(Ui::ContinueTip));
    m_step->setToolTip(qt(Ui::StepTip));
    m_pause->setToolTip(qt(Ui::PauseTip));
    for (QPushButton *button : {m_continue, m_step, m_pause}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    m_table->setHorizontalHeaderLabels(
        {qt(Ui::CallVariableColumns[0]), qt(Ui::CallVariableColumns[1])});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(120);
    layout->addWidget(m_table, 1);
    connect(m_continue, &QPushButton::clicked, this, [this] { m_post("continue", {}); });
    connect(m_step, &QPushButton::clicked, this, [this] { m_post("step", {}); });
    connect(m_pause, &QPushButton::clicked, this, [this] { m_post("pause", {}); });
    // A value typed while the call is stopped is the call's from then on.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 1)
            return;
        const std::string name = utf8(m_table->item(item->row(), 0)->text());
        m_post("set", name + "=" + utf8(item->text()));
    });
    showRunning(false);
}

void DebugPane::showPaused(const Variables &variables)
{
    m_filling = true;
    m_table->setRowCount(int(variables.size()));
    for (size_t i = 0; i < variables.size(); ++i) {
        const auto &[name, value] = variables[i];
        auto *nameItem = new QTableWidgetItem(qt(name));
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        auto *valueItem = new QTableWidgetItem(qt(value));
        // What the last step changed stands out.
        const bool changed = !m_last.empty() && (i >= m_last.size() || m_last[i] != variables[i]);
        QFont font = valueItem->font();
        font.setBold(changed);
        valueItem->setFont(font);
        nameItem->setFont(font);
        m_table->setItem(int(i), 0, nameItem);
        m_table->setItem(int(i), 1, valueItem);
    }
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_filling = false;
    m_last = variables;
    m_continue->setEnabled(true);
    m_step->setEnabled(true);
    m_pause->setEnabled(false);
}

void DebugPane::showRunning(bool running)
{
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_continue->setEnabled(false);
    m_step->setEnabled(false);
    m_pause->setEnabled(running);
    if (!running)
        m_last.clear();
}

} // namespace vocara
