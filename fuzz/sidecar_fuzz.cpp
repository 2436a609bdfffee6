// Feeds arbitrary bytes as the designer's sidecar file (breakpoints and coverage beside a flow):
// whatever is read, writing it and reading it again gives the same.
#include "document/flow_sidecar.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::optional<vocara::FlowSidecar> read = vocara::parseSidecar(bytes);
    if (!read)
        return 0;
    const std::string written = vocara::sidecarText(*read);
    const std::optional<vocara::FlowSidecar> again = vocara::parseSidecar(written);
    if (!again || vocara::sidecarText(*again) != written)
        std::abort();
    return 0;
}
