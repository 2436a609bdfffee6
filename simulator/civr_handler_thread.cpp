#include "simulator/civr_handler_thread.h"

#include "platform/clock.h"
#include "simulator/civr_handler.h"
#include "simulator/simulator_host.h"

namespace vocara {

CIVRHandlerThread::CIVRHandlerThread(SimulatorHost &host, NodeActions &actions, Clock &clock,
                                     std::atomic<bool> &runActive, AudioDevice &audio,
                                     const std::filesystem::path &installFolder)
    : m_host(host)
    , m_clock(clock)
    , m_handler(std::make_unique<CIVRHandler>(host, actions, clock, runActive, m_channel, audio,
                                              installFolder))
{
    m_thread = std::thread([this] { run(); });
}

CIVRHandlerThread::~CIVRHandlerThread()
{
    close();
}

void CIVRHandlerThread::post(SimulatorEvent event)
{
    // A pause is asked for at once: the interpreter may be running node after node, and it
    // looks at the request before each one.
    if (event.id == WM_IVR_DEBUG_EVENT && event.first == "pause")
        m_handler->requestPause();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(event));
    }
    m_wake.notify_one();
}

void CIVRHandlerThread::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_exit = true;
    }
    m_wake.notify_one();
    m_clock.interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

void CIVRHandlerThread::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_exit || (m_queue.empty() && !m_busy); });
}

bool CIVRHandlerThread::isIdle()
{
    std::lock_guard lock(m_mutex);
    return m_exit || (m_queue.empty() && !m_busy);
}

void CIVRHandlerThread::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_exit || !m_queue.empty(); });
        if (m_exit)
            break;
        SimulatorEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        // A new run starts afresh: whatever was posted before it is stale.
        if (event.id == WM_START_IVR)
            m_queue.clear();
        m_busy = true;
        lock.unlock();
        handle(event);
        lock.lock();
        m_busy = false;
        if (event.id == WM_END_IVR && event.first != "0" && !event.first.empty())
            m_exit = true;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

std::set<std::pair<int, int>> parseBreakpoints(std::string_view cells)
{
    std::set<std::pair<int, int>> points;
    size_t at = 0;
    while (at < cells.size()) {
        size_t end = cells.find(';', at);
        if (end == std::string_view::npos)
            end = cells.size();
        const std::string cell(cells.substr(at, end - at));
        const size_t comma = cell.find(',');
        if (comma != std::string::npos)
            points.insert({std::atoi(cell.c_str()), std::atoi(cell.c_str() + comma + 1)});
        at = end + 1;
    }
    return points;
}

std::string breakpointsText(const std::set<std::pair<int, int>> &cells)
{
    std::string text;
    for (const auto &[row, column] : cells)
        text += (text.empty() ? "" : ";") + std::to_string(row) + "," + std::to_string(column);
    return text;
}

void CIVRHandlerThread::handle(const SimulatorEvent &event)
{
    switch (event.id) {
    case WM_START_IVR:
        m_clock.resume();
        m_channel.active = true;
        m_handler->setCallerId(m_channel.callerId);
        if (!m_handler->StartIVR(event.first, event.second))
            m_host.log("CIVRHandlerThread>> the flow could not be loaded: " + event.first);
        break;
    case WM_END_IVR:
        m_channel.active = false;
        m_handler->EndIVR();
        break;
    case WM_IVR_DTMF_EVENT:
        m_handler->OnDTMFDetected(event.second);
        break;
    case WM_IVR_TIMER_EVENT:
        m_handler->OnDTMFTimerExpired();
        break;
    case WM_IVR_DEBUG_EVENT:
        if (event.first == "continue" || event.first == "step")
            m_handler->Resume(event.first == "step");
        else if (event.first == "breakpoints")
            m_handler->setBreakpoints(parseBreakpoints(event.second));
        else if (const size_t equals = event.second.find('=');
                 event.first == "set" && equals != std::string::npos)
            m_handler->variables().set(event.second.substr(0, equals),
                                       event.second.substr(equals + 1));
        break;
    default:
        break; // other events mean nothing here
    }
}

} // namespace vocara
