#include "panorama/app/api/WayscapeSceneManager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>

#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "image/PictureMemory.h"
#include "math/Angle.h"
#include "math/algebra/Quaternion.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/scene/layer/PanoramaSphereLayers.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/ISceneManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "scene/traverser/ITileTraverser.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/panorama/PanoramaStage.h"

namespace orvex::app::api {
namespace {

using testing::ElementsAre;
using Events = std::vector<std::pair<int, int>>;

constexpr double kPi = std::numbers::pi;

/// Metres east and north of a panorama of the service.
math::Vector3d near(const test::PanoramaStage& stage, const std::string& id, double east,
                    double north = 0) {
    const service::Panorama& panorama = *stage.service.panoramas().find(id);
    return test::PanoramaStage::fromGrid(panorama.place.x + east, panorama.place.y + north);
}

/// Where the camera looks, as a unit vector.
math::Vector3d lookOf(const test::PanoramaStage& stage) {
    const auto& camera = *stage.view->getSceneManager()->getCamera();
    return camera.getAbsoluteOrientation() * math::Vector3d(0, 0, -1);
}

TEST(WayscapeScene, ARequestByPositionSearchesAndShowsTheNearestPanorama) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("", near(stage, "101", 3), {}, {});
    stage.settle();
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0), std::pair(2, 4)));
    EXPECT_EQ(stage.terrain->getPanoramaId(), "101");
    EXPECT_EQ(stage.countRequests("search/?&PX="), 1);
    EXPECT_EQ(stage.countRequests("RAD=100&PAGE_SIZE=1&INPUT=wtm&SERVICE=app"), 1);
    EXPECT_EQ(stage.countRequests("info/101?PX="), 1);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101.jpg"), 1);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101/P101_"), 32);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101_W.png"), 1);
    ASSERT_TRUE(stage.depthMaps->hasDepthmap("101"));
    content::data::DepthInfo below;
    ASSERT_TRUE(
        stage.depthMaps->getDepthMap("101")->getDepthInfo(*stage.view, &below, {1.0, -kPi / 4}));
    EXPECT_EQ(below.distance, 3) << "the ground, 2.5 m below the camera";

    const auto& result = *stage.scenes->getResultData();
    EXPECT_EQ(result.getDate(), "2021.07");
    ASSERT_EQ(result.getPastStreets().size(), 2u);
    EXPECT_EQ(result.getPastStreets()[0]->getPanoId(), "92") << "newest first";
    const math::Vector3d place = stage.placeOf("101");
    EXPECT_LT((stage.view->getSceneManager()->getCamera()->getAbsolutePosition() - place).length(),
              1e-6);
    for (const auto& [key, shape] : stage.tiles->getContentTiles()) {
        EXPECT_LT((shape->getAbsolutePosition() - place).length(), 1e-6);
    }
    EXPECT_EQ(stage.masks->getShapes().size(), 16u);
}

TEST(WayscapeScene, MasksFollowToTheNextPanoramaTurnedToItsNorth) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
    stage.settle();
    ASSERT_EQ(stage.masks->getShapes().size(), 16u);
    const double angle = stage.service.panoramas().find("102")->angle;
    for (const auto& [key, shape] : stage.masks->getShapes()) {
        EXPECT_EQ(shape->getName(), "102");
        // The middle of the tile, at the bearing that its part of the picture shows.
        const double polar = (180 - (key.row + 0.5) * 45) * kPi / 180;
        const double bearing = ((key.column + 0.5) * 45 + angle) * kPi / 180;
        const math::Vector3d middle =
            stage.placeOf("102") + math::Vector3d(std::sin(polar) * std::sin(bearing),
                                                  std::sin(polar) * std::cos(bearing),
                                                  std::cos(polar)) *
                                       15.8;
        const auto& model = shape->getMeshes().front()->getPhysicsModel();
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->getBound()->containPoint(middle)) << key.row << ", " << key.column;
    }
}

TEST(WayscapeScene, TheLookAtTurnsTheCameraAtTheEndOfTheMove) {
    const struct {
        WayscapeLookAt lookAt;
        math::Vector3d direction;
    } cases[] = {
        {{.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi / 2)}, {1, 0, 0}},
        {{.lookAtType = WayscapeLookAt::PanTilt, .pan = 0}, {0, 1, 0}},
        // The camera's tilt counts downwards.
        {{.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi), .tilt = float(kPi / 4)},
         {0, -std::sqrt(0.5), -std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, c.lookAt);
        stage.settle();
        const math::Vector3d look = lookOf(stage);
        EXPECT_LT((look - c.direction).length(), 1e-5)
            << look.x << ", " << look.y << ", " << look.z;
    }
    test::PanoramaStage stage;
    WayscapeLookAt east{.lookAtType = WayscapeLookAt::Position};
    east.position = near(stage, "103", 50);
    stage.scenes->requestWayscape("103", stage.placeOf("103"), {}, east);
    stage.settle();
    EXPECT_LT((lookOf(stage) - math::Vector3d(1, 0, 0)).length(), 1e-3);

    // A look-at is applied once: a later move keeps the camera's turn.
    stage.scenes->moveTo(1);
    stage.settle();
    EXPECT_LT((lookOf(stage) - math::Vector3d(1, 0, 0)).length(), 1e-3);
}

TEST(WayscapeScene, NothingNearbyTakesOneSearchOverTheLargerArea) {
    const struct {
        double metresAway;
        Events events;
        int wideSearches;
    } cases[] = {
        {200, {{0, 0}, {2, 0}, {2, 4}}, 1},
        {1000, {{0, 2}}, 1},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        for (int round = 0; round < 2; ++round) {
            stage.events.clear();
            if (round == 1 && c.events.size() > 1) {
                stage.scenes->requestWayscape("", stage.placeOf("103"), {}, {});
                stage.settle();
                stage.events.clear();
            }
            stage.scenes->requestWayscape("", near(stage, "101", -c.metresAway), {}, {});
            stage.settle();
            EXPECT_EQ(stage.events, c.events) << c.metresAway << " m, round " << round;
        }
        // The second time the answers come from the memory cache, and tell the same.
        EXPECT_EQ(stage.countRequests("RAD=400"), c.wideSearches) << c.metresAway;
    }
}

