#include "document/flow_trust.h"

#include "platform/atomic_file.h"
#include "platform/content_hash.h"
#include "platform/folders.h"

#include "sample_hashes.h"

#include <algorithm>
#include <vector>

namespace vocara {

namespace {

bool isHash(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::vector<std::string> readHashes(const std::filesystem::path &file)
{
    std::vector<std::string> hashes;
    const std::optional<std::string> text = readWholeFile(file);
    if (!text)
        return hashes;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        if (isHash(line))
            hashes.emplace_back(line);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return hashes;
}

} // namespace

TrustStore::TrustStore(std::filesystem::path file)
    : m_file(std::move(file))
{}

std::filesystem::path TrustStore::defaultFile()
{
    return userFolder() / "trusted-flows";
}

bool TrustStore::trusts(std::string_view hash) const
{
    if (!isHash(hash))
        return false;
    if (isShippedSample(hash))
        return true;
    const std::vector<std::string> hashes = readHashes(m_file);
    return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
}

bool TrustStore::trustsFile(const std::filesystem::path &flow) const
{
    const std::optional<std::string> hash = fileSha256Hex(flow);
    return hash && trusts(*hash);
}

bool TrustStore::add(std::string_view hash, std::string *error)
{
    if (!isHash(hash)) {
        if (error)
            *error = "not a SHA-256 hash";
        return false;
    }
    std::vector<std::string> hashes = readHashes(m_file);
    // Read again just before writing: another window may have added one meanwhile.
    const auto known = std::find(hashes.begin(), hashes.end(), hash);
    if (known != hashes.end())
        hashes.erase(known);
    hashes.emplace_back(hash);
    if (hashes.size() > MaxEntries)
        hashes.erase(hashes.begin(),
                     hashes.begin() + static_cast<std::ptrdiff_t>(hashes.size() - MaxEntries));
    std::string text;
    text.reserve(hashes.size() * 65);
    for (const std::string &line : hashes)
        text.append(line).append(1, '\n');
    return writeFileAtomically(m_file, text, error);
}

bool isShippedSample(std::string_view hash)
{
    for (const std::string_view shipped : ShippedSampleHashes)
        if (shipped == hash)
            return true;
    return false;
}

} // namespace vocara
