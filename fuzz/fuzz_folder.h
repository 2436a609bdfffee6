#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A private folder for one fuzzing run, made on first use and removed when the run ends.
inline const std::filesystem::path &fuzzFolder()
{
    // Never destroyed: the removal at exit still needs it.
    static const std::filesystem::path *path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vocara-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *path;
}
