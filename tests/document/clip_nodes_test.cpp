#include "document/clip_nodes.h"

#include "tests/document/clip_records.h"

#include <gtest/gtest.h>

using namespace vocara;

namespace {

std::string clip(std::string_view nodes)
{
    return R"(<?xml version="1.0"?><VocaraNodes version="1">)" + std::string(nodes) +
           "</VocaraNodes>";
}

} // namespace

TEST(ClipNodes, EveryRecordComesBackWithItsTextsAndLinksBeyondFifteen)
{
    std::vector<ClipRecord> records;
    // Texts XML and the block could mangle: markup, quotes, line ends, tabs, spaces at the
    // ends, characters beyond ASCII, and more than a block slot holds.
    const std::vector<std::string> texts = {
        "<a & b>", "\"quoted\" 'too'", "line\nnext\r\nend",   "\ttab  ",
        "  lead",  "héllo ☎",          std::string(300, 'x'), ""};
    for (int i = 0; i < 20; ++i) {
        ClipRecord r = test::clipRecord(Kind::PlayWave, {i + 1, 2}, "Wave " + std::to_string(i),
                                        {texts[size_t(i) % texts.size()]});
        if (i > 0)
            r.linkedChildren = {size_t(i - 1)};
        r.parentCount = i % 3;
        records.push_back(std::move(r));
    }
    ClipRecord compare = test::clipRecord(Kind::Compare, {30, 3}, "Check", {"$a$", "=", "1234"});
    compare.linkedChildren = {0};
    records.push_back(test::clipRecord(Kind::BranchIfTrue, {31, 3}, "Yes"));
    records.push_back(test::clipRecord(Kind::BranchIfFalse, {31, 4}, "No"));
    records.push_back(compare);
    const std::optional<std::vector<ClipRecord>> decoded =
        ClipNodes::decode(ClipNodes::encode(records, test::clipCatalogue()), test::clipCatalogue());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, records);
}

TEST(ClipNodes, ValuesBeyondTheKindsPropertiesStayHome)
{
    // The copy list keeps every slot, the clear password's included; the clipboard does not.
    ClipRecord wave =
        test::clipRecord(Kind::PlayWave, {1, 1}, "w", std::vector<std::string>(12, "v"));
    wave.values[PasswordSlot] = "secret";
    const std::string xml = ClipNodes::encode({wave}, test::clipCatalogue());
    EXPECT_EQ(xml.find("secret"), std::string::npos);
    const auto decoded = ClipNodes::decode(xml, test::clipCatalogue());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ((*decoded)[0].values.size(),
              size_t(test::clipCatalogue().propertyCount(Kind::PlayWave)));
}

TEST(ClipNodes, AnotherProcesssXmlIsNeverTrusted)
{
    const std::string wave = R"(<Node kind="0" branches="0" parents="0" row="1" column="1"/>)";
    const std::string yes = R"(<Node kind="34" branches="0" parents="1" row="2" column="1"/>)";
    const std::string no = R"(<Node kind="35" branches="0" parents="1" row="2" column="2"/>)";
    ASSERT_TRUE(ClipNodes::decode(clip(wave), test::clipCatalogue()).has_value());
    std::string manyValues;
    for (int i = 0; i < 20; ++i)
        manyValues += R"(<Value text="v"/>)";
    const std::vector<std::string> refused = {
        "",
        "not xml",
        clip(wave).substr(0, 60),
        R"(<VocaraNodes>)" + wave + "</VocaraNodes>",             // no version
        R"(<VocaraNodes version="2">)" + wave + "</VocaraNodes>", // a version unknown
        R"(<QenIvr version="1">)" + wave + "</QenIvr>",
        clip("<Other/>"),
        clip(R"(<Node kind="0" branches="0" parents="0" row="1"/>)"), // no column
        clip(R"(<Node kind="0x1" branches="0" parents="0" row="1" column="1"/>)"),
        clip(R"(<Node kind="99999999999999999999" branches="0" parents="0" row="1" column="1"/>)"),
        clip(R"(<Node kind="42" branches="0" parents="0" row="1" column="1"/>)"), // the start
        clip(R"(<Node kind="44" branches="0" parents="0" row="1" column="1"/>)"), // a cross link
        clip(R"(<Node kind="0" branches="-1" parents="0" row="1" column="1"/>)"),
        // More values than a wave has properties, a value with no text, an unknown child.
        clip(R"(<Node kind="0" branches="0" parents="0" row="1" column="1">)" + manyValues +
             "</Node>"),
        clip(R"(<Node kind="0" branches="0" parents="0" row="1" column="1"><Value/></Node>)"),
        clip(R"(<Node kind="0" branches="0" parents="0" row="1" column="1"><X/></Node>)"),
        // Links to no record, or not a number.
        clip(R"(<Node kind="0" branches="0" parents="0" row="1" column="1"><Link to="1"/></Node>)"),
        clip(
            R"(<Node kind="0" branches="0" parents="0" row="1" column="1"><Link to="-1"/></Node>)"),
        clip(R"(<Node kind="0" branches="0" parents="0" row="1" column="1"><Link/></Node>)"),
        // Built-in branches that are missing or are not branches: a compare with one, a menu
        // claiming three after two, a compare after two waves.
        clip(yes + R"(<Node kind="11" branches="0" parents="0" row="1" column="1"/>)"),
        clip(yes + no + R"(<Node kind="6" branches="3" parents="0" row="1" column="1"/>)"),
        clip(wave + wave + R"(<Node kind="11" branches="0" parents="0" row="1" column="1"/>)"),
        std::string(ClipNodes::MaxBytes + 1, ' '),
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_FALSE(ClipNodes::decode(refused[i], test::clipCatalogue()).has_value()) << i;
    // Far-off cells come onto the grid; a menu's branches before it are taken.
    const auto far = ClipNodes::decode(
        clip(R"(<Node kind="0" branches="0" parents="-5" row="-7" column="99999999999"/>)" + yes +
             no + R"(<Node kind="6" branches="2" parents="0" row="1" column="1"/>)"),
        test::clipCatalogue());
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ((*far)[0].cell, (Cell{0, MaxGridCoordinate}));
    EXPECT_EQ((*far)[0].parentCount, 0);
    EXPECT_EQ((*far)[3].branchCount, 2);
}

TEST(ClipNodes, MoreRecordsThanTheLimitAreRefused)
{
    std::string nodes;
    const std::string wave = R"(<Node kind="0" branches="0" parents="0" row="1" column="1"/>)";
    for (size_t i = 0; i <= ClipNodes::MaxRecords; ++i)
        nodes += wave;
    EXPECT_FALSE(ClipNodes::decode(clip(nodes), test::clipCatalogue()).has_value());
}
