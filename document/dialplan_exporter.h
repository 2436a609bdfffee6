#pragma once

#include "platform/atomic_file.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vocara {

class CVocaraDoc;

// What an asterisk-mode save needs from the dialplan export, which lives in a library above
// the document. The application plugs one in.
//
// A context file is the dialplan, then the trailer that carries the flow. The dialplan is built
// first (it may fail); the flow then streams into the file behind it, so that neither the flow's
// text nor the whole file is ever held.
class DialplanExporter
{
public:
    virtual ~DialplanExporter() = default;

    // Builds what the file to be written to `file` holds before the flow (the dialplan and the
    // opening of the trailer) and sets `head` to write it. False when it cannot be built; the
    // exporter has told the user why.
    virtual bool buildContextHead(const CVocaraDoc &doc, const std::filesystem::path &file,
                                  TextProducer &head) = 0;
    // Writes the flow as the trailer carries it (its text handed over in pieces by `flow`) and
    // the end of the file.
    virtual bool writeCarriedFlow(const CVocaraDoc &doc, const TextProducer &flow,
                                  const ByteSink &write) = 0;
    // The file could not be written; tell the user.
    virtual void writeFailed(const CVocaraDoc &doc, const std::filesystem::path &file,
                             const std::string &reason) = 0;
    // After the file is safely on disk: whatever else a save does with it (the server copy).
    virtual void afterSave(const CVocaraDoc &doc, const std::filesystem::path &file,
                           bool isAutosave) = 0;
};

} // namespace vocara
