#include "cli/command.h"
#include "cli/stdio_files.h"
#include "cli/stream_dialogs.h"

#include "document/flow_find.h"
#include "document/flow_format.h"
#include "document/flow_trailer.h"
#include "document/flow_trust.h"
#include "document/messages.h"
#include "document/vocara_doc.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fax.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "simulator/action_gate.h"
#include "simulator/caller_script.h"
#include "simulator/civr_handler.h"
#include "simulator/civr_handler_thread.h"
#include "simulator/external_actions.h"
#include "simulator/headless_host.h"
#include "simulator/messages.h"
#include "simulator/node_actions.h"
#include "simulator/play_wave_thread.h"
#include "simulator/simulator_log.h"
#include "simulator/simulator_session.h"
#include "simulator/simulator_settings.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace vocara::cli {

namespace {

using namespace std::chrono_literals;
namespace Text = SimulatorText;

// Prints each trace label as its node runs (in blocks: the output is flushed whenever the
// interpreter waits) and each message box to standard error.
class PrintingHost : public HeadlessHost
{
public:
    PrintingHost(Clock &clock, SimulatorLog *log, std::ostream &out, std::ostream &err)
        : HeadlessHost(clock, log)
        , m_out(out)
        , m_err(err)
    {
        setTraced([&out](std::string_view label) { out << label << '\n'; });
    }
    void message(std::string_view text) override
    {
        m_out.flush();
        m_err << text << '\n' << std::flush;
    }
    void flush() { m_out.flush(); }
    // Each node's cell instead of the trace labels: the path a call takes, to set beside
    // the one the same call takes through the dialplan.
    void printPath()
    {
        setTraced({});
        m_path = true;
    }
    void nodeReported(int row, int column) override
    {
        if (m_path)
            m_out << row << ',' << column << '\n';
    }
    // At a breakpoint: what to do there (print the variables and go on).
    void setPaused(std::function<void(int, int)> paused) { m_paused = std::move(paused); }
    void paused(int row, int column) override
    {
        if (m_paused)
            m_paused(row, column);
    }

private:
    std::ostream &m_out;
    std::ostream &m_err;
    bool m_path = false;
    std::function<void(int, int)> m_paused;
};

// Waits until the interpreter has handled everything posted to it, or a recording runs
// (the caller may end it with a key).
void settle(SimulatorSession &session)
{
    while (!session.worker().isIdle() && !session.worker().channel().recording)
        std::this_thread::sleep_for(2ms);
}

// The scripted caller: each token answers the next wait for input. A key is pressed once the
// synchronous prompts before it have played (the window would drop it earlier) and always in
// time; the input timer runs out only where the script says "T".
class ScriptedCaller
{
public:
    ScriptedCaller(SimulatorSession &session, PrintingHost &host)
        : m_session(session)
        , m_host(host)
    {
        host.setTimerExpired([this] {
            if (m_timeOutAllowed)
                m_session.timerExpired();
            else
                m_timerMissed = true;
        });
    }
    ~ScriptedCaller() { m_host.setTimerExpired({}); }
    ScriptedCaller(const ScriptedCaller &) = delete;
    ScriptedCaller &operator=(const ScriptedCaller &) = delete;

    void call(const std::vector<std::string> &caller);

private:
    void waitForTimeOut();

    SimulatorSession &m_session;
    PrintingHost &m_host;
    std::atomic<bool> m_timeOutAllowed{false};
    std::atomic<bool> m_timerMissed{false};
};

void ScriptedCaller::waitForTimeOut()
{
    SimulatorSession &session = m_session;
    CIVRHandlerThread &worker = session.worker();
    CPlayWaveThread &waves = worker.handler().waves();
    const unsigned before = session.timerEvents();
    m_timeOutAllowed = true;
    // A wait whose timer never starts (speech input) times out as soon as it is quiet.
    int quiet = 0;
    while (session.timerEvents() == before && session.runFlag()) {
        if (m_timerMissed.exchange(false))
            session.timerExpired();
        quiet = waves.IsBusy() || m_host.timerArmed() || worker.channel().recording ? 0 : quiet + 1;
        if (quiet > 100)
            session.timerExpired();
        std::this_thread::sleep_for(2ms);
    }
    m_timeOutAllowed = false;
}

void ScriptedCaller::call(const std::vector<std::string> &caller)
{
    SimulatorSession &session = m_session;
    CIVRHandlerThread &worker = session.worker();
    CPlayWaveThread &waves = worker.handler().waves();
    for (const std::string &token : caller) {
        settle(session);
        m_host.flush(); // the caller hears what ran up to this wait
        if (!worker.channel().recording && !worker.handler().isRunning())
            return;
        if (token == "T") {
            waitForTimeOut();
            continue;
        }
        if (token == "w")
            continue; // a pause: the simulated caller is always in time
        m_timerMissed = false;
        while (waves.SynchronousPending() && session.runFlag())
            std::this_thread::sleep_for(2ms);
        if (session.pressKey(token) == KeypadOutcome::StopRecording) {
            while (worker.channel().recording)
                std::this_thread::sleep_for(2ms);
        }
    }
    settle(session);
}

} // namespace

