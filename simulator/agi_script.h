#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

class NodeActions;

// What a dialplan's AGI(QENStar,...) line asks of the server-side script, as the dialplan
// writes it: "TTS 'text' variable", "DB lang source user password \"query\" variable",
// "CS port address file message \"body\"" (or with the file to send), "ACC path operation
// access \"text\"" (or the variable a read fills).
struct QenStarRequest
{
    enum class Kind { Speech, Database, Connection, File };
    Kind kind = Kind::Speech;
    std::string text;     // the speech, the query, the message or the text to write
    std::string variable; // where the speech's file name, the query's value or the read goes
    std::string source;   // the data source
    std::string address;
    std::string port;
    bool sendFile = false;
    std::string file; // to send, or the file accessed
    bool sendMessage = false;
    std::string operation; // "Open File", "Create File", "Delete File"
    bool write = false;
};

// The request in the one argument the script is handed; nothing when it is not one.
std::optional<QenStarRequest> parseQenStarRequest(std::string_view argument);

// The script's own settings, from /etc/vocara/agi.conf ("Key = value" lines, "#" comments).
struct AgiConfig
{
    // The data source a database line that names none uses.
    std::string dataSource;
    // Where speech is written for the dialplan's Playback to find (its TTSFilesPath).
    std::filesystem::path speechFolder = "/home/TTSFiles/";
};
AgiConfig readAgiConfig(const std::filesystem::path &file);

// One run of the script: reads the channel's AGI variables from `in`, carries out the request
// with the simulator's actions and tells the dialplan the outcome through variables
// (QENStarResult 1 or 0, and the request's own). The input is bounded; anything that is not
// the AGI protocol ends the run with the result 0. Returns the process's exit status.
class AgiScript
{
public:
    AgiScript(std::istream &in, std::ostream &out, NodeActions &actions, AgiConfig config);

    int run();

    // A line longer than this, or more variables than these, is not the protocol.
    static constexpr std::size_t MaxLine = 64 * 1024;
    static constexpr std::size_t MaxVariables = 256;

private:
    bool readLine(std::string &line);
    bool setVariable(std::string_view name, std::string_view value);
    bool carryOut(const QenStarRequest &request);
    std::optional<std::string> speechFile(std::string_view text);

    std::istream &m_in;
    std::ostream &m_out;
    NodeActions &m_actions;
    AgiConfig m_config;
};

} // namespace vocara
