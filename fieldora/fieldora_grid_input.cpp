#include "fieldora/fieldora_grid.h"
#include "fieldora/fieldora_grid_layout.h"

#include "fieldora/fieldora_editors.h"
#include "fieldora/fieldora_value.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace fieldora {

using namespace grid;

// ---- mouse and keyboard -----------------------------------------------------------------

FieldoraGrid::Hit FieldoraGrid::hitTest(const QPoint &point) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRect area = rowRect(static_cast<int>(i));
        if (area.isEmpty() || !area.contains(point))
            continue;
        const Row &row = rows_[i];
        const int index = static_cast<int>(i);
        if (row.isCategory()) {
            const QRect glyph =
                QRect(area.right() - ExpandWidth + 1, area.top(), ExpandWidth, area.height())
                    .adjusted(2, 2, -2, -2);
            return {index, glyph.contains(point) ? Part::Expand : Part::Caption};
        }
        if (row.kind == RowKind::PushButton)
            return {index, Part::Button};
        if (std::abs(point.x() - splitterX()) <= SplitterReach)
            return {index, Part::Splitter};
        if (row.hasValueButton() && valueButtonRect(area).adjusted(-2, -2, 2, 2).contains(point))
            return {index, Part::Button};
        return {index, point.x() < splitterX() ? Part::Caption : Part::Value};
    }
    return {};
}

void FieldoraGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    commitEditor(); // before anything moves; a host may change the rows meanwhile
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.row < 0)
        return;
    setFocus(Qt::MouseFocusReason); // a value click passes it on to the row's editor
    switch (hit.part) {
    case Part::Splitter:
        dragging_ = viewport()->width() > 0;
        break;
    case Part::Expand:
        toggleCategory(hit.row);
        break;
    case Part::Button:
        selectRow(hit.row, false);
        // A disabled push-button row is only shown; other buttons of read-only rows still
        // open, browse or mail their value.
        if (selected_ == hit.row &&
            (rows_[hit.row].enabled || rows_[hit.row].kind != RowKind::PushButton))
            clickButton(hit.row);
        break;
    case Part::Value:
        selectRow(hit.row, true);
        if (selected_ == hit.row && editor_ && rows_[hit.row].kind == RowKind::CheckBox) {
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            editor_->startTyping(&space);
        }
        break;
    default:
        selectRow(hit.row, false);
        break;
    }
}

void FieldoraGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (dragging_) {
        const int width = viewport()->width();
        if (width <= 0)
            return;
        const int percent = 100 * point.x() / width + 1;
        if (percent >= MinimumSplitter && percent <= MaximumSplitter && percent != splitter_) {
            splitter_ = percent;
            relayout();
        }
        return;
    }
    switch (hitTest(point).part) {
    case Part::Splitter:
        viewport()->setCursor(Qt::SplitHCursor);
        break;
    case Part::Button:
        viewport()->setCursor(Qt::PointingHandCursor);
        break;
    default:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    }
}

void FieldoraGrid::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void FieldoraGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.row >= 0 && rows_[hit.row].isCategory())
        toggleCategory(hit.row);
    else
        mousePressEvent(event);
}

void FieldoraGrid::moveSelection(int step)
{
    const bool intoEditor = editor_ && editor_->focusTarget()->hasFocus();
    const int count = static_cast<int>(rows_.size());
    int index = selected_;
    int pages = std::abs(step);
    const int direction = step < 0 ? -1 : 1;
    int target = -1;
    while (pages-- > 0) {
        int next = index + direction;
        if (index < 0)
            next = direction > 0 ? 0 : count - 1;
        while (next >= 0 && next < count && !rows_[next].visible)
            next += direction;
        if (next < 0 || next >= count)
            break;
        index = target = next;
    }
    if (target < 0)
        return;
    selectRow(target, intoEditor);
    if (!intoEditor || !editor_)
        setFocus(Qt::OtherFocusReason);
}

void FieldoraGrid::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max(1, viewport()->height() / baseHeight());
    const bool category = selected_ >= 0 && rows_[selected_].isCategory();
    switch (event->key()) {
    case Qt::Key_Up:
        moveSelection(-1);
        return;
    case Qt::Key_Down:
        moveSelection(1);
        return;
    case Qt::Key_PageUp:
        moveSelection(-page);
        return;
    case Qt::Key_PageDown:
        moveSelection(page);
        return;
    case Qt::Key_Home:
        selected_ >= 0 ? moveSelection(-static_cast<int>(rows_.size())) : moveSelection(1);
        return;
    case Qt::Key_End:
        moveSelection(static_cast<int>(rows_.size()));
        return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (category && rows_[selected_].expanded)
            toggleCategory(selected_);
        return;
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (category && !rows_[selected_].expanded)
            toggleCategory(selected_);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (category)
            toggleCategory(selected_);
        else if (selected_ >= 0 && rows_[selected_].kind == RowKind::PushButton)
            clickButton(selected_);
        else if (editor_)
            editor_->focusTarget()->setFocus(Qt::OtherFocusReason);
        return;
    default:
        break;
    }
    if (selected_ >= 0 && rows_[selected_].kind == RowKind::PushButton &&
        event->key() == Qt::Key_Space) {
        clickButton(selected_);
        return;
    }
    if (editor_ && editor_->startTyping(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

bool FieldoraGrid::focusNextPrevChild(bool next)
{
    const bool inEditor = editor_ && editor_->focusTarget()->hasFocus();
    if (next && editor_ && !inEditor) {
        editor_->focusTarget()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!next && inEditor) {
        setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void FieldoraGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void FieldoraGrid::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

bool FieldoraGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitTest(help->pos());
        if (hit.row >= 0 && !rows_[hit.row].isCategory()) {
            const Row &row = rows_[hit.row];
            const QString text = hit.part == Part::Caption ? row.caption : displayText(row);
            const int room = hit.part == Part::Caption ? splitterX() - CaptionIndent - 4
                                                       : viewport()->width() - splitterX() - 30;
            if (row.kind == RowKind::MultiLine ||
                QFontMetrics(rowFont_).horizontalAdvance(text) > room)
                QToolTip::showText(help->globalPos(), text, viewport(), rowRect(hit.row));
            else
                QToolTip::hideText();
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace fieldora
