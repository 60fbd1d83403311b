/*
 * Checks how the panorama sphere acts as the terrain of a view. A request waits until the next
 * update, which makes it current, raises the change event, creates a preview tile and then selects
 * tiles for the camera. The field of view picks the level and the frustum picks which level 1
 * tiles split into four. The fixture records events and node lists as they arrive, while the tests
 * of the tile system drive a terrain of their own without a scene manager.
 */
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/engine/TestEngine.h"

namespace orvex::scene::terrain {
namespace {

using panorama::PanoramaInfo;
using testing::ElementsAre;

constexpr double kDegree = std::numbers::pi / 180;
const math::Vector3d kPlace(1000, 2000, 0);

// Both coordinates are the same place, so the tiles start out where the panorama is; the test of
// the position correction moves one of them.
std::shared_ptr<PanoramaInfo> info(const std::string& id, const std::string& imagePath = "/a/P") {
    auto record = std::make_shared<PanoramaInfo>();
    record->setPanoId(id);
    record->setImagePath(imagePath);
    record->setPanoCoord(kPlace);
    record->setNodeCoord(kPlace);
    return record;
}

/// A view whose ground is the panorama sphere, with the camera at its centre.
class SphereTerrain : public testing::Test {
protected:
    // The terrain is initialized before it is handed to the scene manager and before its tile
    // system is subscribed to. lookAlong needs it as well, since it ends by asking the terrain for
    // an update.
    SphereTerrain() {
        terrain->initialize();
        view->getSceneManager()->setTerrain(terrain);
        lookAlong(0, 70);
        const auto listen = [this](TileSystemEventType type) {
            return tiles().subscribe(type, [this, type] {
                events.push_back(static_cast<int>(type));
                if (type == TileSystemEventType::Created) {
                    // Taken inside the handler and replaced at each event, so the list holds the
                    // nodes of the latest Created event and not a sum.
                    created = tiles().getCreatedNode();
                }
                if (type == TileSystemEventType::CameraIn) {
                    cameraIn = tiles().getCameraInNode();
                }
            });
        };
        for (const auto type : {TileSystemEventType::Created, TileSystemEventType::Removed,
                                TileSystemEventType::CameraIn, TileSystemEventType::Changed}) {
            subscriptions.push_back(listen(type));
        }
        // PanoramaChanged belongs to another enum, so it is logged under a number of its own, 100,
        // in the same list. One list is what lets the tests check the order across both sources.
        subscriptions.push_back(terrain->subscribe(PanoramaTerrainEventType::PanoramaChanged,
                                                   [this] { events.push_back(100); }));
        subscriptions.push_back(tiles().subscribe(
            TileSystemEventType::PreviewCreated,
            [this](const base::event::Event&, const std::shared_ptr<base::object::IObject>& node) {
                events.push_back(6);
                preview = std::dynamic_pointer_cast<PanoramaSphereTileNode>(node);
            }));
    }

    // Runs before the members are destroyed, so the scene manager lets go of the terrain while the
    // view still exists.
    ~SphereTerrain() override { view->getSceneManager()->setTerrain(nullptr); }

    PanoramaSphereTileSystem& tiles() {
        // A cast to a reference, so a tile system of another type throws here and no test goes on
        // with a null pointer.
        return dynamic_cast<PanoramaSphereTileSystem&>(*terrain->getTileSystem());
    }

