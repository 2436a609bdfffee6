// Feeds arbitrary bytes as a dialplan to open, end to end: the flow it carries is taken out
// and opened, exported as a dialplan again, and that dialplan opened: the two flows are alike,
// and exporting the second writes the same file.
#include "dialplan/dialplan_export.h"
#include "document/vocara_doc.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/same_flow.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::time_t Now = 1700000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::filesystem::path input = fuzzFolder() / "input.conf";
    const std::filesystem::path output = fuzzFolder() / "output.conf";
    putInput(input, std::string_view(reinterpret_cast<const char *>(data), size));

    FuzzDocument first;
    if (!first.doc.open(input.string()))
        return 0;
    // The dialplan a save writes, made in memory.
    const std::string exported =
        vocara::buildContextFileText(first.doc, output, first.doc.flowText(), Now);
    putInput(output, exported);

    FuzzDocument second;
    if (!second.doc.open(output.string()))
        std::abort();                        // a dialplan this program wrote does not open
    abortUnlessAlike(first.doc, second.doc); // the export lost or changed something
    if (vocara::buildContextFileText(second.doc, output, second.doc.flowText(), Now) != exported)
        std::abort();
    return 0;
}
