// The one file of this program that replaces operator new, so that an allocation can fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/IAppEngine.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/WayscapeGuis.h"
#include "app/api/map/MapViewInfoManager.h"
#include "app/event/IAppEventManager.h"
#include "app/input/touch/GestureType.h"
#include "base/command/Command.h"
#include "base/event/Event.h"
#include "content/AsyncContentManager.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/PanoramaViewInfoManager.h"
#include "panorama/app/api/WayscapeMarkerManager.h"
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"
#include "panorama/app/api/WayscapeRoadNameGuiManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/api/WayscapeSystemGuiManager.h"
#include "panorama/app/api/WayscapeTransitionGuiManager.h"
#include "panorama/app/event/WayscapeEvent.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/scene/shape/WayscapeArrowShape.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "physics/pick/IPicker.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/config/TownView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {
namespace {

using namespace std::chrono_literals;
using api::WayscapeLookAt;
using api::WayscapeMarkerManager;
using api::WayscapeRoadNameGuiManager;
using api::WayscapeSceneManager;

constexpr double kPi = std::numbers::pi;
/// The frames of a moving clock, each with what then loads, within which what memory was short
/// for is whole again.
constexpr int kFramesToWhole = 60;
constexpr long kSweepStride = 8;

/// The error lines, to be told where a check fails.
std::string errorLinesOf(const test::LogCapture& log) {
    std::string text;
    for (const std::string& line : log.lines()) {
        if (line.starts_with("[E]")) {
            text += line + "\n";
        }
    }
    return text;
}

std::size_t errorsIn(const test::LogCapture& log) {
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::ranges::count_if(
        lines, [](const std::string& line) { return line.starts_with("[E]"); }));
}

/// A panorama view of the town's service, and moves between two of its spots.
class WayscapeShortMemory : public testing::Test {
protected:
    WayscapeShortMemory() {
        api::ViewCreateData data;
        data.name = "wayscape";
        data.viewport = {0, 0, 160, 120};
        view = api::PanoramaViewInfoManager::CreatePanoramaView(town.engine.get(), data);
    }

