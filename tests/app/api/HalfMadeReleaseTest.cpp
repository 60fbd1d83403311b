// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/api/PendingBuilds.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/LodLabelGroup.h"
#include "app/api/label/animation/IPointLabelAnimator.h"
#include "app/api/label/animation/MotionTicker.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/route/RouteLayer.h"
#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/VectorLayer.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "support/base/WaitUntil.h"
#include "support/engine/TestEngine.h"

namespace orvex::app::api {
namespace {

/// Fails the N-th allocation of this thread within `make`, for each N in turn until it runs whole;
/// after each, `release` runs with memory back. Returns the allocations of the whole run.
long sweep(const std::function<void()>& make, const std::function<void()>& release) {
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            try {
                make();
            } catch (const std::exception&) {
                // A manager's initialization passes it on, or that a part of its own could not be
                // made; the view that makes it is taken back.
            }
            failed = test::FailingAllocation::hasFailed();
        }
        release();
        if (!failed) {
            return allowed;
        }
    }
}

class HalfMade : public testing::Test {
protected:
    HalfMade() : view(engine.addBareView()) {}

    /// Whether the view's scene holds none of `ids`, as once every layer made has been released.
    bool sceneHoldsNoneOf(std::initializer_list<std::string> ids) const {
        for (const std::string& id : ids) {
            if (view->getSceneManager()->getLayer(id)) {
                return false;
            }
        }
        return true;
    }

    /// Sweeps the making of a manager as a view makes it, initialized and then enabled, with what
    /// `use` does with it, and releases it after each point.
    template <class Manager, class... Arguments>
    long sweepManager(const std::function<void(Manager&)>& use, Arguments... arguments) {
        std::shared_ptr<Manager> manager;
        return sweep(
            [&] {
                manager = std::make_shared<Manager>(engine.get(), view.get(), arguments...);
                manager->initialize();
                manager->enable();
                use(*manager);
            },
            [&] {
                if (manager) {
                    manager->release();
                    manager.reset();
                }
            });
    }

    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
};

// A manager whose initialization ran short holds only some of its defaults and its styles set; a
// layer added to it, or the dim screen's, may have run short in its own initialization, which then
// released what it made and is not kept.
TEST_F(HalfMade, ManagersAndLayersThatRanOutOfMemoryAsTheyWereMadeReleaseWhatTheyMade) {
    const long vectors = sweepManager<MapVectorManager>(
        [](MapVectorManager& manager) { manager.addLayer({.id = "shapes"}); });
    EXPECT_TRUE(sceneHoldsNoneOf({"shapes"}));

    const long routes = sweepManager<MapRouteManager>(
        [](MapRouteManager& manager) { manager.addLayer({.id = "routes", .zOrder = 1}); });
    EXPECT_TRUE(sceneHoldsNoneOf({"routes", "routes_p"}));

    const long dimScreen = sweepManager<MapDimScreenManager>([](MapDimScreenManager& manager) {
        // Null where memory was too short for it: the next call makes it again.
        if (const auto layer = manager.getDimScreenLayer()) {
            layer->setVisible(true);
        }
    });
    EXPECT_TRUE(sceneHoldsNoneOf({"highlight_on_dim_screen", "dim_screen_rect"}));

    const long camera = sweepManager<MapCameraManager>([](MapCameraManager&) {}, true);

    // Each made something before it was whole.
    for (const long points : {vectors, routes, dimScreen, camera}) {
        EXPECT_GT(points, 2);
    }
}

// The same for a layer alone, which its owner releases without enabling it, as a manager does its
// default layer.
TEST_F(HalfMade, LayersThatRanOutOfMemoryAsTheyWereInitializedReleaseWhatTheyMade) {
    const auto sweepLayer = [&](const auto& make) {
        decltype(make()) layer;
        return sweep(
            [&] {
                layer = make();
                layer->initialize();
            },
            [&] {
                if (layer) {
                    layer->release();
                    layer.reset();
                }
            });
    };
    EXPECT_GT(sweepLayer([&] {
                  return std::make_shared<shape::VectorLayer>(engine.get(), view.get(),
                                                              shape::LayerData{.id = "shapes"});
              }),
              2);
    EXPECT_GT(sweepLayer([&] {
                  return std::make_shared<route::RouteLayer>(
                      engine.get(), view.get(), route::RouteLayerData{.id = "routes", .zOrder = 1});
              }),
              2);
    EXPECT_GT(sweepLayer([&] {
                  return std::make_shared<shape::DimScreenLayer>(engine.get(), view.get(),
                                                                 shape::LayerData{.id = "dim"});
              }),
              2);
}