TEST(WayscapeScene, AnUnknownIdFallsBackToTheNearestPanorama) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("a/b?c", stage.placeOf("102"), {}, {});
    stage.settle();
    EXPECT_EQ(stage.countRequests("info/a%2Fb%3Fc?PX="), 1);
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0), std::pair(2, 4)));
    EXPECT_EQ(stage.terrain->getPanoramaId(), "102");
}

TEST(WayscapeScene, MovesToThePastsOfTheShownPanorama) {
    test::PanoramaStage stage;
    stage.scenes->moveTo(0);
    EXPECT_THAT(stage.events, ElementsAre(std::pair(2, 2))) << "nothing shown yet";
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    stage.events.clear();

    stage.scenes->moveTo(1);
    stage.settle();
    EXPECT_THAT(stage.events, ElementsAre(std::pair(2, 1), std::pair(2, 4)));
    EXPECT_EQ(stage.terrain->getPanoramaId(), "92");
    EXPECT_EQ(stage.countRequests("/images/2020/11/P92/P92_"), 32);
    EXPECT_EQ(stage.countRequests("P92_W.png"), 0) << "past panoramas have no depth map";
    EXPECT_NEAR(stage.terrain->getPanoramaSphere()->getNorthAngle("92"), (360 - 300) * kPi / 180,
                1e-5);

    stage.events.clear();
    stage.scenes->moveTo(3);
    stage.scenes->moveTo(1);
    EXPECT_THAT(stage.events, ElementsAre(std::pair(2, 2), std::pair(2, 3)));
    stage.events.clear();
    stage.scenes->moveTo(0);
    stage.scenes->moveTo(0);
    EXPECT_THAT(stage.events, ElementsAre(std::pair(2, 3))) << "a move runs";
    stage.settle();
    EXPECT_EQ(stage.terrain->getPanoramaId(), "101");
}

TEST(WayscapeScene, ADepthMapThatMemoryRanShortForIsAskedForAgainWhileItsPanoramaIsShown) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    ASSERT_TRUE(stage.depthMaps->hasDepthmap("101"));
    const auto image = stage.depthMaps->getDepthMap("101")->getImage();
    // One allocation failing, or every one from it on.
    for (const long burst : {1L, 1L << 20}) {
        // As the map comes.
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            stage.depthMaps->removeDepthMap("101");
            const content::ContentCallback answer =
                stage.depthMaps->onDepthMapDecodingComplete("101");
            {
                const test::FailingAllocation failing(allowed, burst);
                answer(image);
                failed = failing.hasFailed();
            }
            stage.settle();
            EXPECT_TRUE(stage.depthMaps->hasDepthmap("101")) << burst << " " << allowed;
        }
        // As the move back from a past panorama asks for it.
        failed = true;
        for (long allowed = 0; failed; ++allowed) {
            stage.scenes->moveTo(1);
            stage.settle();
            ASSERT_EQ(stage.terrain->getPanoramaId(), "92");
            stage.depthMaps->removeDepthMap("101");
            {
                const test::FailingAllocation failing(allowed, burst);
                try {
                    stage.scenes->moveTo(0);
                } catch (const std::bad_alloc&) {
                    // The move did not begin, as its command would tell the host.
                }
                failed = failing.hasFailed();
            }
            stage.settle();
            if (stage.terrain->getPanoramaId() == "101") {
                EXPECT_TRUE(stage.depthMaps->hasDepthmap("101")) << burst << " " << allowed;
            }
        }
    }
}

TEST(WayscapeScene, AMoveWhoseEndMemoryRanShortForEndsAtALaterFrame) {
    test::PanoramaStage stage;
    const std::string spots[] = {"101", "102"};
    int moves = 0;
    for (const long burst : {1L, 1L << 20}) {
        // The N-th allocation of the frame that ends the move failing, or every one from it on,
        // for each N.
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            const std::string& id = spots[moves++ % 2];
            stage.scenes->requestWayscape(id, stage.placeOf(id), {}, {});
            // The preview comes in a frame, and the next one ends the move.
            const auto hasPreview = [&] {
                const auto found = stage.preview->getContentTiles().find({0, 0, 0});
                return found != stage.preview->getContentTiles().end() &&
                       found->second->getName() == id;
            };
            ASSERT_TRUE(stage.engine.runUntil(hasPreview)) << burst << " " << allowed;
            stage.events.clear();
            {
                const test::FailingAllocation failing(allowed, burst);
                stage.engine.frame();
                failed = failing.hasFailed();
            }
            stage.settle();
            EXPECT_EQ(std::ranges::count(stage.events, std::pair(2, 4)), 1)
                << burst << " " << allowed;
            EXPECT_EQ(stage.terrain->getPanoramaId(), id) << burst << " " << allowed;
            EXPECT_LT((stage.view->getSceneManager()->getCamera()->getAbsolutePosition() -
                       stage.placeOf(id))
                          .length(),
                      1e-6)
                << burst << " " << allowed;
        }
    }
}

TEST(WayscapeScene, WithoutItsPreviewAMoveEndsAfterSixSeconds) {
    test::PanoramaStage stage;
    stage.service.server().setFault(
        stage.service.panoramaAddress().substr(stage.service.server().baseAddress().size()) +
            "/images/2021/07/P103.jpg",
        {.hold = true});
    stage.scenes->requestWayscape("103", stage.placeOf("103"), {}, {});
    ASSERT_TRUE(stage.engine.runUntil([&] { return stage.events.size() >= 2; }));
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0)));
    const test::LogCapture log;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    EXPECT_TRUE(log.contains("Wayscape is moving. The request is ignored."));
    stage.engine.runFor(std::chrono::milliseconds(5800));
    EXPECT_EQ(stage.events.size(), 2u);
    stage.engine.runFor(std::chrono::milliseconds(400));
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0), std::pair(2, 4)));
    stage.service.server().clearFaults();
}

