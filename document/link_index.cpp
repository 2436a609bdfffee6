#include "document/link_index.h"

#include "document/vocara_doc.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace vocara::Canvas {

namespace {

int bucketOf(int pixel, int bucketCells)
{
    const int size = bucketCells * CellSize;
    return pixel >= 0 ? pixel / size : -((-pixel + size - 1) / size);
}

} // namespace

void IntervalSet::build()
{
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.lo != b.lo ? a.lo < b.lo : a.id < b.id;
    });
    m_leaves = 1;
    while (m_leaves < m_entries.size())
        m_leaves *= 2;
    m_highest.assign(2 * m_leaves, std::numeric_limits<int>::min());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_highest[m_leaves + i] = m_entries[i].hi;
    for (size_t node = m_leaves - 1; node >= 1; --node)
        m_highest[node] = std::max(m_highest[2 * node], m_highest[2 * node + 1]);
}

void IntervalSet::overlapping(int lo, int hi, std::vector<std::uint32_t> &ids) const
{
    // Those that start at or before `hi`, and of them the ones that reach `lo`: the tree of
    // largest ends skips every part of the list where none does.
    const auto past = std::upper_bound(m_entries.begin(), m_entries.end(), hi,
                                       [](int value, const Entry &e) { return value < e.lo; });
    const size_t count = static_cast<size_t>(past - m_entries.begin());
    if (count == 0)
        return;
    struct Span
    {
        size_t node;
        size_t first;
        size_t width;
    };
    std::vector<Span> pending{{1, 0, m_leaves}};
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        if (span.first >= count || m_highest[span.node] < lo)
            continue;
        if (span.width == 1) {
            ids.push_back(m_entries[span.first].id);
            continue;
        }
        const size_t half = span.width / 2;
        pending.push_back({2 * span.node + 1, span.first + half, half});
        pending.push_back({2 * span.node, span.first, half});
    }
}

Rect LinkIndex::downStrip(Cell from, Cell to)
{
    return {from.column * CellSize - CellSize, std::min(from.row, to.row) * CellSize - CellSize,
            (from.column + 2) * CellSize, (std::max(from.row, to.row) + 2) * CellSize};
}

Rect LinkIndex::acrossStrip(Cell from, Cell to)
{
    return {std::min(from.column, to.column) * CellSize - CellSize, to.row * CellSize - CellSize,
            (std::max(from.column, to.column) + 2) * CellSize, (to.row + 2) * CellSize};
}

void LinkIndex::rebuild(const CVocaraDoc &doc)
{
    m_links.clear();
    m_byColumn.clear();
    m_byRow.clear();
    for (NodeId id : doc.nodesInGridOrder()) {
        const NodeData *parent = doc.node(id);
        for (NodeId childId : parent->children) {
            if (const NodeData *child = doc.node(childId))
                m_links.push_back({id, childId, parent->cell, child->cell});
        }
    }
    for (std::uint32_t i = 0; i < m_links.size(); ++i) {
        const Rect down = downStrip(m_links[i].from, m_links[i].to);
        for (int b = bucketOf(down.left, BucketCells); b <= bucketOf(down.right, BucketCells); ++b)
            m_byColumn[b].add(down.top, down.bottom, i);
        const Rect across = acrossStrip(m_links[i].from, m_links[i].to);
        for (int b = bucketOf(across.top, BucketCells); b <= bucketOf(across.bottom, BucketCells);
             ++b)
            m_byRow[b].add(across.left, across.right, i);
    }
    // The ends: a cell's margin round the parent's cell for every link, and round the child's
    // for one link into each child (the ends of all the links into a child are the same
    // picture; a top menu that every time-out returns to would otherwise cost them all).
    m_endsByColumn.clear();
    std::unordered_set<NodeId> children;
    auto fileEnd = [&](Cell cell, std::uint32_t i) {
        const Rect near{cell.column * CellSize - CellSize, cell.row * CellSize - CellSize,
                        (cell.column + 2) * CellSize, (cell.row + 2) * CellSize};
        for (int b = bucketOf(near.left, BucketCells); b <= bucketOf(near.right, BucketCells); ++b)
            m_endsByColumn[b].add(near.top, near.bottom, i);
    };
    for (std::uint32_t i = 0; i < m_links.size(); ++i) {
        fileEnd(m_links[i].from, i);
        if (children.insert(m_links[i].child).second)
            fileEnd(m_links[i].to, i);
    }
    // The legs, lane by lane: the lines merged where they overlap, the arrowheads where their
    // runs overlap or follow on (a lane's arrowheads all lie on the same 50-pixel beat).
    struct Run
    {
        bool vertical;
        int at;
        int direction; // 0: the line; +1 or -1: the arrowheads pointing that way
        int from;
        int to;
        auto operator<=>(const Run &) const = default;
    };
    std::vector<Run> runs;
    runs.reserve(m_links.size() * 4);
    for (const Link &link : m_links) {
        for (const LinkLeg &leg : linkLegs(link.from, link.to)) {
            runs.push_back({leg.vertical, leg.at, 0, leg.from, leg.to});
            if (leg.first <= leg.last)
                runs.push_back({leg.vertical, leg.at, leg.direction, leg.first, leg.last});
        }
    }
    // Lane by lane, in order along each.
    std::sort(runs.begin(), runs.end());
    m_lanes.clear();
    for (size_t i = 0; i < runs.size();) {
        const Run &head = runs[i];
        const int gap = head.direction == 0 ? 0 : CellSize;
        int from = head.from;
        int to = head.to;
        size_t next = i + 1;
        for (; next < runs.size() && runs[next].vertical == head.vertical &&
               runs[next].at == head.at && runs[next].direction == head.direction &&
               runs[next].from <= to + gap;
             ++next)
            to = std::max(to, runs[next].to);
        LinkLeg lane;
        lane.vertical = head.vertical;
        lane.at = head.at;
        lane.direction = head.direction;
        if (head.direction == 0) {
            lane.from = from;
            lane.to = to; // a line, no arrowheads
        } else {
            lane.from = 1;
            lane.to = 0; // arrowheads, no line
            lane.first = from;
            lane.last = to;
        }
        m_lanes.push_back(lane);
        i = next;
    }
    m_lanesByColumn.clear();
    m_lanesByRow.clear();
    for (std::uint32_t i = 0; i < m_lanes.size(); ++i) {
        const LinkLeg &lane = m_lanes[i];
        const int lo = lane.direction == 0 ? lane.from : lane.first;
        const int hi = lane.direction == 0 ? lane.to : lane.last;
        // A pixel's slack beside the lane and four along it, for the arrowheads' size.
        (lane.vertical ? m_lanesByColumn : m_lanesByRow)[bucketOf(lane.at, BucketCells)].add(
            lo - 4, hi + 4, i);
    }
    for (auto *sets : {&m_byColumn, &m_byRow, &m_endsByColumn, &m_lanesByColumn, &m_lanesByRow})
        for (auto &[bucket, set] : *sets)
            set.build();
}