    math::Vector3d placeOf(const std::string& id) const {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x, panorama.place.y});
        return {place.to3857(), 0};
    }

    /// Puts in `heard` each outcome of a request for a panorama that the host hears, while the
    /// subscription is kept.
    base::event::Subscription hearRequests(std::vector<std::int32_t>& heard) const {
        return event::FindEventDispatcher(*town.engine.get(), *view,
                                          event::AppEventCategory::Panorama)
            ->subscribe(
                event::PanoramaEventType::RequestResult,
                [&heard](const base::event::Event& event) { heard.push_back(event.detail); });
    }

    std::shared_ptr<WayscapeSceneManager> scenes() const {
        return WayscapeSceneManager::Get(town.engine.get(), view.get());
    }

    const std::string& shownId() const {
        return dynamic_cast<const scene::terrain::PanoramaSphereTerrain&>(
                   *view->getSceneManager()->getTerrain())
            .getPanoramaId();
    }

    /// What the layers of the arrows, the road names and the markers hold, which once a move has
    /// settled are the current panorama's alone.
    std::vector<std::size_t> overlays() const {
        return {
            api::WayscapeTransitionGuiManager::Get(town.engine.get(), view.get())
                ->getShapeLayer()
                ->getContentTiles()
                .size(),
            api::WayscapeRoadNameGuiManager::Get(town.engine.get(), view.get())
                ->getLayer()
                ->getContentTiles()
                .size(),
            api::WayscapeMarkerManager::Get(town.engine.get(), view.get())
                ->getLayer()
                ->getContentTiles()
                .size(),
        };
    }

    /// The arrows, road names and markers of the panorama shown: each by what it leads to or its
    /// name, with whether it is shown, and what their layers hold, which once a move has settled
    /// is what they list.
    struct Overlays {
        std::vector<std::string> arrows;
        std::vector<std::pair<std::string, bool>> roadNames;
        std::vector<std::pair<std::string, bool>> markers;
        std::vector<std::size_t> held;
        bool operator==(const Overlays&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Overlays& overlays) {
            out << "arrows to";
            for (const std::string& id : overlays.arrows) {
                out << " " << id;
            }
            for (const auto* kind : {&overlays.roadNames, &overlays.markers}) {
                out << ";";
                for (const auto& [name, shown] : *kind) {
                    out << " " << name << (shown ? "" : " (hidden)");
                }
            }
            out << "; layers hold";
            for (const std::size_t held : overlays.held) {
                out << " " << held;
            }
            return out;
        }
    };

    Overlays overlaysShown() const {
        Overlays shown;
        const auto transitions =
            api::WayscapeTransitionGuiManager::Get(town.engine.get(), view.get());
        for (const auto& [index, arrow] : transitions->getArrows()) {
            shown.arrows.push_back(arrow.second->getSpotPanoId());
        }
        for (const auto& roadName :
             WayscapeRoadNameGuiManager::Get(town.engine.get(), view.get())->getRoadNames()) {
            shown.roadNames.emplace_back(roadName->getName(), roadName->isShow());
        }
        const auto markers = WayscapeMarkerManager::Get(town.engine.get(), view.get());
        for (const auto& [place, gui] : markers->getPositionedMarkers()) {
            shown.markers.emplace_back(gui->getName(), gui->isShow());
        }
        for (const auto& [panoId, guis] : markers->getDirectionMarkers()) {
            for (const auto& gui : guis) {
                shown.markers.emplace_back(gui->getName(), gui->isShow());
            }
        }
        std::ranges::sort(shown.markers);
        shown.held = overlays();
        return shown;
    }

    void request(const std::string& id) {
        // A marker of the host's, drawn in view.
        scenes()->requestWayscape(
            id, placeOf(id),
            {{.markerType = api::PanoramaMarkerData::PanTilt, .pan = kPi / 3, .tilt = -0.1}},
            {.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi / 3), .tilt = 0.2f});
    }

    /// Runs frames until nothing loads, and returns the picture. While `failing` holds a number
    /// N and no allocation has failed yet, the N-th allocation of each frame fails, and the
    /// `burst` - 1 after it in that frame.
    test::Picture settle(std::optional<long> failing = std::nullopt, bool* failed = nullptr,
                         long burst = 1) {
        const auto& contents =
            dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager());
        int quiet = 0;
        EXPECT_TRUE(test::waitUntil([&] {
            const auto time = contents.isIdle() ? test::kFrameTime : 0ms;
            if (failing && !*failed) {
                const test::FailingAllocation failure(*failing, burst);
                EXPECT_NO_THROW(town.engine.frame(time)) << *failing;
                *failed = test::FailingAllocation::hasFailed();
            } else {
                EXPECT_NO_THROW(town.engine.frame(time));
            }
            quiet = contents.isIdle() ? quiet + 1 : 0;
            return quiet >= 3;
        }));
        return town.engine.picture();
    }

    /// What the sphere's layers hold: shapes that wear their picture, opaque, and those that do
    /// not; and whether the depth map of `id` is kept. This view's configuration makes no masks.
    struct Sphere {
        std::size_t tiles = 0;
        std::size_t previews = 0;
        std::size_t lacking = 0;
        bool depth = false;
        bool operator==(const Sphere&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Sphere& held) {
            return out << held.tiles << " tiles, " << held.previews << " previews whole, "
                       << held.lacking << " lacking, depth map " << held.depth;
        }
    };

    Sphere sphere(const std::string& id) const {
        Sphere held;
        const auto count = [&](const char* layerId, std::size_t& whole) {
            const auto& layer = view->getSceneManager()->getLayer(layerId);
            if (!layer) {
                return;
            }
            for (const auto& [key, shape] : layer->getContentTiles()) {
                const auto& material =
                    *shape->getMeshes().at(0)->getRenderables().at(0)->getMaterial();
                const bool drawn =
                    material.getParameter(graphics::material::MaterialType::DiffuseColor).w ==
                        1.0f &&
                    shape->getShortfall().isWhole();
                ++(drawn ? whole : held.lacking);
            }
        };
        count("tile", held.tiles);
        count("preview", held.previews);
        held.depth = api::DepthMapManager::Get(town.engine.get(), view.get())->hasDepthmap(id);
        return held;
    }

    test::TownView town{{.width = 160, .height = 120, .panoramaTileSide = 64}};
    std::shared_ptr<view::IRenderView> view;
};

TEST_F(WayscapeShortMemory, AMoveWhoseFramesRunShortOfMemorySettlesAsOneThatDidNot) {
    // Between two neighbouring spots, whose documents, pictures, depth maps, arrows, road names and
    // markers are all made anew at each move. In the N-th move the N-th allocation of its first
    // frame that makes so many fails; the sweep ends with a move in which none did.
    const std::string spots[] = {"101", "102"};
    std::map<std::string, test::Picture> expected;
    std::map<std::string, std::vector<std::size_t>> expectedOverlays;
    for (const std::string& id : {spots[1], spots[0]}) {
        request(id);
        expected.emplace(id, settle());
        expectedOverlays.emplace(id, overlays());
        ASSERT_EQ(shownId(), id);
    }
    test::LogCapture log;
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string id = shownId() == spots[0] ? spots[1] : spots[0];
        log.clear();
        request(id);
        failed = false;
        const bool same = settle(allowed, &failed).countDifferences(expected.at(id)) == 0;
        // What failed is told in one line, or it was nothing that shows.
        const std::string errors = errorLinesOf(log);
        EXPECT_LE(errorsIn(log), 1u) << allowed << "\n" << errors;
        EXPECT_TRUE(same || errorsIn(log) == 1) << allowed << "\n" << errors;

        // With memory back, the panorama is asked for again if it was not shown, and is visited
        // again if a part of it was left out; it then looks as if memory had never run short.
        if (shownId() != id) {
            request(id);
        } else if (!same) {
            request(id == spots[0] ? spots[1] : spots[0]);
            settle();
            request(id);
        }
        EXPECT_EQ(settle().countDifferences(expected.at(id)), 0) << allowed << "\n" << errors;
        ASSERT_EQ(shownId(), id) << allowed;
        // Nothing made while memory was short stays behind in a layer, unlisted; what was left
        // out and is not in view may still be missing.
        const std::vector<std::size_t> held = overlays();
        for (std::size_t layer = 0; layer < held.size(); ++layer) {
            EXPECT_LE(held[layer], expectedOverlays.at(id)[layer])
                << allowed << " " << layer << "\n"
                << errors;
        }
    }
}

