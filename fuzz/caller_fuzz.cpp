// Feeds arbitrary bytes as the scripted caller of `simulate --caller`: a script the parser
// takes is played into the sample menu, key by key, the input time running out at each "T".
#include "fuzz/fuzz_folder.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "simulator/abstract_channel.h"
#include "simulator/caller_script.h"
#include "simulator/civr_handler.h"
#include "simulator/node_actions.h"
#include "simulator/simulator_host.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PathHost : vocara::SimulatorHost
{
    int ended = 0;
    void runEnded() override { ++ended; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> keys;
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    if (const std::optional<std::string> bad = vocara::parseCallerScript(script, keys)) {
        if (script.find(*bad) == std::string_view::npos)
            std::abort(); // the bad token is the input's own
        return 0;
    }
    static const std::filesystem::path menu =
        VOCARA_FUZZ_SOURCE_DIR "/assets/Samples/Flows/menu.qfl";

    PathHost host;
    vocara::UnavailableActions actions;
    vocara::Clock clock{0.0};
    std::unique_ptr<vocara::AudioDevice> audio = vocara::makeNullAudioDevice(clock);
    std::atomic<bool> active{true};
    vocara::AbstractChannel channel;
    channel.active = true;
    vocara::CIVRHandler handler{host, actions, clock, active, channel, *audio, fuzzFolder()};
    if (!handler.StartIVR(menu.string(), menu.parent_path().string() + "/"))
        std::abort();
    // The play stops after a thousand keys: further keys only take the same branches more often
    // (they reach no code the first thousand miss), and playing them halved the executions.
    constexpr int MostKeys = 1024;
    int played = 0;
    for (const std::string &key : keys) {
        if (!handler.isRunning() || ++played > MostKeys)
            break;
        if (key == "T")
            handler.OnDTMFTimerExpired();
        else if (key != "w")
            handler.OnDTMFDetected(key);
    }
    if (host.ended > 1 || (host.ended == 1) == handler.isRunning())
        std::abort(); // a run ends once, and is over when it has ended
    return 0;
}
