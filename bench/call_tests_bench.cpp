// Scripted test calls through the sample menu at time scale 0, each in a simulator of its own:
// calls a second, and the cost of a call as their number grows (it must stay flat).
#include "cli/command.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The sample menu and its prompts in a folder of the benchmark's own, gone when it ends.
struct Folder
{
    fs::path path;
    ~Folder()
    {
        std::error_code status;
        fs::remove_all(path, status);
    }
};

const fs::path &menuFolder()
{
    static const Folder folder{[] {
        const fs::path made =
            fs::temp_directory_path() / ("vocara-calls-" + std::to_string(::getpid()));
        fs::create_directories(made);
        fs::copy(fs::path(VOCARA_SHARE_DIR) / "Samples/Flows", made,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ::setenv("VOCARA_USER_DIR", (made / "user").c_str(), 1);
        ::setenv("VOCARA_REGISTRY_DIR", (made / "registry").c_str(), 1);
        ::setenv("VOCARA_CLI", VOCARA_CLI_PATH, 1);
        return made;
    }()};
    return folder.path;
}

void BM_ScriptedCalls(benchmark::State &state)
{
    const fs::path &folder = menuFolder();
    // The sample's six calls, over and over.
    constexpr std::array<const char *, 6> callers = {
        "'1'", "[2, 1, 2, 3, 4, '#']", "[2, 9, '#']", "[2, T]", "'3'", "[4, 9, T]"};
    const long count = state.range(0);
    const fs::path tests = folder / ("calls" + std::to_string(count) + ".yaml");
    {
        std::ofstream out(tests);
        out << "calls:\n";
        for (long i = 0; i < count; ++i)
            out << "  - name: call " << i << "\n    caller: " << callers[size_t(i) % callers.size()]
                << "\n";
    }
    const std::vector<std::string> args = {"test", (folder / "menu.qfl").string(), tests.string()};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int code = vocara::cli::runCommandLine(args, in, out, err);
        if (code != vocara::cli::ExitOk)
            state.SkipWithError(("the calls failed: " + err.str()).c_str());
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per call"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptedCalls)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
