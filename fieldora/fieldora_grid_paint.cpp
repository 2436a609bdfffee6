#include "fieldora/fieldora_grid.h"
#include "fieldora/fieldora_grid_layout.h"

#include "fieldora/fieldora_editors.h"
#include "fieldora/fieldora_icons.h"
#include "fieldora/fieldora_value.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace fieldora {

using namespace grid;

// ---- drawing ----------------------------------------------------------------------------

void FieldoraGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRect area = rowRect(static_cast<int>(i));
        if (area.isEmpty() || !area.intersects(event->rect()))
            continue;
        const Row &row = rows_[i];
        painter.save();
        painter.setClipRect(area);
        if (row.isCategory())
            paintCategory(painter, row, area);
        else if (row.kind == RowKind::PushButton)
            paintPushButton(painter, row, area);
        else
            paintProperty(painter, row, area, static_cast<int>(i) == selected_);
        if (static_cast<int>(i) == selected_ && hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area.adjusted(1, row.isCategory() ? BandOffset + 1 : 1, -2, -2));
        }
        painter.restore();
    }
}

void FieldoraGrid::paintCategory(QPainter &painter, const Row &row, const QRect &area) const
{
    painter.fillRect(area, Qt::white);
    const QRect band = area.adjusted(0, BandOffset, 0, 0);
    painter.fillRect(band, CategoryBand);
    drawCategoryIcon(painter, QRect(band.left() + 2, band.top(), 18, band.height()));
    painter.setFont(boldFont_);
    painter.setPen(Qt::white);
    const QRect caption(band.left() + CaptionIndent + 2, band.top(),
                        band.width() - CaptionIndent - ExpandWidth - 4, band.height());
    painter.drawText(
        caption, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(boldFont_).elidedText(row.caption, Qt::ElideRight, caption.width()));
    drawExpandGlyph(painter,
                    QRect(band.right() - ExpandWidth + 1, band.top(), ExpandWidth, band.height()),
                    row.expanded);
}

void FieldoraGrid::paintPushButton(QPainter &painter, const Row &row, const QRect &area) const
{
    painter.fillRect(area, Qt::white);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = area.adjusted(2, 1, -2, -1);
    option.text = row.caption;
    option.fontMetrics = QFontMetrics(boldFont_);
    option.state = QStyle::State_Raised;
    if (row.enabled)
        option.state |= QStyle::State_Enabled;
    painter.setFont(boldFont_);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

void FieldoraGrid::paintProperty(QPainter &painter, const Row &row, const QRect &area,
                                 bool selected) const
{
    const int split = splitterX();
    painter.fillRect(area, selected ? palette().color(QPalette::Button) : QColor(Qt::white));
    painter.fillRect(QRect(area.left(), area.top(), CaptionIndent - 6, area.height()), Gutter);
    painter.setPen(GridLine);
    painter.drawLine(area.left(), area.bottom(), area.right(), area.bottom());
    painter.drawLine(split, area.top(), split, area.bottom());

    painter.setFont(rowFont_);
    const QFontMetrics metrics(rowFont_);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect caption(area.left() + CaptionIndent, area.top(), split - CaptionIndent - 4,
                        area.height() - 1);
    painter.drawText(caption, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(row.caption, Qt::ElideRight, caption.width()));

    const bool covered = selected && editor_;
    if (covered)
        return;
    const bool button = row.hasValueButton();
    QRect value(split + ValueIndent, area.top(), area.right() - split - ValueIndent - 2,
                area.height() - 1);
    if (button)
        value.setRight(value.right() - IconSize - 4);
    painter.setPen(row.enabled ? palette().color(QPalette::WindowText)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    const int middle = area.top() + (area.height() - 1) / 2;
    const QString text = displayText(row);

    switch (row.kind) {
    case RowKind::CheckBox: {
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = QRect(value.left(), middle - 6, 13, 13);
        box.state = (row.value.toBool() ? QStyle::State_On : QStyle::State_Off);
        if (row.enabled)
            box.state |= QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        value.setLeft(value.left() + 18);
        break;
    }
    case RowKind::Color: {
        const QRect swatch(value.left(), middle - 6, 20, 12);
        painter.fillRect(swatch, colorFromValue(row.value));
        painter.save();
        painter.setPen(Qt::black);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.restore();
        value.setLeft(value.left() + 26);
        break;
    }
    case RowKind::Picture:
        if (!row.picture.isNull()) {
            const QPixmap small = thumbnail(row.picture, area.height() - 6);
            painter.drawPixmap(value.left(), area.top() + (area.height() - small.height()) / 2,
                               small);
            value.setLeft(value.left() + small.width() + 6);
        }
        break;
    case RowKind::MultiLine:
        painter.drawText(value.adjusted(0, 3, 0, -3),
                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
        value = QRect();
        break;
    default:
        break;
    }
    if (!value.isNull())
        painter.drawText(value, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideRight, value.width()));
    if (button)
        valueIcon(row).paint(&painter, valueButtonRect(area), Qt::AlignCenter,
                             row.enabled ? QIcon::Normal : QIcon::Disabled);
}

} // namespace fieldora
