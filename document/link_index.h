#pragma once

#include "document/canvas_geometry.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vocara {

class CVocaraDoc;

namespace Canvas {

// Static intervals [lo, hi] with ids: which of them overlap a range, found in time that grows
// with the answer and the logarithm of the count, not with the count.
class IntervalSet
{
public:
    void add(int lo, int hi, std::uint32_t id) { m_entries.push_back({lo, hi, id}); }
    // Sorts and summarises what was added; queries need it done.
    void build();
    // Appends the ids of the intervals overlapping [lo, hi].
    void overlapping(int lo, int hi, std::vector<std::uint32_t> &ids) const;
    size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        int lo;
        int hi;
        std::uint32_t id;
    };
    // The tree looks at blocks of entries: a sixteenth of the memory of one leaf an entry, and
    // a query scans at most a block it need not.
    static constexpr size_t Block = 8;
    std::vector<Entry> m_entries; // by lo
    std::vector<int> m_highest;   // a tree of the largest hi below each node
    size_t m_leaves = 0;
};

// Every link of a flow filed by where its route runs, so that painting a view looks only at
// the links near it, however large the flow and however long its links. A route runs down a
// strip beside the parent's column and then across a strip above the child's row: each strip is
// filed as an interval under the few buckets of columns (or rows) it lies in.
//
// After a rebuild the index follows edits link by link: a link added or moved is kept aside and
// looked at directly, a link taken away is marked gone, and the lanes an edit touched are merged
// again from what runs in them. An edit costs its own size; once the edits kept aside are many
// (an eighth of the flow's links), the next query files everything anew.
class LinkIndex
{
public:
    struct Link
    {
        NodeId parent = NoNode;
        NodeId child = NoNode;
        Cell from;
        Cell to;
    };

    void rebuild(const CVocaraDoc &doc);
    // Only the links into and out of one node (what its selection draws in another colour).
    void rebuildOf(const CVocaraDoc &doc, NodeId id);
    // Only these links, parent and child (those simulated calls took, say).
    void rebuildFrom(const CVocaraDoc &doc, const std::vector<std::pair<NodeId, NodeId>> &links);
    // Whether links keep to lanes of their own (see linkRoute); a change files them anew on
    // the next `refresh`.
    void setLanes(bool on)
    {
        if (on != m_ownLanes) {
            m_ownLanes = on;
            m_stale = true;
        }
    }
    bool lanes() const { return m_ownLanes; }
    // The document changed under the index: the next `refresh` rebuilds it.
    void invalidate() { m_stale = true; }
    bool isStale() const { return m_stale; }
    // Follows one change of the document (made already).
    void linkAdded(const CVocaraDoc &doc, NodeId parent, NodeId child);
    void linkRemoved(const CVocaraDoc &doc, NodeId parent, NodeId child);
    void nodeMoved(const CVocaraDoc &doc, NodeId id);
    // Before queries: rebuilds a stale index, merges the lanes that edits touched.
    void refresh(const CVocaraDoc &doc);

    // The links whose routes may cross `area` (canvas pixels).
    std::vector<const Link *> linksNear(const Rect &area) const;
    // The links whose ends (stubs and jog) may be in `area`: every link near its parent's
    // cell, and at least one link into each child near the child's cell (the others' child
    // ends are the same picture).
    std::vector<const Link *> endsNear(const Rect &area) const;
    // The legs of every link merged lane by lane (a lane: one x of a gutter or one y above a
    // row, and a direction): what crosses `area` of them, however many links run there.
    std::vector<const LinkLeg *> lanesNear(const Rect &area) const;
    // As linkAt: the first link in the flow's order (parents in grid order, then children in
    // order) whose hit areas contain the point, looking only at the links near it.
    LinkHit linkAt(const CVocaraDoc &doc, Point p) const;
    // The links the index holds.
    size_t size() const { return m_links.size() - m_goneCount; }

