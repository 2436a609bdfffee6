#pragma once

#include "document/node_data.h"

#include <cstddef>
#include <vector>

namespace vocara {

// The nodes a removal keeps for Undo Delete, last removed on top. Kept in fixed blocks, so
// that removing a million nodes never moves the ones already kept to a larger array.
class RemovedStack
{
public:
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    const RemovedNode &back() const { return m_blocks.back().back(); }
    RemovedNode &back() { return m_blocks.back().back(); }

    RemovedNode &emplace_back()
    {
        if (m_blocks.empty() || m_blocks.back().size() == BlockSize) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(BlockSize);
        }
        ++m_size;
        return m_blocks.back().emplace_back();
    }
    void push_back(RemovedNode removed) { emplace_back() = std::move(removed); }
    void pop_back()
    {
        m_blocks.back().pop_back();
        --m_size;
        if (m_blocks.back().empty())
            m_blocks.pop_back();
    }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }
    void swap(RemovedStack &other) noexcept
    {
        m_blocks.swap(other.m_blocks);
        std::swap(m_size, other.m_size);
    }
    friend void swap(RemovedStack &a, RemovedStack &b) noexcept { a.swap(b); }

private:
    static constexpr std::size_t BlockSize = 1024;
    std::vector<std::vector<RemovedNode>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace vocara
