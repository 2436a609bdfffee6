#include "dialplan/dialplan_export.h"

#include "dialplan/asterisk_config.h"
#include "dialplan/context_file.h"
#include "dialplan/messages.h"
#include "dialplan/modern_dialplan.h"
#include "document/flow_trailer.h"
#include "document/user_dialogs.h"
#include "document/vocara_doc.h"

namespace vocara {

namespace {

// Passes text on with Linux line ends, as on the machines that run today's Asterisk, in pieces
// of about 64 KB. Blanks at a line's end go (a linter warns of them) unless they may be part of
// a value; after each line end `linePrefix` can open the next line. A CR, or blanks, at the end
// of one piece wait for what the next one begins with.
class LinuxLines
{
public:
    LinuxLines(const ByteSink &write, bool trimBlanks, std::string_view linePrefix = {})
        : m_write(write)
        , m_trimBlanks(trimBlanks)
        , m_linePrefix(linePrefix)
    {}

    bool put(std::string_view text)
    {
        for (char c : text) {
            if (m_pendingReturn) {
                m_pendingReturn = false;
                if (c != '\n')
                    settle('\r');
            }
            if (c == '\r') {
                m_pendingReturn = true;
                continue;
            }
            if (c == ' ' && m_trimBlanks) {
                ++m_pendingBlanks;
                continue;
            }
            if (c == '\n') {
                m_pendingBlanks = 0;
                m_out += c;
                m_out += m_linePrefix;
            } else {
                settle(c);
            }
        }
        return flush(64 * 1024);
    }
    // Whatever still waits, as it is.
    bool finish()
    {
        if (m_pendingReturn)
            settle('\r');
        m_out.append(m_pendingBlanks, ' ');
        m_pendingReturn = false;
        m_pendingBlanks = 0;
        return flush(0);
    }
    // Bytes passed on so far, and waiting to be.
    size_t count() const { return m_flushed + m_out.size(); }

private:
    void settle(char c)
    {
        m_out.append(m_pendingBlanks, ' ');
        m_pendingBlanks = 0;
        m_out += c;
    }
    bool flush(size_t atLeast)
    {
        if (m_out.size() < atLeast || m_out.empty())
            return true;
        const bool written = !m_write || m_write(m_out);
        m_flushed += m_out.size();
        m_out.clear();
        return written;
    }

