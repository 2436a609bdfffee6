#pragma once

#include "dialplan/address_range.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocara {

class TlsChannel;
class TlsServer;

// The server side of save-to-server: takes "FILEWRITE:<path>;BEGIN", the file, and
// "FILEWRITE:<path>;FINISH" on one connection, stores the file under its root folder, and
// answers "success" or "fail". Paths never leave the root; files appear whole or not at all.
// Several transfers are served at once, each within a deadline and a size limit, so that a
// slow or silent peer holds only its own connection.
class FileReceiver
{
public:
    using Clock = std::chrono::steady_clock;

    struct Options
    {
        std::filesystem::path root;
        std::uintmax_t maxBytes = 16u * 1024 * 1024;
        // The longest silence between two reads.
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
        // The longest a whole transfer may take, from the connection on.
        std::chrono::milliseconds transferTimeout = std::chrono::minutes(2);
        // Transfers served at once; further peers wait to be accepted.
        int maxConnections = 16;
        // Connections one address may hold at once. One more from it drops its oldest idle
        // connection (silent this long), or is refused; the last free slot is kept for an
        // address that holds none, so that no few hosts can take every slot.
        int maxPerPeer = 4;
        std::chrono::milliseconds idleBeforeDrop = std::chrono::seconds(1);
        // After the finish line, how long more bytes may still follow: a finish line inside
        // the file is only one when the peer then stops sending (or closes).
        std::chrono::milliseconds finishQuiet = std::chrono::milliseconds(250);
        // The peers that may send; empty: any that can connect. Another peer is refused
        // before anything it sends is read, and reported.
        std::vector<AddressRange> allowed;
        // A peer whose transfers failed this many times in a row is refused for a while.
        int failuresBeforeHoldOff = 5;
        std::chrono::milliseconds holdOff = std::chrono::minutes(1);
        // Mutual TLS when set (all three): this server's certificate and key, and the
        // authority that signed the designers' client certificates. The transfer's bytes go
        // inside TLS as they would in clear.
        std::string tlsCertificate;
        std::string tlsKey;
        std::string clientAuthority;
    };

    struct Transfer
    {
        std::string peer;
        std::string path; // as announced
        std::uintmax_t bytes = 0;
        bool stored = false;
        std::string failure; // an unexpected error that ended the connection
        std::string client;  // over TLS: the name in the peer's certificate
    };
    using Report = std::function<void(const Transfer &)>;

    explicit FileReceiver(Options options);
    ~FileReceiver();
    FileReceiver(const FileReceiver &) = delete;
    FileReceiver &operator=(const FileReceiver &) = delete;

    // Listens on address:port (port 0 picks a free one); false with the reason.
    bool listen(const std::string &address, int port, std::string *error = nullptr);
    int port() const { return m_port; }

    // Serves connections until stop(), up to maxConnections at once, and reports each
    // transfer when it ends (one report at a time, from the thread that served it). Returns
    // when every transfer under way has ended; false when waiting for peers failed.
    bool serve(const Report &report);
    // Takes one connection and handles it whole; false when the wait was stopped or failed.
    bool serveOne(Transfer &transfer);
    // Ends serve or serveOne, from any thread; transfers under way are dropped.
    void stop() { m_stopping = true; }

    // How a connection is getting on, for the one that serves: when bytes last came, and
    // whether it is to be dropped (it then ends as a failed transfer).
    struct Activity
    {
        std::atomic<Clock::rep> lastArrival{Clock::now().time_since_epoch().count()};
        std::atomic<bool> dropped{false};
    };

    // Handles one connected stream socket whole: reads the transfer, stores the file, answers
    // and closes `fd`. Nothing it meets escapes as an exception.
    Transfer handle(int fd, std::string peer, Activity *activity = nullptr);

    // Where an announced path is stored, or nothing when it would leave the root.
    std::optional<std::filesystem::path> storagePath(std::string_view announced) const;

private:
    // A connection's socket, or -1 when none came in time, -2 when waiting failed. A peer
    // outside the allowed ranges is closed at once: -3, with `peer` saying who it was.
    int acceptPeer(std::string &peer);
    // 1 when fd has bytes (or its end), 0 at `until`, -1 when stopped or failed.
    int waitReadable(int fd, Clock::time_point until, const Activity *activity = nullptr) const;
    bool receive(int fd, TlsChannel *tls, Transfer &transfer, Activity *activity);
    // Answers "fail" and closes, having read what the peer still sends for a moment, so that
    // it gets the answer rather than a reset.
    void refuseGently(int fd);
    static Transfer refused(std::string peer, std::string_view why);
    // Whether the peer's address is held off now; counts its transfer's outcome.
    bool heldOff(const std::string &host);
    void noteOutcome(const Transfer &transfer);
    bool store(std::string_view path, std::string_view content);

    Options m_options;
    std::unique_ptr<TlsServer> m_tls;
    std::filesystem::path m_root;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    struct Failures
    {
        int count = 0;
        Clock::time_point until;
    };
    std::mutex m_failuresMutex;
    std::unordered_map<std::string, Failures> m_failures; // by the peer's address
};

} // namespace vocara
