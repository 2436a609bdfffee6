#include "dialplan/deploy_bundle.h"

#include "dialplan/dialplan_export.h"
#include "dialplan/line_values.h"
#include "dialplan/messages.h"
#include "document/text_util.h"
#include "document/vocara_doc.h"
#include "platform/atomic_file.h"
#include "platform/spawn.h"

#include <ctime>
#include <set>

namespace vocara {

namespace {

struct Prompt
{
    std::filesystem::path source;
    std::string played; // as the dialplan names it, without an extension
};

// The prompts the modern dialplan plays: Play Wave nodes, menus and PIN reads. A name made at
// run time (a variable, a recording, speech) is not a file to pack.
std::vector<Prompt> promptsOf(const CVocaraDoc &doc, const std::filesystem::path &flowFolder)
{
    const LineValues values(doc, true);
    const DialplanSettings &settings = doc.dialplanSettings();
    std::vector<Prompt> prompts;
    std::set<std::string> seen;
    for (NodeId id : doc.nodesInGridOrder()) {
        const NodeData &node = *doc.node(id);
        std::string key;
        if (node.kind == Kind::PlayWave || node.kind == Kind::MultiDTMF)
            key = "file";
        else if (node.kind == Kind::UserInput)
            key = "wavefile";
        else
            continue;
        const std::string typed = replaceAll(values.value(node, key), "\\", "/");
        if (typed.find_first_not_of(' ') == std::string::npos ||
            typed.find('$') != std::string::npos)
            continue;
        const std::string played =
            node.kind == Kind::PlayWave
                ? values.playbackPath(node, settings)
                : settings.SoundFilePath + removeAll(values.converted(node, key), ".wav");
        if (played.find('$') != std::string::npos || !seen.insert(played).second)
            continue;
        std::filesystem::path source(typed);
        if (source.is_relative())
            source = flowFolder / source;
        if (source.extension().empty())
            source += ".wav";
        prompts.push_back({source, played});
    }
    return prompts;
}

// Where a prompt goes in the bundle; empty for a name that would climb out of it.
std::filesystem::path placeOf(const std::filesystem::path &folder, const std::string &played)
{
    const std::filesystem::path path(played + ".wav");
    for (const auto &part : path.relative_path())
        if (part == "..")
            return {};
    return path.is_absolute() ? folder / "files" / path.relative_path() : folder / "sounds" / path;
}

} // namespace

DeployReport writeDeployBundle(const CVocaraDoc &doc, const std::filesystem::path &folder,
                               const std::string &name)
{
    DeployReport report;
    const std::filesystem::path flowFolder = std::filesystem::path(doc.path()).parent_path();
    const std::vector<Prompt> prompts = promptsOf(doc, flowFolder);
    // Written without saving the flow: the document keeps its file, its dialect and its state.
    const std::filesystem::path dialplan = folder / (name + ".conf");
    std::string error;
    if (!writeFileAtomically(
            dialplan, modernFileText(doc, dialplan, doc.preparedFlowText(), std::time(nullptr)),
            &error)) {
        report.error = error;
        return report;
    }
    for (const Prompt &prompt : prompts) {
        const std::filesystem::path place = placeOf(folder, prompt.played);
        std::error_code status;
        if (place.empty() || !std::filesystem::is_regular_file(prompt.source, status)) {
            report.missing.push_back(prompt.source.string());
            continue;
        }
        std::filesystem::create_directories(place.parent_path(), status);
        const ProgramResult converted =
            runAndWait({"sox", prompt.source.string(), "-r", "8000", "-c", "1", "-b", "16", "-e",
                        "signed-integer", place.string()});
        if (!converted.succeeded()) {
            std::filesystem::remove(place, status);
            report.missing.push_back(prompt.source.string() + ": " +
                                     oneLine(converted.errorOutput));
        }
    }
    std::string note(DialplanText::DeployNote);
    note = replaceAll(note, "NAME", name);
    if (!writeFileAtomically(folder / "INSTALL.txt", note, &error)) {
        report.error = error;
        return report;
    }
    report.written = true;
    return report;
}

} // namespace vocara
