// Feeds arbitrary bytes as a hive file of the registry store: whatever is read, a value set
// beside it comes back, and everything read survives the rewrite that setting it makes.
#include "fuzz/fuzz_folder.h"
#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::filesystem::path folder = fuzzFolder() / "registry";
    std::filesystem::create_directories(folder);
    putInput(folder / "HKEY_CURRENT_USER.reg", bytes);
    vocara::Registry registry(folder);
    // Names and values made of the input itself, the way a flow's registry node would.
    const std::string name(bytes.substr(0, 16));
    const std::string value(bytes.substr(bytes.size() / 2));
    const std::string key = "Software\\Fuzz";
    const std::optional<std::string> before = registry.value("HKEY_CURRENT_USER", "Software", name);
    if (!registry.setValue("HKEY_CURRENT_USER", key, name, value))
        return 0; // a key path the input made unwritable
    if (registry.value("HKEY_CURRENT_USER", key, name) != value)
        std::abort();
    // Another key's values are as they were read.
    if (registry.value("HKEY_CURRENT_USER", "Software", name) != before)
        std::abort();
    return 0;
}
