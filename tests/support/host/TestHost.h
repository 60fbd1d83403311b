#pragma once

#include <orvex/maps.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/MapService.h"
#include "service/data/SampleTown.h"
#include "support/base/ManualClock.h"
#include "support/platform/IsolatedApplication.h"

namespace orvex::test {

/// An application in an offscreen window, with the local map service and a clock that only its
/// frames move. Declare it before anything that holds a part of it.
class TestApplication {
public:
    static constexpr std::chrono::milliseconds kFrame{16};

    /// In pixels.
    /// `panoramaTileSide` is that of the service's panorama pictures, in pixels.
    explicit TestApplication(unsigned width = 320, unsigned height = 240, double scale = 1,
                             std::vector<service::Feature> features = service::makeSampleTown(),
                             int panoramaTileSide = 512);

    /// Moves the clock on, and takes one turn of the run loop.
    void frame(std::chrono::milliseconds time = kFrame);
    void runFor(std::chrono::milliseconds time);

    /// Runs frames until `condition` holds. Returns false if it never did.
    [[nodiscard]] bool runUntil(const std::function<bool()>& condition);

    /// Runs frames until the container's views load nothing and draw nothing, and the engine's
    /// processing thread has finished all that was asked of it.
    void settle(const maps::OXViewContainer& container);

    /// The same, for no longer than `deadline` of real time. Returns whether they came to rest.
    [[nodiscard]] bool comeToRest(const maps::OXViewContainer& container,
                                  std::chrono::milliseconds deadline);

    /// A single tap at a point of the window, and the wait until it is known to be single.
    void tap(const maps::Point& point);

    /// Settings that lead to the local service.
    maps::ServiceSettings settings();

    /// A view of the middle of the sample town.
    maps::MapviewInfo town(const std::string& viewName = "main", int level = 16) const;

    ManualClock clock;
    IsolatedApplication isolated;
    service::MapService service;
    platform::Window window;
};

/// A container, its controller, and a delegate that writes down what it is told.
class TestHost {
public:
    struct Delegate : maps::MapControllerDelegate {
        void addViews() override;
        void containerDidResized(const maps::Size& size) override;
        void viewWillDestroyed(maps::ViewBase& view) override;

        std::function<void()> onAddViews;
        std::function<void(maps::ViewBase&)> onViewWillDestroyed;
        /// Such as "addViews", "resized 320x240" and "destroyed main".
        std::vector<std::string> heard;
    };

    /// Without a frame, the container fills the window.
    explicit TestHost(TestApplication& application, std::optional<maps::Rect> frame = std::nullopt);
    ~TestHost();

    /// Initialises and starts the engine, and starts the frames.
    void start();

    /// The same, and adds the town under the name "main", filling the container.
    std::shared_ptr<maps::OrvexMap> startWithTown();

    /// Runs frames until this host's views load nothing and draw nothing, and its engine processes
    /// nothing.
    void settle() { application.settle(*container); }

    /// Waits, without a frame, until the processing thread has done all that was asked of it so
    /// far. Their completions then wait in the engine's queue for the next frame.
    void awaitProcessing();

    /// Keeps the processing thread busy until the returned function is called (at the latest when
    /// the host goes), so that what is asked of it meanwhile waits. Returns once the thread is
    /// held.
    [[nodiscard]] std::function<void()> holdProcessing();

    TestApplication& application;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<maps::OXViewContainer> container;
    maps::OXController controller;

private:
    std::vector<std::function<void()>> _holds;
};

}  // namespace orvex::test
