#pragma once

#include "document/messages.h"
#include "document/user_dialogs.h"

namespace vocara {

// Held while the simulator runs a flow: the flow may then be neither replaced nor redrawn.
// The window that runs the call holds it; whoever would replace or redraw the flow asks it.
class RunLock
{
public:
    void hold(bool held) { m_held = held; }
    bool held() const { return m_held; }
    // While held: says to close the simulation window first and answers true.
    bool refuse(UserDialogs &dialogs) const
    {
        if (m_held)
            dialogs.warn(Msg::CloseSimulationWindow);
        return m_held;
    }

private:
    bool m_held = false;
};

} // namespace vocara