TEST(WayscapeScene, APreviewThatNeverCameLeavesNoOlderPreviewBehind) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    ASSERT_FALSE(stage.preview->getShapes("101").empty());
    stage.service.server().setFault(
        stage.service.panoramaAddress().substr(stage.service.server().baseAddress().size()) +
            "/images/2021/07/P103.jpg",
        {.hold = true});
    stage.scenes->requestWayscape("103", stage.placeOf("103"), {}, {});
    ASSERT_TRUE(stage.engine.runUntil([&] { return stage.events.size() >= 5; }));
    stage.engine.runFor(std::chrono::milliseconds(6200));
    ASSERT_EQ(stage.events.size(), 6u);
    stage.service.server().clearFaults();
    stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
    stage.settle();
    ASSERT_EQ(stage.terrain->getPanoramaId(), "102");
    EXPECT_FALSE(stage.preview->getShapes("102").empty());
    EXPECT_TRUE(stage.preview->getShapes("101").empty()) << "two panoramas back";
}

TEST(WayscapeScene, AViewWithoutAPreviewLayerStillEndsItsMoves) {
    test::PanoramaStage stage({.withPreview = false});
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0), std::pair(2, 4)));
    // The next request is accepted, so the first move did end.
    stage.events.clear();
    stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
    stage.settle();
    EXPECT_THAT(stage.events, ElementsAre(std::pair(0, 0), std::pair(2, 0), std::pair(2, 4)));
    EXPECT_EQ(stage.terrain->getPanoramaId(), "102");
}

TEST(WayscapeScene, BadAnswersAreReportedAsSuch) {
    const struct {
        std::string body;
        Events events;
    } cases[] = {
        {"{not json at all, but long enough}", {{0, 1}}},
        {"x", {{0, 3}}},
        {R"({"street_view": {"cnt": 1, "street": {"id": "0", "img_path": "/a/b"}}})", {{0, 2}}},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        const std::string info =
            stage.service.panoramaAddress().substr(stage.service.server().baseAddress().size()) +
            "/info/";
        stage.service.server().route(info, [body = c.body](const service::Request&) {
            return service::Response{.body = body};
        });
        // Every search finds nothing, so the retry for an empty answer ends it.
        stage.service.server().route(
            info.substr(0, info.size() - 5) + "search/", [](const service::Request&) {
                return service::Response{.body = R"({"street_view":{"cnt":0}, "padding": 0})"};
            });
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        EXPECT_EQ(stage.events, c.events) << c.body;
    }
}

TEST(WayscapeScene, AHugeAngleIsReducedToAFullTurn) {
    test::PanoramaStage stage;
    const std::string info =
        stage.service.panoramaAddress().substr(stage.service.server().baseAddress().size()) +
        "/info/";
    stage.service.server().route(info, [](const service::Request&) {
        return service::Response{.body = R"({"street_view": {"cnt": 1, "street":
            {"id": "101", "angle": 3.3e100, "img_path": "/2021/07/P101"}}})"};
    });
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
    const double rest = std::fmod(3.3e100, 360.0);
    const float expected = panorama::AbsRadian(static_cast<float>(-rest * kPi / 180));
    EXPECT_NEAR(stage.terrain->getPanoramaSphere()->getNorthAngle("101"), expected, 1e-5);
}

TEST(WayscapeScene, ASearchReportsItsListAsItsPayload) {
    test::PanoramaStage stage;
    int listed = -1;
    const auto listening =
        app::event::FindEventDispatcher(*stage.engine.get(), *stage.view,
                                        app::event::AppEventCategory::Panorama)
            ->subscribe(
                app::event::PanoramaEventType::SearchResult,
                [&](const base::event::Event&, const std::shared_ptr<base::object::IObject>& list) {
                    const auto found =
                        std::dynamic_pointer_cast<content::data::WayscapeRangeSearchResult>(list);
                    listed = found ? found->getCount() : -2;
                });
    // The point is sent at 2.5 times its place on the grid.
    const service::Panorama& first = *stage.service.panoramas().find("101");
    stage.scenes->searchWayscape(
        test::PanoramaStage::fromGrid(first.place.x / 2.5, first.place.y / 2.5), 50, 5);
    stage.settle();
    EXPECT_THAT(stage.events, ElementsAre(std::pair(1, 0)));
    EXPECT_EQ(listed, 3);
}

/// The list that the host's search around panorama 101 answers with, the stage settled.
std::shared_ptr<content::data::WayscapeRangeSearchResult> searchNear101(
    test::PanoramaStage& stage) {
    std::shared_ptr<content::data::WayscapeRangeSearchResult> list;
    const auto listening =
        app::event::FindEventDispatcher(*stage.engine.get(), *stage.view,
                                        app::event::AppEventCategory::Panorama)
            ->subscribe(
                app::event::PanoramaEventType::SearchResult,
                [&](const base::event::Event&,
                    const std::shared_ptr<base::object::IObject>& found) {
                    list =
                        std::dynamic_pointer_cast<content::data::WayscapeRangeSearchResult>(found);
                });
    const service::Panorama& first = *stage.service.panoramas().find("101");
    stage.scenes->searchWayscape(
        test::PanoramaStage::fromGrid(first.place.x / 2.5, first.place.y / 2.5), 50, 5);
    stage.settle();
    return list;
}

/// The outcomes of the requests for a panorama that the stage heard, in their order.
std::vector<int> requestOutcomes(const test::PanoramaStage& stage) {
    std::vector<int> told;
    for (const auto& [type, action] : stage.events) {
        if (type == 0) {
            told.push_back(action);
        }
    }
    return told;
}

TEST(WayscapeScene, ARequestWhoseNextStepMemoryRanShortForGoesOnOnceMemoryIsBack) {
    test::PanoramaStage stage;
    const auto list = searchNear101(stage);
    ASSERT_TRUE(list);
    ASSERT_GT(list->getCount(), 0u);
    // The search of a request by place answers with the list: the info request follows.
    for (const long burst : {1L, 1L << 20}) {
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            stage.events.clear();
            const content::ContentCallback answer =
                stage.scenes->onRangeSearchResultJsonLoadingDoneCallback("search", {});
            {
                const test::FailingAllocation failing(allowed, burst);
                EXPECT_NO_THROW(answer(list)) << burst << " " << allowed;
                failed = failing.hasFailed();
            }
            stage.settle();
            // Its answer, once, after at most one failure told while memory was short.
            const std::vector<int> told = requestOutcomes(stage);
            ASSERT_FALSE(told.empty()) << burst << " " << allowed;
            EXPECT_EQ(told.back(), 0) << burst << " " << allowed;
            EXPECT_LE(told.size(), 2u) << burst << " " << allowed;
            EXPECT_EQ(std::ranges::count(told, 0), 1) << burst << " " << allowed;
        }
    }
}