TEST_F(WayscapeShortMemory, ASphereThatMemoryRanShortForIsWholeOnceItIsBackWithTheCameraStill) {
    // In a move, every allocation of its first frame that makes N of them fails from the N-th
    // on, for every 8th N (the largest frame of a move makes about 1,300). The panorama shown
    // then, memory back, has its whole sphere within a few frames while the camera rests,
    // as a move that never ran short has: each tile and the preview with its picture, and the
    // depth map, with no move away and back; and what is drawn over it, the arrows, road names
    // and markers, so that the picture is the same.
    const std::string spots[] = {"101", "102"};
    std::map<std::string, Sphere> expected;
    std::map<std::string, Overlays> expectedOverlays;
    std::map<std::string, test::Picture> pictures;
    for (const std::string& id : {spots[1], spots[0]}) {
        request(id);
        pictures.emplace(id, settle());
        expected.emplace(id, sphere(id));
        expectedOverlays.emplace(id, overlaysShown());
        ASSERT_GT(expected.at(id).tiles, 0u);
        ASSERT_TRUE(expected.at(id).depth);
    }
    bool failed = true;
    for (long allowed = 0; failed; allowed += kSweepStride) {
        const std::string id = shownId() == spots[0] ? spots[1] : spots[0];
        request(id);
        failed = false;
        settle(allowed, &failed, 1L << 20);
        if (shownId() != id) {
            request(id);
        }
        settle();
        // What memory was short for waits a moment before it is asked for again.
        for (int frame = 0; frame < kFramesToWhole && (sphere(id) != expected.at(id) ||
                                                       overlaysShown() != expectedOverlays.at(id));
             ++frame) {
            town.engine.frame(test::kFrameTime);
            settle();
        }
        ASSERT_EQ(shownId(), id) << allowed;
        EXPECT_EQ(sphere(id), expected.at(id)) << allowed;
        EXPECT_EQ(overlaysShown(), expectedOverlays.at(id)) << allowed;
        EXPECT_EQ(settle().countDifferences(pictures.at(id)), 0) << allowed;
    }
}

TEST_F(WayscapeShortMemory, ArrowsRoadNamesAndMarkersThatMemoryRanShortForComeOnceItIsBack) {
    // Every allocation from the N-th on fails while the update that makes the arrows, road names
    // and markers of a panorama, or the one that shows them, is told to their managers: a
    // listener ahead of them begins the failures and one behind them ends them. Memory back, the
    // camera still and no move away and back, each is there within a few frames, once, shown
    // as in a move that never ran short, and the picture is the same.
    using Update = event::PanoramaUpdateActionType;
    const auto dispatcher =
        event::FindEventDispatcher(*town.engine.get(), *view, event::AppEventCategory::Panorama);
    std::optional<test::FailingAllocation> failing;
    std::optional<Update> failingAt;
    long allowed = 0;
    const auto begin = dispatcher->subscribe(
        event::PanoramaEventType::Updated, [&](const base::event::Event& event) {
            if (failingAt && event.detail == static_cast<std::int32_t>(*failingAt)) {
                failing.emplace(allowed, std::numeric_limits<long>::max());
            }
        });
    for (const auto& manager : std::vector<std::shared_ptr<api::IApiManager>>{
             api::WayscapeTransitionGuiManager::Get(town.engine.get(), view.get()),
             WayscapeRoadNameGuiManager::Get(town.engine.get(), view.get()),
             WayscapeMarkerManager::Get(town.engine.get(), view.get())}) {
        manager->disable();
        manager->enable();
    }
    bool failed = false;
    const auto end =
        dispatcher->subscribe(event::PanoramaEventType::Updated, [&](const base::event::Event&) {
            if (failing) {
                failed = test::FailingAllocation::hasFailed();
                failing.reset();
            }
        });

    const std::string spots[] = {"101", "102"};
    std::map<std::string, Overlays> expected;
    std::map<std::string, test::Picture> pictures;
    for (const std::string& id : {spots[1], spots[0]}) {
        request(id);
        pictures.emplace(id, settle());
        expected.emplace(id, overlaysShown());
        ASSERT_FALSE(expected.at(id).arrows.empty());
        ASSERT_FALSE(expected.at(id).roadNames.empty());
        ASSERT_FALSE(expected.at(id).markers.empty());
    }
    test::LogCapture log;
    for (const Update code : {Update::MainShown, Update::Finished}) {
        failingAt = code;
        // The spots make their overlays with different counts: the sweep ends once a move at
        // each has made them without a failure.
        int points = 0;
        allowed = 0;
        for (int whole = 0; whole < 2; ++allowed, ++points) {
            const std::string id = shownId() == spots[0] ? spots[1] : spots[0];
            log.clear();
            failed = false;
            request(id);
            settle();
            ASSERT_FALSE(failing) << "the telling ended past the listener behind the managers";
            ASSERT_EQ(shownId(), id);
            for (int frame = 0; frame < kFramesToWhole && overlaysShown() != expected.at(id);
                 ++frame) {
                town.engine.frame(test::kFrameTime);
            }
            EXPECT_EQ(overlaysShown(), expected.at(id))
                << static_cast<int>(code) << " " << allowed << "\n"
                << errorLinesOf(log);
            EXPECT_EQ(settle().countDifferences(pictures.at(id)), 0)
                << static_cast<int>(code) << " " << allowed;
            whole = failed ? 0 : whole + 1;
        }
        // Making them makes a few hundred allocations, showing them a handful.
        EXPECT_GT(points, code == Update::MainShown ? 100 : 1) << static_cast<int>(code);
        failingAt.reset();
    }
}

