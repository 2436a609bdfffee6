#include "designer/docks/compare_dock.h"

#include "designer/canvas/canvas_painter.h"
#include "designer/canvas/vocara_view.h"
#include "designer/designer_text.h"
#include "designer/docks/properties_bar.h"
#include "designer/document_adapter.h"
#include "designer/flow_loader.h"
#include "designer/qt_text.h"
#include "document/flow_storage.h"
#include "document/messages.h"
#include "document/vocara_doc.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vocara {

namespace {

// Where a removed node was, for the list's entries of nodes gone.
constexpr int CellRole = Qt::UserRole + 1;

} // namespace

CompareDock::CompareDock(DocumentAdapter &adapter, CVocaraView &view, PropertiesBar *properties,
                         QWidget *parent)
    : QWidget(parent)
    , m_adapter(adapter)
    , m_view(view)
    , m_properties(properties)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_summary = new QLabel(qt(Ui::NoComparison), this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    // What the canvas's frames mean, in their colours.
    auto *legend = new QLabel(this);
    QString text;
    const std::pair<QRgb, std::string_view> keys[] = {{ChangeColors::Added, Ui::ChangeAdded},
                                                      {ChangeColors::Changed, Ui::ChangeChanged},
                                                      {ChangeColors::Moved, Ui::ChangeMoved},
                                                      {ChangeColors::Removed, Ui::ChangeRemoved}};
    for (const auto &[color, word] : keys)
        text += QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2&nbsp;&nbsp; ")
                    .arg(QColor(color).name(), qt(word).toHtmlEscaped());
    legend->setText(text);
    layout->addWidget(legend);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    m_close = new QPushButton(qt(Ui::CloseComparison), this);
    m_close->setEnabled(false);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QPushButton::clicked, this, &CompareDock::stop);
    connect(m_list, &QListWidget::itemActivated, this, &CompareDock::activate);

    // Again a moment after the last edit, as the flow insight is.
    m_later.setSingleShot(true);
    m_later.setInterval(400);
    connect(&m_later, &QTimer::timeout, this, &CompareDock::refresh);
    auto soon = [this] {
        if (comparing())
            m_later.start();
    };
    connect(&adapter, &DocumentAdapter::nodeAdded, this, soon);
    connect(&adapter, &DocumentAdapter::nodeRemoved, this, soon);
    connect(&adapter, &DocumentAdapter::nodeMoved, this, soon);
    connect(&adapter, &DocumentAdapter::nodeChanged, this, soon);
    connect(&adapter, &DocumentAdapter::linkAdded, this, soon);
    connect(&adapter, &DocumentAdapter::linkRemoved, this, soon);
    connect(&adapter, &DocumentAdapter::variablesChanged, this, soon);
    connect(&adapter, &DocumentAdapter::documentReset, this, soon);
    connect(&adapter, &DocumentAdapter::selectionChanged, this, &CompareDock::showSelectedNode);
}

CompareDock::~CompareDock()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool CompareDock::compareWith(const QString &path)
{
    UserDialogs &dialogs = m_adapter.doc().dialogs();
    auto other = std::make_unique<CVocaraDoc>(dialogs);
    other->storage().useFoldersOf(m_adapter.doc().storage());
    if (!openOffThread(*other, dialogs, utf8(path), window()))
        return false;
    m_other = std::move(other);
    m_otherName = QFileInfo(path).fileName();
    ++m_run;
    m_comparison = {};
    m_view.setComparison(nullptr);
    m_list->clear();
    m_summary->setText(qt(Msg::fillIn(Ui::ComparingWith, {utf8(m_otherName)})));
    m_close->setEnabled(true);
    refresh();
    emit started();
    return true;
}

void CompareDock::stop()
{
    m_later.stop();
    ++m_run; // what is being worked out is no one's now
    m_again = false;
    m_other.reset();
    m_comparison = {};
    m_view.setComparison(nullptr);
    m_list->clear();
    m_summary->setText(qt(Ui::NoComparison));
    m_close->setEnabled(false);
    showSelectedNode();
}

void CompareDock::refresh()
{
    if (!m_other)
        return;
    if (m_working) {
        m_again = true;
        return;
    }
    if (m_worker.joinable())
        m_worker.join(); // it has handed its result over: at its end already
    std::shared_ptr<const CVocaraDoc> now = m_adapter.doc().frozenCopy();
    m_working = true;
    m_again = false;
    m_worker = std::thread([this, older = m_other, now = std::move(now), run = m_run] {
        // The other version is the older one: what the open flow added, the other had not.
        auto result = std::make_shared<FlowComparison>(compareForCanvas(*older, *now));
        // Handed to the window's thread; dropped if the dock is gone by then.
        QMetaObject::invokeMethod(
            this, [this, result, run] { finished(result, run); }, Qt::QueuedConnection);
    });
}

void CompareDock::finished(const std::shared_ptr<FlowComparison> &result, std::uint64_t run)
{
    m_working = false;
    if (m_again) {
        refresh(); // the flow changed meanwhile: this result is already old
        return;
    }
    if (run != m_run || !m_other)
        return; // closed, or another version compared since
    present(std::move(*result));
    emit updated();
}

void CompareDock::present(FlowComparison comparison)
{
    m_comparison = std::move(comparison);
    m_view.setComparison(&m_comparison);
    m_list->clear();
    const std::vector<FlowChange> &changes = m_comparison.changes;
    for (size_t i = 0; i < changes.size() && i < size_t(MostLines); ++i) {
        auto *item = new QListWidgetItem(qt(describeChange(changes[i])), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(changes[i].after));
        if (changes[i].kind == ChangeKind::NodeRemoved)
            item->setData(CellRole, QPoint(changes[i].from.column, changes[i].from.row));
    }
    m_summary->setText(changes.empty()
                           ? qt(Msg::fillIn(Ui::ComparedSame, {utf8(m_otherName)}))
                           : qt(Msg::fillIn(Ui::ComparedWith,
                                            {utf8(m_otherName), std::to_string(changes.size())})));
    showSelectedNode();
}

void CompareDock::activate(QListWidgetItem *item)
{
    const NodeId id = item->data(Qt::UserRole).toULongLong();
    if (id != NoNode && m_adapter.doc().exists(id)) {
        m_view.selectNode(id);
        m_view.scrollNodeIntoView(id);
        return;
    }
    // A node gone: the canvas goes to where it was.
    const QVariant cell = item->data(CellRole);
    if (cell.isValid()) {
        const QPoint at = cell.toPoint();
        m_view.centerOn((at.x() + 0.5) * CellSize, (at.y() + 0.5) * CellSize);
    }
}

void CompareDock::showSelectedNode()
{
    if (!m_properties)
        return;
    const NodeId id = m_adapter.selection().node;
    QStringList lines;
    if (comparing()) {
        for (const std::string &line : m_comparison.linesOf(id))
            lines << qt(line);
    }
    m_properties->setChangeNote(lines.isEmpty() ? QString()
                                                : qt(Ui::ChangedSince) + QLatin1Char('\n') +
                                                      lines.join(QLatin1Char('\n')));
}

} // namespace vocara
