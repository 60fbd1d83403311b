#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppEngine.h"
#include "app/IViewManager.h"
#include "app/input/touch/TouchPoint.h"
#include "platform/metal/Metal.h"
#include "support/base/ManualClock.h"
#include "support/base/TempDirectory.h"
#include "support/gles/HeadlessDevice.h"
#include "view/IRenderView.h"

namespace orvex::test {

/// The test engine's screen has exactly so many pixels to the millimetre.
inline constexpr float kPixelsPerMm = 10.0f;
inline constexpr std::chrono::milliseconds kFrameTime{16};

/// What a test engine draws with. By default OpenGL ES, or the Metal device where the environment
/// asks for it ("ORVEX_DEVICE=metal"), so that the same tests run on both.
enum class TestDevice { Default, OpenGLES, Metal };

/// Keeps `engine`'s processing thread busy until the returned function is called (once is enough;
/// later calls do nothing), so that everything asked of it meanwhile waits its turn. Returns once
/// the thread is held.
[[nodiscard]] std::function<void()> HoldProcessing(app::IAppEngine& engine);

struct TestEngineOptions {
    int width = 800;
    int height = 600;
    float screenScale = 2.0f;  ///< 2 gives display scale 1.

    /// The bundle by default. To download, pass assets that a `TestServer` has configured; their
    /// cache directory is kept.
    std::shared_ptr<content::asset::AssetManager> assets = nullptr;
    app::config::ViewInfoFactory viewInfoFactory = {};

    /// The last word on the record that the engine is made with.
    std::function<void(app::AppInfo&)> editAppInfo = {};

    /// False leaves the engine as constructed; otherwise it is initialized, started and resumed.
    bool run = true;
    TestDevice device = TestDevice::Default;
};

/// A real engine on a headless OpenGL ES screen, with a clock that only its frames move, and the
/// fingers of a host. It has no views at first. Declare it before anything that holds a part of it.
///
/// The clock stands still within a frame, so every queued command runs, whatever the budget.
class TestEngine {
public:
    using Options = TestEngineOptions;
    using Point = math::Vector2f;
    using TouchId = app::input::touch::TouchId;

    explicit TestEngine(const Options& options = {});
    ~TestEngine();

    app::IAppEngine* get() const { return _engine.get(); }
    app::IAppEngine* operator->() const { return get(); }
    const std::shared_ptr<app::IAppEngine>& shared() const { return _engine; }
    ManualClock& clock() { return _clock; }
    HeadlessSurface& surface() { return _surface; }

    bool isMetal() const { return _layer != nullptr; }
    /// The Metal device's layer; null on OpenGL ES.
    const std::shared_ptr<platform::metal::MetalLayer>& layer() const { return _layer; }
    const platform::metal::DevicePtr& gpu() const { return _gpu; }
    /// What is on the screen: the surface, or the drawable that was presented last.
    Picture picture() const;

    /// A view that needs no map service: see `makeBareViewInfo`. It fills the screen by default.
    std::shared_ptr<view::IRenderView> addBareView(
        const std::string& name = "map",
        const std::optional<base::toolkit::RectangleI>& viewport = std::nullopt);

    /// Adds a manager to a view, and enables it. One that listens to touches is given them.
    template <class Manager, class... Arguments>
    std::shared_ptr<Manager> addManager(view::IRenderView& view, Arguments&&... arguments) {
        auto manager =
            std::make_shared<Manager>(get(), &view, std::forward<Arguments>(arguments)...);
        _install(view, manager);
        return manager;
    }

    /// Moves the clock on and runs one frame. Returns whether it drew.
    bool frame(std::chrono::nanoseconds time = kFrameTime);

    /// Runs frames for exactly `time`; the last may be short.
    void runFor(std::chrono::milliseconds time);

    /// Runs frames until `condition` holds, leaving other threads real time in between. Returns
    /// false if it never did. A `frameTime` of 0 keeps the clock where it is.
    [[nodiscard]] bool runUntil(const std::function<bool()>& condition,
                                std::chrono::milliseconds frameTime = kFrameTime);

    /// Runs frames until everything requested of the processing thread so far has completed.
    void finishProcessing();

    /// Keeps the processing thread busy until the returned function is called (at the latest when
    /// the engine goes), so that everything asked of it meanwhile waits its turn. Returns once the
    /// thread is held.
    [[nodiscard]] std::function<void()> holdProcessing();

    // These post one touch event, in pixels of the screen, which the next frame delivers.

    void touchDown(TouchId id, Point point);
    void touchMove(const std::map<TouchId, Point>& points);
    void touchUp(TouchId id, Point point);
    void touchCancel(TouchId id, Point point);

    // These play a whole gesture, one event to a frame, and end with the frame of the last lift.

    /// A single tap is published only when no second has come: `runFor(500ms)` after this.
    void tap(Point point);
    void drag(Point from, Point to, int steps = 10);

    /// Two fingers, each on a straight line of its own.
    void dragTwo(Point from1, Point to1, Point from2, Point to2, int steps = 10);

    /// Two fingers side by side, whose distance changes.
    void pinch(Point center, float fromDistance, float toDistance, int steps = 10);

    /// Two fingers that start side by side and circle their centre, clockwise on the screen.
    void turn(Point center, float distance, float radians, int steps = 10);

private:
    /// Where a finger is when so much of the gesture, from 0 to 1, is over.
    using Path = std::function<Point(float)>;

    void _install(view::IRenderView& view, const std::shared_ptr<app::api::IApiManager>& manager);
    void _post(app::input::touch::TouchEventPhase phase, TouchId id, Point point);
    void _play(const std::vector<Path>& fingers, int steps);
    double _stamp() const;

    ManualClock _clock;
    std::vector<std::function<void()>> _holds;
    TempDirectory _directory;
    HeadlessSurface _surface;
    platform::metal::DevicePtr _gpu;
    std::shared_ptr<platform::metal::MetalLayer> _layer;
    std::shared_ptr<app::IAppEngine> _engine;
};

}  // namespace orvex::test
