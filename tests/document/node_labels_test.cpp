#include "document/node_labels.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

using namespace vocara;
using namespace vocara::Canvas;

TEST(NodeLabels, NamesKeysAndTheRoomTheyHave)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    const NodeId menu = doc.addNode({2, 0}, Kind::UserInput, {true, true, true, {1, 10}, false});
    const std::vector<NodeId> keys = doc.node(menu)->children;
    ASSERT_GE(keys.size(), 2u);
    const NodeId wave = doc.createNode({1, 0}, Kind::PlayWave);

    // A placed name, and names that only look like one.
    EXPECT_TRUE(hasPlacedName(*doc.node(wave)));
    NodeData copy = *doc.node(wave);
    for (const char *name : {"PlayWave No", "PlayWave No1x", "PlayWave No1 S ", "Compare No1",
                             "playwave No1", "Welcome"}) {
        copy.name = name;
        EXPECT_FALSE(hasPlacedName(copy)) << name;
    }
    copy.name = "PlayWave No12 S 7";
    EXPECT_TRUE(hasPlacedName(copy));

    // An ordinary node shows its name; a key branch its key, then any name it was given.
    doc.setNodeName(wave, "Welcome");
    EXPECT_EQ(nodeLabel(*doc.node(wave)), "Welcome");
    EXPECT_EQ(nodeLabel(*doc.node(keys[0])), "1");
    EXPECT_EQ(nodeLabel(*doc.node(keys[1])), "*");
    doc.setNodeName(keys[0], "Balance");
    EXPECT_EQ(nodeLabel(*doc.node(keys[0])), "1  Balance");

    // The band under a box reaches the next row's box; it spans three cells where both
    // neighbours are free, one where either is taken.
    const Rect alone = labelBand(doc, {1, 0});
    EXPECT_EQ(alone.top, nodeBox({1, 0}).bottom);
    EXPECT_EQ(alone.bottom, nodeBox({2, 0}).top);
    EXPECT_EQ(alone.right - alone.left, CellSize - 2); // column 0 has no free cell on its left
    doc.createNode({5, 4}, Kind::PlayWave);
    const Rect wide = labelBand(doc, {5, 4});
    EXPECT_EQ(wide.right - wide.left, 3 * CellSize - 2);
    doc.createNode({5, 5}, Kind::Hang);
    EXPECT_EQ(labelBand(doc, {5, 4}).right - labelBand(doc, {5, 4}).left, CellSize - 2);
}