    /// Looks at the horizon along the azimuth, in degrees clockwise from +y, with that field of
    /// view.
    void lookAlong(double azimuth, double fov) {
        ICamera& camera = *view->getSceneManager()->getCamera();
        const math::Vector3d direction(std::sin(azimuth * kDegree), std::cos(azimuth * kDegree), 0);
        camera.lookAt(kPlace, kPlace + direction, {0, 0, 1});
        camera.getLense()->setFov(fov * kDegree);
        camera.getLense()->setNear(1);
        camera.getLense()->setFar(100);
        camera.updateTransform();
        // Comes after the camera is complete. A frame in which nothing changed raises no events,
        // so a moved camera has to be announced.
        terrain->needUpdate();
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<PanoramaSphereTerrain> terrain =
        factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(*view);
    std::vector<base::event::Subscription> subscriptions;
    std::vector<int> events;
    ITileSystem::Nodes created;
    ITileSystem::Nodes cameraIn;
    std::shared_ptr<PanoramaSphereTileNode> preview;
};

TEST_F(SphereTerrain, TakesARequestOverInItsNextUpdate) {
    EXPECT_EQ(terrain->getPanoramaId(), "0");
    EXPECT_EQ(terrain->getCurrentPanoramaInfo(), nullptr);
    terrain->requestPanoramaUpdate(info("1"));
    // Replaces the waiting request: there is one slot and no queue, so "1" is dropped without an
    // event.
    terrain->requestPanoramaUpdate(info("2"));
    EXPECT_EQ(terrain->getPanoramaId(), "0");
    engine.frame();
    EXPECT_EQ(terrain->getPanoramaId(), "2");
    EXPECT_EQ(terrain->getPrevPanoramaId(), "0") << "the first request never became current";
    // The change comes first, then the preview, then the update's own events.
    ASSERT_GE(events.size(), 4u);
    EXPECT_THAT(std::vector(events.begin(), events.begin() + 4), ElementsAre(100, 6, 4, 0));
    ASSERT_TRUE(preview);
    // The preview is the single level 0 tile, announced by its own event and not counted among the
    // 32 created nodes.
    EXPECT_EQ(preview->getKey(), (TileKey{0, 0, 0}));
    // All 4 * 8 tiles of level 1 are created, whether or not the camera sees them.
    EXPECT_EQ(created.size(), 32u);
    EXPECT_FALSE(cameraIn.empty());
    for (const auto& node : cameraIn) {
        EXPECT_EQ(node->getLevel(), 1);
    }

    events.clear();
    engine.frame();
    EXPECT_TRUE(events.empty()) << "a still camera costs nothing";

    terrain->requestPanoramaUpdate(info("3"));
    engine.frame();
    // The previous panorama is the one that was really shown, so it moves from "0" to "2" when "3"
    // takes over.
    EXPECT_EQ(terrain->getPrevPanoramaId(), "2");
    EXPECT_EQ(terrain->getPrevPanoramaInfo()->getPanoId(), "2");
}

TEST_F(SphereTerrain, ANarrowViewSplitsTheTilesInViewOnly) {
    terrain->requestPanoramaUpdate(info("1"));
    engine.frame();
    EXPECT_LT(cameraIn.size(), 32u);

    // 40 degrees asks for level 2, where 70 asked for level 1.
    lookAlong(0, 40);
    engine.frame();
    std::vector<TileKey> visibleRoots;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (tiles().findNode({1, row, column})->isInFrustum()) {
                visibleRoots.push_back({1, row, column});
            }
        }
    }
    // With no visible tile the count below would be 0 = 4 * 0 and prove nothing.
    ASSERT_FALSE(visibleRoots.empty());
    ASSERT_EQ(created.size(), 4 * visibleRoots.size());
    for (const auto& node : created) {
        EXPECT_EQ(node->getLevel(), 2);
        // Each level doubles rows and columns, so halving both finds the parent: {2, 5, 9} lies in
        // {1, 2, 4}.
        const TileKey parent{1, node->getRow() / 2, node->getColumn() / 2};
        EXPECT_NE(std::ranges::find(visibleRoots, parent), visibleRoots.end());
        // There is no level 3, so the search climbs to the tile that covers the key: {3, 10, 18}
        // ends at {2, 5, 9}.
        EXPECT_EQ(tiles().findNodeOrParent({3, node->getRow() * 2, node->getColumn() * 2}), node);
    }

