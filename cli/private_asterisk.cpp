#include "cli/private_asterisk.h"

#include "platform/atomic_file.h"
#include "platform/spawn.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vocara::cli {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Modules a private Asterisk must not load: channel drivers and listeners, and what reaches
// outside (databases, managers, web sockets).
constexpr const char *NotLoaded[] = {"chan_pjsip",
                                     "res_pjsip",
                                     "res_pjproject",
                                     "chan_sip",
                                     "chan_iax2",
                                     "chan_mgcp",
                                     "chan_skinny",
                                     "chan_unistim",
                                     "chan_ooh323",
                                     "chan_h323",
                                     "chan_motif",
                                     "chan_dahdi",
                                     "chan_console",
                                     "chan_alsa",
                                     "chan_oss",
                                     "chan_mobile",
                                     "chan_rtp",
                                     "chan_websocket",
                                     "chan_audiosocket",
                                     "app_audiosocket",
                                     "res_audiosocket",
                                     "res_ari",
                                     "res_http",
                                     "res_stasis",
                                     "app_stasis",
                                     "pbx_dundi",
                                     "res_xmpp",
                                     "res_snmp",
                                     "res_hep",
                                     "res_phoneprov",
                                     "res_rtp",
                                     "res_srtp",
                                     "res_aeap",
                                     "res_speech_aeap",
                                     "res_prometheus",
                                     "res_statsd",
                                     "res_calendar",
                                     "res_smdi",
                                     "res_fax",
                                     "res_odbc",
                                     "res_config_",
                                     "res_pgsql",
                                     "cdr_",
                                     "cel_",
                                     "res_corosync",
                                     "res_mwi_external",
                                     "res_websocket",
                                     "res_tonedetect",
                                     "res_pktccops",
                                     "res_geolocation",
                                     "res_stir_shaken",
                                     "res_adsi",
                                     "res_clialiases",
                                     "pbx_spool",
                                     "res_manager",
                                     "res_security_log",
                                     "chan_bridge_media"};

bool writeText(const fs::path &path, const std::string &text)
{
    return writeFileAtomically(path, text, nullptr);
}

std::string readText(const fs::path &path)
{
    return readWholeFile(path).value_or(std::string());
}

} // namespace

PrivateAsterisk::~PrivateAsterisk()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    if (!m_folder.empty()) {
        std::error_code status;
        fs::remove_all(m_folder, status);
    }
}

bool PrivateAsterisk::start(const fs::path &binary, const fs::path &dialplan, const fs::path &agi,
                            std::string &error)
{
    std::error_code status;
    m_binary = fs::canonical(binary, status);
    if (status || !fs::is_regular_file(m_binary)) {
        error = binary.string() + ": no Asterisk there";
        return false;
    }
    const fs::path prefix = m_binary.parent_path().parent_path();
    const fs::path modules = prefix / "lib/asterisk/modules";
    std::string pattern = (fs::temp_directory_path() / "vocara-pbx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "no private folder for Asterisk";
        return false;
    }
    m_folder = pattern;
    for (const char *sub : {"etc", "lib", "db", "keys", "agi-bin", "spool", "run", "log"})
        fs::create_directories(m_folder / sub);
    const fs::path etc = m_folder / "etc";
    std::string directories = "[directories]\n";
    for (const auto &[key, path] : std::initializer_list<std::pair<const char *, fs::path>>{
             {"astetcdir", etc},
             {"astmoddir", modules},
             {"astvarlibdir", m_folder / "lib"},
             {"astdbdir", m_folder / "db"},
             {"astkeydir", m_folder / "keys"},
             {"astdatadir", m_folder / "lib"},
             {"astagidir", m_folder / "agi-bin"},
             {"astspooldir", m_folder / "spool"},
             {"astrundir", m_folder / "run"},
             {"astlogdir", m_folder / "log"},
             {"astsbindir", prefix / "sbin"}})
        directories += std::string(key) + " => " + path.string() + "\n";
    std::string loads = "[modules]\nautoload = yes\n";
    for (const auto &entry : fs::directory_iterator(modules, status)) {
        const std::string name = entry.path().filename().string();
        for (const char *refused : NotLoaded)
            if (name.starts_with(refused) && name.ends_with(".so")) {
                loads += "noload => " + name + "\n";
                break;
            }
    }
    const bool written =
        writeText(etc / "asterisk.conf",
                  directories + "[options]\nverbose = 5\ndebug = 0\nhideconnect = yes\n") &&
        writeText(etc / "modules.conf", loads) &&
        writeText(etc / "logger.conf",
                  "[general]\ndateformat = %F %T\n[logfiles]\n"
                  "messages.log => [plain]notice,warning,error,verbose(5)\n") &&
        writeText(etc / "manager.conf", "[general]\nenabled = no\n") &&
        writeText(etc / "http.conf", "[general]\nenabled = no\n") &&
        writeText(etc / "cli_aliases.conf", "[general]\n") &&
        writeText(etc / "extensions.conf",
                  "[general]\nstatic = yes\nwriteprotect = yes\nautofallthrough = yes\n"
                  "clearglobalvars = no\n\n[globals]\n#include \"" +
                      fs::absolute(dialplan).string() + "\"\n");
    fs::create_symlink(fs::absolute(agi), m_folder / "agi-bin/QENStar", status);
    if (!written || status) {
        error = "cannot set up Asterisk's folder " + m_folder.string();
        return false;
    }
    const char *libraries = std::getenv("LD_LIBRARY_PATH");
    m_environment = {"LD_LIBRARY_PATH=" + (prefix / "lib").string() +
                     (libraries && *libraries ? ":" + std::string(libraries) : "")};

    // Asterisk in the foreground, its console quiet, its output into its log folder.
    const std::string conf = (etc / "asterisk.conf").string();
    const std::string output = (m_folder / "log/stdout.log").string();
    std::vector<std::string> arguments = {m_binary.string(), "-C", conf, "-f", "-n", "-q"};
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &setting : m_environment)
        envp.push_back(setting.data());
    for (char **entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        error = m_binary.string() + ": cannot start";
        return false;
    }
    m_pid = child;
    // Up when its control socket answers that it has fully booted.
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < deadline) {
        int exited = 0;
        if (::waitpid(m_pid, &exited, WNOHANG) == m_pid) {
            m_pid = -1;
            error = "Asterisk stopped at start: " + readText(output).substr(0, 400);
            return false;
        }
        if (fs::exists(m_folder / "run/asterisk.ctl") &&
            command("core waitfullybooted").find("fully booted") != std::string::npos) {
            command("core set verbose 5");
            settle();
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    error = "Asterisk did not start in 40 seconds";
    return false;
}

std::string PrivateAsterisk::command(const std::string &line)
{
    const fs::path answer = m_folder / "run/answer.txt";
    runAndWait({m_binary.string(), "-C", (m_folder / "etc/asterisk.conf").string(), "-rx", line},
               answer.string(), m_environment);
    return readText(answer);
}

std::uintmax_t PrivateAsterisk::logSize() const
{
    std::error_code status;
    const std::uintmax_t size = fs::file_size(m_folder / "log/messages.log", status);
    return status ? 0 : size;
}

std::string PrivateAsterisk::logSince(std::uintmax_t offset) const
{
    const std::string text = readText(m_folder / "log/messages.log");
    return offset < text.size() ? text.substr(size_t(offset)) : std::string();
}

void PrivateAsterisk::settle() const
{
    // Until the log stops growing (at most six seconds).
    std::uintmax_t before = logSize();
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(200ms);
        const std::uintmax_t now = logSize();
        if (now == before)
            return;
        before = now;
    }
}