// A layer that ran short as it was made is not kept: what the host adds to it meanwhile goes to the
// stand-in that an unknown id finds, which is whole, and the next addition makes the layer. Before,
// such a layer was kept, and a route added to it was null.
TEST_F(HalfMade, ALayerThatRanOutOfMemoryAsItWasAddedIsNotKeptAndTheNextAdditionMakesIt) {
    const auto routes = std::make_shared<MapRouteManager>(engine.get(), view.get());
    routes->initialize();
    routes->enable();
    const auto standIn = routes->getLayer("unknown");
    int halfMade = 0;
    const long points = sweep(
        [&] {
            const auto layer = routes->addLayer({.id = "routes", .zOrder = 1});
            // As the bridge adds a host's route: shown at once.
            layer->addRoute({.id = "route", .zOrder = 0, .segments = {}, .style = nullptr}, {})
                ->show();
        },
        [&] {
            if (routes->getLayer("routes") == standIn) {
                ++halfMade;
                EXPECT_TRUE(sceneHoldsNoneOf({"routes", "routes_p"}));
                // Memory back, the next call makes it.
                EXPECT_NE(routes->addLayer({.id = "routes", .zOrder = 1}), standIn);
            }
            engine.finishProcessing();
            routes->removeLayer("routes");
            standIn->clearAllRoutes();
        });
    EXPECT_GT(points, 2);
    EXPECT_GT(halfMade, 0);
    routes->release();
}

/// A motion that a ticker drives.
struct Ticked : label::animation::ITickedMotion {
    void onUpdate() override {}
};

// A motion that memory was too short to add is not in: it is not counted, its removal does
// nothing, and it joins at the next addition.
TEST_F(HalfMade, AMotionThatMemoryWasTooShortToAddIsNotInItsTicker) {
    Ticked motion;
    Ticked other;
    std::optional<label::animation::MotionTicker> ticker;
    const long points = sweep(
        [&] {
            ticker.emplace(*engine.get());
            ticker->add(other);
            ticker->add(motion);
        },
        [&] {
            const std::size_t in = ticker->contains(other) + ticker->contains(motion);
            EXPECT_EQ(ticker->size(), in);
            ticker->remove(motion);
            ticker->remove(other);
            EXPECT_EQ(ticker->size(), 0u);
            EXPECT_FALSE(ticker->contains(motion));
            ticker->add(motion);
            EXPECT_EQ(ticker->size(), 1u);
            ticker->remove(motion);
            ticker.reset();
        });
    EXPECT_GT(points, 1);
}

// A label whose addition to an animator ran short after it was listed was kept without what the
// animator records of it, so that each label added after it took the resting place or the first
// look of the one before it, and the last read past the records' end.
TEST_F(HalfMade, ALabelThatMemoryWasTooShortToAddToAnAnimatorIsNotInItAndTheOthersKeepTheirOwn) {
    using label::animation::IPointLabelAnimator;
    const auto labels = engine.addManager<MapLabelManager>(*view);
    const auto group = labels->addGroup({.id = "pois"});
    const auto made = [&](const std::string& id, double x, float scale) {
        label::PointLabelData data;
        data.id = id;
        data.position = {x, 0.0, 0.0};
        const auto point = group->addLabel(data, {});
        point->setScale({scale, scale});
        return point;
    };
    const std::shared_ptr<label::IPointLabel> points[] = {made("first", 0.0, 1.0f),
                                                          made("second", 100.0, 3.0f)};
    const std::function<std::shared_ptr<IPointLabelAnimator>(int)> kinds[] = {
        [&](int n) { return labels->addDropAnimator({.id = "drop" + std::to_string(n)}); },
        [&](int n) {
            label::animation::ScaleAnimationDatas scales{.id = "scale" + std::to_string(n),
                                                         .keyFrames = {{.scale = {2.0f, 2.0f}}}};
            return labels->addScaleAnimator(scales);
        },
    };
    for (const auto& kind : kinds) {
        int count = 0;
        std::shared_ptr<IPointLabelAnimator> animator = kind(count++);
        const long allocations =
            sweep([&] { animator->addPointLabel(points[0]); },
                  [&] {
                      // The next label, added once memory is back.
                      animator->addPointLabel(points[1]);
                      animator->start({});
                      engine.frame(std::chrono::milliseconds(100));
                      animator->stop();
                      EXPECT_EQ(points[0]->getPosition(), math::Vector3d(0.0, 0.0, 0.0));
                      EXPECT_EQ(points[1]->getPosition(), math::Vector3d(100.0, 0.0, 0.0));
                      EXPECT_EQ(points[0]->getScale(), math::Vector2f(1.0f, 1.0f));
                      EXPECT_EQ(points[1]->getScale(), math::Vector2f(3.0f, 3.0f));
                      animator = kind(count++);
                  });
        EXPECT_GT(allocations, 1);
    }
}

