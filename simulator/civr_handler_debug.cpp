// Debugging a call: where it stops before a node, and how it goes on.
#include "simulator/civr_handler.h"

#include "document/text_util.h"
#include "simulator/play_wave_thread.h"
#include "simulator/reference_language.h"

#include <tinyxml2.h>

#include <optional>
#include <utility>

namespace vocara {

namespace {

using Element = tinyxml2::XMLElement;

bool is(const Element &node, std::string_view tag)
{
    return equalsIgnoringCase(node.Name(), tag);
}

} // namespace

std::optional<std::pair<int, int>> CIVRHandler::stopsBefore(const Element &next)
{
    if (m_passGate) {
        m_passGate = false;
        return std::nullopt;
    }
    // A branch is a label, not a step of its own: a pause asked for waits for the node after
    // it.
    if (is(next, "BranchIf"))
        return std::nullopt;
    // A cross link runs the node it leads to at once: the call stops before that node (its
    // cell in childy and childx), or a loop through cross links alone could never stop.
    const std::pair<int, int> cell =
        is(next, "BranchTo")
            ? std::pair<int, int>{next.IntAttribute("childy"), next.IntAttribute("childx")}
            : std::pair<int, int>{next.IntAttribute("X"), next.IntAttribute("Y")};
    const bool asked = m_pauseRequested.exchange(false);
    if (asked || m_stepping || m_breakpoints.contains(cell))
        return cell;
    return std::nullopt;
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
