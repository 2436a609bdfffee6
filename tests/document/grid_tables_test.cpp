#include "document/grid_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace vocara {
namespace {

// Random places and removals against a plain map, on a small grid so that tiles fill, empty
// and are used again, and with enough cells that the index grows and wraps around its end.
TEST(GridTables, CellsAgreeWithAPlainMapThroughGrowthAndRemoval)
{
    std::mt19937 random(38);
    CellTable table;
    std::map<Cell, NodeId> expected;
    NodeId next = 1;
    for (int round = 0; round < 60000; ++round) {
        const Cell cell{int(random() % 120), int(random() % 90)};
        const auto it = expected.find(cell);
        switch (random() % 3) {
        case 0:
        case 1:
            ASSERT_EQ(table.insert(cell, next), it == expected.end());
            if (it == expected.end())
                expected.emplace(cell, next);
            ++next;
            break;
        default:
            if (it != expected.end()) {
                if (random() % 2) {
                    table.erase(cell);
                    expected.erase(it);
                } else {
                    table.replace(cell, next);
                    it->second = next++;
                }
            }
        }
        ASSERT_EQ(table.size(), expected.size());
    }
    for (int row = 0; row < 121; ++row) {
        for (int column = 0; column < 91; ++column) {
            const auto it = expected.find({row, column});
            ASSERT_EQ(table.find({row, column}), it == expected.end() ? NoNode : it->second)
                << row << "," << column;
        }
    }
    // Far corners and the whole grid's edge share no tile with the rest.
    EXPECT_TRUE(table.insert({MaxGridCoordinate, MaxGridCoordinate}, 7));
    EXPECT_EQ(table.find({MaxGridCoordinate, MaxGridCoordinate}), 7u);
    EXPECT_EQ(table.find({MaxGridCoordinate - 1, MaxGridCoordinate}), NoNode);
    for (const auto &[cell, id] : expected)
        table.erase(cell);
    table.erase({MaxGridCoordinate, MaxGridCoordinate});
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find({0, 0}), NoNode);
}

TEST(GridTables, NamesCountUsesAndFreeTheirSlots)
{
    std::mt19937 random(40);
    NameTable table;
    std::map<std::string, int> expected;
    std::vector<std::pair<std::string, std::uint32_t>> held;
    for (int round = 0; round < 40000; ++round) {
        if (held.empty() || random() % 5 < 3) {
            // Short names and names long enough to live apart from the string.
            std::string name = std::to_string(random() % 3000);
            if (random() % 2)
                name = "UserInput with a long name No" + name;
            held.emplace_back(name, table.use(name));
            ++expected[name];
        } else {
            const size_t at = random() % held.size();
            table.forget(held[at].second);
            if (--expected[held[at].first] == 0)
                expected.erase(held[at].first);
            held[at] = held.back();
            held.pop_back();
        }
        ASSERT_EQ(table.size(), expected.size());
    }
    for (const auto &[name, slot] : held) {
        ASSERT_EQ(table.count(name), expected[name]);
        ASSERT_EQ(table.countAt(slot), expected[name]);
    }
    EXPECT_EQ(table.count("never used"), 0);
    EXPECT_EQ(table.count(""), 0);
    const std::uint32_t empty = table.use("");
    EXPECT_EQ(table.count(""), 1);
    table.forget(empty);
    EXPECT_EQ(table.count(""), 0);
}

} // namespace
} // namespace vocara