TEST_F(WayscapeShortMemory, AMoveWhoseTellingRanShortIsToldOnceMemoryIsBack) {
    // A listener after the view's own managers, as the host's is, runs short as it hears that a
    // panorama is shown, or that the move to it has finished. Each telling comes again at a
    // later frame, whole, and it hears each once, in their order; the frame goes on.
    using Update = event::PanoramaUpdateActionType;
    std::vector<std::int32_t> heard;
    std::optional<Update> shortAt;
    const auto listener =
        event::FindEventDispatcher(*town.engine.get(), *view, event::AppEventCategory::Panorama)
            ->subscribe(event::PanoramaEventType::Updated, [&](const base::event::Event& event) {
                if (shortAt && event.detail == static_cast<std::int32_t>(*shortAt)) {
                    shortAt.reset();
                    throw std::bad_alloc();
                }
                heard.push_back(event.detail);
            });
    request("102");
    settle();
    const std::vector<std::int32_t> honest = std::exchange(heard, {});
    ASSERT_EQ(honest, (std::vector<std::int32_t>{static_cast<std::int32_t>(Update::MainShown),
                                                 static_cast<std::int32_t>(Update::Finished)}));
    const std::string spots[] = {"101", "102"};
    int move = 0;
    for (const Update code : {Update::MainShown, Update::Finished}) {
        const std::string& id = spots[move++ % 2];
        heard.clear();
        shortAt = code;
        test::LogCapture log;
        request(id);
        settle();
        EXPECT_FALSE(shortAt) << static_cast<int>(code);
        EXPECT_FALSE(log.contains("a frame was given up")) << static_cast<int>(code);
        EXPECT_EQ(heard, honest) << static_cast<int>(code);
        EXPECT_EQ(shownId(), id);
        EXPECT_EQ(overlaysShown().arrows.size(), scenes()->getResultData()->getSpots().size());
    }
}