std::vector<Cell> PrivateAsterisk::call(const std::string &context, const std::string &caller)
{
    // A second before each key (menus wait two, reads three), five for a time-out ("T"), and a
    // second after the last: SendDTMF's "w" waits half a second.
    std::string keys = "w";
    for (size_t start = 0; !caller.empty() && start <= caller.size();) {
        const size_t comma = std::min(caller.find(',', start), caller.size());
        const std::string token = caller.substr(start, comma - start);
        keys += token == "T" ? "wwwwwwwwww" : token == "w" ? "w" : "ww" + token;
        start = comma + 1;
    }
    keys += "ww";
    settle();
    const std::uintmax_t from = logSize();
    command("channel originate \"Local/s@" + context + "\" application SendDTMF \"" + keys + "\"");
    std::this_thread::sleep_for(500ms);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        // "N active channel(s)".
        const std::string count = command("core show channels count");
        const size_t at = count.find(" active channel");
        size_t first = at;
        while (first != std::string::npos && first > 0 &&
               std::isdigit(static_cast<unsigned char>(count[first - 1])))
            --first;
        if (at != std::string::npos && count.substr(first, at - first) == "0")
            break;
        std::this_thread::sleep_for(300ms);
    }
    settle();
    return trackedCells(logSince(from), true);
}

std::vector<Cell> trackedCells(std::string_view text, bool executed)
{
    constexpr std::string_view Event = "BranchToIVRNode,Node: ";
    auto digitsFrom = [&](size_t from) {
        size_t end = from;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        return end;
    };
    std::vector<Cell> cells;
    for (size_t at = text.find(Event); at != std::string_view::npos; at = text.find(Event, at)) {
        const size_t newline = text.rfind('\n', at);
        const std::string_view line =
            text.substr(newline == std::string_view::npos ? 0 : newline + 1,
                        at - (newline == std::string_view::npos ? 0 : newline + 1));
        at += Event.size();
        if (executed && (line.find("Executing [") == std::string_view::npos ||
                         line.find("UserEvent(") == std::string_view::npos))
            continue;
        // COLUMN, a backslash and a comma, ROW.
        const size_t columnEnd = digitsFrom(at);
        if (columnEnd == at || text.substr(columnEnd, 2) != "\\,")
            continue;
        const size_t rowEnd = digitsFrom(columnEnd + 2);
        if (rowEnd == columnEnd + 2)
            continue;
        cells.push_back(
            {std::atoi(std::string(text.substr(columnEnd + 2, rowEnd - columnEnd - 2)).c_str()),
             std::atoi(std::string(text.substr(at, columnEnd - at)).c_str())});
    }
    return cells;
}

} // namespace vocara::cli
