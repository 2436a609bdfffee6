#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QTableWidget;

namespace vocara {

// Under the simulator's trace: Continue, Step and Pause, and the call's variables, shown when
// the call stops (those the last step changed stand out) and changed there while it is stopped.
class DebugPane : public QWidget
{
    Q_OBJECT

public:
    using Variables = std::vector<std::pair<std::string, std::string>>;
    // `post` hands an event to the interpreter: "continue", "step", "pause", or "set" with
    // NAME=VALUE.
    DebugPane(std::function<void(const std::string &what, const std::string &value)> post,
              QWidget *parent = nullptr);

    void showPaused(const Variables &variables);
    void showRunning(bool running);

    QPushButton *continueButton() const { return m_continue; }
    QPushButton *stepButton() const { return m_step; }
    QPushButton *pauseButton() const { return m_pause; }
    QTableWidget *variables() const { return m_table; }

private:
    std::function<void(const std::string &, const std::string &)> m_post;
    QPushButton *m_continue;
    QPushButton *m_step;
    QPushButton *m_pause;
    QTableWidget *m_table;
    Variables m_last; // at the stop before
    bool m_filling = false;
};

} // namespace vocara
