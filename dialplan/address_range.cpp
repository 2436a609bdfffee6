#include "dialplan/address_range.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>
#include <string>

namespace vocara {

std::optional<AddressRange> AddressRange::parse(std::string_view text)
{
    const size_t slash = text.find('/');
    const std::string host(text.substr(0, slash));
    AddressRange range;
    if (::inet_pton(AF_INET, host.c_str(), range.bytes.data()) == 1) {
        range.prefix = 32;
    } else if (::inet_pton(AF_INET6, host.c_str(), range.bytes.data()) == 1) {
        range.v6 = true;
        range.prefix = 128;
    } else {
        return std::nullopt;
    }
    if (slash != std::string_view::npos) {
        const std::string_view bits = text.substr(slash + 1);
        int prefix = -1;
        const auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
        if (bits.empty() || error != std::errc() || end != bits.data() + bits.size() ||
            prefix < 0 || prefix > range.prefix)
            return std::nullopt;
        range.prefix = prefix;
    }
    return range;
}

bool AddressRange::contains(const sockaddr_storage &address) const
{
    const unsigned char *peer = nullptr;
    bool peerV6 = false;
    if (address.ss_family == AF_INET) {
        peer = reinterpret_cast<const unsigned char *>(
            &reinterpret_cast<const sockaddr_in *>(&address)->sin_addr);
    } else if (address.ss_family == AF_INET6) {
        const auto *in6 = &reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_addr;
        peer = reinterpret_cast<const unsigned char *>(in6);
        peerV6 = true;
        if (IN6_IS_ADDR_V4MAPPED(in6)) {
            peer += 12;
            peerV6 = false;
        }
    } else {
        return false;
    }
    if (peerV6 != v6)
        return false;
    const int whole = prefix / 8;
    if (std::memcmp(peer, bytes.data(), size_t(whole)) != 0)
        return false;
    const int rest = prefix % 8;
    if (rest == 0)
        return true;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (peer[whole] & mask) == (bytes[size_t(whole)] & mask);
}

bool isLoopbackHost(std::string_view host)
{
    if (host == "localhost")
        return true;
    const std::optional<AddressRange> address = AddressRange::parse(host);
    if (!address || address->prefix != (address->v6 ? 128 : 32))
        return false;
    static const AddressRange v4 = *AddressRange::parse("127.0.0.0/8");
    static const AddressRange v6 = *AddressRange::parse("::1/128");
    sockaddr_storage storage{};
    if (address->v6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        std::memcpy(&in6->sin6_addr, address->bytes.data(), 16);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        std::memcpy(&in4->sin_addr, address->bytes.data(), 4);
    }
    return v4.contains(storage) || v6.contains(storage);
}

} // namespace vocara
