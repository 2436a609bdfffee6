#include "document/link_index.h"

#include "document/vocara_doc.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>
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
    m_entries.shrink_to_fit();
    const size_t blocks = (m_entries.size() + Block - 1) / Block;
    m_leaves = 1;
    while (m_leaves < blocks)
        m_leaves *= 2;
    m_highest.assign(2 * m_leaves, std::numeric_limits<int>::min());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        int &highest = m_highest[m_leaves + i / Block];
        highest = std::max(highest, m_entries[i].hi);
    }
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
        if (span.first * Block >= count || m_highest[span.node] < lo)
            continue;
        if (span.width == 1) {
            for (size_t i = span.first * Block; i < std::min(count, (span.first + 1) * Block);
                 ++i) {
                if (m_entries[i].hi >= lo)
                    ids.push_back(m_entries[i].id);
            }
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

void LinkIndex::runsOf(const Link &link, std::uint32_t id, std::vector<Run> &runs) const
{
    for (const LinkLeg &leg : linkLegs(link.from, link.to, m_ownLanes)) {
        runs.push_back(Run::make({leg.vertical, leg.at, 0}, leg.from, leg.to, id));
        if (leg.first <= leg.last)
            runs.push_back(
                Run::make({leg.vertical, leg.at, leg.direction}, leg.first, leg.last, id));
    }
}

// One lane's runs, in order along it, merged: the lines where they overlap, the arrowheads
// where their runs overlap or follow on (a lane's arrowheads all lie on the same 50-pixel beat).
void LinkIndex::mergeLane(std::vector<Run>::const_iterator first,
                          std::vector<Run>::const_iterator last, std::vector<LinkLeg> &lanes)
{
    if (first == last)
        return;
    const LaneKey key = first->key();
    const int gap = key.direction == 0 ? 0 : CellSize;
    for (auto it = first; it != last;) {
        const int from = it->from;
        int to = it->to;
        auto next = it + 1;
        for (; next != last && next->from <= to + gap; ++next)
            to = std::max(to, next->to);
        LinkLeg lane;
        lane.vertical = key.vertical;
        lane.at = key.at;
        lane.direction = key.direction;
        if (key.direction == 0) {
            lane.from = from;
            lane.to = to; // a line, no arrowheads
        } else {
            lane.from = 1;
            lane.to = 0; // arrowheads, no line
            lane.first = from;
            lane.last = to;
        }
        lanes.push_back(lane);
        it = next;
    }
}

namespace {

bool runBefore(const auto &a, const auto &b)
{
    return a.key() != b.key() ? a.key() < b.key()
           : a.from != b.from ? a.from < b.from
                              : a.to < b.to;
}

} // namespace

void LinkIndex::rebuild(const CVocaraDoc &doc)
{
    clearAll();
    const std::vector<NodeId> &order = doc.nodesInGridOrder();
    size_t links = 0;
    for (NodeId id : order)
        links += doc.node(id)->children.size();
    m_links.reserve(links);
    for (NodeId id : order) {
        const NodeData *parent = doc.node(id);
        for (NodeId childId : parent->children) {
            if (const NodeData *child = doc.node(childId))
                m_links.push_back({id, childId, parent->cell, child->cell});
        }
    }
    fileLinks(doc);
}

void LinkIndex::rebuildOf(const CVocaraDoc &doc, NodeId id)
{
    clearAll();
    const NodeData *node = doc.node(id);
    if (node) {
        m_links.reserve(node->children.size() + node->parents.size());
        for (NodeId childId : node->children) {
            if (const NodeData *child = doc.node(childId))
                m_links.push_back({id, childId, node->cell, child->cell});
        }
        for (NodeId parentId : node->parents) {
            if (const NodeData *parent = doc.node(parentId); parent && parentId != id)
                m_links.push_back({parentId, id, parent->cell, node->cell});
        }
    }
    fileLinks(doc);
}

void LinkIndex::rebuildFrom(const CVocaraDoc &doc,
                            const std::vector<std::pair<NodeId, NodeId>> &links)
{
    clearAll();
    m_links.reserve(links.size());
    for (const auto &[parentId, childId] : links) {
        const NodeData *parent = doc.node(parentId);
        const NodeData *child = doc.node(childId);
        if (parent && child)
            m_links.push_back({parentId, childId, parent->cell, child->cell});
    }
    fileLinks(doc);
}

void LinkIndex::clearAll()
{
    m_links.clear();
    m_flags.clear();
    m_goneCount = 0;
    m_byColumn.clear();
    m_byRow.clear();
    m_ids.clear();
    m_changes = 0;
    m_added.clear();
    m_addedIds.clear();
    m_orphanedEnds.clear();
    m_extraEnds.clear();
    m_addedRuns.clear();
    m_dirty.clear();
    m_remerged.clear();
    m_stale = false;
}

void LinkIndex::fileLinks(const CVocaraDoc &doc)
{
    m_flags.assign(m_links.size(), 0);
    m_ids.reserve(m_links.size());
    for (std::uint32_t i = 0; i < m_links.size(); ++i) {
        m_ids.push_back(i);
        const Rect down = downStrip(m_links[i].from, m_links[i].to);
        for (int b = bucketOf(down.left, BucketCells); b <= bucketOf(down.right, BucketCells); ++b)
            m_byColumn[b].add(down.top, down.bottom, i);
        const Rect across = acrossStrip(m_links[i].from, m_links[i].to);
        for (int b = bucketOf(across.top, BucketCells); b <= bucketOf(across.bottom, BucketCells);
             ++b)
            m_byRow[b].add(across.left, across.right, i);
    }
    std::sort(m_ids.begin(), m_ids.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(m_links[a].parent, m_links[a].child) <
               std::tie(m_links[b].parent, m_links[b].child);
    });
    // The ends: a cell's margin round the parent's cell for every link, and round the child's
    // for one link into each child (the ends of all the links into a child are the same
    // picture; a top menu that every time-out returns to would otherwise cost them all).
    m_endsByColumn.clear();
    std::vector<bool> children(doc.idBound(), false);
    auto fileEnd = [&](Cell cell, std::uint32_t i) {
        const Rect near{cell.column * CellSize - CellSize, cell.row * CellSize - CellSize,
                        (cell.column + 2) * CellSize, (cell.row + 2) * CellSize};
        for (int b = bucketOf(near.left, BucketCells); b <= bucketOf(near.right, BucketCells); ++b)
            m_endsByColumn[b].add(near.top, near.bottom, i);
    };
    for (std::uint32_t i = 0; i < m_links.size(); ++i) {
        fileEnd(m_links[i].from, i);
        if (!children[m_links[i].child]) {
            children[m_links[i].child] = true;
            fileEnd(m_links[i].to, i);
            m_flags[i] |= DrawsChildEnd;
        }
    }
    // The legs, lane by lane.
    m_runs.clear();
    m_runs.reserve(m_links.size() * 4);
    for (std::uint32_t i = 0; i < m_links.size(); ++i)
        runsOf(m_links[i], i, m_runs);
    std::sort(m_runs.begin(), m_runs.end(), runBefore<Run, Run>);
    m_lanes.clear();
    for (auto it = m_runs.cbegin(); it != m_runs.cend();) {
        auto next = it;
        while (next != m_runs.cend() && next->key() == it->key())
            ++next;
        mergeLane(it, next, m_lanes);
        it = next;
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

std::uint32_t LinkIndex::idOf(NodeId parent, NodeId child) const
{
    constexpr std::uint32_t None = ~std::uint32_t(0);
    const PairKey key{parent, child};
    if (const auto it = m_addedIds.find(key); it != m_addedIds.end())
        return it->second;
    const auto it = std::lower_bound(
        m_ids.begin(), m_ids.end(), key, [&](std::uint32_t id, const PairKey &wanted) {
            return PairKey{m_links[id].parent, m_links[id].child} < wanted;
        });
    if (it == m_ids.end() || PairKey{m_links[*it].parent, m_links[*it].child} != key ||
        (m_flags[*it] & Gone))
        return None;
    return *it;
}

size_t LinkIndex::changeLimit() const
{
    // Past a point, filing everything again costs less than looking at the edits aside.
    return std::max<size_t>(4096, m_links.size() / 16);
}

void LinkIndex::countChange()
{
    if (++m_changes > changeLimit())
        m_stale = true;
}

std::uint32_t LinkIndex::append(const CVocaraDoc &doc, NodeId parent, NodeId child)
{
    const NodeData *from = doc.node(parent);
    const NodeData *to = doc.node(child);
    const auto id = static_cast<std::uint32_t>(m_links.size());
    m_links.push_back({parent, child, from->cell, to->cell});
    m_flags.push_back(0);
    m_added.push_back(id);
    m_addedIds[{parent, child}] = id;
    std::vector<Run> runs;
    runsOf(m_links.back(), id, runs);
    for (const Run &run : runs) {
        m_addedRuns[run.key()].push_back(run);
        m_dirty.insert(run.key());
    }
    return id;
}

void LinkIndex::markGone(std::uint32_t id)
{
    Link &link = m_links[id];
    m_flags[id] |= Gone;
    ++m_goneCount;
    m_addedIds.erase({link.parent, link.child});
    std::vector<Run> runs;
    runsOf(link, id, runs);
    for (const Run &run : runs)
        m_dirty.insert(run.key());
    // The links kept aside draw their child's end themselves; a filed one may have drawn it
    // for every link into the child.
    const bool added = !m_added.empty() && id >= m_added.front();
    if (added || (m_flags[id] & DrawsChildEnd))
        m_orphanedEnds.push_back(link.child);
}

void LinkIndex::linkAdded(const CVocaraDoc &doc, NodeId parent, NodeId child)
{
    if (m_stale || !doc.node(parent) || !doc.node(child))
        return;
    append(doc, parent, child);
    countChange();
}

void LinkIndex::linkRemoved(const CVocaraDoc &, NodeId parent, NodeId child)
{
    if (m_stale)
        return;
    const std::uint32_t id = idOf(parent, child);
    if (id == ~std::uint32_t(0))
        return;
    markGone(id);
    countChange();
}

void LinkIndex::nodeMoved(const CVocaraDoc &doc, NodeId id)
{
    const NodeData *node = doc.node(id);
    if (m_stale || !node)
        return;
    // A node with more links than the edits kept aside may reach: everything is filed anew
    // at once, without first looking at each link aside.
    if (m_changes + node->parents.size() + node->children.size() > changeLimit()) {
        m_stale = true;
        return;
    }
    // Every link at the node is filed again from its new cell.
    auto refile = [&](NodeId parent, NodeId child) {
        const std::uint32_t old = idOf(parent, child);
        if (old != ~std::uint32_t(0))
            markGone(old);
        append(doc, parent, child);
        countChange();
    };
    for (NodeId parent : node->parents)
        refile(parent, id);
    for (NodeId child : node->children)
        refile(id, child);
}

void LinkIndex::refresh(const CVocaraDoc &doc)
{
    if (m_stale) {
        rebuild(doc);
        return;
    }
    // A child whose end went with a link: another link into it draws the end (any one will do).
    for (NodeId child : m_orphanedEnds) {
        const NodeData *node = doc.node(child);
        if (!node)
            continue;
        for (NodeId parent : node->parents) {
            const std::uint32_t id = idOf(parent, child);
            if (id != ~std::uint32_t(0)) {
                m_extraEnds.push_back(id);
                break;
            }
        }
    }
    m_orphanedEnds.clear();
    // The lanes that edits touched, merged again from everything that runs in them now.
    std::vector<Run> runs;
    for (const LaneKey &key : m_dirty) {
        runs.clear();
        const Run probe =
            Run::make(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0);
        for (auto it = std::lower_bound(m_runs.cbegin(), m_runs.cend(), probe, runBefore<Run, Run>);
             it != m_runs.cend() && it->key() == key; ++it) {
            if (!(m_flags[it->link] & Gone))
                runs.push_back(*it);
        }
        if (const auto added = m_addedRuns.find(key); added != m_addedRuns.end()) {
            std::erase_if(added->second, [&](const Run &run) { return m_flags[run.link] & Gone; });
            runs.insert(runs.end(), added->second.begin(), added->second.end());
        }
        std::sort(runs.begin(), runs.end(), runBefore<Run, Run>);
        std::vector<LinkLeg> &lanes = m_remerged[key];
        lanes.clear();
        mergeLane(runs.cbegin(), runs.cend(), lanes);
    }
    m_dirty.clear();
}

bool LinkIndex::endNear(const Rect &a, Cell cell) const
{
    const Rect near{cell.column * CellSize - CellSize, cell.row * CellSize - CellSize,
                    (cell.column + 2) * CellSize, (cell.row + 2) * CellSize};
    return near.intersects(a);
}

std::vector<const LinkIndex::Link *> LinkIndex::endsNear(const Rect &area) const
{
    const Rect a = area.normalized();
    std::vector<std::uint32_t> found;
    for (int b = bucketOf(a.left, BucketCells); b <= bucketOf(a.right, BucketCells); ++b) {
        if (const auto it = m_endsByColumn.find(b); it != m_endsByColumn.end())
            it->second.overlapping(a.top, a.bottom, found);
    }
    for (std::uint32_t i : m_added) {
        if (endNear(a, m_links[i].from) || endNear(a, m_links[i].to))
            found.push_back(i);
    }
    for (std::uint32_t i : m_extraEnds) {
        if (endNear(a, m_links[i].to))
            found.push_back(i);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const Link *> links;
    links.reserve(found.size());
    for (std::uint32_t i : found) {
        if (!(m_flags[i] & Gone))
            links.push_back(&m_links[i]);
    }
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
    auto near = [&](const LinkLeg &lane) {
        return lane.vertical ? lane.at >= a.left - 4 && lane.at <= a.right + 4
                             : lane.at >= a.top - 4 && lane.at <= a.bottom + 4;
    };
    std::vector<const LinkLeg *> lanes;
    for (std::uint32_t i : found) {
        const LinkLeg &lane = m_lanes[i];
        if (near(lane) && !m_remerged.contains({lane.vertical, lane.at, lane.direction}))
            lanes.push_back(&lane);
    }
    // The lanes merged again after edits: those beside the area, and of each the runs along it.
    auto remerged = [&](bool vertical, int from, int to) {
        for (auto entry = m_remerged.lower_bound({vertical, from, -1});
             entry != m_remerged.end() && entry->first.vertical == vertical &&
             entry->first.at <= to;
             ++entry) {
            const LaneKey &key = entry->first;
            const std::vector<LinkLeg> &merged = entry->second;
            const int lo = key.vertical ? a.top : a.left;
            const int hi = key.vertical ? a.bottom : a.right;
            auto high = [](const LinkLeg &lane) {
                return lane.direction == 0 ? lane.to : lane.last;
            };
            auto low = [](const LinkLeg &lane) {
                return lane.direction == 0 ? lane.from : lane.first;
            };
            auto it = std::partition_point(merged.begin(), merged.end(), [&](const LinkLeg &lane) {
                return high(lane) + 4 < lo;
            });
            for (; it != merged.end() && low(*it) - 4 <= hi; ++it)
                lanes.push_back(&*it);
        }
    };
    remerged(true, a.left - 4, a.right + 4);
    remerged(false, a.top - 4, a.bottom + 4);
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
    found.insert(found.end(), m_added.begin(), m_added.end());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const Link *> links;
    links.reserve(found.size());
    for (std::uint32_t i : found) {
        const Link &link = m_links[i];
        if (m_flags[i] & Gone)
            continue;
        if (downStrip(link.from, link.to).intersects(a) ||
            acrossStrip(link.from, link.to).intersects(a))
            links.push_back(&link);
    }
    return links;
}

LinkHit LinkIndex::linkAt(const CVocaraDoc &doc, Point p) const
{
    // Of the links hit, the first in the flow's order: the parent's place in the grid order,
    // then the child's among the parent's children.
    struct Hit
    {
        int column;
        std::uint64_t sequence;
        size_t childIndex;
        const Link *link;
    };
    std::optional<Hit> best;
    for (const Link *link : linksNear({p.x, p.y, p.x, p.y})) {
        const LinkRoute r = linkRoute(link->from, link->to, m_ownLanes);
        if (!r.bounds.contains(p) ||
            std::none_of(r.hitAreas.begin(), r.hitAreas.end(),
                         [&](const Rect &area) { return area.contains(p); }))
            continue;
        const NodeData *parent = doc.node(link->parent);
        if (!parent)
            continue;
        const auto at = std::find(parent->children.begin(), parent->children.end(), link->child);
        const Hit hit{parent->cell.column, doc.sequenceOf(link->parent),
                      static_cast<size_t>(at - parent->children.begin()), link};
        if (!best || std::tie(hit.column, hit.sequence, hit.childIndex) <
                         std::tie(best->column, best->sequence, best->childIndex))
            best = hit;
    }
    return best ? LinkHit{best->link->parent, best->link->child} : LinkHit{};
}

} // namespace vocara::Canvas
