// Feeds arbitrary bytes to the flow reader, from memory, and then to the document as a flow
// file (saved again), as a script inserted into a flow, or as a dialplan's trailer.
#include "document/flow_storage.h"
#include "document/flow_trailer.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"
#include "document/xml_reader.h"
#include "fuzz/fuzz_folder.h"
#include "platform/atomic_file.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    vocara::extractFlowText(bytes);

    // Read whole from memory, and in small blocks from a memory file: alike.
    {
        tinyxml2::XMLDocument whole;
        const bool wholeRead = vocara::parseXml(bytes, whole);
        tinyxml2::XMLDocument blocks;
        vocara::XmlDomBuilder builder(blocks);
        std::string copy(bytes);
        std::FILE *memory = size ? ::fmemopen(copy.data(), size, "rb") : nullptr;
        const bool blocksRead = memory ? vocara::parseXmlFile(memory, builder, nullptr,
                                                              vocara::MaxXmlDepth, 1 + size % 23)
                                       : vocara::parseXml(bytes, builder);
        if (memory)
            std::fclose(memory);
        if (wholeRead != blocksRead)
            std::abort();
        if (wholeRead) {
            tinyxml2::XMLPrinter a(nullptr, true);
            tinyxml2::XMLPrinter b(nullptr, true);
            vocara::printXml(whole, a);
            vocara::printXml(blocks, b);
            if (std::string_view(a.CStr()) != std::string_view(b.CStr()))
                std::abort();
        }
        vocara::releaseXml(whole);
        vocara::releaseXml(blocks);
    }

    // Then, by the sum of its bytes, opened as a flow file (checked and saved), inserted as a
    // script, or opened as a dialplan: each through its file, as the designer reads them.
    vocara::RecordingDialogs dialogs(vocara::Answer::Yes);
    vocara::CVocaraDoc doc(dialogs);
    doc.storage().setUserFolder(fuzzFolder());
    doc.storage().setDefaultSaveFolder(fuzzFolder().string());
    switch (std::accumulate(bytes.begin(), bytes.end(), 0u) % 3) {
    case 0: {
        const std::filesystem::path flow = fuzzFolder() / "input.qfl";
        putInput(flow, bytes);
        if (doc.open(flow.string())) {
            doc.validateFlow(false);
            doc.save((fuzzFolder() / "output.qfl").string());
        }
        break;
    }
    case 1: {
        const std::filesystem::path script = fuzzFolder() / "input.qsc";
        putInput(script, bytes);
        doc.insertScript(script.string(), 120, 80);
        break;
    }
    default: {
        const std::filesystem::path conf = fuzzFolder() / "input.conf";
        putInput(conf, std::string("[Qfl Structure]") + std::string(bytes));
        doc.open(conf.string());
    }
    }
    return 0;
}
