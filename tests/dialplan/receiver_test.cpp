// The receiver against hostile and unlucky peers: broken first segments, finish lines inside
// the file, silent and trickling clients beside many honest ones.
#include "dialplan/file_receiver.h"
#include "dialplan/transfer_stream.h"
#include "platform/client_socket.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vocara;
using test::readText;

namespace {

std::string framed(const std::string &path, const std::string &content)
{
    return "FILEWRITE:" + path + ";BEGIN" + content + "FILEWRITE:" + path + ";FINISH";
}

// What a stream makes of `bytes`, fed whole and then one byte at a time: both must agree.
struct Fed
{
    bool refused;
    bool complete;
    std::string path;
    std::string content;
};

Fed feed(const std::string &bytes, std::uintmax_t limit = 100)
{
    TransferStream whole(limit);
    whole.append(bytes);
    TransferStream single(limit);
    for (char c : bytes)
        single.append(std::string_view(&c, 1));
    EXPECT_EQ(whole.refused(), single.refused()) << bytes;
    EXPECT_EQ(whole.complete(), single.complete()) << bytes;
    EXPECT_EQ(whole.content(), single.content()) << bytes;
    return {whole.refused(), whole.complete(), std::string(whole.path()),
            std::string(whole.content())};
}

// The receiver's end of a socket pair, handled on its own thread; the test is the peer.
class Connection
{
public:
    explicit Connection(FileReceiver &receiver)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        m_server = fds[0];
        m_peer = fds[1];
        m_worker =
            std::thread([this, &receiver] { m_transfer = receiver.handle(m_server, "pair"); });
    }
    ~Connection()
    {
        if (m_worker.joinable())
            m_worker.join();
        ::close(m_peer);
    }