    // Emptied so that the last count can't come from the first split.
    created.clear();
    lookAlong(0, 70);
    // Cleared before the frame, so a Removed event found below was raised by widening the view.
    events.clear();
    engine.frame();
    EXPECT_NE(std::ranges::find(events, static_cast<int>(TileSystemEventType::Removed)),
              events.end());
    lookAlong(0, 40);
    engine.frame();
    EXPECT_EQ(created.size(), 4 * visibleRoots.size()) << "the same nodes again";
}

TEST_F(SphereTerrain, TurnsTheTilesByTheNorthAngleAndFitsTheirBoxesAgain) {
    for (const double north : {0.0, 45.0, 200.0}) {
        const std::string id = "north " + std::to_string(static_cast<int>(north));
        // Stored before the frame that makes this id current. The id differs in each round, so
        // each round is a real change of panorama.
        terrain->getPanoramaSphere()->setNorthAngle(id, static_cast<float>(north * kDegree));
        terrain->requestPanoramaUpdate(info(id));
        engine.frame();
        // The middle of each tile, turned about +z: azimuths grow clockwise from +y, so a turn
        // by the north angle takes it off the azimuth.
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 8; ++column) {
                // Rows count up from the nadir and polar angles down from the zenith: row 0 has
                // its middle at 180 - 22.5 = 157.5 degrees. With a north angle of 45, column 2
                // moves from azimuth 112.5 to 67.5.
                const double polar = (180 - (row + 0.5) * 45) * kDegree;
                const double azimuth = ((column + 0.5) * 45 - north) * kDegree;
                // The factor 0.99 puts the point just inside the sphere's surface, so it does not
                // sit on the edge of the box.
                const math::Vector3d middle =
                    kPlace + math::Vector3d(std::sin(polar) * std::sin(azimuth),
                                            std::sin(polar) * std::cos(azimuth), std::cos(polar)) *
                                 0.99 * panorama::SPHERE_RADIUS;
                const auto& node = tiles().findNode({1, row, column});
                // Holds for tiles behind the camera too, since level 1 is kept whole.
                ASSERT_TRUE(node);
                EXPECT_TRUE(node->getBound()->containPoint(middle))
                    << north << ": " << row << ", " << column;
            }
        }
    }
}

TEST_F(SphereTerrain, CorrectingThePositionMovesEveryTile) {
    auto record = info("1");
    // The node coordinate lies 10 behind the panorama's along y, and the tiles stand there until
    // they are corrected.
    record->setNodeCoord(kPlace - math::Vector3d(0, 10, 0));
    terrain->requestPanoramaUpdate(record);
    lookAlong(0, 40);
    engine.frame();
    // This tile is just above the horizon, between azimuths 0 and 22.5, so its box is ahead along
    // +y. Before the correction it is 10 too far back to hold the point; afterwards it stands at
    // the panorama's coordinate.
    const auto& node = tiles().findNode({2, 4, 0});
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->getBound()->containPoint(kPlace + math::Vector3d(1, 15, 1)));
    terrain->correctTreePosition();
    EXPECT_TRUE(node->getBound()->containPoint(kPlace + math::Vector3d(1, 15, 1)));
    EXPECT_EQ(node->getAbsolutePosition(), kPlace);
}

TEST(PanoramaSphereTileSystem, FindsRowsColumnsAndLevelsOfItsPyramid) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto terrain = factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(*view);
    terrain->initialize();
    auto& tiles = dynamic_cast<PanoramaSphereTileSystem&>(*terrain->getTileSystem());
    const double pi = std::numbers::pi;
    // Latitude runs from -pi / 2 at row 0 to pi / 2. The upper end would divide to row 4, one past
    // the last, and is held at 3; likewise a full turn gives column 7 and not 8.
    EXPECT_EQ(tiles.getRow(1, -pi / 2), 0);
    EXPECT_EQ(tiles.getRow(1, pi / 2), 3);
    EXPECT_EQ(tiles.getRow(2, 0.01), 4);
    EXPECT_EQ(tiles.getRow(0, 1.0), 0);
    EXPECT_EQ(tiles.getColumn(1, 2 * pi), 7);
    EXPECT_EQ(tiles.getColumn(2, 23 * kDegree), 1);
    // A value that is not a number gives column 0, so it can't become a wild index.
    EXPECT_EQ(tiles.getColumn(2, std::nan("")), 0);

    // The level changes between 90 and 89 degrees and again between 50 and 49. The 30 degrees of
    // getFovAtLevel(2) below are a value of that level, not the limit where it begins.
    const std::pair<double, int> levels[] = {{100, 0}, {90, 0}, {89, 1}, {70, 1},
                                             {50, 1},  {49, 2}, {30, 2}, {10, 2}};
    for (const auto& [fov, level] : levels) {
        view->getSceneManager()->getCamera()->getLense()->setFov(fov * kDegree);
        EXPECT_EQ(tiles.getCurrentLevel(), level) << fov;
    }
    // Levels off either end are held at the nearest one, unlike in PanoramaSphere, where level 3
    // falls back to level 0.
    EXPECT_EQ(tiles.getTileInfoPerLevel(7), tiles.getTileInfoPerLevel(2));
    EXPECT_EQ(tiles.getTileInfoPerLevel(-1), tiles.getTileInfoPerLevel(0));
    EXPECT_EQ(tiles.getTileInfoPerLevel(1)->tileCount, 32);
    EXPECT_NEAR(tiles.getFovAtLevel(2), 30 * kDegree, 1e-12);
    terrain->release();
}

