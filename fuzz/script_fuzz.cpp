// Feeds arbitrary bytes as a script (.qsc) inserted into a flow: refused or inserted, and a flow
// with a script inserted saves and opens again alike.
#include "document/vocara_doc.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/same_flow.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::filesystem::path script = fuzzFolder() / "input.qsc";
    const std::filesystem::path saved = fuzzFolder() / "saved.qfl";
    putInput(script, std::string_view(reinterpret_cast<const char *>(data), size));
    FuzzDocument flow;
    // Dropped twice on the same cell: the second lands among the first one's nodes.
    if (!flow.doc.insertScript(script.string(), 120, 80) ||
        !flow.doc.insertScript(script.string(), 120, 80))
        return 0;
    abortUnlessSaveOpensAlike(flow.doc, saved);
    return 0;
}
