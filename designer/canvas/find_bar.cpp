#include "designer/canvas/find_bar.h"

#include "designer/canvas/vocara_view.h"
#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/qt_text.h"
#include "document/messages.h"
#include "document/vocara_doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace vocara {

FindBar::FindBar(DocumentAdapter &adapter, CVocaraView &view, QWidget *parent)
    : QWidget(parent)
    , m_adapter(adapter)
    , m_view(view)
    , m_text(new QLineEdit(this))
    , m_wholeWord(new QCheckBox(qt(Ui::FindWholeWord), this))
    , m_kind(new QComboBox(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    // A strip over the top of the canvas, as wide as the canvas.
    setAutoFillBackground(true);
    if (parent)
        parent->installEventFilter(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    m_text->setPlaceholderText(qt(Ui::FindPlaceholder));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(260);
    m_text->installEventFilter(this);
    auto button = [&](QStyle::StandardPixmap icon, std::string_view tip) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(qt(tip));
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *previous = button(QStyle::SP_ArrowUp, Ui::FindPrevious);
    QToolButton *next = button(QStyle::SP_ArrowDown, Ui::FindNext);
    QToolButton *shut = button(QStyle::SP_TitleBarCloseButton, Ui::FindClose);
    m_count->setMinimumWidth(
        m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000")));
    row->addWidget(m_text);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(m_count);
    row->addWidget(m_wholeWord);
    row->addWidget(m_kind);
    row->addStretch(1);
    row->addWidget(shut);
    fillKinds();

    m_typing.setSingleShot(true);
    m_typing.setInterval(150);
    connect(&m_typing, &QTimer::timeout, this, &FindBar::search);
    auto changed = [this] {
        m_stale = true;
        m_typing.start();
    };
    connect(m_text, &QLineEdit::textChanged, this, changed);
    connect(m_wholeWord, &QCheckBox::toggled, this, changed);
    connect(m_kind, &QComboBox::currentIndexChanged, this, changed);
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    connect(shut, &QToolButton::clicked, this, &FindBar::close);
    // What the flow holds changed: the next look searches again.
    for (auto signal : {&DocumentAdapter::nodeAdded, &DocumentAdapter::nodeRemoved,
                        &DocumentAdapter::nodeChanged, &DocumentAdapter::nodeMoved})
        connect(&adapter, signal, this, [this] { m_stale = true; });
    connect(&adapter, &DocumentAdapter::documentReset, this, [this] {
        m_stale = true;
        fillKinds();
    });
    connect(&adapter, &DocumentAdapter::modeChanged, this, &FindBar::fillKinds);
    showCount();
}

void FindBar::fillKinds()
{
    const QVariant chosen = m_kind->currentData();
    const QSignalBlocker quiet(m_kind);
    m_kind->clear();
    m_kind->addItem(qt(Ui::FindAnyKind));
    const KindCatalogue &catalogue = m_adapter.doc().catalogue();
    for (NodeKind kind = 0; kind <= Kind::BranchTo; ++kind) {
        if (const KindDescriptor *descriptor = catalogue.descriptor(kind))
            m_kind->addItem(qt(descriptor->displayName), kind);
    }
    const int again = m_kind->findData(chosen);
    m_kind->setCurrentIndex(again < 0 ? 0 : again);
}

void FindBar::placeOverParent()
{
    if (QWidget *over = parentWidget())
        setGeometry(0, 0,
                    over->width() - (m_view.verticalScrollBar()->isVisible()
                                         ? m_view.verticalScrollBar()->width()
                                         : 0),
                    sizeHint().height());
}

void FindBar::open()
{
    placeOverParent();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::close()
{
    hide();
    m_view.setFocus(Qt::OtherFocusReason);
}

const std::vector<NodeId> &FindBar::matches()
{
    if (m_stale)
        search();
    return m_matches;
}

void FindBar::search()
{
    m_typing.stop();
    FindQuery query;
    query.text = utf8(m_text->text());
    query.wholeWord = m_wholeWord->isChecked();
    if (m_kind->currentData().isValid())
        query.kind = static_cast<NodeKind>(m_kind->currentData().toInt());
    // A large flow is searched aside, with a busy bar if it takes a while.
    m_adapter.doc().runAside(CVocaraDoc::AsideWork::Finding,
                             [&] { m_matches = findNodes(m_adapter.doc(), query); });
    m_stale = false;
    // The walk goes on from the selected node when it is a match.
    const auto at = std::find(m_matches.begin(), m_matches.end(), m_view.selectedNode());
    m_current = at == m_matches.end() ? -1 : int(at - m_matches.begin());
    showCount();
}

void FindBar::step(int direction)
{
    matches();
    if (m_matches.empty()) {
        showCount();
        return;
    }
    const int count = int(m_matches.size());
    m_current = m_current < 0 ? (direction > 0 ? 0 : count - 1)
                              : ((m_current + direction) % count + count) % count;
    const NodeId id = m_matches[size_t(m_current)];
    m_view.selectNode(id);
    m_view.scrollNodeIntoView(id);
    // Not under the bar itself.
    if (const NodeData *node = m_adapter.doc().node(id)) {
        const Canvas::Rect box = Canvas::nodeBox(node->cell);
        const int hidden = height() - m_view.viewportPoint({box.left, box.top}).y();
        if (hidden > 0)
            m_view.verticalScrollBar()->setValue(m_view.verticalScrollBar()->value() - hidden - 4);
    }
    showCount();
}

QString FindBar::countText() const
{
    if (m_matches.empty())
        return m_text->text().isEmpty() ? QString() : qt(Ui::FindNoMatch);
    return qt(Msg::fillIn(Ui::FindCount,
                          {std::to_string(m_current + 1), std::to_string(m_matches.size())}));
}

void FindBar::showCount()
{
    m_count->setText(countText());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeOverParent();
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            step(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vocara