// A build whose record ran short after it was asked for was left out of its owner's cancel, and its
// completion ran once the owner had gone (a use after free where a label group went meanwhile).
TEST_F(HalfMade, ABuildThatMemoryWasTooShortToStartCompletesNeverAfterItsOwnerHasGone) {
    int completions = 0;
    std::optional<PendingBuilds> builds;
    const long points = sweep(
        [&] {
            builds.emplace();
            builds->start(
                *engine.get(), [] {}, [&completions] { ++completions; }, "a build");
        },
        [&] {
            const bool started = builds && !builds->empty();
            builds.reset();
            engine.finishProcessing();
            engine.frame();
            EXPECT_EQ(completions, 0) << (started ? "a build cancelled" : "a build not started");
            completions = 0;
        });
    EXPECT_GT(points, 1);
}

/// Has the N-th allocation of the processing thread fail in what it runs of the requests that are
/// asked of it from when it is made until `hasFailed` is asked: what the engine builds off the
/// frame thread.
class FailingOnTheProcessingThread {
public:
    FailingOnTheProcessingThread(test::TestEngine& engine, long allowed) : _engine(engine) {
        (void)_engine.get()->requestProcessing([this, allowed] { _failing.emplace(allowed); }, {},
                                               "failing");
    }

    /// Ends the failures once the requests asked of the thread meanwhile have run.
    bool hasFailed() {
        (void)_engine.get()->requestProcessing(
            [this] {
                _failed = test::FailingAllocation::hasFailed();
                _failing.reset();
            },
            [this] { _ended = true; }, "failing no more");
        EXPECT_TRUE(_engine.runUntil([this] { return _ended; }));
        return _failed;
    }

private:
    test::TestEngine& _engine;
    std::optional<test::FailingAllocation> _failing;
    bool _failed = false;
    bool _ended = false;
};

// A LOD label whose placement in its layer's cells, or taking out of them, ran short on the
// processing thread threw from its build, whose completion then never ran: the label stayed in
// the layer unplaced, or in the cells once removed, for good.
TEST_F(HalfMade, ALodLabelThatMemoryRanShortForOnTheProcessingThreadIsPlacedOrTakenOutWhole) {
    const auto labels = engine.addManager<MapLabelManager>(*view);
    const auto group = std::dynamic_pointer_cast<label::LodLabelGroup>(
        labels->addLodGroup({.group = {.id = "far"}}));
    ASSERT_TRUE(group);
    // Every label reaches the tile of level 0, at the top of the cells.
    const auto placed = [&] { return group->getTileLabelIds(scene::TileKey(0, 0, 0)); };
    const std::vector<std::string> tower{"tower"};
    label::PointLabelData data;
    data.id = "tower";
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "adding" : "removing");
        long allowed = 0;
        for (bool failed = true; failed; ++allowed) {
            if (!adding) {
                (void)group->addLabel(data, {});
                engine.finishProcessing();
                ASSERT_EQ(placed(), tower);
            }
            bool ended = false;
            {
                FailingOnTheProcessingThread failing(engine, allowed);
                if (adding) {
                    (void)group->addLabel(data, [&] { ended = true; });
                } else {
                    group->removeLabel("tower", [&] { ended = true; });
                }
                failed = failing.hasFailed();
            }
            // Memory back: what is asked again has run.
            engine.finishProcessing();
            engine.frame();
            EXPECT_TRUE(ended) << "point " << allowed;
            const bool held = group->getLabel("tower")->isInitialize();
            if (!adding) {
                EXPECT_FALSE(held) << "point " << allowed;
            }
            EXPECT_EQ(placed(), held ? tower : std::vector<std::string>{}) << "point " << allowed;
            if (adding && !held) {
                // The layer forgot it, so the same addition makes it.
                (void)group->addLabel(data, {});
                engine.finishProcessing();
                EXPECT_EQ(placed(), tower) << "point " << allowed;
            }
            group->clearAllLabels();
            engine.finishProcessing();
        }
        EXPECT_GT(allowed, 2) << (adding ? "adding" : "removing");
    }
}

/// Has the N-th allocation of the frame thread fail in the completions of the requests that are
/// asked of the processing thread from when it is made until `hasFailed` is asked, and only there:
/// the processing thread is held meanwhile, so that the opening completion, theirs and the closing
/// one are all queued before a frame runs them.
class FailingInTheCompletions {
public:
    FailingInTheCompletions(test::TestEngine& engine, long allowed)
        : _engine(engine), _letGo(engine.holdProcessing()) {
        (void)_engine.get()->requestProcessing(
            {}, [this, allowed] { _failing.emplace(allowed); }, "failing");
    }

