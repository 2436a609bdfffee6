#pragma once

#include "dialplan/client_socket.h"
#include "document/dialplan_exporter.h"

#include <ctime>
#include <functional>

namespace vocara {

// The Asterisk export behind an asterisk-mode save: the generated dialplan, the file
// information block and the flow trailer, as one text.
class AsteriskExporter : public DialplanExporter
{
public:
    AsteriskExporter();

    bool buildContextHead(const CVocaraDoc &doc, const std::filesystem::path &file,
                          TextProducer &head) override;
    bool writeCarriedFlow(const CVocaraDoc &doc, const TextProducer &flow,
                          const ByteSink &write) override;
    void writeFailed(const CVocaraDoc &doc, const std::filesystem::path &file,
                     const std::string &reason) override;
    void afterSave(const CVocaraDoc &doc, const std::filesystem::path &file,
                   bool isAutosave) override;

    // The clock of the creation and file information blocks; tests fix it.
    void setClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // The pauses of the server transfer; tests shorten them.
    void setPause(Pause pause) { m_pause = std::move(pause); }
    // The files a save to a tls:// server uses, asked for at each save.
    void setServerTls(std::function<ServerTlsFiles()> files) { m_serverTls = std::move(files); }

private:
    std::function<std::time_t()> m_clock;
    Pause m_pause;
    std::function<ServerTlsFiles()> m_serverTls;
};

// The context file for a flow, as `file` will hold it: what comes before the flow, and the
// carried flow with the file's end.
TextProducer contextFileHead(const CVocaraDoc &doc, const std::filesystem::path &file,
                             std::time_t now);
bool writeCarriedFlowText(const CVocaraDoc &doc, const TextProducer &flow, const ByteSink &write);
// The same, whole.
std::string buildContextFileText(const CVocaraDoc &doc, const std::filesystem::path &file,
                                 std::string_view flowText, std::time_t now);
// The file for today's Asterisk whatever dialect the flow says (a deploy bundle's).
std::string modernFileText(const CVocaraDoc &doc, const std::filesystem::path &file,
                           std::string_view flowText, std::time_t now);

} // namespace vocara
