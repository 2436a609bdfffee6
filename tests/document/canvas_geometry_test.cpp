#include "document/canvas_geometry.h"
#include "document/link_index.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vocara;
using namespace vocara::Canvas;

namespace {

using Arrows = std::vector<Triangle>;

} // namespace

TEST(CanvasGeometry, BoxesBordersAndPorts)
{
    EXPECT_EQ(nodeBox({0, 0}), (Rect{5, 5, 43, 43}));
    EXPECT_EQ(nodeBox({2, 3}), (Rect{155, 105, 193, 143})); // row 2 is y, column 3 is x
    struct Case
    {
        Point p;
        bool onBox;
        bool onPort;
        Cell cell;
    };
    const Case cases[] = {
        {{4, 20}, false, false, {0, 0}},  // on the border: x mod 50 = 4
        {{5, 20}, true, false, {0, 0}},   // first pixel inside
        {{45, 45}, true, false, {0, 0}},  // last pixel inside
        {{46, 20}, false, false, {0, 0}}, // border again
        {{50, 50}, false, false, {1, 1}}, // a cell's corner
        {{20, 36}, true, false, {0, 0}},  // left of the out-port's zone
        {{21, 36}, true, true, {0, 0}},   // the out-port grown by a pixel
        {{27, 44}, true, true, {0, 0}},   // its far corner
        {{28, 44}, true, false, {0, 0}},  {{24, 37}, true, true, {0, 0}},
        {{124, 186}, true, true, {3, 2}}, // the same spot three rows and two columns on
        {{-3, 20}, false, false, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(onNodeBox(c.p), c.onBox);
        EXPECT_EQ(onOutPort(c.p), c.onPort);
        EXPECT_EQ(cellAt(c.p), c.cell);
    }
}

TEST(CanvasGeometry, RoutesOfEveryShape)
{
    // Straight below: the two stubs meet, nothing more.
    LinkRoute r = linkRoute({0, 0}, {1, 0});
    EXPECT_EQ(r.segments, (std::vector<Segment>{{{24, 40}, {24, 49}}, {{24, 57}, {24, 49}}}));
    EXPECT_EQ(r.arrows,
              (Arrows{{Point{22, 45}, {26, 45}, {24, 47}}, {Point{22, 51}, {26, 51}, {24, 53}}}));
    EXPECT_EQ(r.hitAreas, (std::vector<Rect>{{18, 37, 30, 49}, {18, 49, 30, 60}}));

    // Far to the right and down: jog, leg down the gutter, leg across to the child.
    r = linkRoute({0, 0}, {2, 2});
    ASSERT_EQ(r.segments.size(), 5u);
    EXPECT_EQ(r.segments[2], (Segment{{24, 49}, {50, 49}}));
    EXPECT_EQ(r.segments[3], (Segment{{49, 49}, {49, 99}}));
    EXPECT_EQ(r.segments[4], (Segment{{49, 99}, {124, 99}}));
    EXPECT_EQ(Arrows(r.arrows.begin() + 2, r.arrows.end()),
              (Arrows{{Point{36, 47}, {36, 51}, {38, 49}},        // on the jog
                      {Point{47, 65}, {51, 65}, {49, 67}},        // 16 down the leg
                      {Point{114, 97}, {114, 101}, {116, 99}}})); // 8 before the child
    EXPECT_EQ(std::vector<Rect>(r.hitAreas.begin() + 2, r.hitAreas.end()),
              (std::vector<Rect>{{24, 45, 50, 53}, {49, 95, 124, 103}, {47, 49, 51, 99}}));
    EXPECT_EQ(r.bounds, (Rect{18, 37, 130, 110}));

    // To the left, one row down: the gutter is left of the parent, arrows point left.
    r = linkRoute({0, 2}, {1, 0});
    EXPECT_EQ(r.segments[2], (Segment{{124, 49}, {98, 49}}));
    EXPECT_EQ(r.segments[4], (Segment{{99, 49}, {24, 49}}));
    EXPECT_EQ(
        Arrows(r.arrows.begin() + 2, r.arrows.end()),
        (Arrows{{Point{112, 47}, {112, 51}, {110, 49}}, {Point{34, 47}, {34, 51}, {32, 49}}}));

    // Same column two rows down: into the gutter and back, one arrow down the leg.
    r = linkRoute({0, 1}, {2, 1});
    EXPECT_EQ(r.segments[3], (Segment{{99, 49}, {99, 99}}));
    EXPECT_EQ(r.arrows.size(), 4u);

    // A child above its parent: the leg runs up and its arrows point up.
    r = linkRoute({3, 1}, {1, 2});
    EXPECT_EQ(r.segments[3], (Segment{{99, 199}, {99, 49}}));
    EXPECT_EQ(r.arrows[3], (Triangle{Point{97, 183}, {101, 183}, {99, 181}}));
    EXPECT_EQ(r.arrows[4], (Triangle{Point{97, 133}, {101, 133}, {99, 131}}));
    EXPECT_EQ(r.hitAreas.back(), (Rect{97, 49, 101, 199}));
}

namespace {

// Whether a route's segments make one line from the parent's out-port to the child's in-port:
// every segment joined to the first through segments whose ends lie on one another.
bool routeIsWhole(const LinkRoute &r)
{
    auto on = [](Point p, const Segment &s) {
        return std::min(s.from.x, s.to.x) <= p.x && p.x <= std::max(s.from.x, s.to.x) &&
               std::min(s.from.y, s.to.y) <= p.y && p.y <= std::max(s.from.y, s.to.y);
    };
    std::vector<bool> reached(r.segments.size(), false);
    reached[0] = true;
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < r.segments.size(); ++i) {
            for (size_t j = 0; j < r.segments.size(); ++j) {
                const Segment &a = r.segments[i];
                const Segment &b = r.segments[j];
                if (reached[i] && !reached[j] &&
                    (on(b.from, a) || on(b.to, a) || on(a.from, b) || on(a.to, b))) {
                    reached[j] = true;
                    grew = true;
                }
            }
        }
    }
    return std::all_of(reached.begin(), reached.end(), [](bool joined) { return joined; });
}

