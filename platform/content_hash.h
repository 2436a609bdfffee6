#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vocara {

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// The SHA-256 of a file's bytes, read in pieces (any size); nothing when it cannot be read.
std::optional<std::string> fileSha256Hex(const std::filesystem::path &path);

} // namespace vocara
