#include "fieldora/fieldora_grid.h"
#include "fieldora/fieldora_grid_layout.h"

#include "fieldora/fieldora_editors.h"
#include "fieldora/fieldora_icons.h"
#include "fieldora/fieldora_value.h"

#include <QScrollBar>

#include <algorithm>

namespace fieldora {

using namespace grid;

FieldoraGrid::FieldoraGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("fieldoraGrid"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette colors = viewport()->palette();
    colors.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(colors);
    viewport()->setBackgroundRole(QPalette::Base);

    // Tahoma where it is installed, else the nearest sans-serif face.
    rowFont_.setFamilies({QStringLiteral("Tahoma")});
    rowFont_.setStyleHint(QFont::SansSerif);
    rowFont_.setPixelSize(13);
    boldFont_ = rowFont_;
    boldFont_.setWeight(QFont::Bold);
    setFont(rowFont_);
}

FieldoraGrid::~FieldoraGrid() = default;

int FieldoraGrid::baseHeight() const
{
    return std::max(20, QFontMetrics(rowFont_).height() + 6);
}

int FieldoraGrid::rowHeight(const Row &row) const
{
    const int base = baseHeight();
    switch (row.kind) {
    case RowKind::Category:
        return base + BandOffset;
    case RowKind::Picture:
        return row.picture.isNull() ? base : std::max(base, PictureRowHeight);
    case RowKind::MultiLine: {
        const QFontMetrics metrics(rowFont_);
        const int width = std::max(40, viewport()->width() - splitterX() - 2 * ValueIndent);
        const int needed =
            metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, displayText(row))
                .height();
        const int line = metrics.lineSpacing();
        return std::clamp(needed, 2 * line, 8 * line) + 10;
    }
    default:
        return base;
    }
}

void FieldoraGrid::relayout()
{
    tops_.assign(rows_.size(), -1);
    heights_.assign(rows_.size(), 0);
    int y = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].visible)
            continue;
        tops_[i] = y;
        heights_[i] = rowHeight(rows_[i]);
        y += heights_[i];
    }
    contentHeight_ = y;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(baseHeight());
    placeEditor();
    viewport()->update();
}

int FieldoraGrid::splitterX() const
{
    return viewport()->width() * splitter_ / 100;
}

void FieldoraGrid::setSplitterPercent(int percent)
{
    if (percent < MinimumSplitter || percent > MaximumSplitter)
        return;
    splitter_ = percent;
    relayout();
}

QRect FieldoraGrid::rowRect(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= tops_.size() || tops_[index] < 0)
        return {};
    return QRect(0, tops_[index] - verticalScrollBar()->value(), viewport()->width(),
                 heights_[index]);
}

QRect FieldoraGrid::valueButtonRect(const QRect &area) const
{
    return QRect(area.right() - IconSize - 2, area.top() + (area.height() - IconSize) / 2, IconSize,
                 IconSize);
}

int FieldoraGrid::rowIndex(const QString &caption) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].isCategory() && rows_[i].caption == caption)
            return static_cast<int>(i);
    return -1;
}

int FieldoraGrid::indexOfSerial(quint64 serial) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].serial == serial)
            return static_cast<int>(i);
    return -1;
}

QVariant FieldoraGrid::hostValue(const Row &row) const
{
    if (row.type == ValueType::Picture && row.value.toString().isEmpty() && !row.picture.isNull())
        return QVariant(row.picture);
    return row.value;
}

QStringList FieldoraGrid::editBoxCaptions() const
{
    QStringList captions;
    for (const Row &row : rows_)
        if (row.kind == RowKind::EditBox || row.kind == RowKind::MultiLine)
            captions.append(row.caption);
    return captions;
}

QIcon FieldoraGrid::valueIcon(const Row &row) const
{
    // Only an open button's icon depends on the value (the icon of the file it names).
    const QString value = row.buttonType == button::Open ? row.value.toString() : QString();
    const QString key = QString::number(row.buttonType) + QLatin1Char('|') + value;
    auto found = icons_.constFind(key);
    if (found == icons_.constEnd())
        found = icons_.insert(key, buttonIcon(row.buttonType, value));
    return *found;
}

// ---- rows -------------------------------------------------------------------------------

void FieldoraGrid::clear()
{
    dropEditor();
    rows_.clear();
    icons_.clear();
    selected_ = -1;
    relayout();
    emit descriptionChanged(QString(), QString());
}

void FieldoraGrid::addProperty(const QString &category, const QString &caption,
                               const QVariant &value, const QString &description, short buttonType,
                               bool enabled)
{
    auto isCategory = [&category](const Row &row) {
        return row.isCategory() && row.caption == category;
    };
    auto header = std::find_if(rows_.begin(), rows_.end(), isCategory);
    if (header == rows_.end()) {
        rows_.push_back(makeCategoryRow(category));
        rows_.back().serial = nextSerial_++;
        header = rows_.end() - 1;
    }
    const bool shown = header->expanded;
    const auto end =
        std::find_if(header + 1, rows_.end(), [](const Row &row) { return row.isCategory(); });
    const int at = static_cast<int>(end - rows_.begin());

    Row row = makePropertyRow(caption, value, description, buttonType, enabled);
    row.serial = nextSerial_++;
    row.visible = shown;
    rows_.insert(rows_.begin() + at, std::move(row));
    if (selected_ >= at)
        ++selected_;
    if (rows_[at].type == ValueType::Picture && !rows_[at].value.toString().isEmpty())
        loadPicture(at);
    relayout();
}

FieldoraGrid::SetResult FieldoraGrid::setValue(const QString &caption, const QVariant &value)
{
    const int index = rowIndex(caption);
    if (index < 0)
        return SetResult::NoSuchRow;
    Row &row = rows_[index];
    const auto converted = convertForRow(row, value);
    if (!converted)
        return SetResult::WrongType;
    storeValue(row, *converted);
    if (row.type == ValueType::Picture && converted->metaType().id() == QMetaType::QString)
        loadPicture(index);
    if (editor_ && selected_ == index)
        editor_->showValue(row);
    relayout();
    return SetResult::Done;
}

void FieldoraGrid::setCategoryExpanded(int index, bool expanded)
{
    rows_[index].expanded = expanded;
    for (std::size_t i = index + 1; i < rows_.size() && !rows_[i].isCategory(); ++i)
        rows_[i].visible = expanded;
}

void FieldoraGrid::dropHiddenSelection()
{
    if (selected_ >= 0 && !rows_[selected_].visible) {
        dropEditor();
        selected_ = -1;
        emit descriptionChanged(QString(), QString());
    }
}

void FieldoraGrid::toggleCategory(int index)
{
    commitEditor();
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size() || !rows_[index].isCategory())
        return;
    setCategoryExpanded(index, !rows_[index].expanded);
    dropHiddenSelection();
    relayout();
}

void FieldoraGrid::closeAll()
{
    commitEditor();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].isCategory())
            setCategoryExpanded(static_cast<int>(i), !rows_[i].expanded);
    dropHiddenSelection();
    relayout();
}

} // namespace fieldora