// The x of a route's leg down the gutter and the y of its leg across.
std::pair<int, int> legsOf(Cell parent, Cell child, bool lanes)
{
    const std::vector<LinkLeg> legs = linkLegs(parent, child, lanes);
    return {legs.at(0).at, legs.at(1).at};
}

} // namespace

TEST(CanvasGeometry, InLanesNeighbouringParentsPartAndEveryRouteStaysWhole)
{
    // Every shape of route, classic and in lanes, is one line from port to port, and the lanes
    // keep inside the gutters: clear of every node box but the two it joins.
    for (bool lanes : {false, true}) {
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                const Cell parent{3, 3};
                const Cell child{row, column};
                if (child == parent)
                    continue;
                const LinkRoute r = linkRoute(parent, child, lanes);
                EXPECT_TRUE(routeIsWhole(r)) << row << "," << column << " " << lanes;
                for (const Segment &s : r.segments) {
                    for (Cell cell : {Cell{row, column + 1}, Cell{row - 1, column}, parent}) {
                        if (cell == parent || cell == child)
                            continue;
                        const Rect box = nodeBox(cell);
                        const Rect inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
                        EXPECT_FALSE(
                            inner.intersects(Rect{s.from.x, s.from.y, s.to.x, s.to.y}.normalized()))
                            << row << "," << column << " " << lanes;
                    }
                }
            }
        }
    }

    // Classic: the parents beside each other share the gutter between them and the line above
    // the children's row. In lanes each keeps to its own.
    const Cell left{2, 0};
    const Cell right{2, 1};
    EXPECT_EQ(legsOf(left, {5, 2}, false).first, legsOf(right, {5, 0}, false).first);
    EXPECT_EQ(legsOf(left, {5, 2}, false).second, legsOf(right, {5, 3}, false).second);
    EXPECT_NE(legsOf(left, {5, 2}, true).first, legsOf(right, {5, 0}, true).first);
    EXPECT_NE(legsOf(left, {5, 2}, true).second, legsOf(right, {5, 3}, true).second);
    // So do parents one above the other, down the same gutter into the same row.
    EXPECT_NE(legsOf({2, 0}, {6, 1}, true).first, legsOf({3, 0}, {6, 2}, true).first);
    EXPECT_NE(legsOf({2, 0}, {6, 1}, true).second, legsOf({3, 0}, {6, 2}, true).second);
    // A parent's own links share its lanes: one line down, one across, as a bus.
    EXPECT_EQ(legsOf(left, {5, 2}, true), legsOf(left, {5, 4}, true));
    // Routes are the same whatever asks for them: the index and the clipped route agree.
    EXPECT_EQ(linkRoute(left, {5, 2}, Rect{-1000, -1000, 1000, 1000}, true).segments,
              linkRoute(left, {5, 2}, true).segments);
}