TEST(PanoramaSphereTileSystem, NamesEachTilesPicture) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const auto terrain = factory::PanoramaTerrainFactory::CreatePanoramaSphereTerrain(*view);
    terrain->initialize();
    auto& tiles = dynamic_cast<PanoramaSphereTileSystem&>(*terrain->getTileSystem());
    auto data = std::make_shared<TileUriFuncData>();
    data->templates = {"T/"};
    // Made once, before any panorama is current. The calls below still follow each new image path,
    // so the function looks up the panorama when it is called.
    const auto uri = tiles.getTileUriFunc(data);
    const auto two = tiles.getTileUriFunc(
        std::make_shared<TileUriFuncData>(TileUriFuncData{.templates = {"A/", "B/"}}));
    const auto none = tiles.getTileUriFunc(std::make_shared<TileUriFuncData>());

    // Pictures are numbered from 1, row by row from the top, while tile rows count from the
    // bottom. Level 1 is (3 - row) * 8 + column + 1 in two digits, so {1, 0, 7} is 24 + 7 + 1 =
    // 32. Level 2 is (7 - row) * 16 + column + 1 in three digits, so {2, 7, 15} is 016.
    const struct {
        std::string imagePath;
        TileKey key;
        // Level -1 ignores the image path and names a bottom picture by 3 - row and column. An
        // unknown level or an empty image path gives an empty address. One leading slash in the
        // path is dropped, so the template's own slash is not doubled.
        std::string address;
    } cases[] = {
        {"/p/q/ABC", {0, 0, 0}, "T/p/q/ABC.jpg"},
        {"/p/q/ABC", {1, 3, 0}, "T/p/q/ABC/ABC_01.jpg"},
        {"/p/q/ABC", {1, 0, 7}, "T/p/q/ABC/ABC_32.jpg"},
        {"/p/q/ABC", {2, 7, 15}, "T/p/q/ABC_HD1/ABC_HD1_016.jpg"},
        {"/p/q/ABC", {-1, 0, 2}, "T/WsBottom_3_2.png"},
        {"/p/q/ABC", {-1, 1, 7}, "T/WsBottom_2_7.png"},
        {"/p/q/ABC", {3, 0, 0}, ""},
        {"p/q/ABC", {0, 0, 0}, "T/p/q/ABC.jpg"},
        {"ABC", {1, 3, 1}, "T/ABC/ABC_02.jpg"},
        {"", {1, 3, 1}, ""},
    };
    for (const auto& c : cases) {
        // Path and address together make a different id for each case, and the direct update makes
        // it current without a frame.
        terrain->requestPanoramaUpdate(info(c.imagePath + c.address, c.imagePath));
        terrain->update();
        EXPECT_EQ((*uri)(c.key, "").text, c.address) << c.imagePath << " " << c.key.level;
    }
    terrain->requestPanoramaUpdate(info("last", "ABC"));
    terrain->update();
    EXPECT_EQ((*uri)({0, 0, 0}, "?v=1").text, "T/ABC.jpg?v=1") << "the extra text comes last";
    // With several templates the tile decides which is used, so these two neighbours go to
    // different ones.
    EXPECT_THAT((*two)({1, 3, 0}, "").text, testing::StartsWith("A/"));
    EXPECT_THAT((*two)({1, 3, 1}, "").text, testing::StartsWith("B/"));
    // Without templates the key is not used: tile {1, 3, 1} still ends in zeros.
    EXPECT_THAT((*none)({1, 3, 1}, "").text, testing::EndsWith("/0/0/0.jpg"));
    terrain->release();
}

}  // namespace
}  // namespace orvex::scene::terrain
