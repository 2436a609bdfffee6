#pragma once

#include "document/node_data.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara::cli {

// An Asterisk of the caller's, started in a throw-away folder of its own: its own
// configuration, no network listener, `vocara-agi` as its QENStar, a dialplan loaded. Calls go
// through a Local channel, the caller's keys sent with SendDTMF; what a call ran is read from
// the call-tracking events its log shows. Stopped (and its folder removed) when it goes.
// The cells of the call-tracking events a text names ("BranchToIVRNode,Node: COLUMN\,ROW"),
// in order; with `executed`, only on the lines Asterisk's log shows it running them.
std::vector<Cell> trackedCells(std::string_view text, bool executed);

class PrivateAsterisk
{
public:
    PrivateAsterisk() = default;
    ~PrivateAsterisk();
    PrivateAsterisk(const PrivateAsterisk &) = delete;
    PrivateAsterisk &operator=(const PrivateAsterisk &) = delete;

    // False, with `error`, when it does not start with the dialplan loaded.
    bool start(const std::filesystem::path &binary, const std::filesystem::path &dialplan,
               const std::filesystem::path &agi, std::string &error);
    // The cells (row, column) of the nodes a call through `context` reported, in order; the
    // caller's keys as the simulator's script gives them ("1,2,T").
    std::vector<Cell> call(const std::string &context, const std::string &caller);

private:
    std::string command(const std::string &line);
    std::string logSince(std::uintmax_t offset) const;
    std::uintmax_t logSize() const;
    void settle() const;

    std::filesystem::path m_binary;
    std::filesystem::path m_folder;
    std::vector<std::string> m_environment;
    int m_pid = -1;
};

} // namespace vocara::cli
