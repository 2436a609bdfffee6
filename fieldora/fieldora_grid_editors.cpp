#include "fieldora/fieldora_grid.h"
#include "fieldora/fieldora_grid_layout.h"

#include "fieldora/fieldora_editors.h"
#include "fieldora/fieldora_icons.h"
#include "fieldora/fieldora_text.h"
#include "fieldora/fieldora_value.h"
#include "fieldora/function_editor.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace fieldora {

using namespace grid;

// ---- selection and editors ---------------------------------------------------------------

void FieldoraGrid::ensureRowVisible(int index)
{
    if (index < 0 || tops_[index] < 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = tops_[index];
    const int bottom = top + heights_[index];
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void FieldoraGrid::selectRow(int index, bool focusEditor)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        return;
    if (index == selected_) {
        if (focusEditor && editor_)
            editor_->focusTarget()->setFocus(Qt::MouseFocusReason);
        return;
    }
    const quint64 serial = rows_[index].serial;
    commitEditor();
    index = indexOfSerial(serial);
    if (index < 0 || !rows_[index].visible)
        return;
    dropEditor();
    selected_ = index;
    emit descriptionChanged(QString(), QString());
    ensureRowVisible(index);
    placeEditor();
    viewport()->update();
    if (selected_ >= 0) {
        const Row &row = rows_[selected_];
        emit descriptionChanged(row.isCategory() ? QString() : row.caption, row.description);
    }
    if (focusEditor && editor_)
        editor_->focusTarget()->setFocus(Qt::MouseFocusReason);
}

void FieldoraGrid::placeEditor()
{
    if (selected_ < 0)
        return;
    const Row &row = rows_[selected_];
    if (!editor_) {
        editor_ = createEditor(row, viewport());
        if (!editor_)
            return;
        connect(editor_, &InPlaceEditor::commitRequested, this, &FieldoraGrid::commitEditor);
        connect(editor_, &InPlaceEditor::cancelRequested, this, &FieldoraGrid::cancelEditor);
        connect(editor_, &InPlaceEditor::buttonPressed, this, [this] { clickButton(selected_); });
        connect(editor_, &InPlaceEditor::moveRequested, this, [this](int step) {
            commitEditor();
            moveSelection(step);
        });
    }
    const QRect area = rowRect(selected_);
    if (area.isEmpty()) {
        editor_->hide();
        return;
    }
    if (row.kind == RowKind::PushButton)
        editor_->setGeometry(area.adjusted(2, 1, -2, -1));
    else
        editor_->setGeometry(QRect(QPoint(splitterX() + 1, area.top()),
                                   QPoint(area.right() - 1, area.bottom() - 1)));
    editor_->show();
}

void FieldoraGrid::dropEditor()
{
    if (!editor_)
        return;
    InPlaceEditor *editor = editor_;
    editor_ = nullptr;
    editor->disconnect(this);
    if (editor->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
}

void FieldoraGrid::commitEditor()
{
    if (!editor_ || selected_ < 0 || committing_)
        return;
    const QScopedValueRollback guard(committing_, true);
    const auto edit = editor_->takeEdit();
    if (!edit)
        return;
    const int index = selected_;
    const auto converted = convertForRow(rows_[index], *edit);
    if (!converted) { // a number that does not parse: the previous value stays
        editor_->showValue(rows_[index]);
        return;
    }
    applyUserValue(index, *converted);
}

void FieldoraGrid::cancelEditor()
{
    if (editor_ && selected_ >= 0)
        editor_->showValue(rows_[selected_]);
    setFocus(Qt::OtherFocusReason);
}

void FieldoraGrid::applyUserValue(int index, const QVariant &converted)
{
    Row &row = rows_[index];
    const bool changed = storeValue(row, converted);
    if (changed && row.type == ValueType::Picture &&
        converted.metaType().id() == QMetaType::QString)
        loadPicture(index);
    if (editor_ && selected_ == index)
        editor_->showValue(row);
    relayout();
    if (!changed)
        return;
    const QString name = row.caption;
    const QVariant value = hostValue(row);
    emit propertyChanged(name, value);
}

void FieldoraGrid::clickButton(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        return;
    commitEditor();
    const quint64 serial = rows_[index].serial;
    FieldoraValue holder;
    emit buttonClicked(rows_[index].caption, rows_[index].buttonType, &holder);
    index = indexOfSerial(serial);
    if (index < 0)
        return; // the host emptied the grid meanwhile
    std::optional<QVariant> result;
    if (holder.value().isValid())
        result = holder.value();
    else
        result = runBuiltInAction(index);
    index = indexOfSerial(serial);
    if (index < 0)
        return;
    if (result)
        if (const auto converted = convertForRow(rows_[index], *result))
            applyUserValue(index, *converted);
    index = indexOfSerial(serial);
    if (index < 0 || !rows_[index].visible)
        return;
    // Selected again, with an editor that shows the new value (and an open button the new icon).
    if (selected_ == index)
        dropEditor();
    selected_ = -1;
    selectRow(index, false);
}

std::optional<QVariant> FieldoraGrid::runBuiltInAction(int index)
{
    const Row &row = rows_[index];
    const QString value = row.value.toString();
    switch (row.buttonType) {
    case button::Open:
        if (!row.enabled) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(value));
            return std::nullopt;
        } else {
            const QFileInfo current(value);
            const QString path = QFileDialog::getOpenFileName(
                this, QString(), current.exists() ? current.absoluteFilePath() : QString());
            if (path.isEmpty())
                return std::nullopt;
            return QVariant(path);
        }
    case button::Link:
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(text::LinkPrefix) + value));
        return std::nullopt;
    case button::Mail:
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(text::MailPrefix) + value));
        return std::nullopt;
    default:
        break;
    }
    if (!row.enabled)
        return std::nullopt;
    switch (row.buttonType) {
    case button::Color: {
        const QColor chosen = QColorDialog::getColor(colorFromValue(row.value), this);
        if (!chosen.isValid())
            return std::nullopt;
        return QVariant(colorToValue(chosen));
    }
    case button::Function: {
        FunctionEditor dialog(value, editBoxCaptions(), this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return QVariant(dialog.formula());
    }
    case button::Picture: {
        const QFileInfo current(value);
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), current.exists() ? current.absoluteFilePath() : QString(),
            fileDialogFilter(text::PictureFilter));
        if (path.isEmpty())
            return std::nullopt;
        return QVariant(path);
    }
    default:
        return std::nullopt;
    }
}