TEST_F(WayscapeShortMemory, APressThatMemoryWasTooShortToShowIsShownWhileTheFingerStays) {
    // Every allocation from the N-th on fails while a press on an arrow is told to the arrows'
    // manager, as it reads the pressed icon; memory back, the finger still on the arrow, the
    // arrow looks pressed within a few frames, and letting go elsewhere leaves it plain.
    request("102");
    settle();
    const auto transitions = api::WayscapeTransitionGuiManager::Get(town.engine.get(), view.get());
    const auto& layer = transitions->getShapeLayer();
    std::optional<test::FailingAllocation> failing;
    long allowed = 0;
    bool failed = true;
    const auto press = static_cast<std::int32_t>(input::touch::GestureType::Press);
    const auto begin = layer->subscribe(
        physics::pick::PickEventType::Pick,
        [&](const base::event::Event& event, const std::shared_ptr<base::object::IObject>&) {
            if (event.detail == press) {
                failing.emplace(allowed, std::numeric_limits<long>::max());
            }
        });
    transitions->disable();  // so that it hears the press after the listener above
    transitions->enable();
    const auto end = layer->subscribe(
        physics::pick::PickEventType::Pick,
        [&](const base::event::Event&, const std::shared_ptr<base::object::IObject>&) {
            if (failing) {
                failed = test::FailingAllocation::hasFailed();
                failing.reset();
            }
        });
    ASSERT_FALSE(transitions->getArrows().empty());
    const auto& arrow = *transitions->getArrows().begin()->second.second;
    // The middle of its quad, which lies 9 to 19 units out at half the screen scale, 32 down.
    const double s = 0.5;
    const double angle =
        std::ceil(scenes()->getResultData()->getSpots().at(0)->getAngle()) * kPi / 180;
    const math::Vector3d middle =
        arrow.getAbsolutePosition() +
        math::Vector3d(14 * s * std::sin(angle), 14 * s * std::cos(angle), -32);
    const math::Vector3d ndc = view->getSceneManager()->getCamera()->project(middle);
    const test::TestEngine::Point at(float((ndc.x + 1) / 2 * 160), float((1 - ndc.y) / 2 * 120));
    int points = 0;
    for (; failed; ++allowed, ++points) {
        failed = false;
        town.engine.touchDown(0, at);
        town.engine.frame();
        ASSERT_FALSE(failing);
        for (int frame = 0; frame < kFramesToWhole && !arrow.isPressed(); ++frame) {
            town.engine.frame(test::kFrameTime);
        }
        EXPECT_TRUE(arrow.isPressed()) << allowed;
        town.engine.touchMove({{0, test::TestEngine::Point(2, 2)}});
        town.engine.frame();
        town.engine.touchUp(0, test::TestEngine::Point(2, 2));
        town.engine.runFor(500ms);
        EXPECT_FALSE(arrow.isPressed()) << allowed;
        ASSERT_EQ(shownId(), "102");
    }
    EXPECT_GT(points, 1);
}

TEST_F(WayscapeShortMemory, ALogoThatMemoryWasTooShortToShowIsShownAtALaterFrame) {
    // As the view's configuration asks for it, with every allocation from the N-th on failing.
    const auto system = api::WayscapeSystemGuiManager::Get(town.engine.get(), view.get());
    auto& logo = *system->getLogoGui();
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        logo.hide();
        {
            const test::FailingAllocation failing(allowed, std::numeric_limits<long>::max());
            system->showLogo();
            failed = failing.hasFailed();
        }
        for (int frame = 0; frame < kFramesToWhole && !logo.isShow(); ++frame) {
            town.engine.frame(test::kFrameTime);
        }
        EXPECT_TRUE(logo.isShow()) << allowed;
        EXPECT_EQ(logo.getLayer()->getContentTiles().size(), 1u) << allowed;
    }
}

TEST_F(WayscapeShortMemory, AnAnswerThatMemoryRanShortForAsItWasShownIsShownWithoutAskingAgain) {
    // The answer is kept, read, until memory is back for the move to its panorama: the service is
    // asked for it no more than where memory never ran short, however short memory ran as it was
    // told or shown.
    // As many times as a run where memory never runs short asks for it, after the first.
    for (const char* id : {"101", "102"}) {
        request(id);
        settle();
    }
    const int before = town.countRequests("info/101");
    request("101");
    settle();
    const int honest = town.countRequests("info/101") - before;
    request("102");
    settle();
    test::LogCapture log;
    bool failed = true;
    int shortAsShown = 0;
    for (long allowed = 0; failed; ++allowed) {
        SCOPED_TRACE(allowed);
        if (shownId() != "102") {
            request("102");
            settle();
        }
        log.clear();
        const int asked = town.countRequests("info/101");
        request("101");
        failed = false;
        settle(allowed, &failed);
        // A read that memory runs short for is asked for again; a move is not.
        const bool shortAsMoved = log.contains("goes on at a later frame");
        for (int frame = 0; frame < kFramesToWhole && shownId() != "101"; ++frame) {
            town.engine.frame(test::kFrameTime);
        }
        settle();
        ASSERT_EQ(shownId(), "101");
        if (shortAsMoved) {
            EXPECT_EQ(town.countRequests("info/101"), asked + honest) << errorLinesOf(log);
            ++shortAsShown;
        }
    }
    EXPECT_GT(shortAsShown, 0);
}