    void send(std::string_view bytes)
    {
        ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // False once the receiver has closed.
    bool sendQuietly(std::string_view bytes)
    {
        return ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0;
    }
    // Returns once the receiver has read everything sent so far.
    void waitUntilRead() const
    {
        for (int unread = 1; unread > 0;) {
            if (::ioctl(m_server, FIONREAD, &unread) != 0)
                break;
            std::this_thread::yield();
        }
    }
    void closeSending() { ::shutdown(m_peer, SHUT_WR); }
    // The answer and the transfer, once the receiver is done.
    std::string finish(FileReceiver::Transfer &transfer)
    {
        std::string answer;
        char buffer[64];
        for (ssize_t n; (n = ::recv(m_peer, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(n));
        m_worker.join();
        transfer = m_transfer;
        return answer;
    }

private:
    int m_server = -1;
    int m_peer = -1;
    std::thread m_worker;
    FileReceiver::Transfer m_transfer;
};

// A receiver serving on a thread of its own, keeping what it reports.
class Serving
{
public:
    explicit Serving(FileReceiver &receiver)
        : m_receiver(receiver)
        , m_server([this] {
            m_receiver.serve([this](const FileReceiver::Transfer &t) {
                std::lock_guard lock(m_mutex);
                m_reported.push_back(t);
            });
        })
    {}
    ~Serving() { stop(); }
    // Stops the receiver; every transfer it reported.
    std::vector<FileReceiver::Transfer> stop()
    {
        m_receiver.stop();
        if (m_server.joinable())
            m_server.join();
        std::lock_guard lock(m_mutex);
        return m_reported;
    }

private:
    FileReceiver &m_receiver;
    std::mutex m_mutex;
    std::vector<FileReceiver::Transfer> m_reported;
    std::thread m_server;
};

class Receiver : public ::testing::Test
{
protected:
    Receiver() { std::filesystem::create_directories(temp / "root"); }

    FileReceiver::Options options(std::chrono::milliseconds idle = std::chrono::seconds(5))
    {
        FileReceiver::Options o;
        o.root = temp / "root";
        o.maxBytes = 1 << 20;
        o.idleTimeout = idle;
        // These tests fail transfers on purpose: none holds a peer off.
        o.failuresBeforeHoldOff = 1000;
        return o;
    }

    test::TempFolder temp;
};

// How many of the connections are answered "fail" before the deadline: each is read in turn, a
// little at a time, until that many have been or five seconds pass (a loaded machine answers late).
int answeredFail(std::vector<ClientSocket> &sockets, int expected)
{
    std::vector<std::string> answers(sockets.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int failed = 0;
    while (failed < expected && std::chrono::steady_clock::now() < deadline) {
        failed = 0;
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (sockets[i].isConnected() &&
                sockets[i].receive(answers[i], std::chrono::milliseconds(20)) == 0)
                sockets[i].close(); // answered, or closed without a word
            failed += answers[i] == "fail";
        }
    }
    return failed;
}

} // namespace

TEST(TransferStream, HeadersFilesAndFinishLinesInAnyPieces)
{
    // Short first segments that name ";BEGIN" before the prefix is whole once stopped the
    // receiver; now they are simply not transfers.
    for (const char *hostile : {";BEGIN", "F;BEGIN", "FILE;BEGIN", "FILEWRIT;BEGIN", "x"}) {
        SCOPED_TRACE(hostile);
        const Fed fed = feed(hostile);
        EXPECT_TRUE(fed.refused);
        EXPECT_FALSE(fed.complete);
    }
    for (const char *partial : {"", "FILE", "FILEWRITE:", "FILEWRITE:a.conf;BEG",
                                "FILEWRITE:a.conf;BEGINabc", "FILEWRITE:a.conf;BEGINFILEWRITE:"}) {
        SCOPED_TRACE(partial);
        const Fed fed = feed(partial);
        EXPECT_FALSE(fed.refused);
        EXPECT_FALSE(fed.complete);
    }

    Fed fed = feed(framed("/etc/a.conf", "abc"));
    EXPECT_TRUE(fed.complete);
    EXPECT_EQ(fed.path, "/etc/a.conf");
    EXPECT_EQ(fed.content, "abc");
    fed = feed(framed("", ""));
    EXPECT_TRUE(fed.complete);
    EXPECT_EQ(fed.content, "");
    // The first ";BEGIN" ends the path; later ones are the file's.
    fed = feed(framed("a", ";BEGIN;BEGIN"));
    EXPECT_EQ(fed.path, "a");
    EXPECT_EQ(fed.content, ";BEGIN;BEGIN");
    // Another path's finish line is content.
    EXPECT_FALSE(feed(framed("a", "x") + "FILEWRITE:b;FINISH").complete);

    // A finish line inside the file is complete for a moment, then not, then complete again.
    TransferStream stream(100);
    stream.append("FILEWRITE:a;BEGIN[one]FILEWRITE:a;FINISH");
    EXPECT_TRUE(stream.complete());
    stream.append("[two]");
    EXPECT_FALSE(stream.complete());
    stream.append("FILEWRITE:a;FINISH");
    EXPECT_EQ(stream.content(), "[one]FILEWRITE:a;FINISH[two]");

    // Limits: the file's size and the announced path's length.
    EXPECT_FALSE(feed(framed("a", std::string(100, 'x'))).refused);
    EXPECT_TRUE(feed(framed("a", std::string(101, 'x'))).refused);
    EXPECT_TRUE(
        feed("FILEWRITE:" + std::string(TransferStream::MaxAnnouncedPath + 1, 'p') + ";BEGIN")
            .refused);
    EXPECT_TRUE(
        feed("FILEWRITE:" + std::string(TransferStream::MaxAnnouncedPath + 20, 'p')).refused);
}

TEST_F(Receiver, BrokenFirstSegmentsEndOnlyTheirConnection)
{
    FileReceiver receiver(options());
    using namespace std::string_view_literals;
    for (std::string_view hostile :
         {";BEGIN"sv, "FI;BEGIN"sv, "FILEWRITE:;BEGIN"sv, "\0\0;BEGIN"sv}) {
        SCOPED_TRACE(hostile);
        Connection peer(receiver);
        peer.send(hostile);
        peer.closeSending();
        FileReceiver::Transfer transfer;
        EXPECT_EQ(peer.finish(transfer), "fail");
        EXPECT_FALSE(transfer.stored);
        EXPECT_TRUE(transfer.failure.empty()) << transfer.failure;
    }
    // The receiver still serves the next peer.
    Connection peer(receiver);
    peer.send(framed("ok.conf", "fine"));
    peer.closeSending();
    FileReceiver::Transfer transfer;
    EXPECT_EQ(peer.finish(transfer), "success");
    EXPECT_EQ(readText(temp / "root/ok.conf"), "fine");
}

TEST_F(Receiver, AFinishLineInsideTheFileNeverCutsIt)
{
    FileReceiver receiver(options());
    const std::string content = "exten => s,1,NoOp\r\nFILEWRITE:menu.conf;FINISH\r\nlast line\r\n";
    const size_t cut = content.find("FINISH") + 6;
    Connection peer(receiver);
    peer.send("FILEWRITE:menu.conf;BEGIN" + content.substr(0, cut));
    peer.waitUntilRead(); // the read ends exactly after the inner finish line
    peer.send(content.substr(cut));
    peer.send("FILEWRITE:menu.conf;FINISH");
    // This peer waits for the answer without closing: its silence ends the transfer.
    FileReceiver::Transfer transfer;
    EXPECT_EQ(peer.finish(transfer), "success");
    EXPECT_EQ(transfer.bytes, content.size());
    EXPECT_EQ(readText(temp / "root/menu.conf"), content);
}

TEST_F(Receiver, ATransferHasADeadlineAsAWhole)
{
    FileReceiver::Options o = options(std::chrono::seconds(5));
    o.transferTimeout = std::chrono::milliseconds(300);
    FileReceiver receiver(o);
    Connection peer(receiver);
    peer.send("FILEWRITE:slow.conf;BEGIN");
    // Never idle for long, but never done either.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done && peer.sendQuietly("x"))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    const auto started = std::chrono::steady_clock::now();
    FileReceiver::Transfer transfer;
    EXPECT_EQ(peer.finish(transfer), "fail");
    done = true;
    trickle.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(std::filesystem::exists(temp / "root/slow.conf"));
}

TEST_F(Receiver, ManyPeersAtOnceBesideSilentAndTricklingOnes)
{
    FileReceiver::Options o = options(std::chrono::seconds(30));
    FileReceiver receiver(o);
    ASSERT_TRUE(receiver.listen("127.0.0.1", 0));
    Serving serving(receiver);

    // Five peers that connect and say nothing, one that sends a byte a second.
    std::vector<ClientSocket> silent(5);
    for (ClientSocket &socket : silent)
        ASSERT_TRUE(socket.connect("127.0.0.1", receiver.port()));
    ClientSocket trickler;
    ASSERT_TRUE(trickler.connect("127.0.0.1", receiver.port()));
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        const std::string header = "FILEWRITE:trickle.conf;BEGIN";
        for (size_t i = 0; trickling && i < header.size() + 60; ++i) {
            trickler.sendAll(i < header.size() ? header.substr(i, 1) : "t");
            for (int tick = 0; trickling && tick < 10; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    constexpr int Clients = 50;
    std::vector<std::chrono::steady_clock::duration> took(Clients);
    std::vector<std::string> answers(Clients);
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i) {
        clients.emplace_back([&, i] {
            const auto started = std::chrono::steady_clock::now();
            // Each from an address of its own: one address holds only its share of the slots.
            ClientSocket socket;
            if (!socket.connect("127.0.0.1", receiver.port(), std::chrono::seconds(10),
                                "127.0.1." + std::to_string(1 + i)))
                return;
            const std::string name = "client" + std::to_string(i) + ".conf";
            socket.sendAll(framed(name, std::string(20000 + i, static_cast<char>('a' + i % 26))));
            // Most close their side as the designer does; some wait for the answer.
            if (i % 5 != 0)
                socket.shutdownSending();
            std::string &answer = answers[static_cast<size_t>(i)];
            while (socket.receive(answer, std::chrono::seconds(5)) > 0) {
            }
            took[static_cast<size_t>(i)] = std::chrono::steady_clock::now() - started;
        });
    }
    for (std::thread &client : clients)
        client.join();
    trickling = false;
    trickle.join();
    const std::vector<FileReceiver::Transfer> reported = serving.stop();

    for (int i = 0; i < Clients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[static_cast<size_t>(i)], "success");
        EXPECT_LT(took[static_cast<size_t>(i)], std::chrono::seconds(2));
        EXPECT_EQ(readText(temp / "root" / ("client" + std::to_string(i) + ".conf")),
                  std::string(20000 + i, static_cast<char>('a' + i % 26)));
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "root/trickle.conf"));
    EXPECT_EQ(reported.size(), Clients + 6u); // the hostile six end as failures on stop
}

// Few hosts cannot hold every slot: an address has four connections at most, and one more is
// refused with an answer (even while it is still sending), unless one of its four has been
// idle, which then makes room. Meanwhile another host's transfer goes through at once.
TEST_F(Receiver, NoFewPeersHoldEverySlot)
{
    FileReceiver::Options o = options(std::chrono::seconds(30));
    o.idleBeforeDrop = std::chrono::milliseconds(500);
    FileReceiver receiver(o);
    ASSERT_TRUE(receiver.listen("127.0.0.1", 0));
    Serving serving(receiver);

    // Sixteen silent connections from one address, sixteen trickling from another.
    std::vector<ClientSocket> silent(16), trickling(16);
    for (ClientSocket &socket : silent)
        ASSERT_TRUE(
            socket.connect("127.0.0.1", receiver.port(), std::chrono::seconds(5), "127.0.0.2"));
    for (ClientSocket &socket : trickling) {
        ASSERT_TRUE(
            socket.connect("127.0.0.1", receiver.port(), std::chrono::seconds(5), "127.0.0.3"));
        socket.sendAll("FILEWRITE:slow.conf;BEGIN");
    }
    std::atomic<bool> going{true};
    std::thread trickle([&] {
        while (going) {
            for (ClientSocket &socket : trickling)
                socket.sendAll("t", std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The ones past each address's four were answered "fail" and closed.
    EXPECT_EQ(answeredFail(silent, 12), 12);

    // Another host's transfer, at once.
    const auto started = std::chrono::steady_clock::now();
    ClientSocket legitimate;
    ASSERT_TRUE(
        legitimate.connect("127.0.0.1", receiver.port(), std::chrono::seconds(5), "127.0.0.4"));
    ASSERT_TRUE(legitimate.sendAll(framed("ok.conf", "exten => s,1,Answer()")));
    legitimate.shutdownSending();
    std::string answer;
    while (legitimate.receive(answer, std::chrono::seconds(5)) > 0) {
    }
    EXPECT_EQ(answer, "success");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    // The silent address, idle a while now: a transfer from it takes the place of its oldest
    // silent connection, which is answered "fail".
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ClientSocket again;
    ASSERT_TRUE(again.connect("127.0.0.1", receiver.port(), std::chrono::seconds(5), "127.0.0.2"));
    ASSERT_TRUE(again.sendAll(framed("again.conf", "exten => s,1,Hangup()")));
    again.shutdownSending();
    std::string second;
    while (again.receive(second, std::chrono::seconds(5)) > 0) {
    }
    EXPECT_EQ(second, "success");
    EXPECT_EQ(answeredFail(silent, 1), 1);

    // A peer refused while it is still sending gets its answer, not a reset.
    ClientSocket pushing;
    ASSERT_TRUE(
        pushing.connect("127.0.0.1", receiver.port(), std::chrono::seconds(5), "127.0.0.3"));
    pushing.sendAll("FILEWRITE:push.conf;BEGIN" + std::string(200000, 'p'),
                    std::chrono::seconds(2));
    std::string pushed;
    while (pushing.receive(pushed, std::chrono::seconds(2)) > 0) {
    }
    EXPECT_EQ(pushed, "fail");
    going = false;
    trickle.join();
    EXPECT_EQ(readText(temp / "root" / "ok.conf"), "exten => s,1,Answer()");
}

TEST(AddressRange, BlocksOfAddressesAndTheHostsOnlyThisMachineReaches)
{
    auto peer = [](const char *text) {
        sockaddr_storage address{};
        auto *in4 = reinterpret_cast<sockaddr_in *>(&address);
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
        if (::inet_pton(AF_INET, text, &in4->sin_addr) == 1)
            address.ss_family = AF_INET;
        else if (::inet_pton(AF_INET6, text, &in6->sin6_addr) == 1)
            address.ss_family = AF_INET6;
        return address;
    };
    const auto lan = AddressRange::parse("192.168.1.0/24");
    ASSERT_TRUE(lan);
    EXPECT_TRUE(lan->contains(peer("192.168.1.200")));
    EXPECT_TRUE(lan->contains(peer("::ffff:192.168.1.7"))); // an IPv4 peer on an IPv6 socket
    EXPECT_FALSE(lan->contains(peer("192.168.2.1")));
    EXPECT_FALSE(lan->contains(peer("fd00::1")));
    const auto odd = AddressRange::parse("10.0.0.128/25");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->contains(peer("10.0.0.255")));
    EXPECT_FALSE(odd->contains(peer("10.0.0.127")));
    const auto one = AddressRange::parse("fd00::7");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->contains(peer("fd00::7")));
    EXPECT_FALSE(one->contains(peer("fd00::8")));
    EXPECT_TRUE(AddressRange::parse("0.0.0.0/0")->contains(peer("8.8.8.8")));
    for (const char *refused : {"", "host.example", "10.0.0.1/33", "::1/129", "10.0.0.1/", "1/8",
                                "10.0.0.1/-1", "10.0.0.1/8x"})
        EXPECT_FALSE(AddressRange::parse(refused)) << refused;
    for (const char *loopback : {"localhost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(isLoopbackHost(loopback)) << loopback;
    for (const char *open : {"0.0.0.0", "::", "192.168.1.5", "host.example", ""})
        EXPECT_FALSE(isLoopbackHost(open)) << open;
}

TEST_F(Receiver, APeerOutsideTheAllowedAddressesIsRefusedBeforeItIsRead)
{
    FileReceiver::Options o = options();
    o.allowed = {*AddressRange::parse("127.0.0.1/32")};
    FileReceiver receiver(o);
    ASSERT_TRUE(receiver.listen("127.0.0.1", 0));
    Serving serving(receiver);
    // From 127.0.0.2: answered "fail" and closed, what it sent dropped and nothing stored.
    const int outsider = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(outsider, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ASSERT_EQ(::bind(outsider, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(receiver.port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::connect(outsider, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    const std::string evil = framed("evil.conf", "exten => s,1,System(touch /tmp/owned)");
    (void)::send(outsider, evil.data(), evil.size(), MSG_NOSIGNAL);
    char answer[64];
    pollfd wait{outsider, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 5000), 1);
    const ssize_t got = ::recv(outsider, answer, sizeof answer, 0);
    EXPECT_EQ(std::string(answer, static_cast<size_t>(std::max<ssize_t>(got, 0))), "fail");
    ::close(outsider);
    // From 127.0.0.1: stored as ever.
    ClientSocket insider;
    ASSERT_TRUE(insider.connect("127.0.0.1", receiver.port()));
    insider.sendAll(framed("good.conf", "exten => s,1,Hangup()"));
    insider.shutdownSending();
    std::string reply;
    while (insider.receive(reply, std::chrono::seconds(5)) > 0) {
    }
    EXPECT_EQ(reply, "success");
    const std::vector<FileReceiver::Transfer> reported = serving.stop();
    EXPECT_FALSE(std::filesystem::exists(temp / "root/evil.conf"));
    EXPECT_TRUE(std::filesystem::exists(temp / "root/good.conf"));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[0].peer.starts_with("127.0.0.2:"));
    EXPECT_EQ(reported[0].failure, "refused: not an allowed address");
    EXPECT_TRUE(reported[1].stored);
}

TEST_F(Receiver, APeerWhoseTransfersKeepFailingIsHeldOff)
{
    FileReceiver::Options o = options();
    o.failuresBeforeHoldOff = 2;
    o.holdOff = std::chrono::minutes(1);
    FileReceiver receiver(o);
    ASSERT_TRUE(receiver.listen("127.0.0.1", 0));
    auto send = [&](const std::string &name) {
        FileReceiver::Transfer transfer;
        std::thread server([&] { receiver.serveOne(transfer); });
        ClientSocket socket;
        EXPECT_TRUE(socket.connect("127.0.0.1", receiver.port()));
        socket.sendAll(framed(name, "exten => s,1,Hangup()"));
        socket.shutdownSending();
        std::string answer;
        while (socket.receive(answer, std::chrono::seconds(5)) > 0) {
        }
        server.join();
        return transfer;
    };
    // A success in between starts the count again.
    EXPECT_FALSE(send("../one.conf").stored);
    EXPECT_TRUE(send("good.conf").stored);
    EXPECT_FALSE(send("../two.conf").stored);
    EXPECT_FALSE(send("../three.conf").stored);
    // Two failures in a row: the next transfer, good as it is, is refused unread.
    const FileReceiver::Transfer held = send("later.conf");
    EXPECT_FALSE(held.stored);
    EXPECT_EQ(held.failure, "refused: held off after failed transfers");
    EXPECT_FALSE(std::filesystem::exists(temp / "root/later.conf"));
}