TEST(WayscapeScene, AStepThatMemoryRunsShortForAgainAsItIsTakenAtALaterFrameStaysOwed) {
    test::PanoramaStage stage;
    const auto list = searchNear101(stage);
    ASSERT_TRUE(list);
    ASSERT_GT(list->getCount(), 0u);
    test::LogCapture log;
    // The info request of the panorama that the search found runs short as the answer comes, and
    // then at its N-th allocation of the frame that takes it again, for each N.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        SCOPED_TRACE(allowed);
        stage.events.clear();
        log.clear();
        const content::ContentCallback answer =
            stage.scenes->onRangeSearchResultJsonLoadingDoneCallback("search", {});
        {
            const test::FailingAllocation failing(0);
            EXPECT_NO_THROW(answer(list));
        }
        ASSERT_TRUE(log.contains("goes on at a later frame"));
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(stage.engine.frame());
            failed = failing.hasFailed();
        }
        stage.settle();
        // Its answer, once, after the one failure told as memory first ran short.
        const std::vector<int> told = requestOutcomes(stage);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), 0);
        EXPECT_LE(told.size(), 2u);
        EXPECT_EQ(std::ranges::count(told, 0), 1);
    }
}

TEST(WayscapeScene, AMoveOwedOnceTheHostHeardOfItsAnswerGivesWayToTheHostsMoveOnlyOnceThatIsMade) {
    test::PanoramaStage stage;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    const auto answer101 = stage.scenes->getResultData();
    ASSERT_TRUE(answer101);
    test::LogCapture log;
    struct Case {
        std::uint32_t index;
        bool short_;
        const char* shown;
    };
    // The host's move short of memory, to the panorama of the answer or to one of its pasts; then
    // made: the past one stays.
    for (const Case c : {Case{0, true, "101"}, Case{1, true, "101"}, Case{1, false, "92"}}) {
        SCOPED_TRACE(testing::Message() << c.index << (c.short_ ? " short" : " made"));
        // The answer of 101 comes while 102 is shown: the host hears of it, and the move to it is
        // owed where one allocation of the move fails.
        bool owed = false;
        for (long allowed = 0; !owed; ++allowed) {
            ASSERT_LT(allowed, 5000) << "no allocation of the move failed";
            if (stage.terrain->getPanoramaId() != "102" || !stage.scenes->getResultData() ||
                stage.scenes->getResultData()->getPanoId() != "102") {
                stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
                stage.settle();
                ASSERT_EQ(stage.terrain->getPanoramaId(), "102");
            }
            log.clear();
            stage.events.clear();
            const content::ContentCallback answer =
                stage.scenes->onRequestResultLoadingDoneCallback("info/101", {});
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(answer(answer101)) << allowed;
            }
            owed = stage.scenes->getResultData() == answer101 &&
                   std::ranges::count(stage.events, std::pair(0, 0)) == 1 &&
                   log.contains("goes on at a later frame");
            if (!owed) {
                stage.settle();
            }
        }
        stage.events.clear();
        bool threw = false;
        {
            std::optional<test::FailingAllocation> failing;
            if (c.short_) {
                failing.emplace(0, 1L << 20);
            }
            try {
                stage.scenes->moveTo(c.index);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        }
        EXPECT_EQ(threw, c.short_);
        stage.settle();
        EXPECT_EQ(stage.terrain->getPanoramaId(), c.shown);
        // The one move made, told once: shown, then ended.
        EXPECT_EQ(std::ranges::count(stage.events, std::pair(2, 4)), 1);
        EXPECT_EQ(std::ranges::count(stage.events, std::pair(2, 3)), 0) << "refused";
    }
}

/// The tiles, the preview and the masks that a panorama view holds, by whether each came whole.
struct HeldPictures {
    int whole = 0;
    int lacking = 0;
};

HeldPictures heldPictures(const test::PanoramaStage& stage) {
    HeldPictures held;
    for (const scene::ILayer* layer : {static_cast<const scene::ILayer*>(stage.tiles.get()),
                                       static_cast<const scene::ILayer*>(stage.preview.get()),
                                       static_cast<const scene::ILayer*>(stage.masks.get())}) {
        for (const auto& [key, shape] : layer->getContentTiles()) {
            const auto& material = *shape->getMeshes().at(0)->getRenderables().at(0)->getMaterial();
            const bool drawn =
                material.getParameter(graphics::material::MaterialType::DiffuseColor).w == 1.0f &&
                shape->getShortfall().isWhole();
            ++(drawn ? held.whole : held.lacking);
        }
    }
    return held;
}

TEST(WayscapeScene, PicturesThatFoundNoRoomAreAskedForAgainOnceItComesBackEachForRoomOfItsOwn) {
    test::PanoramaStage stage;
    // A tile of 16 x 16, packed, takes 768 + 512 + 512 bytes among the pictures while it is
    // decoded, and its texture 512 after.
    constexpr std::uint64_t kTile = 1792;
    auto& memory = image::PictureMemory::process();
    auto others = std::optional(memory.hold(memory.budget() - memory.held()));
    test::LogCapture log;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
    stage.settle();
    ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
    // 32 tiles, the preview and 16 masks, none of them drawn.
    EXPECT_EQ(heldPictures(stage).whole, 0);
    EXPECT_EQ(heldPictures(stage).lacking, 49);
    const int tiles = stage.countRequests("/images/2021/07/P101/P101_");
    const int asked = stage.service.server().requests().size();
    EXPECT_EQ(tiles, 32);

    // While no room comes back, nothing is asked for again however long the view rests: nor is
    // the depth map, which found none either, and is no answer that could not be read.
    for (int i = 0; i < 100; ++i) {
        stage.engine.frame();
    }
    stage.engine.runFor(std::chrono::seconds(10));
    EXPECT_EQ(static_cast<int>(stage.service.server().requests().size()), asked);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101_W.png"), 1);

    // Room for one tile is room for one tile only: the first asked for again claims it, and the
    // others wait for more.
    others.reset();
    others = memory.hold(memory.budget() - memory.held() - kTile);
    stage.settle();
    EXPECT_EQ(static_cast<int>(stage.service.server().requests().size()), asked + 1);

    others.reset();
    stage.settle();
    EXPECT_EQ(heldPictures(stage).whole, 49);
    EXPECT_EQ(heldPictures(stage).lacking, 0);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101/P101_"), 2 * tiles);
    EXPECT_EQ(stage.countRequests("/images/2021/07/P101.jpg"), 2);
}

