#pragma once

#include "document/node_data.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace vocara {

// The nodes of a document by id. Ids are handed out in order and never reused, so a node's
// slot is its id: no hashing, and nodes made one after another lie side by side in memory,
// which is how a file is read and how most walks of a flow go. A removed node leaves an empty
// slot behind.
//
// A store can be shared: `share()` gives a copy that holds the same chunks of nodes until one
// side writes to a chunk, which then gets a chunk of its own (copy on write). A copy is made in
// no time and can be read on another thread while this store goes on changing.
class NodeStore
{
public:
    // For writing: the node's chunk becomes this store's own first.
    NodeData *find(NodeId id)
    {
        if (!constFind(id))
            return nullptr;
        return &own(id / ChunkNodes)[id % ChunkNodes];
    }
    const NodeData *find(NodeId id) const { return constFind(id); }
    bool contains(NodeId id) const { return find(id) != nullptr; }
    size_t size() const { return m_count; }

    // `node.id` must be a free slot's.
    void insert(NodeData node)
    {
        // Chunks below are made when a node needs one: a flow begun anew goes on with the ids
        // after those of the flow before, and holds none of its slots.
        const size_t chunk = node.id / ChunkNodes;
        if (m_chunks.size() <= chunk)
            m_chunks.resize(chunk + 1);
        if (!m_chunks[chunk])
            m_chunks[chunk] = std::make_shared<NodeData[]>(ChunkNodes);
        own(chunk)[node.id % ChunkNodes] = std::move(node);
        ++m_count;
    }
    void erase(NodeId id)
    {
        if (NodeData *node = find(id)) {
            *node = NodeData();
            --m_count;
        }
    }
    void clear()
    {
        m_chunks.clear();
        m_retired.clear();
        m_count = 0;
    }
    // A copy that shares every chunk. Chunks this store replaced since the last copy are let
    // go here: pointers into them that callers held across a write stay good until then.
    NodeStore share() const
    {
        m_retired.clear();
        NodeStore copy;
        copy.m_chunks = m_chunks;
        copy.m_count = m_count;
        return copy;
    }
    template<typename F>
    void forEach(F &&f) const
    {
        for (const auto &chunk : m_chunks) {
            for (size_t i = 0; chunk && i < ChunkNodes; ++i) {
                if (chunk[i].id != NoNode)
                    f(static_cast<const NodeData &>(chunk[i]));
            }
        }
    }
    template<typename F>
    void forEach(F &&f)
    {
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            if (!m_chunks[c])
                continue;
            NodeData *chunk = own(c);
            for (size_t i = 0; i < ChunkNodes; ++i) {
                if (chunk[i].id != NoNode)
                    f(chunk[i]);
            }
        }
    }

private:
    static constexpr size_t ChunkNodes = 256;

    const NodeData *constFind(NodeId id) const
    {
        if (id == NoNode || id / ChunkNodes >= m_chunks.size() || !m_chunks[id / ChunkNodes])
            return nullptr;
        const NodeData &slot = m_chunks[id / ChunkNodes][id % ChunkNodes];
        return slot.id == id ? &slot : nullptr;
    }
    NodeData *own(size_t chunk)
    {
        std::shared_ptr<NodeData[]> &held = m_chunks[chunk];
        if (held.use_count() > 1) {
            auto copy = std::make_shared<NodeData[]>(ChunkNodes);
            for (size_t i = 0; i < ChunkNodes; ++i)
                copy[i] = held[i];
            m_retired.push_back(std::move(held));
            held = std::move(copy);
        } else {
            // Whoever shared it let go: their reads come before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return held.get();
    }

    std::vector<std::shared_ptr<NodeData[]>> m_chunks;
    mutable std::vector<std::shared_ptr<NodeData[]>> m_retired;
    size_t m_count = 0;
};

} // namespace vocara
