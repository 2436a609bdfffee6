#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vocara {

// The flows this user vouched for on this machine, by the SHA-256 of their file's bytes: those
// saved by the designer here and those the user let act "Always". A flow from anywhere else
// (mail, a repository, a download) is untrusted until then, and an edited copy is a new flow.
// The shipped samples are trusted as they were shipped.
class TrustStore
{
public:
    // The most hashes kept; the oldest go first.
    static constexpr std::size_t MaxEntries = 10000;

    // `file` holds one hash per line.
    explicit TrustStore(std::filesystem::path file = defaultFile());

    // "trusted-flows" in the user folder.
    static std::filesystem::path defaultFile();

    bool trusts(std::string_view hash) const;
    // Whether the file's bytes as they are now are trusted; false when it cannot be read.
    bool trustsFile(const std::filesystem::path &flow) const;
    // Remembers a hash; false (with the reason) when the store cannot be written.
    bool add(std::string_view hash, std::string *error = nullptr);

    const std::filesystem::path &file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// Whether a hash is one of a flow shipped with the program, unchanged.
bool isShippedSample(std::string_view hash);

} // namespace vocara