/// Radians between where the camera looks and the middle of the part of the picture that the tile
/// of level 1 at `key` shows.
double awayFromLook(const test::PanoramaStage& stage, const scene::TileKey& key) {
    const double angle = stage.service.panoramas().find(stage.terrain->getPanoramaId())->angle;
    const double polar = (180 - (key.row + 0.5) * 45) * kPi / 180;
    const double bearing = ((key.column + 0.5) * 45 + angle) * kPi / 180;
    const math::Vector3d middle(std::sin(polar) * std::sin(bearing),
                                std::sin(polar) * std::cos(bearing), std::cos(polar));
    return std::acos(std::clamp(middle.dot(lookOf(stage)), -1.0, 1.0));
}

/// How far from where the camera looks the farthest tile or mask drawn whole is, and the nearest
/// one that lacks its picture, and whether the preview is drawn whole.
struct Ranked {
    double farthestWhole = 0;
    double nearestLacking = kPi;
    int whole = 0;
    int lacking = 0;
    bool isPreviewWhole = false;
};

Ranked rankedPictures(const test::PanoramaStage& stage) {
    Ranked ranked;
    for (const scene::ILayer* layer : {static_cast<const scene::ILayer*>(stage.tiles.get()),
                                       static_cast<const scene::ILayer*>(stage.masks.get())}) {
        for (const int row : {0, 1, 2, 3}) {
            for (int column = 0; column < 8; ++column) {
                const scene::TileKey key{1, row, column};
                if (layer == stage.masks.get() && row > 1) {
                    continue;
                }
                const auto held = layer->getContentTiles().find(key);
                const bool isWhole = held != layer->getContentTiles().end() &&
                                     held->second->getShortfall().isWhole();
                const double away = awayFromLook(stage, key);
                if (isWhole) {
                    ranked.farthestWhole = std::max(ranked.farthestWhole, away);
                    ++ranked.whole;
                } else {
                    ranked.nearestLacking = std::min(ranked.nearestLacking, away);
                    ++ranked.lacking;
                }
            }
        }
    }
    const auto& previews = stage.preview->getContentTiles();
    ranked.isPreviewWhole = !previews.empty() && previews.begin()->second->getShortfall().isWhole();
    return ranked;
}

TEST(WayscapeScene, WherePicturesLackRoomThoseNearestToWhereTheCameraLooksAreDrawnAndTheRestWait) {
    test::PanoramaStage stage;
    // A tile of 16 x 16, packed, takes 768 + 512 + 512 bytes among the pictures while it is
    // decoded, and its texture 512 after.
    constexpr std::uint64_t kTile = 1792;
    constexpr std::uint64_t kTexture = 512;
    auto& memory = image::PictureMemory::process();
    auto others = std::optional(memory.hold(memory.budget() - memory.held()));
    test::LogCapture log;
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {},
                                  {.lookAtType = WayscapeLookAt::PanTilt, .pan = 0});
    stage.settle();
    ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
    ASSERT_EQ(rankedPictures(stage).whole, 0);

    // Room for about a dozen of the 48 tiles and masks, or for the preview: those nearest to where
    // the camera looks have it, whichever came first, and the preview, which stands for them all,
    // waits.
    others.reset();
    others = memory.hold(memory.budget() - memory.held() - kTile - 12 * kTexture);
    const auto settleAll = [&] {
        for (int round = 0; round < 4; ++round) {
            stage.settle();
            stage.engine.runFor(std::chrono::seconds(3));
        }
        stage.settle();
    };
    settleAll();
    // The middle of a tile and the middle of its box differ by some degrees.
    constexpr double kSlack = 0.2;
    Ranked ranked = rankedPictures(stage);
    EXPECT_GE(ranked.whole, 8);
    EXPECT_GE(ranked.lacking, 30);
    EXPECT_LE(ranked.farthestWhole, ranked.nearestLacking + kSlack)
        << ranked.farthestWhole << " " << ranked.nearestLacking;
    EXPECT_FALSE(ranked.isPreviewWhole) << "the stand-in of every tile waits first";

    // Turned a quarter at a time, the camera looks at tiles that waited, or gave their room: they
    // take the room of those now farthest from where it looks, which wait in turn.
    for (int turn = 1; turn <= 4; ++turn) {
        auto& camera = *stage.view->getSceneManager()->getCamera();
        camera.setOrientation(scene::panorama::northRotation(kPi / 2) *
                              camera.getAbsoluteOrientation());
        camera.updateTransform();
        settleAll();
        ranked = rankedPictures(stage);
        EXPECT_GE(ranked.whole, 8) << turn;
        EXPECT_LE(ranked.farthestWhole, ranked.nearestLacking + kSlack)
            << turn << ": " << ranked.farthestWhole << " " << ranked.nearestLacking;
        EXPECT_FALSE(ranked.isPreviewWhole) << turn;
    }
    EXPECT_TRUE(
        log.contains("gives its room among the meshes, pictures and labels of the process "
                     "to a tile nearer to the camera"));

    // With room for all, every one is drawn.
    others.reset();
    settleAll();
    ranked = rankedPictures(stage);
    EXPECT_EQ(ranked.lacking, 0);
    EXPECT_TRUE(ranked.isPreviewWhole);
}