// ---- pictures ---------------------------------------------------------------------------

void FieldoraGrid::loadPicture(int index)
{
    Row &row = rows_[index];
    const QString source = row.value.toString();
    row.picture = QPixmap();
    if (source.isEmpty())
        return;
    if (!isWebAddress(source)) {
        row.picture.load(source);
        return;
    }
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(
        QUrl(QString(source).replace(QLatin1Char(' '), QLatin1String("%20")), QUrl::TolerantMode));
    request.setRawHeader("Accept", "*/*");
    request.setTransferTimeout(PictureFetchMilliseconds);
    QNetworkReply *reply = network_->get(request);
    // A picture that says or turns out to be larger than the limit is given up at once.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > PictureByteLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > PictureByteLimit)
            reply->abort();
    });
    const quint64 serial = row.serial;
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial, source] {
        reply->deleteLater();
        const int at = indexOfSerial(serial);
        if (at < 0 || rows_[at].value.toString() != source)
            return; // the row went, or shows another picture now
        QPixmap picture;
        if (reply->error() == QNetworkReply::NoError) {
            const QByteArray bytes = reply->read(PictureByteLimit + 1);
            if (bytes.size() <= PictureByteLimit)
                picture.loadFromData(bytes);
        }
        rows_[at].picture = picture;
        relayout();
        emit pictureLoaded(rows_[at].caption);
    });
}

} // namespace fieldora
