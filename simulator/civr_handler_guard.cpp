// Which nodes act outside the call, and the gate they pass before they do.
#include "simulator/civr_handler.h"

#include "document/text_util.h"
#include "simulator/messages.h"
#include "simulator/play_wave_thread.h"
#include "simulator/simulator_host.h"

#include <tinyxml2.h>

#include <filesystem>

namespace vocara {

namespace {

using Element = tinyxml2::XMLElement;
namespace Text = SimulatorText;

bool is(const Element &node, std::string_view tag)
{
    return equalsIgnoringCase(node.Name(), tag);
}

} // namespace

std::optional<GuardedRequest> CIVRHandler::guardedRequest(const Element &n) const
{
    auto request = [&](GuardedAction action, std::string target) {
        return std::optional<GuardedRequest>(
            GuardedRequest{action, std::move(target), attribute(n, "name"), n.IntAttribute("X"),
                           n.IntAttribute("Y")});
    };
    if (is(n, "Run")) {
        std::string command = subst(n, "cmd");
        const std::string parameters = subst(n, "params");
        if (!parameters.empty())
            command += " " + parameters;
        return request(GuardedAction::RunProgram, command);
    }
    if (is(n, "SendMail"))
        return request(GuardedAction::SendMail, subst(n, "mailto"));
    if (is(n, "SendFax"))
        return request(GuardedAction::SendFax, subst(n, "Phone"));
    if (is(n, "REGEDIT")) {
        if (equalsIgnoringCase(attribute(n, "DataType"), "Get Value"))
            return std::nullopt;
        return request(GuardedAction::WriteRegistry,
                       attribute(n, "HendleKey") + "\\" + subst(n, "KeyPath"));
    }
    if (is(n, "CSConnection")) {
        const std::string address = subst(n, "IPAddress");
        if (isLocalHost(address))
            return std::nullopt;
        return request(GuardedAction::Connect, address + ":" + subst(n, "Port"));
    }
    if (is(n, "ACCESSFILES")) {
        const std::string path = subst(n, "FilePath");
        const std::string operation = attribute(n, "OperationType");
        if (equalsIgnoringCase(operation, "Delete File"))
            return request(GuardedAction::DeleteFile, path);
        std::error_code error;
        // Opening a file that is not there makes it.
        if (attribute(n, "AccessType") == "Write" || !std::filesystem::exists(path, error))
            return request(GuardedAction::WriteFile, path);
        return std::nullopt;
    }
    if (is(n, "Record")) {
        // Into the flow's own folder it is what a recording is for; elsewhere it is a write.
        auto normal = [](const std::string &folder) {
            std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
            return path.has_filename() ? path : path.parent_path();
        };
        const std::filesystem::path target = normal(recordFolder(n));
        const std::filesystem::path inside = target.lexically_relative(normal(m_folder));
        if (!inside.empty() && *inside.begin() != "..")
            return std::nullopt;
        return request(GuardedAction::WriteFile, (target / subst(n, "var")).string());
    }
    return std::nullopt;
}

bool CIVRHandler::permitted(const Element &node)
{
    const std::optional<GuardedRequest> request = guardedRequest(node);
    if (!request || m_gate->permit(*request))
        return true;
    m_host.log(std::string(Text::GuardRefusedLog) + describeRequest(*request));
    m_runActive = false;
    m_waves->Accept(false);
    EndIVR();
    return false;
}

} // namespace vocara