/// The tiles of level 1 that a panorama stage shows of panorama 101, looking north, with the
/// paths of their pictures.
std::map<scene::TileKey, std::string> tilesInViewOf101() {
    test::PanoramaStage stage({.withMasks = false});
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {},
                                  {.lookAtType = WayscapeLookAt::PanTilt, .pan = 0});
    stage.settle();
    std::map<scene::TileKey, std::string> inView;
    for (const auto& node : stage.terrain->getTraverser()->getVisibleNodes()) {
        if (node->getLevel() == 1) {
            std::string path = stage.tiles->makeLoadingOption(node->getKey()).uri.path;
            path.erase(std::min(path.find('?'), path.size()));
            inView.emplace(node->getKey(), path);
        }
    }
    return inView;
}

TEST(WayscapeScene,
     WhereTheServiceRefusesThePicturesInViewThePreviewHasTheRoomBeforeTilesOutOfView) {
    const std::map<scene::TileKey, std::string> inView = tilesInViewOf101();
    ASSERT_FALSE(inView.empty());
    test::PanoramaStage stage({.withMasks = false});
    for (const auto& [key, path] : inView) {
        ASSERT_FALSE(path.empty());
        stage.service.server().setFault(path, {.status = 404});
    }
    auto& memory = image::PictureMemory::process();
    auto others = std::optional(memory.hold(memory.budget() - memory.held()));
    stage.scenes->requestWayscape("101", stage.placeOf("101"), {},
                                  {.lookAtType = WayscapeLookAt::PanTilt, .pan = 0});
    stage.settle();
    ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
    const auto& previews = stage.preview->getContentTiles();
    ASSERT_EQ(previews.size(), 1U);
    const std::uint64_t previewLacks = previews.begin()->second->getShortfall().pictureBytes;
    ASSERT_GT(previewLacks, 0U);

    // What the user sees of the panorama is the preview alone, as the service refuses the
    // pictures of the tiles in view: where the room of the preview and a few tiles comes back,
    // the preview has it before the tiles that the view does not show.
    // A tile of 16 x 16 takes 1792 bytes among the pictures while it is decoded, and 512 after.
    others.reset();
    others = memory.hold(memory.budget() - memory.held() - previewLacks - 1792 - 4 * 512);
    for (int round = 0; round < 4; ++round) {
        stage.settle();
        stage.engine.runFor(std::chrono::seconds(3));
    }
    stage.settle();
    int drawnOutOfView = 0;
    for (const auto& [key, shape] : stage.tiles->getContentTiles()) {
        const bool isDrawn = shape->getHeld().pictureBytes > 0;
        EXPECT_FALSE(inView.contains(key) && isDrawn);
        drawnOutOfView += !inView.contains(key) && isDrawn ? 1 : 0;
    }
    for (const auto& [key, path] : inView) {
        EXPECT_GE(stage.countRequests(path), 1) << path;
    }
    EXPECT_GT(previews.begin()->second->getHeld().pictureBytes, 0U)
        << drawnOutOfView << " tiles out of view drawn";
    stage.service.server().clearFaults();
}

/// The path of the panorama service's `suffix`, as the server's faults take it.
std::string servicePath(test::PanoramaStage& stage, const std::string& suffix) {
    return stage.service.panoramaAddress().substr(stage.service.server().baseAddress().size()) +
           suffix;
}

/// Lets a minute and a half go by, a few seconds at a time, and the answers come in between.
void rideOut(test::PanoramaStage& stage) {
    stage.settle();
    for (int round = 0; round < 9; ++round) {
        stage.engine.runFor(std::chrono::seconds(10));
        stage.settle();
    }
}

TEST(WayscapeScene, AnswersThatFailForAWhileAreAskedForAgainAndTheHostHearsOfItOnce) {
    // The search, the info answer and the depth map, each failing as a server that has a bad
    // moment does, and then answering: the panorama is shown whole, with its depth map; the host
    // hears one failure with no data for the answers it waited for, and none for the depth map.
    const service::Fault unavailable{.status = 503, .times = 2};
    const service::Fault later{.status = 429, .headers = {{"retry-after", "5"}}, .times = 1};
    // A few cut or refused answers are sent again at once, and no one hears of them.
    const service::Fault cut{.cutAfter = 10, .times = 2};
    const service::Fault reset{.cutAfter = 0, .times = 2};
    const service::Fault refused{.refuse = true, .times = 1};
    const struct {
        const char* path;
        const char* id;
        service::Fault fault;
        std::size_t failures;
        Events events;
    } cases[] = {
        {"/info/", "101", unavailable, 2, {{0, 3}, {0, 0}, {2, 0}, {2, 4}}},
        {"/info/", "101", later, 1, {{0, 3}, {0, 0}, {2, 0}, {2, 4}}},
        {"/info/", "101", cut, 2, {{0, 0}, {2, 0}, {2, 4}}},
        {"/info/", "101", reset, 2, {{0, 0}, {2, 0}, {2, 4}}},
        {"/search/", "", unavailable, 2, {{0, 3}, {0, 0}, {2, 0}, {2, 4}}},
        {"/search/", "", refused, 1, {{0, 0}, {2, 0}, {2, 4}}},
        {"/images/2021/07/P101_W.png", "101", unavailable, 2, {{0, 0}, {2, 0}, {2, 4}}},
        {"/images/2021/07/P101_W.png", "101", cut, 2, {{0, 0}, {2, 0}, {2, 4}}},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, c.path), c.fault);
        stage.scenes->requestWayscape(c.id, near(stage, "101", 3), {}, {});
        rideOut(stage);
        const std::string label = std::string(c.path) + " " + std::to_string(c.failures);
        EXPECT_EQ(stage.events, c.events) << label;
        EXPECT_EQ(stage.terrain->getPanoramaId(), "101") << label;
        EXPECT_TRUE(stage.depthMaps->hasDepthmap("101")) << label;
        EXPECT_EQ(stage.countRequests(c.path), static_cast<int>(c.failures) + 1) << label;
    }
    {
        // A request by place whose search and then whose info answer fail for a while: the host
        // asked once, and hears of it once.
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/search/"), unavailable);
        stage.service.server().setFault(servicePath(stage, "/info/"), unavailable);
        stage.scenes->requestWayscape("", near(stage, "101", 3), {}, {});
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{0, 3}, {0, 0}, {2, 0}, {2, 4}}));
        EXPECT_EQ(stage.terrain->getPanoramaId(), "101");
        EXPECT_EQ(stage.countRequests("/info/"), 3);
    }
}

