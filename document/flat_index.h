#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vocara {

// An open-addressed table of 32-bit values found by a hash of what they stand for: linear
// probing, at most half full, removal by shifting the entries after it back (no tombstones).
// What a value stands for and when two are equal is the caller's; the table keeps the value
// and 32 bits of its hash, 8 bytes an entry, so that a look-up in a table of a million costs
// one trip to memory where a node-based map costs several.
class FlatIndex
{
public:
    static std::uint32_t tagOf(std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    template<typename Equal>
    std::optional<std::uint32_t> find(std::uint64_t hash, Equal &&equal) const
    {
        if (m_entries.empty())
            return std::nullopt;
        const std::uint32_t tag = tagOf(hash);
        for (size_t i = home(tag);; i = (i + 1) & m_mask) {
            const Entry &entry = m_entries[i];
            if (entry.value == Empty)
                return std::nullopt;
            if (entry.tag == tag && equal(entry.value - 1))
                return entry.value - 1;
        }
    }

    // `value` must not be in the table.
    void insert(std::uint64_t hash, std::uint32_t value)
    {
        if ((m_size + 1) * 2 > m_entries.size())
            grow();
        place({tagOf(hash), value + 1});
        ++m_size;
    }

    // `value` must be in the table under `hash`.
    void erase(std::uint64_t hash, std::uint32_t value)
    {
        const std::uint32_t tag = tagOf(hash);
        size_t hole = home(tag);
        while (m_entries[hole].value != value + 1)
            hole = (hole + 1) & m_mask;
        // Each entry after the hole that could sit in it moves back, until an empty slot.
        for (size_t next = (hole + 1) & m_mask; m_entries[next].value != Empty;
             next = (next + 1) & m_mask) {
            const size_t wanted = home(m_entries[next].tag);
            const bool between =
                hole <= next ? hole < wanted && wanted <= next : hole < wanted || wanted <= next;
            if (between)
                continue;
            m_entries[hole] = m_entries[next];
            hole = next;
        }
        m_entries[hole] = Entry();
        --m_size;
    }

    void clear()
    {
        m_entries.clear();
        m_entries.shrink_to_fit();
        m_size = 0;
        m_mask = 0;
        m_shift = 32;
    }
    size_t size() const { return m_size; }

private:
    static constexpr std::uint32_t Empty = 0;
    struct Entry
    {
        std::uint32_t tag = 0;
        std::uint32_t value = Empty; // the caller's value plus one
    };

    size_t home(std::uint32_t tag) const
    {
        // Fibonacci hashing: the top bits of the product, so that tags that differ only in
        // their high bits spread too.
        return m_shift >= 32 ? 0 : static_cast<size_t>((tag * 0x9E3779B9u) >> m_shift);
    }
    void place(Entry entry)
    {
        size_t i = home(entry.tag);
        while (m_entries[i].value != Empty)
            i = (i + 1) & m_mask;
        m_entries[i] = entry;
    }
    void grow()
    {
        const size_t capacity = std::max<size_t>(16, m_entries.size() * 2);
        std::vector<Entry> old(capacity);
        old.swap(m_entries);
        m_mask = capacity - 1;
        m_shift = 32 - std::countr_zero(capacity);
        for (const Entry &entry : old) {
            if (entry.value != Empty)
                place(entry);
        }
    }

    std::vector<Entry> m_entries;
    size_t m_size = 0;
    size_t m_mask = 0;
    int m_shift = 32;
};

} // namespace vocara