TEST_F(WayscapeShortMemory, AnArrowARoadNameOrAMarkerThatMemoryRunsOutForIsMissingAlone) {
    request("102");
    settle();
    const auto roadNames = WayscapeRoadNameGuiManager::Get(town.engine.get(), view.get());
    const auto markers = WayscapeMarkerManager::Get(town.engine.get(), view.get());
    const auto transitions = api::WayscapeTransitionGuiManager::Get(town.engine.get(), view.get());
    const auto shown = static_cast<std::int32_t>(event::PanoramaUpdateActionType::MainShown);
    const std::size_t spots = scenes()->getResultData()->getSpots().size();
    ASSERT_GE(spots, 2u);
    const struct {
        const char* kind;
        std::function<void()> prepare;
        std::function<void()> make;
        std::function<std::size_t()> listed;
        std::size_t all;
    } cases[] = {
        {"road names", [] {}, [&] { roadNames->onPanoramaUpdate(shown); },
         [&] { return roadNames->getRoadNames().size(); }, spots},
        // The update as the scene manager tells it, to the arrows and every other listener.
        {"arrows", [] {},
         [&] {
             const event::WayscapeEvent update(scenes().get(), event::PanoramaEventType::Updated,
                                               shown);
             event::FindEventDispatcher(*town.engine.get(), *view,
                                        event::AppEventCategory::Panorama)
                 ->dispatch(update);
         },
         [&] { return transitions->getShapeLayer()->getContentTiles().size(); }, spots},
        {"markers",
         [&] {
             // As the host's request asks, before the panorama comes.
             markers->addMarkerData(
                 {{.markerType = api::PanoramaMarkerData::PanTilt, .pan = 1},
                  {.markerType = api::PanoramaMarkerData::Position, .position = placeOf("102")}});
         },
         [&] { markers->onPanoramaUpdate(shown); },
         [&] {
             std::size_t count = markers->getPositionedMarkers().size();
             for (const auto& [panoId, guis] : markers->getDirectionMarkers()) {
                 count += guis.size();
             }
             return count;
         },
         2},
    };
    test::LogCapture log;
    for (const auto& [kind, prepare, make, listed, all] : cases) {
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            prepare();
            log.clear();
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(make()) << kind << " " << allowed;
                failed = failing.hasFailed();
            }
            // Each is made whole and listed, so that the next panorama takes it away, or is
            // missing with one line; a failure before the first leaves them all out.
            const std::size_t made = listed();
            const std::size_t errors = errorsIn(log);
            EXPECT_LE(errors, 1u) << kind << " " << allowed;
            EXPECT_TRUE(made == all || errors == 1) << kind << " " << allowed;
            EXPECT_TRUE(made >= all - 1 || log.contains("are missing")) << kind << " " << allowed;
        }
    }
}

// A change of the panorama's configuration whose call runs short of memory from any point on,
// memory coming back only after it: the view is built again by itself on a later frame, or by the
// same call, the host hears once that it changed, and its managers show the panorama asked for.
TEST_F(WayscapeShortMemory,
       AConfigurationThatMemoryRunsShortForAsItIsPutInPlaceIsBuiltOnceMemoryIsBack) {
    std::vector<view::RenderViewEventType> outcomes;
    const auto listener =
        std::make_shared<base::event::EventDelegate>([&outcomes](const base::event::Event& event) {
            outcomes.push_back(static_cast<view::RenderViewEventType>(event.type));
        });
    for (const auto type :
         {view::RenderViewEventType::ViewInfoChanged, view::RenderViewEventType::ViewInfoFailed}) {
        view->addEventListener(base::event::ToEventType(type), listener);
    }
    request("102");
    settle();
    ASSERT_EQ(shownId(), "102");

    int failures = 0;
    int built = 0;
    for (long allowed = 0;; allowed = allowed < 256 ? allowed + 1 : allowed + allowed / 16) {
        SCOPED_TRACE(allowed);
        outcomes.clear();
        std::optional<test::FailingAllocation> failing;
        bool failed = false;
        town.engine->invoke(base::command::MakeCommand(
            [&] { failing.emplace(allowed, std::numeric_limits<long>::max()); }));
        api::PanoramaViewInfoManager::Get(town.engine.get(), view.get())->changeViewInfo({});
        town.engine->invoke(base::command::MakeCommand([&] {
            failed = test::FailingAllocation::hasFailed();
            failing.reset();
        }));
        town.engine.frame();
        // Built again after its first wait.
        town.engine.runFor(2s);
        settle();
        if (std::ranges::count(outcomes, view::RenderViewEventType::ViewInfoChanged) == 1) {
            built += failed ? 1 : 0;
        } else {
            // Nothing was changed yet: the same call changes it.
            EXPECT_TRUE(failed);
            api::PanoramaViewInfoManager::Get(town.engine.get(), view.get())->changeViewInfo({});
            settle();
        }
        EXPECT_EQ(std::ranges::count(outcomes, view::RenderViewEventType::ViewInfoChanged), 1);
        const std::string id = allowed % 2 == 0 ? "101" : "102";
        request(id);
        settle();
        EXPECT_EQ(shownId(), id);
        if (!failed || ::testing::Test::HasFailure()) {
            break;
        }
        ++failures;
    }
    EXPECT_GT(failures, 100);
    // Of which the view built again by itself.
    EXPECT_GT(built, 5);
}