TEST(WayscapeScene, AnswersThatCannotBeReadAreAskedForAgainAFewTimesAndTheHostHearsOfThemOnce) {
    // A page of text in place of the search, the info answer or the depth map, as a portal sends:
    // twice and then the answer, the panorama is shown whole and the host hears of the bad answer
    // once; a page that stays is asked for four times in all, and ends as one that is not JSON.
    const service::Fault twice{.status = 200, .times = 2};
    const service::Fault always{.status = 200};
    const struct {
        const char* path;
        const char* id;
        service::Fault fault;
        int asked;
        Events events;
        bool shown;
        bool hasDepthMap;
    } cases[] = {
        {"/info/", "101", twice, 3, {{0, 1}, {0, 0}, {2, 0}, {2, 4}}, true, true},
        {"/search/", "", twice, 3, {{0, 1}, {0, 0}, {2, 0}, {2, 4}}, true, true},
        {"/images/2021/07/P101_W.png", "101", twice, 3, {{0, 0}, {2, 0}, {2, 4}}, true, true},
        {"/info/", "101", always, 4, {{0, 1}}, false, false},
        {"/images/2021/07/P101_W.png", "101", always, 4, {{0, 0}, {2, 0}, {2, 4}}, true, false},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, c.path), c.fault);
        const test::LogCapture log;
        stage.scenes->requestWayscape(c.id, near(stage, "101", 3), {}, {});
        rideOut(stage);
        const std::string label = std::string(c.path) + " " + std::to_string(c.asked);
        EXPECT_EQ(stage.events, c.events) << label;
        EXPECT_EQ(stage.terrain->getPanoramaId() == "101", c.shown) << label;
        EXPECT_EQ(stage.depthMaps->hasDepthmap("101"), c.hasDepthMap) << label;
        EXPECT_EQ(stage.countRequests(c.path), c.asked) << label;
        EXPECT_EQ(log.count("cannot be read: it is asked for again"),
                  static_cast<std::size_t>(std::min(c.asked - 1, 3)))
            << label;
    }
}

TEST(WayscapeScene, AShortAnswerThatSaysThereIsNoPanoramaIsReadAsSuch) {
    // The service says in under 30 bytes that it has no panorama there: the request goes on to
    // the search over the larger area, as with a longer answer, and is asked for once. Only an
    // empty answer is one that cannot be read.
    const struct {
        const char* info;
        const char* search;  // Null for the service's own.
        Events events;
        int infoAsked;
        int searchAsked;
    } cases[] = {
        {R"({"street_view":null})", R"({"street_view":{"cnt":0}})", {{0, 2}}, 1, 1},
        // The larger area finds 101 again, whose answer the memory cache then gives.
        {R"({"street_view":{}})", nullptr, {{0, 2}}, 1, 1},
        {"", nullptr, {{0, 3}}, 4, 0},
    };
    for (const auto& c : cases) {
        test::PanoramaStage stage;
        stage.service.server().route(servicePath(stage, "/info/"),
                                     [body = std::string(c.info)](const service::Request&) {
                                         return service::Response{.body = body};
                                     });
        if (c.search) {
            stage.service.server().route(servicePath(stage, "/search/"),
                                         [body = std::string(c.search)](const service::Request&) {
                                             return service::Response{.body = body};
                                         });
        }
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        rideOut(stage);
        EXPECT_EQ(stage.events, c.events) << c.info;
        EXPECT_EQ(stage.countRequests("/info/"), c.infoAsked) << c.info;
        EXPECT_EQ(stage.countRequests("/search/"), c.searchAsked) << c.info;
    }
}

TEST(WayscapeScene, AnAnswerThatFailsForGoodOrIsNoLongerWantedIsNotAskedForAgain) {
    // A 404 is told as before, once and not asked for again. An answer that keeps failing is
    // asked for no more once the host asks for another panorama, nor once the view goes; nor is
    // the depth map of a panorama once another is shown.
    {
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/info/"), {.status = 404});
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{0, 3}}));
        EXPECT_EQ(stage.countRequests("/info/"), 1);
    }
    {
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/info/101"), {.status = 503});
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        stage.engine.runFor(std::chrono::seconds(2));
        stage.settle();
        EXPECT_EQ(stage.events, (Events{{0, 3}}));
        EXPECT_EQ(stage.countRequests("/info/101"), 2);
        stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
        rideOut(stage);
        EXPECT_EQ(stage.terrain->getPanoramaId(), "102");
        EXPECT_EQ(stage.countRequests("/info/101"), 2);
        EXPECT_EQ(stage.events, (Events{{0, 3}, {0, 0}, {2, 0}, {2, 4}}));
    }
    for (const bool found : {false, true}) {
        // The depth map of the panorama shown is wanted while it is shown: a request for another
        // that fails for good leaves it asked for, and it comes once the server answers. Once the
        // other's move has begun, it is asked for no more.
        SCOPED_TRACE(found ? "the other found" : "the other not found");
        test::PanoramaStage stage;
        const std::string depthMap = "/images/2021/07/P101_W.png";
        stage.service.server().setFault(servicePath(stage, depthMap), {.status = 503});
        if (!found) {
            stage.service.server().setFault(servicePath(stage, "/info/102"), {.status = 404});
        }
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        stage.engine.runFor(std::chrono::seconds(2));
        stage.settle();
        ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
        const int asked = stage.countRequests(depthMap);
        EXPECT_GE(asked, 2);
        stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
        rideOut(stage);
        if (found) {
            EXPECT_EQ(stage.terrain->getPanoramaId(), "102");
            EXPECT_EQ(stage.countRequests(depthMap), asked);
            continue;
        }
        EXPECT_EQ(stage.events, (Events{{0, 0}, {2, 0}, {2, 4}, {0, 3}}));
        ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
        EXPECT_GT(stage.countRequests(depthMap), asked);
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_TRUE(stage.depthMaps->hasDepthmap("101"));
    }
    {
        // Nor does a request that is refused, here while the host's search is under way.
        test::PanoramaStage stage;
        const std::string depthMap = "/images/2021/07/P101_W.png";
        stage.service.server().setFault(servicePath(stage, depthMap), {.status = 503});
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        ASSERT_EQ(stage.terrain->getPanoramaId(), "101");
        stage.service.server().setFault(servicePath(stage, "/search/"), {.hold = true});
        const service::Panorama& first = *stage.service.panoramas().find("101");
        stage.scenes->searchWayscape(
            test::PanoramaStage::fromGrid(first.place.x / 2.5, first.place.y / 2.5), 50, 5);
        const test::LogCapture log;
        stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
        EXPECT_TRUE(log.contains("Previous wayscape info request exist."));
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_EQ(stage.terrain->getPanoramaId(), "101");
        EXPECT_TRUE(stage.depthMaps->hasDepthmap("101"));
    }
    {
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/info/"), {.status = 503});
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        stage.engine->removeRenderView(stage.view->getName());
        for (int round = 0; round < 9; ++round) {
            stage.engine.runFor(std::chrono::seconds(10));
        }
        EXPECT_EQ(stage.countRequests("/info/"), 1);
    }
}

