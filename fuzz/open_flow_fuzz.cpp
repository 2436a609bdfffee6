// Feeds arbitrary bytes to the document as a flow file: refused, or opened, checked and saved,
// and the saved file opens again as the same flow. (The XML reader alone, the script reader and
// a dialplan's trailer have targets of their own.)
#include "document/vocara_doc.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/same_flow.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::filesystem::path flow = fuzzFolder() / "input.qfl";
    const std::filesystem::path saved = fuzzFolder() / "output.qfl";
    putInput(flow, std::string_view(reinterpret_cast<const char *>(data), size));
    FuzzDocument file;
    if (!file.doc.open(flow.string()))
        return 0;
    file.doc.validateFlow(false);
    abortUnlessSaveOpensAlike(file.doc, saved);
    return 0;
}
