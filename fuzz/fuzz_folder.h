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
        // libFuzzer ends some runs without the exit handlers (a crash, a merge's workers): the
        // folders of runs whose process is gone are removed here.
        const std::string prefix = "vocara-fuzz-";
        for (const auto &entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix))
                continue;
            const std::string pid =
                name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
            if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
                !std::filesystem::exists("/proc/" + pid))
                std::filesystem::remove_all(entry.path(), ec);
        }
        std::string pattern = (base / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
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
