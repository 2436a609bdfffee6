#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vocara {

class TrustStore;

// What a flow does outside the simulated call.
enum class GuardedAction {
    RunProgram,
    WriteFile,
    DeleteFile,
    WriteRegistry,
    Connect, // to a host other than this machine
    SendMail,
    SendFax,
};

// One such action, asked for by a node.
struct GuardedRequest
{
    GuardedAction action = GuardedAction::RunProgram;
    std::string target; // the program, file, key, host or recipient
    std::string node;   // the node's name
    int row = 0;
    int column = 0;
};

// The question or refusal text: the node, where it is, and what it wants to do.
std::string describeRequest(const GuardedRequest &request);

// Whether a host names this machine: localhost or a loopback address.
bool isLocalHost(std::string_view host);

// Asked by the interpreter before each guarded action; false: the action is not done and the
// run ends there. Called on the interpreter's thread.
class ActionGate
{
public:
    virtual ~ActionGate() = default;
    virtual bool permit(const GuardedRequest &request) = 0;
};

// How the user answered for an untrusted flow.
enum class TrustAnswer { AllowOnce, Always, Refuse };

// Lets a trusted flow act and asks about any other, once a run: the first guarded action of a
// run looks up the flow file's hash (off the window's thread: the interpreter calls it), and
// only for a flow this user has not vouched for asks `ask`. "Always" remembers the hash.
// Without `ask` every action of an untrusted flow is refused.
class FlowTrustGate : public ActionGate
{
public:
    using Ask = std::function<TrustAnswer(const GuardedRequest &)>;
    FlowTrustGate(TrustStore &store, Ask ask = {});

    // A new run of `flow`: asks again unless the flow is trusted.
    void beginRun(std::filesystem::path flow);
    bool permit(const GuardedRequest &request) override;

    // The request that was refused in this run, if any.
    std::optional<GuardedRequest> refused() const;
    // Why "Always" could not be remembered (the store's reason), empty when it was.
    std::string storeError() const;

private:
    enum class State { Unknown, Allowed, Refused };

    TrustStore &m_store;
    Ask m_ask;
    mutable std::mutex m_mutex;
    std::filesystem::path m_flow;
    State m_state = State::Unknown;
    std::optional<GuardedRequest> m_refused;
    std::string m_storeError;
};

} // namespace vocara