    const ByteSink &m_write;
    bool m_trimBlanks;
    std::string_view m_linePrefix;
    std::string m_out;
    size_t m_flushed = 0;
    bool m_pendingReturn = false;
    size_t m_pendingBlanks = 0;
};

bool isModern(const CVocaraDoc &doc)
{
    return doc.dialplanSettings().Dialect == DialplanDialect::Modern;
}

// Today's Asterisk: the header, the dialplan and the file information with Linux line ends, and
// the trailer's marker commented out, as every line of the flow after it will be. The file
// information names the size of what comes before it: the dialplan is written twice, the first
// time only counted, rather than held.
TextProducer modernHead(const CVocaraDoc &doc, const std::filesystem::path &file, std::time_t now)
{
    auto plan = std::make_shared<ModernDialplan>(doc, file.stem().string());
    plan->build();
    std::string header = fileHeaderBlock(std::filesystem::absolute(file), now);
    header.erase(header.size() - 2); // one blank line fewer before the first context
    return [plan, header, now](const ByteSink &write) {
        const ByteSink nowhere;
        LinuxLines counted(nowhere, true);
        const ByteSink count = [&counted](std::string_view text) {
            return counted.put(text);
        };
        counted.put(header);
        plan->write(count);
        counted.finish();

        LinuxLines lines(write, true);
        const ByteSink put = [&lines](std::string_view text) {
            return lines.put(text);
        };
        return lines.put(header) && plan->write(put) &&
               lines.put(fileInformationBlock(counted.count(), now)) && lines.put("\n") &&
               lines.put(DialplanText::TrailerNote) && lines.put("\n;") &&
               lines.put(TrailerMarker) && lines.put("\n;") && lines.finish();
    };
}

TextProducer classicHead(const CVocaraDoc &doc, const std::filesystem::path &file, std::time_t now)
{
    auto writer = std::make_shared<ContextFileWriter>(doc, file, now);
    AsteriskConfig(doc, *writer).Export();
    writer->writeLine(nullptr, " ", false, true, true);
    return [writer](const ByteSink &write) {
        std::string close = "\r\n\r\n";
        close += DialplanText::TrailerNote;
        close += "\r\n\r\n\r\n";
        close += DialplanText::TrailerHeader;
        close += "\r\n\r\n";
        return writer->write(write) && write(close);
    };
}

// The modern trailer's flow: Linux line ends, and each line after the first commented out. The
// flow keeps its blanks: they may be part of a value.
bool writeModernFlow(const TextProducer &flow, const ByteSink &write)
{
    LinuxLines lines(write, false, ";");
    return flow([&lines](std::string_view text) { return lines.put(text); }) && lines.finish() &&
           write("\n");
}

} // namespace

TextProducer contextFileHead(const CVocaraDoc &doc, const std::filesystem::path &file,
                             std::time_t now)
{
    return isModern(doc) ? modernHead(doc, file, now) : classicHead(doc, file, now);
}

bool writeCarriedFlowText(const CVocaraDoc &doc, const TextProducer &flow, const ByteSink &write)
{
    if (isModern(doc))
        return writeModernFlow(flow, write);
    return flow(write) && write("\r\n");
}

namespace {

std::string wholeFile(const TextProducer &head, const CVocaraDoc &doc, std::string_view flowText,
                      bool modern)
{
    std::string text;
    const ByteSink append = [&text](std::string_view bytes) {
        text += bytes;
        return true;
    };
    const TextProducer flow = [flowText](const ByteSink &write) {
        return write(flowText);
    };
    head(append);
    if (modern)
        writeModernFlow(flow, append);
    else
        writeCarriedFlowText(doc, flow, append);
    return text;
}

} // namespace

std::string buildContextFileText(const CVocaraDoc &doc, const std::filesystem::path &file,
                                 std::string_view flowText, std::time_t now)
{
    return wholeFile(contextFileHead(doc, file, now), doc, flowText, isModern(doc));
}

std::string modernFileText(const CVocaraDoc &doc, const std::filesystem::path &file,
                           std::string_view flowText, std::time_t now)
{
    return wholeFile(modernHead(doc, file, now), doc, flowText, true);
}

AsteriskExporter::AsteriskExporter()
    : m_clock([] { return std::time(nullptr); })
{}

bool AsteriskExporter::buildContextHead(const CVocaraDoc &doc, const std::filesystem::path &file,
                                        TextProducer &head)
{
    head = contextFileHead(doc, file, m_clock());
    return true;
}

bool AsteriskExporter::writeCarriedFlow(const CVocaraDoc &doc, const TextProducer &flow,
                                        const ByteSink &write)
{
    return writeCarriedFlowText(doc, flow, write);
}

void AsteriskExporter::writeFailed(const CVocaraDoc &doc, const std::filesystem::path &,
                                   const std::string &)
{
    doc.dialogs().error(DialplanText::CantCreateFile);
}

void AsteriskExporter::afterSave(const CVocaraDoc &doc, const std::filesystem::path &file,
                                 bool isAutosave)
{
    const DialplanSettings &settings = doc.dialplanSettings();
    // An autosave is a recovery copy, not something to deploy.
    if (!settings.CheckServerSave || isAutosave)
        return;
    if (SaveToServer(settings.ServerIP, settings.ServerPort, settings.ServerPath, file.string(),
                     doc.dialogs(), m_pause, m_serverTls ? m_serverTls() : ServerTlsFiles{}))
        doc.dialogs().inform(DialplanText::ServerSaveSucceeded);
    else
        doc.dialogs().error(DialplanText::ServerSaveFailed);
}

} // namespace vocara
