#include "cli/command.h"
#include "cli/stream_dialogs.h"

#include "dialplan/deploy_bundle.h"
#include "dialplan/dialplan_export.h"
#include "document/flow_storage.h"
#include "document/flow_writer.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"
#include "platform/folders.h"
#include "platform/zip_archive.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace vocara::cli {

namespace {

// A folder of its own beside `target`, where the bundle is made before it takes its place.
std::filesystem::path stagingFolder(const std::filesystem::path &target, std::string &error)
{
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = target.parent_path().string() + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

} // namespace

int runDeploy(const Arguments &args, std::ostream &out, std::ostream &err)
{
    const std::optional<std::string> output = args.value("-o");
    if (!output || std::filesystem::path(*output).filename().empty())
        return args.usageError(err, "expected deploy FLOW -o DIR|FILE.zip");
    std::error_code status;
    const std::filesystem::path target = std::filesystem::absolute(*output, status);
    const bool zip = endsWithIgnoringCase(target.string(), ".zip");
    if (!zip && std::filesystem::exists(target, status) &&
        !std::filesystem::is_empty(target, status)) {
        err << target.string() << ": the folder is not empty\n";
        return ExitCannotRun;
    }
    StreamDialogs dialogs(err, Answer::No);
    CVocaraDoc doc(dialogs);
    AsteriskExporter exporter;
    doc.storage().setExporter(&exporter);
    doc.storage().setUserFolder(userFolder());
    doc.storage().setDefaultSaveFolder(userFolder().string());
    // Read with the dialplan's layout: a menu's prompt is a property only dialplans have.
    if (!doc.open(std::filesystem::absolute(args[0]).string(), DocumentMode::Asterisk))
        return ExitCannotRun;
    doc.validateFlow(false);
    for (const std::string &line : doc.errorLines())
        err << line << '\n';
    const bool valid = doc.errorLines().empty();
    dialogs.setAnswer(Answer::Yes); // a flow with errors goes all the same, as export does
    // Named after the flow: its contexts are too.
    const std::string name = std::filesystem::path(args[0]).stem().string();
    std::string error;
    const std::filesystem::path staging = stagingFolder(target, error);
    if (staging.empty()) {
        err << error << '\n';
        return ExitCannotRun;
    }
    FlowWriter::settlePrimaryParents(doc);
    const DeployReport report = writeDeployBundle(doc, staging, name);
    bool placed = report.written;
    if (placed && zip) {
        placed = writeZipFolder(target, staging, error);
    } else if (placed) {
        std::filesystem::remove(target, status); // an empty folder of that name
        std::filesystem::rename(staging, target, status);
        placed = !status;
        error = status.message();
    }
    std::filesystem::remove_all(staging, status);
    if (!placed) {
        err << (report.error.empty() ? error : report.error) << '\n';
        return ExitCannotRun;
    }
    for (const std::string &missing : report.missing)
        err << "prompt not packed: " << missing << '\n';
    out << target.string() << '\n';
    return valid && report.missing.empty() ? ExitOk : ExitFound;
}

} // namespace vocara::cli
