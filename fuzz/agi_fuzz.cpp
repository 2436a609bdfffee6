// Feeds arbitrary bytes to the AGI script as Asterisk's side of the dialogue: reading the
// channel's variables, the request and the replies never trusts them. The actions are the
// ones that do nothing, so that a fuzzed request touches no file, database or peer.
#include "simulator/agi_script.h"
#include "simulator/node_actions.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vocara;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    if (const std::optional<QenStarRequest> request = parseQenStarRequest(bytes)) {
        // A variable the script sets is one the dialplan can take.
        for (char c : request->variable) {
            if (c == ' ' || c == '"' || c == '\n')
                std::abort();
        }
    }
    std::istringstream in(bytes);
    std::ostringstream out;
    UnavailableActions actions;
    AgiScript(in, out, actions, AgiConfig{}).run();
    // Every command the script wrote is one line.
    const std::string commands = out.str();
    size_t lines = 0;
    for (char c : commands)
        lines += c == '\n';
    if (!commands.empty() && (commands.back() != '\n' || lines > 8))
        std::abort();
    return 0;
}
