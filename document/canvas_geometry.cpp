#include "document/canvas_geometry.h"

#include "document/vocara_doc.h"

#include <algorithm>
#include <cstdlib>

namespace vocara::Canvas {

namespace {

Rect offset(const Rect &r, Point by)
{
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

Rect unite(const Rect &a, const Rect &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The steps i in [0, count) for which base + direction * (offset + i * step) lies within
// [low, high]: the arrowheads along a leg that a clip rectangle can show.
std::pair<int, int> stepsWithin(int base, int direction, int offset, int step, int count, int low,
                                int high)
{
    // In the leg's own direction, positions run from `offset` upwards.
    const long long from =
        direction > 0 ? low - static_cast<long long>(base) : static_cast<long long>(base) - high;
    const long long to =
        direction > 0 ? high - static_cast<long long>(base) : static_cast<long long>(base) - low;
    auto floorDiv = [](long long a, long long b) {
        return a >= 0 ? a / b : -((-a + b - 1) / b);
    };
    const long long first = std::clamp<long long>(-floorDiv(-(from - offset), step), 0, count);
    const long long last = std::clamp<long long>(floorDiv(to - offset, step) + 1, first, count);
    return {static_cast<int>(first), static_cast<int>(last)};
}

// The route between a parent's out-port (centre px, bottom pb) and a child's in-port (centre
// cx, top ct) at `s` times the screen's size. The ports' rectangles give the stubs' hit areas.
// With a clip, only the arrowheads along the legs that fall inside it are made: a link that
// runs the height of a large flow costs what a view shows of it.
LinkRoute route(Cell parent, Cell child, int px, int pb, int cx, int ct, const Rect &outPort,
                const Rect &inPort, int s, bool lanes, const Rect *clip = nullptr,
                bool endsOnly = false)
{
    LinkRoute r;
    const int d = child.column >= parent.column ? 1 : -1;
    const int stub = 6 * s;
    const bool straightBelow = child.column == parent.column && child.row == parent.row + 1;
    // In lanes, the child's stub reaches the lowest of the lanes above it, and a link across in
    // a higher one turns down to it; a parent right above reaches down to it too.
    const int stubEnd = ct - stub + (lanes ? LaneSpacing * s : 0);
    const int legY = ct - stub + (lanes ? acrossLane(parent) * LaneSpacing * s : 0);
    const int outEnd = straightBelow ? stubEnd : pb + stub;
    // The two stubs with their arrowheads pointing down into the child.
    r.segments.push_back({{px, outPort.top + (outPort.bottom - outPort.top) / 2}, {px, outEnd}});
    r.arrows.push_back({Point{px - 2 * s, pb + 2 * s}, {px + 2 * s, pb + 2 * s}, {px, pb + 4 * s}});
    r.segments.push_back({{cx, inPort.top + (inPort.bottom - inPort.top) / 2}, {cx, stubEnd}});
    r.arrows.push_back({Point{cx - 2 * s, ct - 4 * s}, {cx + 2 * s, ct - 4 * s}, {cx, ct - 2 * s}});
    const int widen = 4 * s;
    r.hitAreas.push_back(
        Rect{outPort.left - widen, outPort.top, outPort.right + widen, outEnd}.normalized());
    r.hitAreas.push_back(
        Rect{inPort.left - widen, std::min(legY, stubEnd), inPort.right + widen, inPort.bottom}
            .normalized());

    if (!straightBelow) {
        const int jogY = pb + stub;
        const int gutter =
            px + 25 * s * d + (lanes ? downLane(parent, child) * LaneSpacing * s : 0);
        const int step = 50 * s;
        r.segments.push_back({{px, jogY}, {gutter + s * d, jogY}});
        r.arrows.push_back({Point{px + 12 * s * d, jogY - 2 * s},
                            {px + 12 * s * d, jogY + 2 * s},
                            {px + 14 * s * d, jogY}});
        if (!endsOnly)
            r.segments.push_back({{gutter, jogY}, {gutter, legY}});
        const int down = legY >= jogY ? 1 : -1;
        const int alongLeg = std::abs(pb - ct) / step;
        const int arrowSlack = 4 * s;
        auto [firstDown, lastDown] =
            endsOnly ? std::pair<int, int>{0, 0}
            : clip   ? (gutter + arrowSlack < clip->left || gutter - arrowSlack > clip->right
                            ? std::pair<int, int>{0, 0}
                            : stepsWithin(jogY, down, 16 * s, step, alongLeg, clip->top - arrowSlack,
                                          clip->bottom + arrowSlack))
                     : std::pair<int, int>{0, alongLeg};
        for (int i = firstDown; i < lastDown; ++i) {
            const int y = jogY + down * (16 * s + i * step);
            r.arrows.push_back(
                {Point{gutter - 2 * s, y}, {gutter + 2 * s, y}, {gutter, y + down * 2 * s}});
        }
        if (!endsOnly)
            r.segments.push_back({{gutter, legY}, {cx, legY}});
        const int toChild = cx >= gutter ? 1 : -1;
        const int alongChildLeg =
            std::abs((child.column - parent.column) * step + 25 * s * d) / step - 1;
        auto [firstAcross, lastAcross] =
            endsOnly ? std::pair<int, int>{0, 0}
            : clip   ? (legY + arrowSlack < clip->top || legY - arrowSlack > clip->bottom
                            ? std::pair<int, int>{0, 0}
                            : stepsWithin(cx, -toChild, 8 * s, step, std::max(0, alongChildLeg),
                                          clip->left - arrowSlack, clip->right + arrowSlack))
                     : std::pair<int, int>{0, alongChildLeg};
        for (int i = firstAcross; i < lastAcross; ++i) {
            const int x = cx - toChild * (8 * s + i * step);
            r.arrows.push_back({Point{x - toChild * 2 * s, legY - 2 * s},
                                {x - toChild * 2 * s, legY + 2 * s},
                                {x, legY}});
        }
        if (!endsOnly && legY != stubEnd)
            r.segments.push_back({{cx, legY}, {cx, stubEnd}});
        const int band = 4 * s;
        r.hitAreas.push_back(Rect{px, jogY - band, gutter + s * d, jogY + band}.normalized());
        r.hitAreas.push_back(Rect{cx, legY - band, gutter, legY + band}.normalized());
        r.hitAreas.push_back(Rect{gutter - 2 * s, jogY, gutter + 2 * s, legY}.normalized());
    }
    r.bounds = r.hitAreas.front();
    for (const Rect &area : r.hitAreas)
        r.bounds = unite(r.bounds, area);
    return r;
}

} // namespace

Rect Rect::normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

Rect nodeBox(Cell cell)
{
    const int left = cell.column * CellSize + NodeBoxOffset;
    const int top = cell.row * CellSize + NodeBoxOffset;
    return {left, top, left + NodeBoxSize, top + NodeBoxSize};
}

Cell cellAt(Point p)
{
    return cellAtPixel(std::max(p.x, 0), std::max(p.y, 0));
}

bool onNodeBox(Point p)
{
    if (p.x < 0 || p.y < 0)
        return false;
    const int x = p.x % CellSize;
    const int y = p.y % CellSize;
    return x > 4 && x < 46 && y > 4 && y < 46;
}

bool onOutPort(Point p)
{
    if (!onNodeBox(p))
        return false;
    const Rect box = nodeBox(cellAt(p));
    const int x = p.x - box.left;
    const int y = p.y - box.top;
    return x >= OutPort.left - 1 && x <= OutPort.right + 1 && y >= OutPort.top - 1 &&
           y <= OutPort.bottom + 1;
}

namespace {

LinkRoute screenRoute(Cell parent, Cell child, bool lanes, const Rect *clip, bool endsOnly = false)
{
    const Rect from = nodeBox(parent);
    const Rect to = nodeBox(child);
    const Rect out = offset(OutPort, {from.left, from.top});
    const Rect in =
        offset(Rect{InPort.left, InPort.top, InPort.right, InPort.bottom - 1}, {to.left, to.top});
    return route(parent, child, (out.left + out.right) / 2, out.bottom, (in.left + in.right) / 2,
                 in.top, out, in, 1, lanes, clip, endsOnly);
}

} // namespace

int downLane(Cell parent, Cell child)
{
    const int d = child.column >= parent.column ? 1 : -1;
    return -d * (1 + (parent.row & 1));
}

int acrossLane(Cell parent)
{
    static constexpr int lanes[3] = {0, -1, 1};
    return lanes[(parent.row + parent.column) % 3];
}

LinkRoute linkRoute(Cell parent, Cell child, bool lanes)
{
    return screenRoute(parent, child, lanes, nullptr);
}

LinkRoute linkRoute(Cell parent, Cell child, const Rect &clip, bool lanes)
{
    const Rect area = clip.normalized();
    return screenRoute(parent, child, lanes, &area);
}

LinkRoute linkEnds(Cell parent, Cell child, bool lanes)
{
    return screenRoute(parent, child, lanes, nullptr, true);
}

std::vector<LinkLeg> linkLegs(Cell parent, Cell child, bool lanes)
{
    // The same measures as the route's, at the screen's size.
    if (child.column == parent.column && child.row == parent.row + 1)
        return {};
    const Rect from = nodeBox(parent);
    const Rect to = nodeBox(child);
    const Rect out = offset(OutPort, {from.left, from.top});
    const Rect in =
        offset(Rect{InPort.left, InPort.top, InPort.right, InPort.bottom - 1}, {to.left, to.top});
    const int px = (out.left + out.right) / 2;
    const int pb = out.bottom;
    const int cx = (in.left + in.right) / 2;
    const int ct = in.top;
    const int d = child.column >= parent.column ? 1 : -1;
    const int stub = 6;
    const int step = 50;
    const int jogY = pb + stub;
    const int legY = ct - stub + (lanes ? acrossLane(parent) * LaneSpacing : 0);
    const int stubEnd = ct - stub + (lanes ? LaneSpacing : 0);
    const int gutter = px + 25 * d + (lanes ? downLane(parent, child) * LaneSpacing : 0);
    std::vector<LinkLeg> legs(legY != stubEnd ? 3 : 2);
    if (legY != stubEnd) {
        // From a higher lane down to the child's stub.
        LinkLeg &turn = legs[2];
        turn.vertical = true;
        turn.at = cx;
        turn.from = std::min(legY, stubEnd);
        turn.to = std::max(legY, stubEnd);
    }
    LinkLeg &down = legs[0];
    down.vertical = true;
    down.at = gutter;
    down.from = std::min(jogY, legY);
    down.to = std::max(jogY, legY);
    down.direction = legY >= jogY ? 1 : -1;
    if (const int count = std::abs(pb - ct) / step; count > 0) {
        const int a = jogY + down.direction * 16;
        const int b = jogY + down.direction * (16 + (count - 1) * step);
        down.first = std::min(a, b);
        down.last = std::max(a, b);
    }
    LinkLeg &across = legs[1];
    across.vertical = false;
    across.at = legY;
    across.from = std::min(gutter, cx);
    across.to = std::max(gutter, cx);
    const int toChild = cx >= gutter ? 1 : -1;
    across.direction = toChild;
    if (const int count = std::abs((child.column - parent.column) * step + 25 * d) / step - 1;
        count > 0) {
        const int a = cx - toChild * 8;
        const int b = cx - toChild * (8 + (count - 1) * step);
        across.first = std::min(a, b);
        across.last = std::max(a, b);
    }
    return legs;
}

LinkHit linkAt(const CVocaraDoc &doc, Point p, bool lanes)
{
    for (NodeId id : doc.nodesInGridOrder()) {
        const NodeData *parent = doc.node(id);
        for (NodeId childId : parent->children) {
            const NodeData *child = doc.node(childId);
            if (!child)
                continue;
            const LinkRoute r = linkRoute(parent->cell, child->cell, lanes);
            if (!r.bounds.contains(p))
                continue;
            for (const Rect &area : r.hitAreas) {
                if (area.contains(p))
                    return {id, childId};
            }
        }
    }
    return {};
}

CellRange cellsIn(const Rect &area)
{
    const Rect a = area.normalized();
    CellRange range;
    range.firstRow = std::clamp(a.top / CellSize, 0, MaxGridCoordinate);
    range.lastRow = std::clamp(a.bottom / CellSize, -1, MaxGridCoordinate);
    range.firstColumn = std::clamp(a.left / CellSize, 0, MaxGridCoordinate);
    range.lastColumn = std::clamp(a.right / CellSize, -1, MaxGridCoordinate);
    if (a.bottom < 0)
        range.lastRow = -1;
    if (a.right < 0)
        range.lastColumn = -1;
    return range;
}

NodeId firstParent(const CVocaraDoc &doc, NodeId id)
{
    const NodeData *node = doc.node(id);
    return node && !node->parents.empty() ? node->parents.front() : NoNode;
}

NodeId firstChild(const CVocaraDoc &doc, NodeId id)
{
    const NodeData *node = doc.node(id);
    return node && !node->children.empty() ? node->children.front() : NoNode;
}

NodeId tabTarget(const CVocaraDoc &doc, NodeId id)
{
    const NodeData *parent = doc.node(firstParent(doc, id));
    if (parent && parent->children.size() >= 2 && parent->children[1] != id)
        return parent->children[1];
    return firstChild(doc, id);
}

NodeId siblingTarget(const CVocaraDoc &doc, NodeId id, int step)
{
    const NodeData *parent = doc.node(firstParent(doc, id));
    if (!parent)
        return NoNode;
    const auto it = std::find(parent->children.begin(), parent->children.end(), id);
    if (it == parent->children.end())
        return NoNode;
    const long at = static_cast<long>(it - parent->children.begin()) + step;
    if (at < 0 || at >= static_cast<long>(parent->children.size()))
        return NoNode;
    return parent->children[static_cast<size_t>(at)];
}

std::string tooltipText(const CVocaraDoc &doc, NodeId id)
{
    const NodeData *node = doc.node(id);
    const KindDescriptor *kind = node ? doc.catalogue().descriptor(node->kind) : nullptr;
    if (!kind)
        return {};
    for (size_t i = 0; i < kind->properties.size(); ++i) {
        if (kind->properties[i].label != GridText::TooltipLabel)
            continue;
        if (i >= node->values.size() || node->values[i].empty())
            return {};
        return "       " + node->values[i];
    }
    return {};
}

namespace Print {

Point pageSize(int reportedWidth, int reportedHeight)
{
    if ((reportedWidth == 4772 && reportedHeight == 6824) ||
        (reportedWidth == 6824 && reportedHeight == 4772))
        return {reportedWidth, reportedHeight};
    return {4750, 6000};
}

PageGrid pageGrid(int largestRow, int largestColumn, Point page)
{
    PageGrid grid;
    grid.across = (std::max(largestColumn, 0) * CellUnits + 50) / std::max(page.x, 1) + 1;
    grid.down = (std::max(largestRow, 0) * CellUnits + 51) / std::max(page.y, 1) + 1;
    return grid;
}

Rect pageArea(const PageGrid &grid, int page, Point size)
{
    const int across = std::max(grid.across, 1);
    const int left = (page % across) * size.x;
    const int top = (page / across) * size.y;
    return {left, top, left + size.x, top + size.y};
}

Rect cellSquare(Cell cell)
{
    const int left = Origin + cell.column * CellUnits;
    const int top = Origin + cell.row * CellUnits;
    return {left, top, left + CellUnits, top + CellUnits};
}

Rect nodeFrame(Cell cell)
{
    const Rect c = cellSquare(cell);
    return {c.left + 20, c.top + 20, c.right - 20, c.bottom - 20};
}

Rect icon(Cell cell)
{
    const Rect c = cellSquare(cell);
    return {c.left + 48, c.top + 48, c.left + 148, c.top + 148};
}

Rect outPort(Cell cell)
{
    const Rect c = cellSquare(cell);
    return {c.left + 92, c.top + 175, c.left + 108, c.top + 185};
}

Rect inPort(Cell cell)
{
    const Rect c = cellSquare(cell);
    return {c.left + 92, c.top + 15, c.left + 108, c.top + 25};
}

LinkRoute linkRoute(Cell parent, Cell child, bool lanes)
{
    const Rect out = outPort(parent);
    const Rect in = inPort(child);
    return route(parent, child, (out.left + out.right) / 2, out.bottom, (in.left + in.right) / 2,
                 in.top, out, in, Scale, lanes);
}

} // namespace Print

} // namespace vocara::Canvas