    /// Runs the completions; true if an allocation failed in them.
    bool hasFailed() {
        (void)_engine.get()->requestProcessing(
            {},
            [this] {
                _failed = test::FailingAllocation::hasFailed();
                _failing.reset();
                _ended = true;
            },
            "failing no more");
        // By the time that this runs, the closing completion is queued.
        (void)_engine.get()->requestProcessing([this] { _queued = true; }, {}, "queued");
        _letGo();
        EXPECT_TRUE(test::waitUntil([this] { return _queued.load(); }));
        EXPECT_TRUE(_engine.runUntil([this] { return _ended; }));
        return _failed;
    }

private:
    test::TestEngine& _engine;
    std::function<void()> _letGo;
    std::optional<test::FailingAllocation> _failing;
    std::atomic<bool> _queued = false;
    bool _failed = false;
    bool _ended = false;
};

// A LOD label that memory was too short to enable once placed let the failure out of its batch's
// completion: it stayed in the layer and the cells, marked enabled and never bound, the rest of
// the batch was neither enabled nor released, and the host never heard.
TEST_F(HalfMade, ALodLabelThatMemoryRanShortForAsItWasEnabledIsTakenOutWholeAndItsBatchGoesOn) {
    const auto labels = engine.addManager<MapLabelManager>(*view);
    const auto group = std::dynamic_pointer_cast<label::LodLabelGroup>(
        labels->addLodGroup({.radius = 0.0f, .group = {.id = "far"}}));
    ASSERT_TRUE(group);
    // Each label apart from the other reaches the tile of level 0, at the top of the cells.
    const auto placed = [&] {
        auto ids = group->getTileLabelIds(scene::TileKey(0, 0, 0));
        std::ranges::sort(ids);
        return ids;
    };
    // With an icon and a line of text.
    label::style::PointLabelStyleData look;
    look.unit.icon.symbol = std::make_shared<image::ImageData>(8, 8, image::PixelFormat::RGBA);
    look.unit.text.textLineStyles.push_back({.fontSize = 14});
    // A look of its own from level 10 on, so that the enabling binds the look of the level.
    label::style::PointLabelStyleData closer = look;
    closer.level = 10;
    const auto style = labels->addStyle({.id = "look", .styles = {look, closer}});
    ASSERT_TRUE(style);
    std::vector<label::PointLabelData> datas(2);
    for (auto& data : datas) {
        data.style = style;
        data.texts.lines.push_back({.text = "Mast", .styleIndex = 0});
    }
    datas[0].id = "mast";
    datas[0].position = {10.0, 10.0, 0.0};
    datas[1].id = "tower";
    datas[1].position = {20.0, 20.0, 0.0};
    long allowed = 0;
    for (bool failed = true; failed; ++allowed) {
        int ended = 0;
        {
            FailingInTheCompletions failing(engine, allowed);
            (void)group->addLabels(datas, [&] { ++ended; });
            failed = failing.hasFailed();
        }
        // Memory back: the removal of what could not be enabled has run.
        engine.finishProcessing();
        EXPECT_EQ(ended, 1) << "point " << allowed;
        std::vector<std::string> held;
        for (const auto& data : datas) {
            const auto label = group->getLabel(data.id);
            if (label->isInitialize()) {
                EXPECT_TRUE(label->isEnable()) << data.id << " at point " << allowed;
                held.push_back(data.id);
            }
        }
        EXPECT_EQ(placed(), held) << "point " << allowed;
        if (held.size() < datas.size()) {
            // The layer forgot them, so the same addition makes them.
            (void)group->addLabels(datas, {});
            engine.finishProcessing();
            EXPECT_EQ(placed(), (std::vector<std::string>{"mast", "tower"})) << "point " << allowed;
        }
        group->clearAllLabels();
        engine.finishProcessing();
    }
    EXPECT_GT(allowed, 2);
}

TEST(HalfMadeView, ARenderViewThatMemoryRanShortForIsKeptWholeOrNotAtAllAndItsNameMakesItAgain) {
    test::TestEngine engine;
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            try {
                engine->createRenderView("late", {0, 0, 64, 64}, {});
            } catch (const std::exception&) {
                // Made again below.
            }
            failed = test::FailingAllocation::hasFailed();
        }
        const auto kept = engine->getRenderView("late");
        if (kept) {
            EXPECT_NO_THROW(EXPECT_TRUE(engine->getTouchEventManager(kept.get()))) << allowed;
        }
        if (!failed) {
            EXPECT_TRUE(kept);
            return;
        }
        const auto again = engine->createRenderView("late", {0, 0, 64, 64}, {});
        ASSERT_TRUE(again) << allowed;
        EXPECT_NO_THROW(EXPECT_TRUE(engine->getTouchEventManager(again.get()))) << allowed;
        engine->removeRenderView("late");
    }
}

}  // namespace
}  // namespace orvex::app::api
