// Debugging a call: where it stops before a node, and how it goes on.
#include "simulator/civr_handler.h"

#include "document/text_util.h"
#include "simulator/play_wave_thread.h"
#include "simulator/reference_language.h"

#include <tinyxml2.h>

namespace vocara {

namespace {

using Element = tinyxml2::XMLElement;

bool is(const Element &node, std::string_view tag)
{
    return equalsIgnoringCase(node.Name(), tag);
}

} // namespace

bool CIVRHandler::stopsBefore(const Element &next)
{
    if (m_passGate) {
        m_passGate = false;
        return false;
    }
    if (is(next, "BranchIf") || is(next, "BranchTo"))
        return false; // a label, not a step of its own
    const bool asked = m_pauseRequested.exchange(false);
    return asked || m_stepping ||
           m_breakpoints.contains({next.IntAttribute("X"), next.IntAttribute("Y")});
}

void CIVRHandler::Resume(bool step)
{
    m_pauseRequested = false;
    if (m_timeOutHeld && m_waiting && !m_paused) {
        // The input's time starts again: a pause never ran it out.
        m_timeOutHeld = false;
        m_waves->HandOverTimeout(leadingInteger(attribute(*m_waiting, "timeOut")));
    }
    if (!m_paused || !m_runActive)
        return;
    m_paused = false;
    m_stepping = step;
    m_passGate = true;
    const Element *at = m_pausedAt;
    m_pausedAt = nullptr;
    ProcessNode(at);
}

} // namespace vocara
