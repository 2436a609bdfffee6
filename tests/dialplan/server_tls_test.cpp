#include "dialplan/client_socket.h"
#include "dialplan/file_receiver.h"
#include "document/recording_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_authority.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vocara;
using test::readText;
using test::writeText;

namespace {

// A receiver on 127.0.0.1 that speaks mutual TLS with the test authority's certificates.
class TlsReceiver : public ::testing::Test
{
protected:
    TlsReceiver()
    {
        EXPECT_TRUE(authority.made());
        std::filesystem::create_directories(temp / "root");
        FileReceiver::Options o;
        o.root = temp / "root";
        o.idleTimeout = std::chrono::seconds(5);
        o.failuresBeforeHoldOff = 1000;
        o.tlsCertificate = authority.file("server.pem");
        o.tlsKey = authority.file("server.key");
        o.clientAuthority = authority.file("ca.pem");
        receiver = std::make_unique<FileReceiver>(o);
        std::string error;
        EXPECT_TRUE(receiver->listen("127.0.0.1", 0, &error)) << error;
        writeText(temp / "local.conf", "[ctx]\nexten => s,1,Answer()\n");
    }
    ~TlsReceiver() override
    {
        receiver->stop();
        if (worker.joinable())
            worker.join();
    }
    // One save to server with these client files; the receiver's account of it.
    bool save(const std::string &address, const ServerTlsFiles &files,
              FileReceiver::Transfer &transfer)
    {
        worker = std::thread([&] { receiver->serveOne(transfer); });
        const bool sent = SaveToServer(
            address, std::to_string(receiver->port()), "sub/flow.conf",
            (temp / "local.conf").string(), dialogs, [](std::chrono::milliseconds) {}, files);
        worker.join();
        return sent;
    }
    ServerTlsFiles designer(const std::string &name) const
    {
        return {authority.file(name + ".pem"), authority.file(name + ".key"),
                authority.file("ca.pem")};
    }

    test::TempFolder temp;
    test::TestAuthority authority;
    RecordingDialogs dialogs;
    std::unique_ptr<FileReceiver> receiver;
    std::thread worker;
};

} // namespace

TEST_F(TlsReceiver, ADesignerWithTheAuthoritysCertificateGetsIn)
{
    FileReceiver::Transfer transfer;
    ASSERT_TRUE(save("tls://localhost", designer("client"), transfer));
    EXPECT_TRUE(transfer.stored) << transfer.failure;
    EXPECT_EQ(transfer.client, "Vocara Test Designer");
    EXPECT_EQ(transfer.path, "sub/flow.conf");
    EXPECT_EQ(readText(temp / "root/sub/flow.conf"), readText(temp / "local.conf"));
    EXPECT_TRUE(dialogs.texts().empty());
    // An address is checked against the certificate as a name is.
    std::filesystem::remove(temp / "root/sub/flow.conf");
    ASSERT_TRUE(save("TLS://127.0.0.1/", designer("client"), transfer));
    EXPECT_TRUE(std::filesystem::exists(temp / "root/sub/flow.conf"));
}

TEST_F(TlsReceiver, NoCertificateOrAnotherAuthoritysIsRefusedUnread)
{
    for (const ServerTlsFiles &files :
         {ServerTlsFiles{"", "", authority.file("ca.pem")}, designer("rogue")}) {
        FileReceiver::Transfer transfer;
        EXPECT_FALSE(save("tls://localhost", files, transfer)) << files.certificate;
        EXPECT_FALSE(transfer.stored);
        EXPECT_EQ(transfer.path, "");
        EXPECT_TRUE(transfer.failure.starts_with("TLS: ")) << transfer.failure;
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "root/sub"));

    // A plain transfer to a TLS receiver stores nothing either.
    FileReceiver::Transfer plain;
    save("127.0.0.1", {}, plain);
    EXPECT_FALSE(plain.stored);
    EXPECT_FALSE(std::filesystem::exists(temp / "root/sub"));
}

TEST_F(TlsReceiver, TheDesignerChecksTheReceiversCertificateToo)
{
    // A receiver whose certificate the designer's authority did not sign, or for another name.
    FileReceiver::Transfer transfer;
    ServerTlsFiles wrongAuthority = designer("client");
    wrongAuthority.authority = authority.file("rogue-ca.pem");
    EXPECT_FALSE(save("tls://localhost", wrongAuthority, transfer));
    ASSERT_FALSE(dialogs.entries().empty());
    EXPECT_EQ(dialogs.entries().back().text, "Can Not Connect to The Server");
    EXPECT_TRUE(dialogs.entries().back().detail.starts_with("TLS: "));
    EXPECT_FALSE(transfer.stored);

    ServerTlsFiles missingKey = designer("client");
    missingKey.key = (temp / "nowhere.key").string();
    EXPECT_FALSE(save("tls://localhost", missingKey, transfer));
    EXPECT_NE(dialogs.entries().back().detail.find("nowhere.key"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp / "root/sub"));
}

TEST(TlsAddress, OnlyTheTlsSchemeNamesAHost)
{
    EXPECT_EQ(tlsServerHost("tls://pbx.example"), "pbx.example");
    EXPECT_EQ(tlsServerHost("Tls://[::1]/"), "::1");
    EXPECT_EQ(tlsServerHost("192.168.1.5"), std::nullopt);
    EXPECT_EQ(tlsServerHost("tls://"), std::nullopt);
    EXPECT_EQ(tlsServerHost("tcp://host"), std::nullopt);

    // A receiver with half its TLS files does not start.
    test::TempFolder temp;
    FileReceiver::Options o;
    o.root = temp.path();
    o.tlsCertificate = (temp / "missing.pem").string();
    FileReceiver receiver(o);
    std::string error;
    EXPECT_FALSE(receiver.listen("127.0.0.1", 0, &error));
    EXPECT_TRUE(error.starts_with("TLS: ")) << error;
}