    // The two strips a link's route (arrows and a pixel's slack included) stays within.
    static Rect downStrip(Cell from, Cell to);
    static Rect acrossStrip(Cell from, Cell to);

private:
    static constexpr int BucketCells = 8;
    struct LaneKey
    {
        bool vertical = true;
        int at = 0;
        int direction = 0; // 0: the line; +1 or -1: the arrowheads pointing that way
        auto operator<=>(const LaneKey &) const = default;
    };
    struct LaneKeyHash
    {
        size_t operator()(const LaneKey &k) const
        {
            return std::hash<long long>()((static_cast<long long>(k.at) << 4) ^
                                          ((k.direction + 1) << 1) ^ (k.vertical ? 1 : 0));
        }
    };
    // One leg's run in its lane, in 16 bytes (a million-node flow has four million of them).
    struct Run
    {
        int at = 0;
        int from = 0;
        int to = 0;
        std::uint32_t link : 29 = 0;
        std::uint32_t vertical : 1 = 0;
        std::uint32_t direction : 2 = 0; // the lane's direction + 1
        static Run make(const LaneKey &key, int from, int to, std::uint32_t link)
        {
            Run run;
            run.at = key.at;
            run.from = from;
            run.to = to;
            run.link = link;
            run.vertical = key.vertical ? 1 : 0;
            run.direction = static_cast<std::uint32_t>(key.direction + 1);
            return run;
        }
        LaneKey key() const { return {vertical != 0, at, static_cast<int>(direction) - 1}; }
    };
    using PairKey = std::pair<NodeId, NodeId>;

    void clearAll();
    // Files the links of m_links: strips, ends and lanes.
    void fileLinks(const CVocaraDoc &doc);
    std::uint32_t idOf(NodeId parent, NodeId child) const;
    std::uint32_t append(const CVocaraDoc &doc, NodeId parent, NodeId child);
    // Takes a link out; its child's end, if it drew it, is drawn by another link.
    void markGone(std::uint32_t id);
    void runsOf(const Link &link, std::uint32_t id, std::vector<Run> &runs) const;
    static void mergeLane(std::vector<Run>::const_iterator first,
                          std::vector<Run>::const_iterator last, std::vector<LinkLeg> &lanes);
    size_t changeLimit() const;
    void countChange();
    bool endNear(const Rect &a, Cell cell) const;

    enum Flag : std::uint8_t { Gone = 1, DrawsChildEnd = 2 };
    std::vector<Link> m_links;
    std::vector<std::uint8_t> m_flags;
    size_t m_goneCount = 0;
    bool m_stale = true;
    bool m_ownLanes = false;
    std::unordered_map<int, IntervalSet> m_byColumn;      // down strips, by bucket of columns
    std::unordered_map<int, IntervalSet> m_byRow;         // across strips, by bucket of rows
    std::unordered_map<int, IntervalSet> m_endsByColumn;  // both ends, by bucket of columns
    std::vector<LinkLeg> m_lanes;                         // merged legs
    std::unordered_map<int, IntervalSet> m_lanesByColumn; // vertical ones, by bucket of x
    std::unordered_map<int, IntervalSet> m_lanesByRow;    // horizontal ones, by bucket of y
    std::vector<Run> m_runs;                              // every leg, by lane
    std::vector<std::uint32_t> m_ids;                     // the filed links, by parent and child

    // What changed since the rebuild.
    size_t m_changes = 0;
    std::vector<std::uint32_t> m_added;
    std::map<PairKey, std::uint32_t> m_addedIds;
    std::vector<NodeId> m_orphanedEnds;     // children whose end's link went: redrawn how?
    std::vector<std::uint32_t> m_extraEnds; // links drawing those children's ends now
    std::unordered_map<LaneKey, std::vector<Run>, LaneKeyHash> m_addedRuns;
    std::unordered_set<LaneKey, LaneKeyHash> m_dirty;
    // Lanes merged again after edits, by lane; they replace the filed ones of their key.
    std::map<LaneKey, std::vector<LinkLeg>> m_remerged;
};

} // namespace Canvas
} // namespace vocara