TEST(WayscapeScene, TheHostsSearchAndItsRequestForAPanoramaAreEachAnsweredOnce) {
    // The panoramas around 101, as the host searches for them.
    const auto searchNear101 = [](test::PanoramaStage& stage) {
        const service::Panorama& first = *stage.service.panoramas().find("101");
        stage.scenes->searchWayscape(
            test::PanoramaStage::fromGrid(first.place.x / 2.5, first.place.y / 2.5), 50, 5);
    };
    {
        // The search of a request by place fails for a while, and the host hears of it; then it
        // searches, and asks for a panorama while its search is under way, which is refused: its
        // search has its answer to come.
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/search/"), {.status = 503});
        stage.scenes->requestWayscape("", near(stage, "101", 3), {}, {});
        stage.settle();
        ASSERT_EQ(stage.events, (Events{{0, 3}}));
        searchNear101(stage);
        const test::LogCapture log;
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        EXPECT_TRUE(log.contains("Previous wayscape info request exist."));
        stage.settle();
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{0, 3}, {1, 3}, {1, 0}}));
        stage.events.clear();
        stage.scenes->requestWayscape("101", stage.placeOf("101"), {}, {});
        stage.settle();
        EXPECT_EQ(stage.events, (Events{{0, 0}, {2, 0}, {2, 4}}));
    }
    {
        // The host's search takes the place of a request's search that it has not heard of: the
        // request can have no answer, and the host hears that it failed.
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/search/"), {.hold = true});
        stage.scenes->requestWayscape("", near(stage, "101", 3), {}, {});
        ASSERT_TRUE(stage.engine.runUntil([&] { return stage.countRequests("/search/") == 1; }));
        searchNear101(stage);
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{0, 3}, {1, 0}}));
    }
    {
        // A request whose answer is empty searches the larger area once the host's search under
        // way has its answer, and then shows what it finds.
        test::PanoramaStage stage;
        stage.service.server().setFault(servicePath(stage, "/search/"), {.hold = true});
        const test::LogCapture log;
        stage.scenes->requestWayscape("a/b?c", stage.placeOf("102"), {}, {});
        searchNear101(stage);
        ASSERT_TRUE(stage.engine.runUntil([&] { return log.contains("empty doc"); }));
        int frames = 0;
        ASSERT_TRUE(stage.engine.runUntil([&] { return ++frames == 20; }));
        EXPECT_EQ(stage.countRequests("RAD=50&PAGE_SIZE=5"), 1);
        EXPECT_EQ(stage.countRequests("RAD=400"), 0);
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{1, 0}, {0, 0}, {2, 0}, {2, 4}}));
        EXPECT_EQ(stage.terrain->getPanoramaId(), "102");
        EXPECT_EQ(stage.countRequests("RAD=400"), 1);
    }
}

TEST(WayscapeScene, ARequestRefusedForOneUnderWayLeavesItASingleSearchOverTheLargerArea) {
    // Every answer for a panorama is empty, so the one that the larger area finds is too: the
    // request then ends with no result, whatever the host asked meanwhile and was refused.
    const std::function<void(test::PanoramaStage&)> refusedCalls[] = {
        [](test::PanoramaStage& stage) {
            stage.scenes->requestWayscape("102", stage.placeOf("102"), {}, {});
        },
        [](test::PanoramaStage& stage) {
            stage.scenes->requestNextWayscape("102", stage.placeOf("102"));
        },
    };
    for (const auto& refusedCall : refusedCalls) {
        test::PanoramaStage stage;
        stage.service.server().route(servicePath(stage, "/info/"), [](const service::Request&) {
            return service::Response{.body = R"({"street_view":{"cnt":0}, "padding": 0})"};
        });
        stage.service.server().setFault(servicePath(stage, "/search/"), {.hold = true});
        stage.scenes->requestWayscape("101", near(stage, "101", 3), {}, {});
        ASSERT_TRUE(stage.engine.runUntil([&] { return stage.countRequests("RAD=400") == 1; }));
        const test::LogCapture log;
        refusedCall(stage);
        EXPECT_TRUE(log.contains("Previous wayscape info request exist."));
        stage.service.server().clearFaults();
        rideOut(stage);
        EXPECT_EQ(stage.events, (Events{{0, 2}}));
        EXPECT_EQ(stage.countRequests("RAD=400"), 1);
    }
}

TEST(WayscapeScene, RemovingTheViewWithLoadsInFlightIsClean) {
    auto stage = std::make_unique<test::PanoramaStage>();
    stage->scenes->requestWayscape("101", stage->placeOf("101"), {}, {});
    ASSERT_TRUE(stage->engine.runUntil([&] { return !stage->events.empty(); }));
    stage->service.server().setFault("/", {.hold = true});
    stage->engine.frame();
    stage->engine->removeRenderView(stage->view->getName());
    stage->service.server().clearFaults();
    stage->engine.runFor(std::chrono::milliseconds(200));
    stage.reset();
}

}  // namespace
}  // namespace orvex::app::api
