#include "dialplan/file_receiver.h"

#include "dialplan/messages.h"
#include "dialplan/transfer_stream.h"
#include "platform/atomic_file.h"
#include "platform/tls_channel.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vocara {

namespace {

// How often a wait looks whether the receiver was stopped.
constexpr std::chrono::milliseconds StopCheck(200);
// The addresses whose failures are counted at once.
constexpr size_t MaxFailingPeers = 1024;

std::string peerName(const sockaddr_storage &address)
{
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    ::getnameinfo(reinterpret_cast<const sockaddr *>(&address), sizeof address, host, sizeof host,
                  service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + service;
}

// The address of "address:port".
std::string hostOf(const std::string &peer)
{
    return peer.substr(0, peer.rfind(':'));
}

bool isInside(const std::filesystem::path &path, const std::filesystem::path &root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

FileReceiver::FileReceiver(Options options)
    : m_options(std::move(options))
{
    std::error_code ec;
    m_root = std::filesystem::weakly_canonical(std::filesystem::absolute(m_options.root, ec), ec);
}

FileReceiver::~FileReceiver()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

bool FileReceiver::listen(const std::string &address, int port, std::string *error)
{
    const Options &o = m_options;
    if (!o.tlsCertificate.empty() || !o.tlsKey.empty() || !o.clientAuthority.empty()) {
        std::string why;
        m_tls = TlsServer::load(o.tlsCertificate, o.tlsKey, o.clientAuthority, why);
        if (!m_tls) {
            if (error)
                *error = "TLS: " + why;
            return false;
        }
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        if (error)
            *error = ::gai_strerror(status);
        return false;
    }
    int code = 0;
    for (addrinfo *a = found; a && m_listener < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            m_listener = fd;
        } else {
            code = errno;
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (m_listener < 0) {
        if (error)
            *error = std::strerror(code);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = bound.ss_family == AF_INET6
                 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                 : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    return true;
}

std::optional<std::filesystem::path> FileReceiver::storagePath(std::string_view announced) const
{
    std::filesystem::path relative = std::filesystem::path(announced).relative_path();
    if (relative.empty() || !relative.has_filename())
        return std::nullopt;
    for (const auto &part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    const std::filesystem::path target = m_root / relative;
    std::error_code ec;
    // Links on the way could point anywhere: what the folders really are must stay inside.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(target.parent_path(), ec);
    if (ec || !isInside(folder, m_root))
        return std::nullopt;
    if (std::filesystem::is_symlink(target, ec))
        return std::nullopt;
    return folder / target.filename();
}

int FileReceiver::acceptPeer(std::string &peer)
{
    pollfd entry{m_listener, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(StopCheck.count()));
    if (ready < 0)
        return errno == EINTR ? -1 : -2;
    if (ready == 0)
        return -1;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int fd =
        ::accept4(m_listener, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // Out of descriptors or memory: give the transfers under way time to end.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            ::poll(nullptr, 0, 100);
        return -1;
    }
    peer = peerName(address);
    const auto admitted = [&](const AddressRange &range) {
        return range.contains(address);
    };
    if (!m_options.allowed.empty() &&
        std::none_of(m_options.allowed.begin(), m_options.allowed.end(), admitted)) {
        refuseGently(fd);
        return -3;
    }
    if (heldOff(hostOf(peer))) {
        refuseGently(fd);
        return -4;
    }
    return fd;
}

void FileReceiver::refuseGently(int fd)
{
    // Inside TLS an answer needs a handshake first: such a peer is closed at once.
    static std::atomic<int> draining{0};
    constexpr int MostDraining = 32;
    if (m_tls || draining >= MostDraining) {
        ::send(fd, DialplanText::ReceiverFail.data(), DialplanText::ReceiverFail.size(),
               MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        return;
    }
    ++draining;
    std::thread([fd] {
        ::send(fd, DialplanText::ReceiverFail.data(), DialplanText::ReceiverFail.size(),
               MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_WR);
        // What it still sends is read and dropped for up to a second, then the close.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            pollfd entry{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0 ||
                ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                break;
        }
        ::close(fd);
        --draining;
    }).detach();
}

FileReceiver::Transfer FileReceiver::refused(std::string peer, std::string_view why)
{
    Transfer transfer;
    transfer.peer = std::move(peer);
    transfer.failure = std::string(why);
    return transfer;
}

bool FileReceiver::heldOff(const std::string &host)
{
    std::lock_guard lock(m_failuresMutex);
    const auto found = m_failures.find(host);
    return found != m_failures.end() && found->second.until > Clock::now();
}

void FileReceiver::noteOutcome(const Transfer &transfer)
{
    const std::string host = transfer.peer.substr(0, transfer.peer.rfind(':'));
    std::lock_guard lock(m_failuresMutex);
    if (transfer.stored) {
        m_failures.erase(host);
        return;
    }
    // Many addresses failing now and then do not grow the table without end: those not held
    // off are forgotten.
    if (m_failures.size() >= MaxFailingPeers)
        std::erase_if(m_failures, [now = Clock::now()](const auto &entry) {
            return entry.second.until <= now;
        });
    Failures &failures = m_failures[host];
    if (++failures.count >= m_options.failuresBeforeHoldOff) {
        failures.count = 0;
        failures.until = Clock::now() + m_options.holdOff;
    }
}

bool FileReceiver::serve(const Report &report)
{
    // A connection accepted and not yet answered: who holds it, and how it is getting on.
    struct Held
    {
        int fd = -1;
        std::string peer;
        std::string host;
        std::shared_ptr<Activity> activity = std::make_shared<Activity>();
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Held>> waiting;
    std::list<std::shared_ptr<Held>> held; // in the order they came
    bool done = false;
    std::mutex reporting;
    const int slots = std::max(1, m_options.maxConnections);
    const int perPeer = std::max(1, m_options.maxPerPeer);
    auto tell = [&](const Transfer &transfer) {
        if (report) {
            std::lock_guard lock(reporting);
            report(transfer);
        }
    };

    auto work = [&] {
        for (;;) {
            std::shared_ptr<Held> next;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return done || !waiting.empty(); });
                if (waiting.empty())
                    return;
                next = std::move(waiting.front());
                waiting.pop_front();
            }
            tell(handle(next->fd, next->peer, next->activity.get()));
            {
                std::lock_guard lock(mutex);
                held.remove(next);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i)
        workers.emplace_back(work);

    // Whether a connection from `host` may be served: under its limit, and not in the last
    // free slot unless it holds none. At its limit its oldest idle connection makes room.
    auto admit = [&](const std::string &host) {
        int holds = 0;
        for (const auto &h : held)
            holds += h->host == host && !h->activity->dropped;
        const bool lastSlot = static_cast<int>(held.size()) >= slots - 1;
        if (holds < perPeer && !(lastSlot && holds > 0))
            return true;
        const Clock::rep idleSince =
            (Clock::now() - m_options.idleBeforeDrop).time_since_epoch().count();
        for (const auto &h : held) {
            if (h->host == host && !h->activity->dropped && h->activity->lastArrival <= idleSince) {
                h->activity->dropped = true;
                return true;
            }
        }
        return false;
    };

    bool ok = true;
    while (!m_stopping) {
        {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, StopCheck,
                                  [&] { return static_cast<int>(held.size()) < slots; }))
                continue;
        }
        std::string peer;
        const int fd = acceptPeer(peer);
        if (fd == -2) {
            ok = false;
            break;
        }
        if (fd == -3 || fd == -4)
            tell(refused(std::move(peer),
                         fd == -3 ? DialplanText::PeerRefused : DialplanText::PeerHeldOff));
        if (fd < 0)
            continue;
        auto connection = std::make_shared<Held>();
        connection->fd = fd;
        connection->host = hostOf(peer);
        connection->peer = std::move(peer);
        {
            std::lock_guard lock(mutex);
            if (admit(connection->host)) {
                held.push_back(connection);
                waiting.push_back(connection);
                connection.reset();
            }
        }
        if (connection) {
            refuseGently(fd);
            tell(refused(connection->peer, DialplanText::PeerAtLimit));
            continue;
        }
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    for (std::thread &worker : workers)
        worker.join();
    // Connections accepted and never served: closed.
    for (const auto &connection : waiting)
        ::close(connection->fd);
    return ok;
}

bool FileReceiver::serveOne(Transfer &transfer)
{
    transfer = {};
    while (!m_stopping) {
        std::string peer;
        const int fd = acceptPeer(peer);
        if (fd == -2)
            return false;
        if (fd == -3 || fd == -4) {
            transfer = refused(std::move(peer),
                               fd == -3 ? DialplanText::PeerRefused : DialplanText::PeerHeldOff);
            return true;
        }
        if (fd >= 0) {
            transfer = handle(fd, std::move(peer));
            return true;
        }
    }
    return false;
}

FileReceiver::Transfer FileReceiver::handle(int fd, std::string peer, Activity *activity)
{
    Transfer transfer;
    transfer.peer = std::move(peer);
    std::unique_ptr<TlsChannel> tls;
    if (m_tls) {
        // A peer that shows no certificate the authority signed is never read from.
        std::string detail;
        if (m_tls->accept(fd, m_options.idleTimeout, tls, detail) != TlsOutcome::Started) {
            ::close(fd);
            transfer.failure = "TLS: " + detail;
            noteOutcome(transfer);
            return transfer;
        }
        transfer.client = tls->peerName();
    }
    try {
        transfer.stored = receive(fd, tls.get(), transfer, activity);
    } catch (const std::exception &error) {
        transfer.stored = false;
        transfer.failure = error.what();
    } catch (...) {
        transfer.stored = false;
        transfer.failure = "unknown error";
    }
    const std::string_view answer =
        transfer.stored ? DialplanText::ReceiverSuccess : DialplanText::ReceiverFail;
    if (tls) {
        tls->sendAll(answer, Clock::now() + m_options.idleTimeout);
        tls->shutdown();
    } else {
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    ::close(fd);
    noteOutcome(transfer);
    return transfer;
}

int FileReceiver::waitReadable(int fd, Clock::time_point until, const Activity *activity) const
{
    for (;;) {
        if (m_stopping || (activity && activity->dropped))
            return -1;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return 0;
        pollfd entry{fd, POLLIN, 0};
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, StopCheck.count())));
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return -1;
    }
}

bool FileReceiver::receive(int fd, TlsChannel *tls, Transfer &transfer, Activity *activity)
{
    TransferStream stream(m_options.maxBytes);
    const Clock::time_point deadline = Clock::now() + m_options.transferTimeout;
    Clock::time_point quietUntil = deadline;
    Clock::time_point idleUntil = Clock::now() + m_options.idleTimeout;
    std::vector<char> buffer(16384);
    for (;;) {
        // Once the bytes form a whole transfer, a short silence (or the peer closing) ends it.
        const bool whole = stream.complete();
        const Clock::time_point until = std::min(deadline, whole ? quietUntil : idleUntil);
        const int ready = tls && tls->pending() ? 1 : waitReadable(fd, until, activity);
        if (ready < 0)
            return false;
        if (ready == 0) {
            if (whole)
                break;
            return false; // silent too long, or the whole transfer took too long
        }
        std::string_view arrived;
        std::string decrypted;
        if (tls) {
            // A record begun is waited for until the transfer's own limits.
            const long got = tls->receive(decrypted, std::min(deadline, idleUntil));
            if (got < 0 && !whole)
                return false;
            if (got <= 0)
                break;
            arrived = decrypted;
        } else {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break; // the peer is done sending
            arrived = std::string_view(buffer.data(), static_cast<size_t>(got));
        }
        const bool taken = stream.append(arrived);
        if (transfer.path.empty() && stream.headerComplete())
            transfer.path = stream.path();
        if (!taken)
            return false;
        idleUntil = Clock::now() + m_options.idleTimeout;
        quietUntil = Clock::now() + m_options.finishQuiet;
        if (activity)
            activity->lastArrival = Clock::now().time_since_epoch().count();
    }
    if (!stream.complete())
        return false; // the connection dropped before the file was complete
    transfer.bytes = stream.content().size();
    return store(transfer.path, stream.content());
}

bool FileReceiver::store(std::string_view path, std::string_view content)
{
    const std::optional<std::filesystem::path> target = storagePath(path);
    if (!target)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(target->parent_path(), ec);
    // Created folders are checked again: nothing may have turned into a link meanwhile.
    if (ec || !storagePath(path))
        return false;
    return writeFileAtomically(*target, content);
}

} // namespace vocara
