// Debugging a call in the interpreter: breakpoints, Continue, Step, Pause from another thread,
// variables changed while paused, and an input whose time does not run out while paused.
#include "platform/audio.h"
#include "platform/clock.h"
#include "simulator/civr_handler.h"
#include "simulator/civr_handler_thread.h"
#include "simulator/headless_host.h"
#include "simulator/node_actions.h"
#include "simulator/simulator_log.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace vocara;

namespace {

// Records where the call stopped.
class PausingHost : public HeadlessHost
{
public:
    using HeadlessHost::HeadlessHost;
    void paused(int row, int column) override
    {
        std::lock_guard lock(m_mutex);
        m_stops.emplace_back(row, column);
    }
    std::vector<std::pair<int, int>> stops()
    {
        std::lock_guard lock(m_mutex);
        return m_stops;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_stops;
};

class Debugger : public ::testing::Test
{
protected:
    std::string flow(const std::string &tree)
    {
        const auto path = temp / "flow.qfl";
        test::writeText(path, R"(<QenIvr><Start version="3">)" + tree +
                                  R"(</Start><Variables><Var name="x" default=""/>)"
                                  R"(<Var name="choice" default=""/></Variables></QenIvr>)");
        return path.string();
    }
    void start(const std::string &path)
    {
        active = true;
        worker.post({WM_START_IVR, path, temp.path().string() + "/"});
    }
    void post(const std::string &what, const std::string &cells = {})
    {
        worker.post({WM_IVR_DEBUG_EVENT, what, cells});
    }
    std::string variable(const std::string &name)
    {
        const std::string *value = worker.handler().variables().find(name);
        return value ? *value : "(none)";
    }

    test::TempFolder temp;
    SimulatorLog log{temp / "logFile.txt"};
    Clock clock{0.0};
    PausingHost host{clock, &log};
    UnavailableActions actions{[](std::string_view) {
    }};
    std::unique_ptr<AudioDevice> audio = makeNullAudioDevice(clock);
    std::atomic<bool> active{false};
    CIVRHandlerThread worker{host, actions, clock, active, *audio, temp.path()};
};

const std::string Chain = R"(<SetVar var="x" value="7" X="1" Y="0">)"
                          R"(<SetVar var="x" value="8" X="2" Y="0"><Hang X="3" Y="0"/></SetVar>)"
                          R"(</SetVar>)";

} // namespace

TEST_F(Debugger, ABreakpointStopsBeforeItsNodeAndContinueGoesOn)
{
    post("breakpoints", "2,0;9,9");
    start(flow(Chain));
    worker.waitUntilIdle();
    ASSERT_TRUE(worker.handler().isPaused());
    EXPECT_EQ(host.stops(), (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(variable("x"), "7"); // the node before ran, the one at the breakpoint did not
    // A value changed while paused is the call's from then on.
    ASSERT_TRUE(worker.handler().variables().set("choice", "5"));
    post("continue");
    worker.waitUntilIdle();
    EXPECT_FALSE(worker.handler().isPaused());
    EXPECT_TRUE(host.runEndedOnce());
    EXPECT_EQ(*worker.handler().finalVariables().find("x"), "8");
    EXPECT_EQ(*worker.handler().finalVariables().find("choice"), "5");
}

TEST_F(Debugger, StepWalksTheFlowNodeByNode)
{
    post("pause");
    start(flow(Chain));
    worker.waitUntilIdle();
    for (int i = 0; i < 10 && worker.handler().isPaused(); ++i) {
        post("step");
        worker.waitUntilIdle();
    }
    // Before the start, then before each node in turn; the hang-up ends it.
    EXPECT_EQ(host.stops(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_TRUE(host.runEndedOnce());
}

TEST_F(Debugger, PauseStopsACallThatNeverWaits)
{
    // A loop with nothing that waits: it runs until told to stop.
    start(flow(R"(<SetVar var="x" value="1" X="1" Y="0">)"
               R"(<BranchTo value="/Start/SetVar" X="0" childx="0" Y="1" childy="1"/>)"
               R"(</SetVar>)"));
    post("pause");
    worker.waitUntilIdle();
    EXPECT_TRUE(worker.handler().isPaused());
    EXPECT_EQ(host.stops().size(), 1u);
    worker.post({WM_END_IVR, "", ""});
    worker.waitUntilIdle();
    EXPECT_FALSE(worker.handler().isPaused());
    EXPECT_TRUE(host.runEndedOnce());
}

TEST_F(Debugger, APausedInputDoesNotRunOutOfTime)
{
    start(flow(R"(<UserInput timeOut="5" retVar="$choice$" dtmf="1" numKeys="1" allowed="12" )"
               R"(delimitter="#" asr="0" X="1" Y="0">)"
               R"(<BranchIf value="TimeOut" X="2" Y="0"><SetVar var="x" value="late" X="3" Y="0">)"
               R"(<Hang X="4" Y="0"/></SetVar></BranchIf></UserInput>)"));
    worker.waitUntilIdle();
    post("pause");
    worker.post({WM_IVR_TIMER_EVENT, "", ""}); // falls while paused: held
    worker.waitUntilIdle();
    EXPECT_EQ(variable("x"), "");
    EXPECT_FALSE(host.runEndedOnce());
    post("continue"); // the input's time starts again: only its end takes the branch
    worker.waitUntilIdle();
    EXPECT_FALSE(host.runEndedOnce());
    worker.post({WM_IVR_TIMER_EVENT, "", ""});
    worker.waitUntilIdle();
    EXPECT_TRUE(host.runEndedOnce());
    EXPECT_EQ(*worker.handler().finalVariables().find("x"), "late");
}
