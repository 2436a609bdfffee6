#include "platform/content_hash.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace vocara {

namespace {

struct DigestFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

Digest startDigest()
{
    Digest context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        context.reset();
    return context;
}

std::optional<std::string> finish(EVP_MD_CTX *context)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1)
        return std::nullopt;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 15];
    }
    return text;
}

} // namespace

std::string sha256Hex(std::string_view bytes)
{
    const Digest context = startDigest();
    if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1)
        return {};
    return finish(context.get()).value_or(std::string());
}

std::optional<std::string> fileSha256Hex(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    const Digest context = startDigest();
    if (!in || !context)
        return std::nullopt;
    std::array<char, 64 * 1024> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(got)) != 1)
            return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return finish(context.get());
}

} // namespace vocara
