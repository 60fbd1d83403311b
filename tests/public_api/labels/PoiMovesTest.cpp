/*
 * Checks the moves, rotations and shares that a Poi of a label layer sends to a mocked bridge. The
 * fixture puts pois p and q on layer "L", and each test sets its expectations before it makes the
 * calls. Moves pass their values through as given. Shares name a partner poi by object and a shape
 * by its ID, kind and layer.
 */
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Shapes.h>

#include "public_api/views/LanInterface.h"
#include "support/public_api/MockBridge.h"

namespace orvex::maps {
namespace {

using testing::_;
using testing::ElementsAre;

class PoiMoves : public testing::Test {
protected:
    // The body runs after the member initialisers, so bridge and map are ready although they are
    // declared below.
    PoiMoves() {
        EXPECT_CALL(labels, createLabelLayer(_, _, _));
        EXPECT_CALL(labels, createPoi(_, _, _, _, _, _, _)).Times(2);
        const auto layer = map->getLabelManager()->addLabelLayer({.layerID = "L"});
        poi = layer->addPoi({.itemID = "p"}, here);
        other = layer->addPoi({.itemID = "q"}, here);
        // leader and poi point to one object, as do follower and other. Shared pointers compare by
        // address, so an expectation on leader is met only by that very poi.
        leader = poi;
        follower = other;
    }

    std::shared_ptr<test::MockBridge> bridge = std::make_shared<test::MockBridge>();
    test::MockLabelManager& labels = bridge->labels;
    std::shared_ptr<OrvexMap> map =
        LanInterface::createMapviewWithName("main", {0, 0, 300, 200}, bridge);
    const MapPoint here{127.0, 37.5};
    std::shared_ptr<Poi> poi;
    std::shared_ptr<Poi> other;
    /// As the bridge sees them.
    std::shared_ptr<Label> leader;
    std::shared_ptr<Label> follower;
};

TEST_F(PoiMoves, SendTheirPathsAndValuesUnchanged) {
    const std::vector<MapPoint> path{here, {127.1, 37.5}, {127.2, 37.6}};
    // movePoi has two forms: one point with a duration, and a path with a duration and two more
    // values.
    EXPECT_CALL(labels, movePoi("p", "L", here, 500u, "main"));
    // A duration of 0 crosses as it is, with no minimum put in its place.
    EXPECT_CALL(labels, rotatePoi("p", "L", 3.14159, 0u, "main"));
    EXPECT_CALL(labels, movePoi("p", "L", path, 2000u, 10.0f, 500.0f, "main"));
    EXPECT_CALL(labels, moveAndRotatePoi("p", "L", path, 1.5708f, 2000u, 10.0f, 500.0f, "main"));
    EXPECT_CALL(labels, setPoiPosition(here, "p", "L", "main"));
    EXPECT_CALL(labels, setPoiOrientation(0.5, "p", "L", "main"));
    poi->moveAt(here, 500);
    poi->rotateAt(3.14159, 0);
    poi->moveOnPath(path, 2000, 10.0f, 500.0f);
    poi->moveAndRotateOnPath(path, 1.5708f, 2000, 10.0f, 500.0f);
    poi->setPosition(here);
    poi->setOrientation(0.5);
}

TEST_F(PoiMoves, ShareWithPoisByObjectAndEndSharesByItemId) {
    EXPECT_CALL(labels, addPoiPositionShare(leader, follower, "main"));
    // Ending a share sends only the ID "q" for the follower, although the caller passes the poi
    // itself.
    EXPECT_CALL(labels, removePoiPositionShare(leader, "q", "main"));
    EXPECT_CALL(labels, addPoiTransformShare(leader, follower, "main"));
    EXPECT_CALL(labels, removePoiTransformShare(leader, "q", "main"));
    poi->sharePositionWithPoi(other);
    poi->removeSharePositionWithPoi(other);
    poi->shareTransformWithPoi(other);
    poi->removeShareTransformWithPoi(other);
}

TEST_F(PoiMoves, ShareWithShapesOfLayersByTheirKindButNotWithTheDimScreen) {
    const auto polygon = std::make_shared<PolygonShape>("shapes", "a", PolygonShapeOptions{});
    const auto line = std::make_shared<MapPolylineShape>("shapes", "b");
    const auto dimmed = std::make_shared<PolygonShape>(std::nullopt, "c", PolygonShapeOptions{});
    // The number after the shape's ID is its kind: 0 for the polygon, 1 for the polyline.
    EXPECT_CALL(labels, addPoiTransformShare(leader, "a", 0, "shapes", "main"));
    EXPECT_CALL(labels, addPoiTransformShare(leader, "b", 1, "shapes", "main"));
    // dimmed was made with nullopt for its layer, so there is no layer ID to send and the share is
    // dropped, as it is for a null shape.
    EXPECT_CALL(labels, addPoiTransformShare(leader, "c", _, _, _)).Times(0);
    // Needs neither kind nor layer: the shape's ID is enough to end the share.
    EXPECT_CALL(labels, removePoiTransformShareWithShape(leader, "b", "main"));
    poi->shareTransformWithShape(polygon);
    poi->shareTransformWithShape(line);
    poi->shareTransformWithShape(dimmed);
    poi->shareTransformWithShape(nullptr);
    poi->removeShareTransformWithShape(line);
}

}  // namespace
}  // namespace orvex::maps
