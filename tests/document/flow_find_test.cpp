#include "document/flow_find.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

using namespace vocara;

TEST(FlowFind, TextWordsKindsAndOrder)
{
    // Either case alike; a whole word stands clear of letters, digits and '_'.
    EXPECT_TRUE(containsText("Main Menu", "menu", false));
    EXPECT_TRUE(containsText("Main Menu", "MAIN", true));
    EXPECT_FALSE(containsText("Mainmenu", "menu", true));
    EXPECT_FALSE(containsText("menu_2", "menu", true));
    EXPECT_TRUE(containsText("menu2 menu", "menu", true)); // the second one counts
    EXPECT_TRUE(containsText("(menu)", "menu", true));
    EXPECT_FALSE(containsText("menu", "", false));
    EXPECT_FALSE(containsText("men", "menu", false));

    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    // The matches come in grid order: column by column, each column's in the order placed.
    const NodeId right = doc.createNode({1, 3}, Kind::PlayWave, "Sales menu");
    const NodeId lower = doc.createNode({4, 0}, Kind::PlayWave, "Goodbye");
    const NodeId upper = doc.createNode({2, 0}, Kind::Hang, "Menu end");
    doc.setNodeValue(lower, "file", "prompts/MENU.wav");
    EXPECT_EQ(findNodes(doc, {"menu", false, {}}), (std::vector<NodeId>{lower, upper, right}));
    // "prompts/MENU.wav" has it as a word too; "Goodbye" is found by its value only.
    EXPECT_EQ(findNodes(doc, {"menu", true, {}}), (std::vector<NodeId>{lower, upper, right}));
    EXPECT_EQ(findNodes(doc, {"menu", false, Kind::Hang}), std::vector<NodeId>{upper});
    EXPECT_EQ(findNodes(doc, {"men", true, {}}), std::vector<NodeId>{});
    EXPECT_TRUE(findNodes(doc, {"", false, {}}).empty());

    // Go to Node: names starting with the text first, then those holding it; exact look-up.
    EXPECT_EQ(namesLike(doc, "me", 10), (std::vector<std::string>{"Menu end", "Sales menu"}));
    EXPECT_EQ(namesLike(doc, "oo", 10), (std::vector<std::string>{"Goodbye"}));
    EXPECT_EQ(namesLike(doc, "me", 1), std::vector<std::string>{"Menu end"});
    EXPECT_EQ(nodeNamed(doc, "Goodbye"), lower);
    EXPECT_EQ(nodeNamed(doc, "goodbye"), NoNode);
}
