#include "designer/dialogs/qt_user_dialogs.h"

#include "designer/designer_text.h"
#include "designer/qt_text.h"
#include "designer/simulator_text.h"

#include <QMessageBox>
#include <QPushButton>

namespace vocara {

void QtUserDialogs::inform(std::string_view text)
{
    QMessageBox::information(m_parent, qt(Ui::AppName), qt(text));
}

void QtUserDialogs::warn(std::string_view text)
{
    QMessageBox::warning(m_parent, qt(Ui::AppName), qt(text));
}

void QtUserDialogs::error(std::string_view text)
{
    QMessageBox::critical(m_parent, qt(Ui::AppName), qt(text));
}

void QtUserDialogs::errorWithDetail(std::string_view text, std::string_view detail)
{
    QMessageBox box(QMessageBox::Critical, qt(Ui::AppName), qt(text), QMessageBox::Ok, m_parent);
    box.setInformativeText(qt(detail));
    box.exec();
}

Answer QtUserDialogs::ask(std::string_view question, Question buttons)
{
    if (buttons == Question::TrustFlow) {
        QMessageBox box(QMessageBox::Warning, qt(Ui::AppName), qt(question), QMessageBox::NoButton,
                        m_parent);
        QPushButton *once = box.addButton(qt(Ui::AllowOnce), QMessageBox::AcceptRole);
        QPushButton *always = box.addButton(qt(Ui::AlwaysForThisFlow), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        // Nothing acts by a stray Enter.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == once)
            return Answer::Yes;
        if (box.clickedButton() == always)
            return Answer::Always;
        return Answer::Cancel;
    }
    const QMessageBox::StandardButtons offered =
        buttons == Question::YesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                         : QMessageBox::Yes | QMessageBox::No;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(m_parent, qt(Ui::AppName), qt(question), offered);
    if (answer == QMessageBox::Yes)
        return Answer::Yes;
    if (answer == QMessageBox::No)
        return Answer::No;
    // Escape or the window's close button: Cancel where it is offered, else No.
    return buttons == Question::YesNoCancel ? Answer::Cancel : Answer::No;
}

} // namespace vocara