TEST(CanvasGeometry, LinksAreHitInNodeOrderThenChildOrder)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    const NodeId a = doc.createNode({1, 0}, Kind::PlayWave);
    const NodeId b = doc.createNode({2, 0}, Kind::Hang);
    const NodeId c = doc.createNode({3, 2}, Kind::Hang);
    ASSERT_TRUE(doc.linkUnchecked(doc.startNode(), a));
    ASSERT_TRUE(doc.linkUnchecked(a, b));
    ASSERT_TRUE(doc.linkUnchecked(a, c));

    EXPECT_EQ(linkAt(doc, {24, 45}), (LinkHit{doc.startNode(), a})); // the start's stub
    EXPECT_EQ(linkAt(doc, {24, 96}), (LinkHit{a, b}));               // a's stub: b comes first
    EXPECT_EQ(linkAt(doc, {49, 120}), (LinkHit{a, c}));              // the gutter leg to c
    EXPECT_EQ(linkAt(doc, {100, 149}), (LinkHit{a, c}));             // the leg across to c
    EXPECT_EQ(linkAt(doc, {200, 10}), LinkHit{});
    EXPECT_EQ(linkAt(doc, {30, 20}), LinkHit{});
    // The index answers the same, looking only near the point, classic and in lanes.
    for (bool lanes : {false, true}) {
        LinkIndex index;
        index.setLanes(lanes);
        index.rebuild(doc);
        for (int y = 0; y < 220; y += 3) {
            for (int x = 0; x < 180; x += 3)
                EXPECT_EQ(index.linkAt(doc, {x, y}), linkAt(doc, {x, y}, lanes))
                    << x << "," << y << " " << lanes;
        }
    }
    // In lanes, the leg down the gutter moves toward the parent: what was hit there misses.
    EXPECT_EQ(linkAt(doc, {47, 120}, true), (LinkHit{a, c}));
    EXPECT_EQ(linkAt(doc, {52, 120}, true), LinkHit{});
}

