#pragma once

#include "document/flow_insight.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vocara {

class DocumentAdapter;

// Works out the flow insight of the open flow again after each pause in editing, off the
// window's thread, on a copy of the flow made in no time: the canvas never waits for it,
// however large the flow. A newer flow cancels the work on an older one.
class InsightRunner : public QObject
{
    Q_OBJECT

public:
    explicit InsightRunner(DocumentAdapter &adapter, QObject *parent = nullptr);
    ~InsightRunner() override;

    // The latest findings (none until the first run ends).
    const FlowInsight &insight() const { return m_insight; }
    // Each node with findings and the gravest of them, by node: what the canvas marks.
    const std::vector<std::pair<NodeId, Severity>> &marks() const { return m_marks; }
    bool isRunning() const { return m_running; }
    // Runs soon: after the pause edits are given to settle.
    void schedule();
    // Runs at once (what the pause would have led to).
    void runNow();

    static constexpr int PauseMs = 400;

signals:
    void started();
    void updated();

private:
    void start();
    struct Result
    {
        FlowInsight insight;
        std::vector<std::pair<NodeId, Severity>> marks;
    };
    void finished(std::shared_ptr<Result> result, std::uint64_t run);
    void stopWorker();

    DocumentAdapter &m_adapter;
    QTimer m_pause;
    FlowInsight m_insight;
    std::vector<std::pair<NodeId, Severity>> m_marks;
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::uint64_t m_run = 0;
    bool m_running = false;
};

} // namespace vocara
