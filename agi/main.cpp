// vocara-agi: the AGI script a dialplan's AGI(QENStar,...) lines run on the Asterisk server.
// It does what the simulator does for the same node (speech, databases, connections, files)
// with the simulator's own code, and answers the dialplan through channel variables.
#include "platform/clock.h"
#include "platform/fax.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "simulator/agi_script.h"
#include "simulator/external_actions.h"
#include "simulator/headless_host.h"

#include <cstdlib>
#include <iostream>

int main()
{
    using namespace vocara;
    // Its standard output is the AGI dialogue: nothing else may be written there.
    const char *configured = std::getenv("VOCARA_AGI_CONF");
    const AgiConfig config = readAgiConfig(configured ? configured : "/etc/vocara/agi.conf");
    Clock clock;
    HeadlessHost host(clock);
    Registry registry(registryFolder());
    FaxService fax;
    SimulatorActions actions(host, registry, fax, clock);
    AgiScript script(std::cin, std::cout, actions, config);
    return script.run();
}
