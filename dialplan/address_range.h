#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <sys/socket.h>

namespace vocara {

// A block of peer addresses a receiver admits: "192.168.1.0/24", "10.0.0.7" (that address
// alone), "::1", "fd00::/8". An IPv4 peer that reaches an IPv6 socket (::ffff:a.b.c.d) is
// matched as the IPv4 address it is.
struct AddressRange
{
    bool v6 = false;
    std::array<unsigned char, 16> bytes{};
    int prefix = 32;

    static std::optional<AddressRange> parse(std::string_view text);
    bool contains(const sockaddr_storage &address) const;
};

// True for a listening host only this machine can reach: "localhost", 127.0.0.0/8, ::1.
bool isLoopbackHost(std::string_view host);

} // namespace vocara