// The host's request for a panorama runs short of memory as the engine takes it, from its N-th
// allocation on, once or until it ends: nothing leaves the call, and with memory back the request
// is made at a later frame, the panorama shown with its markers, and the host hears of it once.
TEST_F(WayscapeShortMemory, ARequestThatMemoryRanShortForAsTheEngineTookItIsMadeOnceMemoryIsBack) {
    using Action = event::PanoramaRequestEventActionType;
    std::vector<std::int32_t> heard;
    const auto listener = hearRequests(heard);
    request("101");
    settle();
    const Overlays honest = overlaysShown();
    for (const long burst : {1L, std::numeric_limits<long>::max()}) {
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << "allocation " << allowed << ", burst " << burst);
            request("102");
            settle();
            ASSERT_EQ(shownId(), "102");
            heard.clear();
            // The arguments are the command's, made before it runs.
            const auto manager = scenes();
            std::string id = "101";
            std::vector<api::PanoramaMarkerData> markers{
                {.markerType = api::PanoramaMarkerData::PanTilt, .pan = kPi / 3, .tilt = -0.1}};
            const math::Vector3d place = placeOf(id);
            bool failed = false;
            bool thrown = false;
            {
                const test::FailingAllocation failing(allowed, burst);
                try {
                    manager->requestWayscape(std::move(id), place, std::move(markers),
                                             {.lookAtType = WayscapeLookAt::PanTilt,
                                              .pan = float(kPi / 3),
                                              .tilt = 0.2f});
                } catch (...) {
                    thrown = true;
                }
                failed = test::FailingAllocation::hasFailed();
            }
            EXPECT_FALSE(thrown);
            settle();
            EXPECT_EQ(shownId(), "101");
            EXPECT_EQ(heard, std::vector{static_cast<std::int32_t>(Action::Succeeded)});
            EXPECT_EQ(overlaysShown(), honest);
            if (!failed) {
                break;
            }
            ++failures;
        }
        EXPECT_GT(failures, 3) << burst;
    }
}

// The host asks for the panorama nearest a place, and the engine runs short of memory from the N-th
// allocation after it on, once or until the frame ends, as the answers are taken: the search's,
// which finds a panorama to load or, where none is within the first range, sends the request to
// the search over the larger area, and then the panorama's. Nothing leaves a frame; with memory
// back the panorama is shown as in a run where memory never ran short, and the host hears one
// outcome, after at most one failure; so it is where memory ran short as the panorama's answer was
// shown, once the host had heard of it or before.
TEST_F(WayscapeShortMemory, AStepOfARequestThatMemoryRanShortForIsTakenOnceMemoryIsBack) {
    using Action = event::PanoramaRequestEventActionType;
    std::vector<std::int32_t> heard;
    const auto listener = hearRequests(heard);
    // `metres` east of the panorama `id`, or west where negative, on the ground.
    const auto beside = [&](const std::string& id, double metres) {
        const service::Panorama& panorama = *town.service().panoramas().find(id);
        math::coords::GeoCoords2 place;
        place.from5181({panorama.place.x + metres, panorama.place.y});
        return math::Vector3d(place.to3857(), 0);
    };
    const auto requestNear = [&](const math::Vector3d& place) {
        scenes()->requestWayscape(
            "0", place,
            {{.markerType = api::PanoramaMarkerData::PanTilt, .pan = kPi / 3, .tilt = -0.1}},
            {.lookAtType = WayscapeLookAt::PanTilt, .pan = float(kPi / 3), .tilt = 0.2f});
    };
    const auto& contents =
        dynamic_cast<const content::AsyncContentManager&>(*view->getContentManager());
    // Each shown as a move to it shows it, with the look-at.
    std::map<std::string, test::Picture> pictures;
    std::map<std::string, Overlays> honest;
    for (const std::string id : {"101", "103"}) {
        requestNear(beside(id, 0));
        pictures.emplace(id, settle());
        honest.emplace(id, overlaysShown());
        ASSERT_EQ(shownId(), id);
    }
    const auto whole = [&](const std::string& id) {
        return settle().countDifferences(pictures.at(id)) == 0 && overlaysShown() == honest.at(id);
    };
    test::LogCapture log;
    // Within the first range of the panorama, and beyond it.
    for (const double metres : {5.0, 200.0}) {
        const std::pair<std::string, math::Vector3d> targets[] = {{"101", beside("101", -metres)},
                                                                  {"103", beside("103", metres)}};
        for (const long burst : {1L, std::numeric_limits<long>::max()}) {
            int failures = 0;
            for (long allowed = 0;; ++allowed) {
                SCOPED_TRACE(testing::Message()
                             << metres << " m, allocation " << allowed << ", burst " << burst);
                const auto& [id, place] = targets[shownId() == "101" ? 1 : 0];
                heard.clear();
                // So that the listener hears what comes while memory is short.
                heard.reserve(8);
                log.clear();
                requestNear(place);
                bool failed = false;
                {
                    const test::FailingAllocation failing(allowed, burst);
                    // Until the host hears of it, or for the rest of the frame of the failure.
                    for (int frames = 0; frames < 1000 && heard.empty() && !failed; ++frames) {
                        EXPECT_NO_THROW(
                            town.engine.frame(contents.isIdle() ? test::kFrameTime : 0ms));
                        failed = test::FailingAllocation::hasFailed();
                    }
                }
                // What memory was short for waits a moment before it is taken again.
                for (int frame = 0; frame < kFramesToWhole && !whole(id); ++frame) {
                    town.engine.frame(test::kFrameTime);
                }
                const std::string errors = errorLinesOf(log);
                ASSERT_EQ(shownId(), id) << errors;
                ASSERT_FALSE(heard.empty()) << errors;
                EXPECT_EQ(heard.back(), static_cast<std::int32_t>(Action::Succeeded)) << errors;
                EXPECT_LE(heard.size(), 2u) << errors;
                EXPECT_EQ(std::ranges::count(heard, heard.back()), 1) << errors;
                EXPECT_EQ(settle().countDifferences(pictures.at(id)), 0) << errors;
                EXPECT_EQ(overlaysShown(), honest.at(id)) << errors;
                if (!failed || HasFailure()) {
                    break;
                }
                ++failures;
            }
            EXPECT_GT(failures, 3) << burst;
        }
    }
}