TEST(CanvasGeometry, VisibleCellsAndThePrintLayout)
{
    const CellRange range = cellsIn({120, 40, 1919 + 120, 1079 + 40});
    EXPECT_EQ(range.firstColumn, 2);
    EXPECT_EQ(range.lastColumn, 40);
    EXPECT_EQ(range.firstRow, 0);
    EXPECT_EQ(range.lastRow, 22);

    EXPECT_EQ(Print::pageSize(4772, 6824), (Point{4772, 6824}));
    EXPECT_EQ(Print::pageSize(6824, 4772), (Point{6824, 4772}));
    EXPECT_EQ(Print::pageSize(4960, 7016), (Point{4750, 6000}));
    // (column x 200 + 50) div 6824 + 1 across, (row x 200 + 51) div 4772 + 1 down.
    EXPECT_EQ(Print::pageGrid(0, 0).count(), 1);
    EXPECT_EQ(Print::pageGrid(0, 33).count(), 1);
    EXPECT_EQ(Print::pageGrid(0, 34).count(), 2);
    EXPECT_EQ(Print::pageGrid(23, 0).count(), 1);
    EXPECT_EQ(Print::pageGrid(24, 0).count(), 2);
    EXPECT_EQ(Print::pageGrid(48, 0).count(), 3);
    // Wide and deep: every page of the grid, none of the nodes left off.
    EXPECT_EQ(Print::pageGrid(48, 34).count(), 6);
    // On the default page the same rule with its own size.
    EXPECT_EQ(Print::pageGrid(0, 23, {4750, 6000}).across, 1);
    EXPECT_EQ(Print::pageGrid(0, 24, {4750, 6000}).across, 2);
    EXPECT_EQ(Print::pageGrid(29, 0, {4750, 6000}).down, 1);
    EXPECT_EQ(Print::pageGrid(30, 0, {4750, 6000}).down, 2);
    EXPECT_EQ(Print::pageArea(Print::pageGrid(48, 34), 3, {6824, 4772}),
              (Rect{6824, 4772, 13648, 9544}));

    EXPECT_EQ(Print::nodeFrame({0, 0}), (Rect{70, 70, 230, 230}));
    EXPECT_EQ(Print::icon({1, 0}), (Rect{98, 298, 198, 398}));
    EXPECT_EQ(Print::outPort({0, 1}), (Rect{342, 225, 358, 235}));
    EXPECT_EQ(Print::inPort({0, 1}), (Rect{342, 65, 358, 75}));
    const LinkRoute printed = Print::linkRoute({0, 0}, {2, 2});
    // Arrowheads every 200 units down the gutter.
    EXPECT_EQ(printed.arrows[3][0].y - printed.segments[3].from.y, 64);
}

namespace {

bool drawsInside(const LinkRoute &route, const Rect &view)
{
    for (const Segment &line : route.segments) {
        if (Rect{line.from.x, line.from.y, line.to.x, line.to.y}.normalized().intersects(view))
            return true;
    }
    for (const Triangle &arrow : route.arrows) {
        const auto [left, right] = std::minmax({arrow[0].x, arrow[1].x, arrow[2].x});
        const auto [top, bottom] = std::minmax({arrow[0].y, arrow[1].y, arrow[2].y});
        if (Rect{left, top, right, bottom}.intersects(view))
            return true;
    }
    return false;
}

} // namespace

TEST(CanvasGeometry, AClippedRouteHasEveryArrowheadTheClipShows)
{
    auto box = [](const Triangle &t) {
        const auto [left, right] = std::minmax({t[0].x, t[1].x, t[2].x});
        const auto [top, bottom] = std::minmax({t[0].y, t[1].y, t[2].y});
        return Rect{left, top, right, bottom};
    };
    const std::pair<Cell, Cell> links[] = {
        {{3, 2}, {400, 9}}, {{400, 9}, {3, 2}}, {{5, 30}, {6, 1}}, {{2, 2}, {3, 2}},
        {{7, 7}, {7, 7}},   {{9, 1}, {2, 60}},  {{1, 0}, {1, 1}},
    };
    for (const auto &[from, to] : links) {
        const LinkRoute full = linkRoute(from, to);
        for (int top = -300; top < 21000; top += 777) {
            for (int left = -300; left < 3500; left += 333) {
                const Rect clip{left, top, left + 640, top + 480};
                const LinkRoute clipped = linkRoute(from, to, clip);
                EXPECT_EQ(clipped.segments, full.segments);
                EXPECT_EQ(clipped.hitAreas, full.hitAreas);
                std::set<std::vector<int>> made;
                for (const Triangle &t : clipped.arrows) {
                    made.insert({t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y});
                    // Nothing the full route does not have.
                    EXPECT_NE(std::find(full.arrows.begin(), full.arrows.end(), t),
                              full.arrows.end())
                        << from.row << "," << from.column << " -> " << to.row << "," << to.column
                        << " at " << left << "," << top << ": " << t[0].x << "," << t[0].y;
                }
                for (const Triangle &t : full.arrows) {
                    if (box(t).intersects(clip)) {
                        EXPECT_TRUE(made.count({t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y}))
                            << from.row << "," << from.column << " -> " << to.row << ","
                            << to.column << " at " << left << "," << top;
                    }
                }
            }
        }
    }
}

