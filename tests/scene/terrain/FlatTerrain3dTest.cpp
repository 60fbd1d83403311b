/*
 * Checks how a terrain of type "flat3d" turns the tile grids of a layer into heights. The fixture
 * places a sloped grid in the layer and then dispatches a content event for its tile; the tests
 * read the result back through height queries, a view ray and the listener list. Since the slope
 * is linear, expected values can be computed by hand from the fractions u and v across the tile.
 * Where no grid applies, the tests expect height 0.
 */
#include <gtest/gtest.h>

#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/LayerEvent.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "support/map/MapView.h"
#include "support/map/PickableShapes.h"
#include "support/math/Matchers.h"

namespace orvex::scene::terrain {

namespace {

using layer::LayerEventType;
using test::IsNear;

/// The tile north-east of the origin at level 14, and its side.
constexpr TileKey kKey{14, 8191, 8192};
constexpr double kSide = 2 * test::kHalfWorld / 16384;

/// A unit square of `cells` x `cells` that rises by 100 from west to east and by 10 from south
/// to north, with the second rise in the vertices' fourth component.
std::shared_ptr<physics::IChunk> makeSlope(int cells) {
    // Rows run south to north and columns west to east, so a cell's northern corners lie cells + 1
    // vertices further on. With 32 cells there are 33 * 33 = 1089 vertices, well within the 16-bit
    // indices.
    physics::chunk::ChunkVertices vertices;
    physics::chunk::ChunkIndices indices;
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const float u = static_cast<float>(column) / cells;
            const float v = static_cast<float>(row) / cells;
            const int southWest = static_cast<int>(vertices.size());
            const int northWest = southWest + cells + 1;
            // Centred on zero, so that a shape placed at the tile's middle and scaled by kSide
            // covers the tile exactly.
            vertices.emplace_back(u - 0.5f, v - 0.5f, 100 * u, 10 * v);
            if (row < cells && column < cells) {
                for (const int index : {southWest, southWest + 1, northWest + 1, southWest,
                                        northWest + 1, northWest}) {
                    indices.push_back(static_cast<std::uint16_t>(index));
                }
            }
        }
    }
    return test::makeChunk("slope", vertices, indices);
}

class HillyTerrain : public testing::Test {
protected:
    HillyTerrain() {
        _map.scene().addLayer(_layer, true);
        _layer->setVisible(true);
        _layer->setEnable(true);
        // The view looks at level 16, two below kKey, so a height query without a key has to find
        // the grid from a deeper tile.
        _map.lookAtLevel({kSide / 2, kSide / 2}, 16);
        _map.frame();
    }

    static test::MapView::Options withHeights() {
        test::MapView::Options options;
        options.terrain->type = "flat3d";
        return options;
    }

    // Only dispatches the event; the layer's shapes stay as they are. A shape must therefore be
    // added before its ContentAdded is announced.
    void announce(LayerEventType type) {
        layer::LayerEvent event(_layer.get(), type);
        event.setKey(kKey);
        _layer->dispatch(event);
    }

    /// The tile stands 5 above the ground, with its heights doubled.
    void addTile(const std::shared_ptr<physics::IChunk>& grid) {
        const auto shape = test::makePickableShape({grid});
        shape->setPosition({kSide / 2, kSide / 2, 5});
        shape->setScale({kSide, kSide, 2});
        shape->updateTransform();
        _layer->addShape(kKey, shape);
        announce(LayerEventType::ContentAdded);
    }

    double heightAt(double u, double v) const {
        return _map.terrain().getHeightAt(u * kSide, v * kSide);
    }

    test::MapView _map{withHeights()};
    std::shared_ptr<ILayer> _layer = factory::LayerFactory::CreateLayer("hills");
};

TEST_F(HillyTerrain, GivesTheHeightOfItsGridAndZeroOutside) {
    addTile(makeSlope(32));
    // Expected height is 5 + 2 * (100u + 10v): for (0.51, 0.3) that is 5 + 2 * 54 = 113. The first
    // two points fall in different triangles of their cells, and the corners count as inside.
    const struct {
        double u, v, height;
    } cases[] = {
        {0.51, 0.3, 113}, {0.3, 0.51, 75.2}, {1, 1, 225},   {0, 0, 5},
        {-0.1, 0.5, 0},   {0.5, -30, 0},     {1.1, 0.5, 0}, {NAN, 0.5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(_map.terrain().getHeightAt(kKey, c.u * kSide, c.v * kSide), c.height, 1e-3)
            << c.u << ", " << c.v;
    }
    EXPECT_NEAR(heightAt(0.51, 0.3), 113, 1e-3) << "found from two levels further down";
    EXPECT_EQ(heightAt(1.5, 0.5), 0);

    announce(LayerEventType::ContentRemoved);
    EXPECT_EQ(heightAt(0.51, 0.3), 0);
}

TEST_F(HillyTerrain, ASmallOrDamagedGridIsFlat) {
    // Every index is 60000, far beyond the 1089 vertices.
    const auto badIndices = makeSlope(32);
    badIndices->setIndices(physics::chunk::ChunkIndices(badIndices->getIndexLength(), 60000));
    const auto badLength = makeSlope(32);
    // The claimed length far exceeds the 32 * 32 * 6 = 6144 indices present.
    badLength->setIndexLength(4000000000u);

    for (const auto& grid : {makeSlope(21), badIndices, badLength}) {
        addTile(grid);
        EXPECT_EQ(heightAt(0.51, 0.3), 0);
        announce(LayerEventType::ContentRemoved);
    }
}

TEST_F(HillyTerrain, ARayMeetsTheHillsBeforeThePlane) {
    addTile(makeSlope(32));
    _map.lookAt({0.51 * kSide, 0.3 * kSide}, 2000);
    _map.draw();
    EXPECT_THAT(_map.view().getViewCenterPosition(), IsNear(0.51 * kSide, 0.3 * kSide, 113, 1e-3));

    // South-west of the origin the ray misses the tile and meets the plane at 0.
    _map.lookAt({-100, -100}, 2000);
    EXPECT_THAT(_map.view().getViewCenterPosition(), IsNear(-100, -100, 0, 1e-3));
}

TEST_F(HillyTerrain, ItsMaximumHeightIsThatOfTheTallestLeaf) {
    // This key lies inside kKey, as 32766 / 4 gives 8191 and 32770 / 4 gives 8192. No grid is
    // added, so 320 can only come from the node.
    _map.tileSystem().findNodeOrParent({16, 32766, 32770})->updateHeight(320);
    _map.terrain().needUpdate();
    _map.frame();
    EXPECT_EQ(_map.terrain().getMaxHeight(), 320);
}

TEST_F(HillyTerrain, RemovingItsLayerEndsTheHeightsAndTheListening) {
    addTile(makeSlope(32));
    _map.scene().removeLayer(_layer);
    announce(LayerEventType::ContentAdded);
    EXPECT_EQ(heightAt(0.51, 0.3), 0);

    // The layer goes back in so that release() is tested with a layer attached, apart from the
    // removal above.
    _map.scene().addLayer(_layer, true);
    _map.terrain().release();
    EXPECT_TRUE(
        _layer->getEventListeners(base::event::ToEventType(LayerEventType::ContentAdded))->empty());
}

}  // namespace

}  // namespace orvex::scene::terrain