// A link of another map to the panorama runs short of memory in the engine from its N-th
// allocation on, once or until it ends: the map linked before still follows the panorama and
// turns it, or the new one does and the old one no longer; the same link made again, memory
// back, has the new one follow alone.
TEST_F(WayscapeShortMemory, ALinkThatMemoryRunsShortForLeavesTheMapLinkedBeforeFollowing) {
    namespace Sphere = api::controller::CommonSphereNodeControlFunc;
    using Sync = api::WayscapeMinimapCameraSyncManager;
    const auto makeMap = [&](const char* name) {
        api::ViewData data;
        data.name = name;
        data.viewport = {0, 0, 80, 60};
        data.cameraPosition = {placeOf("101").xy(), 400};
        return api::MapViewInfoManager::CreateMapView(town.engine.get(), data);
    };
    const auto before = makeMap("before");
    const auto after = makeMap("after");
    request("101");
    settle();
    const auto sync = Sync::Get(town.engine.get(), view.get());
    const auto heading = [](const view::IRenderView& map) {
        return Sync::getEulerAngleRollPitch(map.getSceneManager()->getCamera()).roll;
    };
    const auto turn = [](const view::IRenderView& turned, const math::Quaterniond& orientation) {
        scene::ICamera& camera = *turned.getSceneManager()->getCamera();
        camera.setOrientation(orientation);
        camera.updateTransform();
    };
    const auto pan = [&] { return Sphere::GetCameraPanTiltAngle(view.get()).yaw; };
    const auto near = [](double a, double b) {
        return std::abs(std::remainder(a - b, 2 * kPi)) < 0.01;
    };
    double yaw = 0.3;
    // Which map follows the panorama and turns it, each as a turn of either side shows.
    const auto following = [&]() -> std::string {
        std::string told;
        for (const auto& map : {before, after}) {
            yaw += 0.2;
            const double mapBefore = heading(*map);
            math::EulerAngled panorama = Sphere::GetEulerAngle(
                view->getSceneManager()->getCamera()->getAbsoluteOrientation());
            panorama.roll = yaw;
            turn(*view, Sphere::GetQuaternion(panorama));
            const bool follows = near(heading(*map), pan());
            const bool stays = near(heading(*map), mapBefore);
            yaw += 0.2;
            turn(*map, Sphere::GetQuaternion({0, 0, yaw}));
            const bool turns = near(pan(), yaw);
            told += (follows || turns || !stays ? map->getName() : std::string()) +
                    (follows ? " follows"
                     : stays ? ""
                             : " drifts") +
                    (turns ? " and turns it" : "") + ";";
        }
        const auto linked = sync->getMinimap();
        return told + " linked: " + (linked ? linked->getName() : "none");
    };
    sync->bindMinimap(before.get());
    const std::string honestBefore = following();
    ASSERT_EQ(honestBefore, "before follows and turns it;; linked: before");
    sync->bindMinimap(after.get());
    const std::string honestAfter = following();
    ASSERT_EQ(honestAfter, ";after follows and turns it; linked: after");
    for (const long burst : {1L, std::numeric_limits<long>::max()}) {
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << "allocation " << allowed << ", burst " << burst);
            sync->bindMinimap(before.get());
            bool failed = false;
            bool thrown = false;
            {
                const test::FailingAllocation failing(allowed, burst);
                try {
                    sync->bindMinimap(after.get());
                } catch (const std::bad_alloc&) {
                    // As the command that ran it would: one error line.
                    thrown = true;
                }
                failed = test::FailingAllocation::hasFailed();
            }
            EXPECT_EQ(following(), thrown ? honestBefore : honestAfter);
            sync->bindMinimap(after.get());
            EXPECT_EQ(following(), honestAfter);
            if (!failed) {
                break;
            }
            ++failures;
        }
        EXPECT_GT(failures, 1) << burst;
    }
}

}  // namespace
}  // namespace orvex::app::config
