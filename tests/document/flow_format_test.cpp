#include "document/flow_format.h"
#include "document/kind_catalogue.h"

#include <gtest/gtest.h>

#include <string>

using namespace vocara;

TEST(FlowFormat, ValueEncodingsByKeyAndByLabel)
{
    EXPECT_EQ(encodeValue("type", "0"), "async");
    EXPECT_EQ(encodeValue("type", "1"), "sync");
    EXPECT_EQ(encodeValue("type", ""), "sync");
    for (const char *key : {"digits", "DeleteFile", "File", "Message", "DeleteAccesFile"}) {
        EXPECT_EQ(encodeValue(key, "0"), "false") << key;
        EXPECT_EQ(encodeValue(key, "1"), "true") << key;
    }
    EXPECT_EQ(encodeValue("dtmf", "0"), "0");
    EXPECT_EQ(encodeValue("flash", "1"), "1");

    EXPECT_EQ(decodeValue("Sync", "sync"), "1");
    EXPECT_EQ(decodeValue("Sync", "SYNC"), "0");
    EXPECT_EQ(decodeValue("Sync", "true"), "1");
    EXPECT_EQ(decodeValue("Delete File", "true"), "1");
    EXPECT_EQ(decodeValue("Digits", "true"), "1");
    EXPECT_EQ(decodeValue("Digits", "sync"), "0");
    EXPECT_EQ(decodeValue("File Enabled", "1"), "0");
    EXPECT_EQ(decodeValue("Message Enabled", "true"), "1");
    EXPECT_EQ(decodeValue("File Path", "a.wav"), "a.wav");
}

TEST(FlowFormat, PasswordScramblingStaysPrintableAndReversible)
{
    const std::string password = "s3cr3t pass|,#~";
    const std::string stored = scramblePassword(password);
    EXPECT_NE(stored, password);
    EXPECT_EQ(scramblePassword(stored), password);
    for (int c = 0x20; c < 0x7F; ++c) {
        for (size_t position = 0; position < 4; ++position) {
            std::string text(position + 1, 'a');
            text[position] = static_cast<char>(c);
            const unsigned char out = static_cast<unsigned char>(scramblePassword(text)[position]);
            // Never NUL and never a control character XML forbids (DEL is allowed).
            EXPECT_TRUE(out >= 0x20 && out <= 0x7F) << c << " at " << position;
        }
    }
    EXPECT_EQ(scramblePassword(""), "");
}

TEST(FlowFormat, PathRules)
{
    EXPECT_EQ(modeForPath("/f/A.CONF"), DocumentMode::Asterisk);
    EXPECT_EQ(modeForPath("x.Qfl"), DocumentMode::Flow);
    EXPECT_EQ(modeForPath("x.qsc"), DocumentMode::Flow);
    EXPECT_EQ(modeForPath("x.xml"), DocumentMode::None);
    EXPECT_EQ(modeForPath("conf"), DocumentMode::None);
    EXPECT_EQ(titleForPath("/home/u/flows/menu.qfl"), "menu.qfl");
    EXPECT_EQ(titleForPath("menu.qfl"), "menu.qfl");
    EXPECT_EQ(contextFilePath("/a.qfl/x.asterisk.qfl"), "/a.qfl/x.asterisk.conf");
    EXPECT_EQ(contextFilePath("/a/x.conf"), "/a/x.conf");
    EXPECT_EQ(contextFilePath("/a/x"), "/a/x");
    EXPECT_EQ(withSaveExtension("menu", DocumentMode::Flow), "menu.qfl");
    EXPECT_EQ(withSaveExtension("menu.qfl", DocumentMode::Flow), "menu.qfl");
    EXPECT_EQ(withSaveExtension("menu", DocumentMode::Asterisk), "menu.conf");
    EXPECT_EQ(withSaveExtension("", DocumentMode::Asterisk), "");
    EXPECT_EQ(saveAsDefaults(DocumentMode::Flow)->fileName, "Untitled.qfl");
    EXPECT_EQ(saveAsDefaults(DocumentMode::Asterisk)->filter, "Asterisk Files (*.conf)|*.conf|");
    EXPECT_FALSE(saveAsDefaults(DocumentMode::None).has_value());
    EXPECT_EQ(scriptFilePath("Greeting", "/opt/vocara"),
              "/opt/vocara/Samples/Scripts/Greeting.qsc");
    EXPECT_EQ(scriptFilePath("/x/Greeting.QSC", "/opt/vocara"), "/x/Greeting.QSC");
}
