// Feeds arbitrary bytes as a dialplan to open, end to end: the flow it carries is taken out
// and opened, exported as a dialplan again, and that dialplan opened: the two flows are alike,
// and exporting the second writes the same file.
#include "dialplan/dialplan_export.h"
#include "document/flow_diff.h"
#include "document/flow_storage.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"
#include "fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string contents(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Document
{
    vocara::RecordingDialogs dialogs{vocara::Answer::Yes};
    vocara::AsteriskExporter exporter;
    vocara::CVocaraDoc doc{dialogs};
    Document()
    {
        exporter.setClock([] { return std::time_t(1700000000); });
        doc.storage().setUserFolder(fuzzFolder());
        doc.storage().setDefaultSaveFolder(fuzzFolder().string());
        doc.storage().setExporter(&exporter);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::filesystem::path input = fuzzFolder() / "input.conf";
    const std::filesystem::path output = fuzzFolder() / "output.conf";
    putInput(input, std::string_view(reinterpret_cast<const char *>(data), size));

    Document first;
    if (!first.doc.open(input.string()))
        return 0;
    first.doc.validateFlow(false);
    if (!first.doc.save(output.string()))
        return 0; // refused (a flow the export cannot carry says so)
    const std::string exported = contents(output);

    Document second;
    if (!second.doc.open(output.string()))
        std::abort(); // a dialplan this program wrote does not open
    const std::vector<vocara::FlowChange> changes = vocara::compareFlows(first.doc, second.doc);
    if (!changes.empty()) {
        for (const vocara::FlowChange &change : changes)
            std::fprintf(stderr, "%s\n", vocara::describeChange(change).c_str());
        std::abort(); // the export lost or changed something
    }
    second.doc.validateFlow(false);
    if (!second.doc.save(output.string()) || contents(output) != exported)
        std::abort();
    return 0;
}
