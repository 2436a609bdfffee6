// Feeds arbitrary bytes as a dialplan to the trailer extractor: it finds the flow after the
// first line that begins with the marker (after blanks, or after a comment's ";"), with the
// comment marks taken off when that line is a comment, or says there is none; the extractor
// that reads a file line by line gives the same text; and the flow check takes anything.
#include "document/flow_trailer.h"
#include "fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Where the flow begins (just after the marker), and whether its line is a comment.
struct Expected
{
    size_t after = std::string_view::npos;
    bool commented = false;
};

Expected expectedTrailer(std::string_view bytes)
{
    size_t lineStart = 0;
    while (lineStart <= bytes.size()) {
        size_t at = lineStart;
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
            ++at;
        const bool semicolon = at < bytes.size() && bytes[at] == ';';
        const size_t marker = at + (semicolon ? 1 : 0);
        const size_t lineEnd = bytes.find('\n', lineStart);
        if (bytes.substr(marker).starts_with(vocara::TrailerMarker) &&
            (lineEnd == std::string_view::npos || marker + vocara::TrailerMarker.size() <= lineEnd))
            return {marker + vocara::TrailerMarker.size(), semicolon && at == lineStart};
        if (lineEnd == std::string_view::npos)
            break;
        lineStart = lineEnd + 1;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::optional<std::string> flow = vocara::extractFlowText(bytes);
    const Expected expected = expectedTrailer(bytes);
    if (flow.has_value() != (expected.after != std::string_view::npos))
        std::abort();
    if (flow) {
        // As it stands, or with the first ";" of every line after the marker's taken off.
        const std::string_view after = bytes.substr(expected.after);
        std::string want;
        bool lineStart = false;
        for (char c : after) {
            if (!(expected.commented && lineStart && c == ';'))
                want += c;
            lineStart = c == '\n';
        }
        if (*flow != want)
            std::abort();
        vocara::isFlowText(*flow);
    }

    // The file extractor, line by line: the same text, or no flow.
    const std::filesystem::path source = fuzzFolder() / "input.conf";
    const std::filesystem::path target = fuzzFolder() / "flow.qfl";
    putInput(source, bytes);
    const vocara::ExtractResult result = vocara::extractFlowFile(source, target);
    if (result != (flow ? vocara::ExtractResult::Extracted : vocara::ExtractResult::NoFlow))
        std::abort();
    if (flow) {
        std::ifstream in(target, std::ios::binary);
        const std::string written{std::istreambuf_iterator<char>(in), {}};
        if (written != *flow)
            std::abort();
    }
    vocara::isFlowText(bytes);
    return 0;
}
