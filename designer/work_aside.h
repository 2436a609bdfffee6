#pragma once

#include "document/user_dialogs.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <thread>

class QWidget;

namespace vocara {

// Dialogs that may be used from any thread: a call from another thread is made on the window's
// thread, the caller waiting for it (and for the answer).
class WindowThreadDialogs : public UserDialogs
{
public:
    explicit WindowThreadDialogs(UserDialogs &target)
        : m_target(target)
    {}
    void inform(std::string_view text) override
    {
        call([&] { m_target.inform(text); });
    }
    void warn(std::string_view text) override
    {
        call([&] { m_target.warn(text); });
    }
    void error(std::string_view text) override
    {
        call([&] { m_target.error(text); });
    }
    void errorWithDetail(std::string_view text, std::string_view detail) override
    {
        call([&] { m_target.errorWithDetail(text, detail); });
    }
    Answer ask(std::string_view question, Question buttons) override
    {
        Answer answer = Answer::Cancel;
        call([&] { answer = m_target.ask(question, buttons); });
        return answer;
    }

private:
    template<typename F>
    void call(F &&f)
    {
        if (QThread::currentThread() == m_window.thread())
            f();
        else
            QMetaObject::invokeMethod(&m_window, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    UserDialogs &m_target;
    QObject m_window; // lives on the thread that made these dialogs
};

// Frees what `gone` holds on a thread of its own: a large flow (or its index) takes a while to
// free, and the window need not wait for it.
template<typename Owner>
void freeAside(Owner gone)
{
    std::thread([held = std::move(gone)]() mutable { held.reset(); }).detach();
}

// Runs `job` on a worker thread while this thread goes on painting (user input waits), with a
// progress dialog titled `label` once it takes longer than a tenth of a second.
void runWithProgress(const QString &label, const std::function<void()> &job, QWidget *window);

} // namespace vocara
