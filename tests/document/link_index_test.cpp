#include "document/document_observer.h"
#include "document/link_index.h"
#include "document/recording_dialogs.h"
#include "document/vocara_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

using namespace vocara;
using namespace vocara::Canvas;

namespace {

// Tells an index each change of the document, as the canvas does.
class Follower : public DocumentObserver
{
public:
    Follower(const CVocaraDoc &doc, LinkIndex &index)
        : m_doc(doc)
        , m_index(index)
    {}
    void linkAdded(NodeId parent, NodeId child) override
    {
        m_index.linkAdded(m_doc, parent, child);
    }
    void linkRemoved(NodeId parent, NodeId child) override
    {
        m_index.linkRemoved(m_doc, parent, child);
    }
    void nodeMoved(NodeId id, Cell, Cell) override { m_index.nodeMoved(m_doc, id); }
    void documentReset() override { m_index.invalidate(); }

private:
    const CVocaraDoc &m_doc;
    LinkIndex &m_index;
};

using Primitive = std::tuple<int, int, int, int, int, int>;

// What an index has a view draw: the merged lanes, and the ends' lines and arrowheads inside it.
struct Picture
{
    std::set<std::tuple<bool, int, int, int, int, int, int>> lanes;
    std::set<Primitive> ends;
    std::set<std::pair<NodeId, NodeId>> crossing;
    bool operator==(const Picture &) const = default;
};

Picture pictureOf(const LinkIndex &index, const Rect &view)
{
    Picture picture;
    for (const LinkLeg *lane : index.lanesNear(view))
        picture.lanes.insert({lane->vertical, lane->at, lane->from, lane->to, lane->direction,
                              lane->first, lane->last});
    for (const LinkIndex::Link *link : index.endsNear(view)) {
        const LinkRoute ends = linkEnds(link->from, link->to, index.lanes());
        for (const Segment &s : ends.segments) {
            if (Rect{s.from.x, s.from.y, s.to.x, s.to.y}.normalized().intersects(view))
                picture.ends.insert({s.from.x, s.from.y, s.to.x, s.to.y, 0, 0});
        }
        for (const Triangle &t : ends.arrows) {
            const auto [left, right] = std::minmax({t[0].x, t[1].x, t[2].x});
            const auto [top, bottom] = std::minmax({t[0].y, t[1].y, t[2].y});
            if (Rect{left, top, right, bottom}.intersects(view))
                picture.ends.insert({t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y});
        }
    }
    for (const LinkIndex::Link *link : index.linksNear(view)) {
        if (linkRoute(link->from, link->to, index.lanes()).bounds.intersects(view))
            picture.crossing.insert({link->parent, link->child});
    }
    return picture;
}

void expectSameAsRebuilt(const CVocaraDoc &doc, LinkIndex &followed, int round)
{
    followed.refresh(doc);
    LinkIndex fresh;
    fresh.setLanes(followed.lanes());
    fresh.rebuild(doc);
    ASSERT_EQ(followed.size(), fresh.size()) << round;
    for (int top = -100; top < 2000; top += 333) {
        for (int left = -100; left < 1500; left += 277) {
            const Rect view{left, top, left + 400, top + 300};
            const Picture a = pictureOf(followed, view);
            const Picture b = pictureOf(fresh, view);
            EXPECT_EQ(a.lanes, b.lanes) << round << " at " << left << "," << top;
            EXPECT_EQ(a.ends, b.ends) << round << " at " << left << "," << top;
            EXPECT_EQ(a.crossing, b.crossing) << round << " at " << left << "," << top;
        }
    }
    for (int y = 0; y < 1500; y += 7) {
        for (int x = 0; x < 1200; x += 11)
            ASSERT_EQ(followed.linkAt(doc, {x, y}), linkAt(doc, {x, y}, followed.lanes())) << round;
    }
}

} // namespace

TEST(LinkIndex, FollowingEditsDrawsAndHitsWhatFilingAnewWould)
{
    // Links added, taken away and moved one by one (back links to a top node among them, so
    // that lanes are shared and a child's end is drawn for many links): after each round the
    // index that followed them shows and hits exactly what a fresh one does.
    RecordingDialogs dialogs;
    CVocaraDoc doc(dialogs);
    doc.newDocument();
    std::mt19937 random(20261213);
    auto pick = [&](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    std::vector<NodeId> nodes{doc.startNode()};
    const NodeId top = doc.createNode({1, 0}, Kind::Wait);
    doc.linkUnchecked(doc.startNode(), top);
    nodes.push_back(top);
    for (int i = 0; i < 40; ++i) {
        const NodeId node = doc.createNode({pick(30) + 2, pick(20)}, Kind::Wait);
        doc.linkUnchecked(nodes[size_t(pick(int(nodes.size())))], node);
        doc.linkUnchecked(node, top);
        nodes.push_back(node);
    }
    LinkIndex index;
    index.rebuild(doc);
    Follower follower(doc, index);
    doc.addObserver(&follower);
    for (int round = 0; round < 8; ++round) {
        // Half way, the links go into lanes of their own: filed anew, then followed so.
        if (round == 4)
            index.setLanes(true);
        for (int edit = 0; edit < 30; ++edit) {
            const NodeId a = nodes[size_t(pick(int(nodes.size())))];
            const NodeId b = nodes[size_t(pick(int(nodes.size())))];
            switch (pick(5)) {
            case 0: {
                const NodeId node = doc.createNode({pick(30) + 2, pick(20)}, Kind::Wait);
                if (node != NoNode) {
                    doc.linkUnchecked(a, node);
                    doc.linkUnchecked(node, top);
                    nodes.push_back(node);
                }
                break;
            }
            case 1:
                doc.linkUnchecked(a, b);
                break;
            case 2:
                if (!doc.node(a)->children.empty())
                    doc.unlink(
                        a, doc.node(a)->children[size_t(pick(int(doc.node(a)->children.size())))]);
                break;
            case 3: {
                const Cell to{pick(30) + 2, pick(20)};
                if (a != doc.startNode() && doc.nodeAt(to) == NoNode)
                    doc.moveNode(a, to);
                break;
            }
            default:
                if (a != doc.startNode() && a != top) {
                    doc.removeNode(a);
                    std::erase(nodes, a);
                }
            }
        }
        expectSameAsRebuilt(doc, index, round);
    }
    // Past many edits the index files everything again, and still agrees.
    for (int i = 0; i < 2500; ++i) {
        doc.unlink(top, doc.node(top)->children.empty() ? NoNode : doc.node(top)->children[0]);
        doc.linkUnchecked(top, nodes[size_t(pick(int(nodes.size())))]);
    }
    expectSameAsRebuilt(doc, index, 99);
    doc.removeObserver(&follower);
}