std::vector<const LinkIndex::Link *> LinkIndex::endsNear(const Rect &area) const
{
    const Rect a = area.normalized();
    std::vector<std::uint32_t> found;
    for (int b = bucketOf(a.left, BucketCells); b <= bucketOf(a.right, BucketCells); ++b) {
        if (const auto it = m_endsByColumn.find(b); it != m_endsByColumn.end())
            it->second.overlapping(a.top, a.bottom, found);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const Link *> links;
    links.reserve(found.size());
    for (std::uint32_t i : found)
        links.push_back(&m_links[i]);
    return links;
}

std::vector<const LinkLeg *> LinkIndex::lanesNear(const Rect &area) const
{
    const Rect a = area.normalized();
    std::vector<std::uint32_t> found;
    // A lane lies on its `at`: the buckets of the area, and one either side for the slack.
    for (int b = bucketOf(a.left - 4, BucketCells); b <= bucketOf(a.right + 4, BucketCells); ++b) {
        if (const auto it = m_lanesByColumn.find(b); it != m_lanesByColumn.end())
            it->second.overlapping(a.top, a.bottom, found);
    }
    for (int b = bucketOf(a.top - 4, BucketCells); b <= bucketOf(a.bottom + 4, BucketCells); ++b) {
        if (const auto it = m_lanesByRow.find(b); it != m_lanesByRow.end())
            it->second.overlapping(a.left, a.right, found);
    }
    std::vector<const LinkLeg *> lanes;
    for (std::uint32_t i : found) {
        const LinkLeg &lane = m_lanes[i];
        const int across = lane.at;
        const bool near = lane.vertical ? across >= a.left - 4 && across <= a.right + 4
                                        : across >= a.top - 4 && across <= a.bottom + 4;
        if (near)
            lanes.push_back(&lane);
    }
    return lanes;
}

std::vector<const LinkIndex::Link *> LinkIndex::linksNear(const Rect &area) const
{
    const Rect a = area.normalized();
    std::vector<std::uint32_t> found;
    for (int b = bucketOf(a.left, BucketCells); b <= bucketOf(a.right, BucketCells); ++b) {
        if (const auto it = m_byColumn.find(b); it != m_byColumn.end())
            it->second.overlapping(a.top, a.bottom, found);
    }
    for (int b = bucketOf(a.top, BucketCells); b <= bucketOf(a.bottom, BucketCells); ++b) {
        if (const auto it = m_byRow.find(b); it != m_byRow.end())
            it->second.overlapping(a.left, a.right, found);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const Link *> links;
    links.reserve(found.size());
    for (std::uint32_t i : found) {
        const Link &link = m_links[i];
        if (downStrip(link.from, link.to).intersects(a) ||
            acrossStrip(link.from, link.to).intersects(a))
            links.push_back(&link);
    }
    return links;
}

LinkHit LinkIndex::linkAt(Point p) const
{
    for (const Link *link : linksNear({p.x, p.y, p.x, p.y})) {
        const LinkRoute r = linkRoute(link->from, link->to);
        if (!r.bounds.contains(p))
            continue;
        for (const Rect &area : r.hitAreas) {
            if (area.contains(p))
                return {link->parent, link->child};
        }
    }
    return {};
}

} // namespace vocara::Canvas
