// Flows in version control: what changed between two flows, a flow as text to read its history
// by, and a three-way merge; each also in the form git calls it.
#include "cli/command.h"
#include "cli/stdio_files.h"
#include "cli/stream_dialogs.h"

#include "dialplan/dialplan_export.h"
#include "document/flow_diff.h"
#include "document/flow_format.h"
#include "document/flow_merge.h"
#include "document/flow_storage.h"
#include "document/vocara_doc.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"

#include <fstream>
#include <ostream>

namespace vocara::cli {

namespace {

// What git hands for the side of a file that does not exist.
constexpr std::string_view NoFile = "/dev/null";

// A flow read for comparing. Old files' names are kept (nothing is asked), and a side that
// does not exist is an empty flow.
struct ReadFlow
{
    StreamDialogs dialogs;
    CVocaraDoc doc;
    InputFile input;
    std::optional<TemporaryFolder> named;

    explicit ReadFlow(std::ostream &err)
        : dialogs(err, Answer::No)
        , doc(dialogs)
    {}
    // `as`: a dialplan or a flow whatever the file is called (git's merge hands over files
    // named without their extension).
    bool open(const Arguments &args, const std::string &name, std::ostream &err,
              DocumentMode as = DocumentMode::None)
    {
        if (name == NoFile) {
            doc.resetContent();
            return true;
        }
        if (!input.open(args, name, err))
            return false;
        std::string path = input.path();
        const DocumentMode mode = as == DocumentMode::None ? modeForPath(path) : as;
        if (mode == DocumentMode::Asterisk && modeForPath(path) != DocumentMode::Asterisk) {
            // The flow is found in a dialplan by its name: the file is looked at under one.
            named.emplace(std::filesystem::temp_directory_path(), "vocara-flow");
            const std::filesystem::path link = named->path() / "flow.conf";
            std::error_code error;
            std::filesystem::create_symlink(std::filesystem::absolute(path), link, error);
            if (error) {
                err << "cannot read " << name << ": " << error.message() << '\n';
                return false;
            }
            path = link.string();
        }
        return doc.open(path, mode == DocumentMode::Asterisk ? mode : DocumentMode::Flow);
    }
};

// Changes as lines or as one JSON document.
void printChanges(const std::vector<FlowChange> &changes, bool json, std::ostream &out)
{
    if (!json) {
        for (const FlowChange &change : changes)
            out << describeChange(change) << '\n';
        return;
    }
    out << "{\"same\": " << (changes.empty() ? "true" : "false") << ", \"changes\": [";
    for (size_t i = 0; i < changes.size(); ++i)
        out << (i ? ",\n  " : "\n  ") << changeJson(changes[i]);
    out << (changes.empty() ? "]}\n" : "\n]}\n");
}

} // namespace

int runDiff(const Arguments &args, std::ostream &out, std::ostream &err)
{
    // git's external diff: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE.
    const bool fromGit = args.size() == 7;
    if (args.size() != 2 && !fromGit)
        return args.usageError(err, "give two flows, or the seven arguments git passes");
    const std::string format = args.value("--format", "text");
    if (format != "text" && format != "json")
        return args.usageError(err, "--format is text or json");
    ReadFlow before(err), after(err);
    if (!before.open(args, args[fromGit ? 1 : 0], err) ||
        !after.open(args, args[fromGit ? 4 : 1], err))
        return ExitCannotRun;
    std::vector<FlowChange> changes = compareFlows(before.doc, after.doc);
    if (args.has("--ignore-moves"))
        std::erase_if(changes, [](const FlowChange &c) { return c.kind == ChangeKind::NodeMoved; });
    if (fromGit && format == "text")
        out << "vocara diff a/" << args[0] << " b/" << args[0] << '\n';
    printChanges(changes, format == "json", out);
    // git takes any other exit as the diff failing.
    if (fromGit)
        return ExitOk;
    return changes.empty() ? ExitOk : ExitFound;
}

int runShow(const Arguments &args, std::ostream &out, std::ostream &err)
{
    ReadFlow flow(err);
    if (!flow.open(args, args[0], err))
        return ExitCannotRun;
    showFlow(flow.doc, [&out](std::string_view line) { out << line << '\n'; });
    return ExitOk;
}

int runMerge(const Arguments &args, std::ostream &out, std::ostream &err)
{
    const std::optional<std::string> target = args.value("-o");
    if (!target)
        return args.usageError(err, "missing -o OUT");
    // The file's own name says whether it is a dialplan; git passes it apart from the files.
    const std::string name = args.value("--path", args[1]);
    const DocumentMode mode =
        modeForPath(name) == DocumentMode::Asterisk ? DocumentMode::Asterisk : DocumentMode::Flow;
    ReadFlow base(err), ours(err), theirs(err);
    if (!base.open(args, args[0], err, mode) || !ours.open(args, args[1], err, mode) ||
        !theirs.open(args, args[2], err, mode))
        return ExitCannotRun;
    const MergeReport report = mergeFlows(base.doc, ours.doc, theirs.doc);
    ours.doc.setLeadingComment(MergeNoteMarker,
                               report.conflicts.empty() ? "" : mergeNote(report.conflicts));
    for (const MergeConflict &conflict : report.conflicts)
        err << name << ": " << conflict.text << '\n';

    // Written as its kind of file under its own name aside, then copied whole to the target.
    const TemporaryFolder scratch(std::filesystem::temp_directory_path(), "vocara-merge");
    std::filesystem::path written = scratch.path() / std::filesystem::path(name).filename();
    written.replace_extension(mode == DocumentMode::Asterisk ? FlowFiles::ContextExtension
                                                             : FlowFiles::FlowExtension);
    AsteriskExporter exporter;
    ours.doc.storage().setExporter(&exporter);
    ours.doc.validateFlow(false);
    ours.dialogs.setAnswer(Answer::Yes); // written whatever the check says
    if (!ours.doc.save(written.string()))
        return ExitCannotRun;
    std::ifstream merged(written, std::ios::binary);
    const auto copy = [&](const ByteSink &write) {
        char block[1 << 16];
        while (merged.read(block, sizeof block) || merged.gcount() > 0) {
            if (!write(std::string_view(block, static_cast<size_t>(merged.gcount()))))
                return false;
        }
        return merged.eof();
    };
    std::string error;
    if (*target == "-") {
        copy([&out](std::string_view bytes) {
            return bool(out.write(bytes.data(), std::streamsize(bytes.size())));
        });
    } else if (!writeFileAtomically(*target, copy, &error)) {
        err << "cannot write " << *target << ": " << error << '\n';
        return ExitCannotRun;
    }
    return report.conflicts.empty() ? ExitOk : ExitFound;
}

} // namespace vocara::cli
