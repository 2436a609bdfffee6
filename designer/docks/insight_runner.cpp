#include "designer/docks/insight_runner.h"

#include "designer/document_adapter.h"
#include "document/vocara_doc.h"
#include "platform/folders.h"
#include "simulator/prompt_probe.h"

#include <algorithm>
#include <filesystem>

namespace vocara {

InsightRunner::InsightRunner(DocumentAdapter &adapter, QObject *parent)
    : QObject(parent)
    , m_adapter(adapter)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &InsightRunner::start);
    for (auto changed : {&DocumentAdapter::nodeAdded, &DocumentAdapter::nodeRemoved,
                         &DocumentAdapter::nodeChanged, &DocumentAdapter::nodeMoved})
        connect(&adapter, changed, this, &InsightRunner::schedule);
    // Another flow: the findings of the last one are no longer anyone's.
    connect(&adapter, &DocumentAdapter::documentReset, this, [this] {
        ++m_run;
        m_insight = {};
        m_marks.clear();
        emit updated();
    });
    connect(&adapter, &DocumentAdapter::linkAdded, this, &InsightRunner::schedule);
    connect(&adapter, &DocumentAdapter::linkRemoved, this, &InsightRunner::schedule);
    for (auto changed : {&DocumentAdapter::variablesChanged, &DocumentAdapter::settingsChanged,
                         &DocumentAdapter::modeChanged, &DocumentAdapter::documentReset,
                         &DocumentAdapter::titleChanged})
        connect(&adapter, changed, this, &InsightRunner::schedule);
    schedule();
}

InsightRunner::~InsightRunner()
{
    stopWorker();
}

void InsightRunner::schedule()
{
    m_pause.start();
}

void InsightRunner::runNow()
{
    m_pause.stop();
    start();
}

void InsightRunner::stopWorker()
{
    if (m_cancel)
        *m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void InsightRunner::start()
{
    // The run under way is for an older flow: it stops at its next look at the flag.
    stopWorker();
    const CVocaraDoc &doc = m_adapter.doc();
    std::shared_ptr<const CVocaraDoc> frozen = doc.frozenCopy();
    const std::string folder = doc.path().empty()
                                   ? std::string()
                                   : std::filesystem::path(doc.path()).parent_path().string() + "/";
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const std::uint64_t run = ++m_run;
    m_running = true;
    emit started();
    m_worker = std::thread([this, frozen, folder, cancel, run] {
        InsightOptions options;
        options.cancel = cancel.get();
        // An unsaved flow has no folder its prompts could be beside.
        if (!folder.empty())
            options.probe = promptProbe(installFolder(), folder);
        options.spokenPrompts = [](const std::string &language) {
            return spokenPrompts(installFolder(), language);
        };
        auto result = std::make_shared<Result>();
        result->insight = analyseFlow(*frozen, options);
        if (result->insight.cancelled)
            return;
        for (const Finding &f : result->insight.findings)
            if (f.node != NoNode)
                result->marks.emplace_back(f.node, f.severity);
        // By node, the gravest first, then one a node.
        std::sort(result->marks.begin(), result->marks.end());
        result->marks.erase(
            std::unique(result->marks.begin(), result->marks.end(),
                        [](const auto &a, const auto &b) { return a.first == b.first; }),
            result->marks.end());
        // Handed to the window's thread; dropped if the runner is gone by then.
        QMetaObject::invokeMethod(
            this, [this, result, run] { finished(result, run); }, Qt::QueuedConnection);
    });
}

void InsightRunner::finished(std::shared_ptr<Result> result, std::uint64_t run)
{
    if (run != m_run)
        return; // a newer run is under way
    m_insight = std::move(result->insight);
    m_marks = std::move(result->marks);
    m_running = false;
    emit updated();
}

} // namespace vocara