int runSimulate(const Arguments &args, std::ostream &out, std::ostream &err)
{
    const std::string &file = args[0];
    const std::string logPath = args.value("--log", "");
    std::vector<std::string> caller;
    int speed = 0;
    double scale = 1.0;
    if (const std::optional<std::string> bad =
            parseCallerScript(args.value("--caller", ""), caller))
        return args.usageError(err, "bad caller key '" + *bad + "' (0-9, *, #, T or w)");
    char *end = nullptr;
    if (const std::optional<std::string> text = args.value("--speed")) {
        const long value = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end || value < 0 || value > SimulatorSettings::LongestSpeed)
            return args.usageError(err, "bad value for --speed");
        speed = static_cast<int>(value);
    }
    if (const std::optional<std::string> text = args.value("--time-scale")) {
        scale = std::strtod(text->c_str(), &end);
        if (text->empty() || *end || !(scale >= 0) || scale > 1e6)
            return args.usageError(err, "bad value for --time-scale");
    }
    std::vector<std::pair<std::string, std::string>> startValues;
    for (const std::string &setting : args.values("--set")) {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0)
            return args.usageError(err, "bad --set '" + setting + "' (NAME=VALUE)");
        startValues.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }
    if (const std::optional<std::string> ini = args.value("--odbcini")) {
        // unixODBC reads the data sources (and drivers beside them) from there.
        const std::filesystem::path path = std::filesystem::absolute(*ini);
        ::setenv("ODBCINI", path.c_str(), 1);
        ::setenv("ODBCSYSINI", path.parent_path().c_str(), 1);
    }

    std::string flowPath = file;
    std::filesystem::path extracted;
    // A dialplan's flow is read from a folder of this run's own: runs side by side (a test's
    // calls) never share it.
    std::optional<TemporaryFolder> scratch;
    if (modeForPath(file) == DocumentMode::Asterisk) {
        if (!makeScratch(scratch, err))
            return ExitCannotRun;
        extracted = scratch->path() / FlowFiles::ExtractedFlow;
        if (!ExtractFlow(file, extracted)) {
            err << "This File not include QFL structure\n";
            return ExitFound;
        }
        flowPath = extracted.string();
    }
    std::unique_ptr<SimulatorLog> log;
    if (!logPath.empty())
        log = std::make_unique<SimulatorLog>(logPath);
    Clock clock(scale);
    PrintingHost host(clock, log.get(), out, err);
    if (args.has("--path"))
        host.printPath();
    std::unique_ptr<AudioDevice> audio =
        openAudioDevice(clock, [&host](std::string_view line) { host.log(line); });
    Registry registry(registryFolder());
    FaxService fax;
    SimulatorActions actions(host, registry, fax, clock);
    SimulatorSettings settings;
    if (!settings.load(registry))
        err << Msg::SettingsNotLoaded << '\n';
    actions.setSpeechCache(settings.dbDsn);
    actions.setMailAccount(mailAccountOf(settings));
    SimulatorSession session(host, actions, clock, *audio, installFolder());
    ScriptedCaller scripted(session, host);
    CIVRHandler &handler = session.worker().handler();
    handler.setSpeed(speed);
    handler.setStartValues(std::move(startValues));
    // A flow from elsewhere does nothing outside the call unless the user says it may.
    TrustStore trust;
    FlowTrustGate gate(trust);
    gate.beginRun(file);
    if (!args.has("--trust"))
        handler.setActionGate(&gate);
    // Breakpoints by node name: at each the call stops, its variables are printed, and it
    // goes on.
    if (const std::optional<std::string> names = args.value("--break")) {
        StreamDialogs quiet(err, Answer::No);
        CVocaraDoc doc(quiet);
        if (!doc.open(std::filesystem::absolute(file).string()))
            return ExitCannotRun;
        std::set<std::pair<int, int>> cells;
        std::map<std::pair<int, int>, std::string> named;
        for (size_t start = 0; start <= names->size();) {
            const size_t comma = std::min(names->find(',', start), names->size());
            const std::string name = names->substr(start, comma - start);
            const NodeData *node = doc.node(nodeNamed(doc, name));
            if (!node)
                return args.usageError(err, "no node named '" + name + "' to break at");
            cells.insert({node->cell.row, node->cell.column});
            named[{node->cell.row, node->cell.column}] = name;
            start = comma + 1;
        }
        session.worker().post({WM_IVR_DEBUG_EVENT, "breakpoints", breakpointsText(cells)});
        host.setPaused([&out, &handler, &session, named](int row, int column) {
            const auto it = named.find({row, column});
            out << "break " << (it == named.end() ? std::string("?") : it->second) << " (" << row
                << ',' << column << ")\n";
            for (const auto &[name, value] : handler.variables().items())
                out << "  " << name << '=' << value << '\n';
            session.worker().post({WM_IVR_DEBUG_EVENT, "continue", ""});
        });
    }
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    session.start(flowPath, folder.string() + "/");
    settle(session);
    const bool loaded = handler.isRunning() || host.runEndedOnce();
    if (!loaded) {
        if (!extracted.empty())
            std::filesystem::remove(extracted);
        err << "Invalid QEN IVR File\n";
        return ExitFound;
    }
    scripted.call(caller);
    // When the script runs out the caller hangs up.
    if (handler.isRunning()) {
        session.stop();
        settle(session);
    }
    actions.waitForMail(); // what the caller's flow sent still goes out
    for (const auto &[name, value] : handler.finalVariables().items())
        out << name << '=' << value << '\n';
    session.close();
    if (!extracted.empty())
        std::filesystem::remove(extracted);
    if (const std::optional<GuardedRequest> refused = gate.refused()) {
        err << describeRequest(*refused) << '\n' << Text::GuardNeedsTrust << '\n';
        return ExitCannotRun;
    }
    return ExitOk;
}

} // namespace vocara::cli
