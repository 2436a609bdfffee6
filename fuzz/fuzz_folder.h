#pragma once

#include "platform/atomic_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

// A private folder for one fuzzing run, made on first use and removed when the run ends.
inline const std::filesystem::path &fuzzFolder()
{
    // Never destroyed: the removal at exit still needs it.
    static const std::filesystem::path *path = [] {
        // In memory where the system has a memory file system: the inputs put there and what
        // the code writes never reach a disk.
        std::error_code ec;
        const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path(ec);
        std::string pattern = (base / "vocara-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // Everything a run writes is thrown away: no need to wait for the disk.
        vocara::setFlushBeforeRename(false);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *path;
}

// Puts an input where the code under test reads it: a plain write over the same path each time,
// with no flush to disk (the inputs are scratch; the code's own saves still flush theirs).
inline void putInput(const std::filesystem::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
