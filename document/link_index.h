#pragma once

#include "document/canvas_geometry.h"

#include <cstdint>
#include <unordered_map>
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
    std::vector<Entry> m_entries; // by lo
    std::vector<int> m_highest;   // a tree of the largest hi below each node
    size_t m_leaves = 0;
};

// Every link of a flow filed by where its route runs, so that painting a view looks only at
// the links near it, however large the flow and however long its links. A route runs down a
// strip beside the parent's column and then across a strip above the child's row: each strip is
// filed as an interval under the few buckets of columns (or rows) it lies in.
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
    // The links whose routes may cross `area` (canvas pixels), in node order, then child order.
    std::vector<const Link *> linksNear(const Rect &area) const;
    // The links whose ends (stubs and jog) may be in `area`, in node order, then child order:
    // every link near its parent's cell, and one link into each child near the child's cell
    // (the others' child ends are the same picture).
    std::vector<const Link *> endsNear(const Rect &area) const;
    // The legs of every link merged lane by lane (a lane: one x of a gutter or one y above a
    // row, and a direction): what crosses `area` of them, however many links run there.
    std::vector<const LinkLeg *> lanesNear(const Rect &area) const;
    // As linkAt, looking only at the links near the point.
    LinkHit linkAt(Point p) const;
    size_t size() const { return m_links.size(); }

    // The two strips a link's route (arrows and a pixel's slack included) stays within.
    static Rect downStrip(Cell from, Cell to);
    static Rect acrossStrip(Cell from, Cell to);

private:
    static constexpr int BucketCells = 8;
    std::vector<Link> m_links;
    std::unordered_map<int, IntervalSet> m_byColumn;      // down strips, by bucket of columns
    std::unordered_map<int, IntervalSet> m_byRow;         // across strips, by bucket of rows
    std::unordered_map<int, IntervalSet> m_endsByColumn;  // both ends, by bucket of columns
    std::vector<LinkLeg> m_lanes;                         // merged legs
    std::unordered_map<int, IntervalSet> m_lanesByColumn; // vertical ones, by bucket of x
    std::unordered_map<int, IntervalSet> m_lanesByRow;    // horizontal ones, by bucket of y
};

} // namespace Canvas
} // namespace vocara
