/*
 * Feeds hand-made nodes to a TileTraverser, without a map or a tile system, and checks that its
 * key table matches its list of visible nodes after each walk. A walk is reset() followed by one
 * addNode() per node; the table is then read, sometimes in the middle of a walk. The cases vary
 * order, length, repeated keys and nodes that change their key, since a table carried over from
 * the last walk could go stale in each of these ways.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/terrain/TileNodeBase.h"
#include "scene/traverser/TileTraverser.h"

namespace orvex::scene::traverser {

namespace {

using Nodes = ITileTraverser::Nodes;

// The node gets no tile system; these tests need only its key and its identity.
std::shared_ptr<ITileNode> makeNode(const TileKey& key) {
    auto node = std::make_shared<terrain::DefaultTileNode>(nullptr);
    node->setKey(key);
    return node;
}

void walk(TileTraverser& traverser, const Nodes& nodes) {
    traverser.reset();
    for (const auto& node : nodes) {
        traverser.addNode(node);
    }
}

/// The table lists exactly the nodes, each under its key as it is now.
void expectTableOf(const TileTraverser& traverser, const Nodes& nodes) {
    // Compares order as well as content, while the table below is checked by size and lookup.
    EXPECT_EQ(traverser.getVisibleNodes(), nodes);
    const ITileTraverser::NodeTable& table = traverser.getVisibleNodeKeyTable();
    ASSERT_EQ(table.size(), nodes.size());
    for (const auto& node : nodes) {
        const auto entry = table.find(node->getKey());
        ASSERT_NE(entry, table.end());
        EXPECT_EQ(entry->second, node);
        EXPECT_TRUE(traverser.isVisibleNode(node));
    }
}

TEST(TileTraverser, ItsTableFollowsEveryWalkThatMeetsOtherNodesOrKeys) {
    const auto a = makeNode({5, 1, 1});
    const auto b = makeNode({5, 1, 2});
    const auto c = makeNode({5, 2, 1});
    const auto d = makeNode({5, 2, 2});
    TileTraverser traverser;

    const std::vector<Nodes> walks = {
        {a, b, c}, {a, b, c},     // the same walk twice
        {a, b, d},                // another node in the same place
        {a, d, b},                // the same nodes in another order
        {a, b},    {a, b, c, d},  // fewer, then more
        {},        {c},
    };
    for (const Nodes& nodes : walks) {
        walk(traverser, nodes);
        expectTableOf(traverser, nodes);
    }

    walk(traverser, {a, b, c});
    expectTableOf(traverser, {a, b, c});
    walk(traverser, {a, b, d});
    // Asked straight after the walk, with no read of the table in between, so the answer must not
    // come from the walk before.
    EXPECT_FALSE(traverser.isVisibleNode(c));

    // A node that the tile system took back may come again under another key.
    walk(traverser, {a, b, c});
    expectTableOf(traverser, {a, b, c});
    // A copy, because setKey() changes the key of the node itself.
    const TileKey before = c->getKey();
    // The next walk meets the same pointers in the same places, so comparing nodes alone would not
    // reveal that the table is out of date.
    c->setKey({6, 4, 4});
    walk(traverser, {a, b, c});
    expectTableOf(traverser, {a, b, c});
    EXPECT_FALSE(traverser.getVisibleNodeKeyTable().contains(before));
}

// The twin is left out of the list as well as the table. It is not visible although its key is, so
// the question is settled by the node, not by the key.
TEST(TileTraverser, AKeyMetTwiceKeepsItsFirstNodeAndALookMidWalkSeesTheRestLater) {
    const auto a = makeNode({5, 1, 1});
    const auto twin = makeNode({5, 1, 1});
    const auto b = makeNode({5, 1, 2});
    TileTraverser traverser;

    walk(traverser, {a, twin, b});
    expectTableOf(traverser, {a, b});
    EXPECT_FALSE(traverser.isVisibleNode(twin));
    walk(traverser, {a, b});
    expectTableOf(traverser, {a, b});

    traverser.reset();
    traverser.addNode(a);
    expectTableOf(traverser, {a});
    traverser.addNode(b);
    expectTableOf(traverser, {a, b});
}

TEST(TileTraverser, ANodeLeftOutOfAWalkIsLetGoOnceTheTableIsRead) {
    const auto a = makeNode({5, 1, 1});
    std::weak_ptr<ITileNode> gone;
    TileTraverser traverser;
    {
        const auto b = makeNode({5, 1, 2});
        gone = b;
        walk(traverser, {a, b});
        expectTableOf(traverser, {a, b});
    }
    // The local b is gone by now, so only the traverser could still hold the node. Letting go is
    // required only after the table has been read.
    walk(traverser, {a});
    expectTableOf(traverser, {a});
    EXPECT_TRUE(gone.expired());
}

}  // namespace

}  // namespace orvex::scene::traverser
