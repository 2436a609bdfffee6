// Feeds arbitrary bytes to the XML reader every file of the program goes through: read whole
// from memory and in small blocks from a memory file, the two give the same answer and, when
// they read it, the same document; the dialplan trailer's extractor takes anything too.
#include "document/flow_trailer.h"
#include "document/xml_reader.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    vocara::extractFlowText(bytes);

    tinyxml2::XMLDocument whole;
    const bool wholeRead = vocara::parseXml(bytes, whole);
    tinyxml2::XMLDocument blocks;
    vocara::XmlDomBuilder builder(blocks);
    std::string copy(bytes);
    std::FILE *memory = size ? ::fmemopen(copy.data(), size, "rb") : nullptr;
    const bool blocksRead =
        memory ? vocara::parseXmlFile(memory, builder, nullptr, vocara::MaxXmlDepth, 1 + size % 23)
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
    return 0;
}
