#include "simulator/action_gate.h"

#include "document/flow_trust.h"
#include "document/messages.h"
#include "platform/content_hash.h"
#include "simulator/messages.h"

#include <arpa/inet.h>

namespace vocara {

namespace Text = SimulatorText;

namespace {

std::string_view actionText(GuardedAction action)
{
    std::string_view what;
    switch (action) {
    case GuardedAction::RunProgram:
        what = Text::GuardRunProgram;
        break;
    case GuardedAction::WriteFile:
        what = Text::GuardWriteFile;
        break;
    case GuardedAction::DeleteFile:
        what = Text::GuardDeleteFile;
        break;
    case GuardedAction::WriteRegistry:
        what = Text::GuardWriteRegistry;
        break;
    case GuardedAction::Connect:
        what = Text::GuardConnect;
        break;
    case GuardedAction::SendMail:
        what = Text::GuardSendMail;
        break;
    case GuardedAction::SendFax:
        what = Text::GuardSendFax;
        break;
    }
    return what;
}

} // namespace

std::string describeRequest(const GuardedRequest &request)
{
    return Msg::fillIn(Text::GuardRequest,
                       {request.node, std::to_string(request.row), std::to_string(request.column),
                        actionText(request.action), request.target});
}

bool isLocalHost(std::string_view host)
{
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string text(host);
    for (char &c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (text == "localhost" || text.ends_with(".localhost"))
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

FlowTrustGate::FlowTrustGate(TrustStore &store, Ask ask)
    : m_store(store)
    , m_ask(std::move(ask))
{}

void FlowTrustGate::beginRun(std::filesystem::path flow)
{
    const std::lock_guard lock(m_mutex);
    m_flow = std::move(flow);
    m_state = State::Unknown;
    m_refused.reset();
    m_storeError.clear();
}

bool FlowTrustGate::permit(const GuardedRequest &request)
{
    std::filesystem::path flow;
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::Unknown)
            return m_state == State::Allowed;
        flow = m_flow;
    }
    const std::optional<std::string> hash = fileSha256Hex(flow);
    TrustAnswer answer = TrustAnswer::Refuse;
    if (hash && m_store.trusts(*hash))
        answer = TrustAnswer::AllowOnce;
    else if (m_ask)
        answer = m_ask(request);
    std::string error;
    if (answer == TrustAnswer::Always && hash && !m_store.add(*hash, &error))
        error = m_store.file().string() + ": " + error;
    const std::lock_guard lock(m_mutex);
    m_storeError = error;
    m_state = answer == TrustAnswer::Refuse ? State::Refused : State::Allowed;
    if (answer == TrustAnswer::Refuse)
        m_refused = request;
    return answer != TrustAnswer::Refuse;
}

std::optional<GuardedRequest> FlowTrustGate::refused() const
{
    const std::lock_guard lock(m_mutex);
    return m_refused;
}

std::string FlowTrustGate::storeError() const
{
    const std::lock_guard lock(m_mutex);
    return m_storeError;
}

} // namespace vocara
