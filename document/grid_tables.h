#pragma once

#include "document/flat_index.h"
#include "document/node_data.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vocara {

// Which node is on each cell. Cells are kept in tiles of four by four, a column of a tile in
// one piece, so that nodes that are near on the grid are near in memory: reading a flow,
// painting a view and removing nodes column by column stay in the processor's caches, and
// the table of tiles is a sixteenth of a table of cells.
class CellTable
{
public:
    NodeId find(Cell cell) const
    {
        const auto tile = m_index.find(hashOf(keyOf(cell)), [&](std::uint32_t index) {
            return m_tiles[index].key == keyOf(cell);
        });
        return tile ? m_tiles[*tile].ids[slotOf(cell)] : NoNode;
    }
    // False where the cell holds a node already.
    bool insert(Cell cell, NodeId id)
    {
        const std::uint64_t key = keyOf(cell);
        const auto found = m_index.find(
            hashOf(key), [&](std::uint32_t index) { return m_tiles[index].key == key; });
        std::uint32_t index;
        if (found) {
            index = *found;
        } else {
            index = newTile(key);
            m_index.insert(hashOf(key), index);
        }
        NodeId &slot = m_tiles[index].ids[slotOf(cell)];
        if (slot != NoNode)
            return false;
        slot = id;
        ++m_tiles[index].count;
        ++m_size;
        return true;
    }
    // The cell must hold a node.
    void replace(Cell cell, NodeId id) { m_tiles[tileOf(cell)].ids[slotOf(cell)] = id; }
    // The cell must hold a node.
    void erase(Cell cell)
    {
        const std::uint32_t index = tileOf(cell);
        Tile &tile = m_tiles[index];
        tile.ids[slotOf(cell)] = NoNode;
        --m_size;
        if (--tile.count == 0) {
            m_index.erase(hashOf(tile.key), index);
            m_freeTiles.push_back(index);
        }
    }
    void clear()
    {
        m_tiles.clear();
        m_tiles.shrink_to_fit();
        m_freeTiles.clear();
        m_freeTiles.shrink_to_fit();
        m_index.clear();
        m_size = 0;
    }
    size_t size() const { return m_size; }

private:
    static constexpr int Side = 4;
    struct Tile
    {
        std::array<NodeId, Side * Side> ids{};
        std::uint64_t key = 0;
        int count = 0;
    };

    static std::uint64_t keyOf(Cell cell)
    {
        return std::uint64_t(std::uint32_t(cell.row / Side)) << 32 |
               std::uint32_t(cell.column / Side);
    }
    static size_t slotOf(Cell cell)
    {
        return static_cast<size_t>(cell.column % Side * Side + cell.row % Side);
    }
    static std::uint64_t hashOf(std::uint64_t key)
    {
        key ^= key >> 29;
        key *= 0xBF58476D1CE4E5B9ull;
        return key ^ (key >> 32);
    }
    std::uint32_t tileOf(Cell cell) const
    {
        const std::uint64_t key = keyOf(cell);
        return *m_index.find(hashOf(key),
                             [&](std::uint32_t index) { return m_tiles[index].key == key; });
    }
    std::uint32_t newTile(std::uint64_t key)
    {
        std::uint32_t index;
        if (!m_freeTiles.empty()) {
            index = m_freeTiles.back();
            m_freeTiles.pop_back();
            m_tiles[index] = Tile();
        } else {
            index = static_cast<std::uint32_t>(m_tiles.size());
            m_tiles.emplace_back();
        }
        m_tiles[index].key = key;
        return index;
    }

    std::vector<Tile> m_tiles;
    std::vector<std::uint32_t> m_freeTiles;
    FlatIndex m_index;
    size_t m_size = 0;
};

// How many nodes use each name. A node keeps the slot of its name, so that a removal or a
// rename counts down without looking the name up; the look-up by text goes through a flat
// index of the slots. Slots freed are used again, latest first.
class NameTable
{
public:
    static constexpr std::uint32_t NoSlot = ~std::uint32_t(0);

    std::uint32_t use(std::string_view name)
    {
        const std::uint64_t hash = hashOf(name);
        if (const auto found = findSlot(hash, name)) {
            ++m_slots[*found].count;
            return *found;
        }
        std::uint32_t slot;
        if (!m_freeSlots.empty()) {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[slot].name.assign(name);
        m_slots[slot].count = 1;
        m_index.insert(hash, slot);
        return slot;
    }
    void forget(std::uint32_t slot)
    {
        Slot &entry = m_slots[slot];
        if (--entry.count > 0)
            return;
        m_index.erase(hashOf(entry.name), slot);
        // The text's memory goes too: a removed flow's names are not kept about.
        std::string().swap(entry.name);
        m_freeSlots.push_back(slot);
    }
    int count(std::string_view name) const
    {
        const auto slot = findSlot(hashOf(name), name);
        return slot ? m_slots[*slot].count : 0;
    }
    bool holds(std::uint32_t slot) const { return slot < m_slots.size(); }
    int countAt(std::uint32_t slot) const { return m_slots[slot].count; }
    const void *address(std::uint32_t slot) const { return holds(slot) ? &m_slots[slot] : nullptr; }
    size_t size() const { return m_index.size(); }
    void clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_freeSlots.clear();
        m_freeSlots.shrink_to_fit();
        m_index.clear();
    }

private:
    struct Slot
    {
        std::string name;
        int count = 0;
    };

    static std::uint64_t hashOf(std::string_view name)
    {
        return std::hash<std::string_view>()(name);
    }
    std::optional<std::uint32_t> findSlot(std::uint64_t hash, std::string_view name) const
    {
        return m_index.find(hash, [&](std::uint32_t slot) { return m_slots[slot].name == name; });
    }

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    FlatIndex m_index;
};

} // namespace vocara