TEST(CanvasGeometry, LongLinksAreFoundWhereTheyRunAndNowhereElse)
{
    // A menu 2,000 rows deep whose last node links back to the top, and a link far across.
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    const NodeId top = doc.createNode({1, 0}, Kind::Wait);
    const NodeId deep = doc.createNode({2000, 0}, Kind::Wait);
    const NodeId far = doc.createNode({3, 400}, Kind::Wait);
    doc.linkUnchecked(doc.startNode(), top);
    doc.linkUnchecked(deep, top);
    doc.linkUnchecked(top, far);
    LinkIndex index;
    index.rebuild(doc);
    auto linksIn = [&](Rect view) {
        std::set<std::pair<NodeId, NodeId>> near;
        for (const LinkIndex::Link *link : index.linksNear(view))
            near.insert({link->parent, link->child});
        return near;
    };
    // Halfway down the back link's leg, and halfway along the far link.
    EXPECT_EQ(linksIn({0, 50000, 640, 50480}), (std::set<std::pair<NodeId, NodeId>>{{deep, top}}));
    EXPECT_EQ(linksIn({10000, 0, 10640, 480}), (std::set<std::pair<NodeId, NodeId>>{{top, far}}));
    // Inside both links' bounding boxes but away from their routes: nothing.
    EXPECT_TRUE(linksIn({5000, 50000, 5640, 50480}).empty());
    EXPECT_TRUE(linksIn({10000, 600, 10640, 1080}).empty());

    // The interval sets alone: every overlap, nothing else.
    IntervalSet set;
    for (int i = 0; i < 1000; ++i)
        set.add(i * 10, i * 10 + (i % 7 == 0 ? 100000 : 5), std::uint32_t(i));
    set.build();
    std::vector<std::uint32_t> ids;
    set.overlapping(5003, 5004, ids);
    std::sort(ids.begin(), ids.end());
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 1000; ++i) {
        const int lo = i * 10;
        const int hi = lo + (i % 7 == 0 ? 100000 : 5);
        if (lo <= 5004 && hi >= 5003)
            expected.push_back(std::uint32_t(i));
    }
    EXPECT_EQ(ids, expected);
}

TEST(CanvasGeometry, TheLinkIndexFindsEveryLinkAViewCanShow)
{
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    // Short links, long ones down the page and far across, and links that run back up.
    std::vector<NodeId> nodes{doc.startNode()};
    for (int i = 1; i < 120; ++i)
        nodes.push_back(doc.createNode({(i * 7) % 90 + 1, (i * 13) % 70}, Kind::Wait));
    for (size_t i = 1; i < nodes.size(); ++i)
        doc.linkUnchecked(nodes[(i * 31) % i], nodes[i]);
    LinkIndex index;
    index.rebuild(doc);
    size_t links = 0;
    for (NodeId id : doc.nodesInGridOrder())
        links += doc.node(id)->children.size();
    EXPECT_EQ(index.size(), links);
    for (int top = -100; top < 4600; top += 370) {
        for (int left = -100; left < 3600; left += 410) {
            const Rect view{left, top, left + 640, top + 480};
            std::set<std::pair<NodeId, NodeId>> near;
            for (const LinkIndex::Link *link : index.linksNear(view))
                near.insert({link->parent, link->child});
            // Whatever a link draws inside the view (a line or an arrowhead), the index hands
            // it over.
            for (NodeId id : doc.nodesInGridOrder()) {
                for (NodeId child : doc.node(id)->children) {
                    const LinkRoute route = linkRoute(doc.node(id)->cell, doc.node(child)->cell);
                    if (drawsInside(route, view)) {
                        EXPECT_TRUE(near.count({id, child})) << left << "," << top;
                    }
                }
            }
        }
    }
}
