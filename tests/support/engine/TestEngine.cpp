/*
 * Wraps an app engine so that a test plays the host: it advances a manual clock, renders frame by
 * frame and posts touches. The constructor fills the app record, picks OpenGL ES or Metal and
 * starts the engine unless told not to. Touch calls only queue commands, stamped with the current
 * clock time, and a later `frame` delivers them; the gestures are sequences of such posts and
 * frames. Work for the processing thread can be held back with `holdProcessing` or waited for with
 * `finishProcessing`.
 */
#include "support/engine/TestEngine.h"

#include <future>
#include <mutex>
#include <stdexcept>

#include "app/ITouchEventListeningUi.h"
#include "app/MTLAppEngine.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "base/command/Command.h"
#include "image/ImageData.h"
#include "support/Paths.h"
#include "support/base/WaitUntil.h"
#include "support/engine/BareViewManager.h"

namespace orvex::test {

namespace {

using app::input::touch::TouchEventPhase;
using base::command::MakeCommand;
using Point = TestEngine::Point;

constexpr float kMillimetresPerInch = 25.4f;

auto line(Point from, Point to) {
    return [=](float progress) { return from + (to - from) * progress; };
}

}  // namespace

TestEngine::TestEngine(const Options& options) : _surface(options.width, options.height) {
    app::AppInfo info;
    info.assetManager = options.assets ? options.assets : makeBundleAssets();
    info.deviceInfo = _surface.info();
    info.deviceInfo.display.setScreenScale(options.screenScale);
    // 10 pixels per millimetre times 25.4 gives 254 pixels per inch.
    info.deviceInfo.display.pixelsPerInch = kPixelsPerMm * kMillimetresPerInch;
    info.systemInfo.osType = app::OsType::Ios;
    const std::string cache = info.assetManager->getCacheDirectoryPath();
    info.paths = {.documentDirectoryPath = _directory.path("documents"),
                  .cacheDirectoryPath = cache.empty() ? _directory.path("cache") : cache,
                  .rootPath = bundlePath()};
    // The environment counts only for `Default`; a test that names a device gets that one.
    const bool metal =
        options.device == TestDevice::Metal ||
        (options.device == TestDevice::Default && platform::metal::Device::IsRequested());
    if (metal) {
        _gpu = platform::metal::Device::Create();
        if (!_gpu) {
            throw std::runtime_error("no GPU device for the Metal engine");
        }
        _layer = std::make_shared<platform::metal::MetalLayer>();
        _layer->setDevice(_gpu);
        info.deviceInfo.renderer.deviceType = graphics::device::GraphicsDeviceType::Metal;
        // Raw pointers: `_gpu` and `_layer` are declared before `_engine`, so they are destroyed
        // after it.
        info.deviceInfo.renderer.nativeDevice = _gpu.get();
        info.deviceInfo.renderer.nativeLayer = _layer.get();
    }
    // The engine class is already chosen here, so an edit of the device type does not switch
    // between `AppEngine` and `MTLAppEngine`.
    if (options.editAppInfo) {
        options.editAppInfo(info);
    }
    if (metal) {
        _engine = std::make_shared<app::MTLAppEngine>(info, options.viewInfoFactory);
    } else {
        _engine = std::make_shared<app::AppEngine>(info, options.viewInfoFactory);
    }
    if (options.run) {
        _engine->initialize();
        _engine->start();
        _engine->resume();
    }
}

TestEngine::~TestEngine() {
    // Lets a thread that is still held go on before the engine is stopped. Holds that the test has
    // released itself may be called again, as a second call does nothing.
    for (const auto& release : _holds) {
        release();
    }
    _engine->stop();
    _engine->release();
}

Picture TestEngine::picture() const {
    if (!_layer) {
        return _surface.picture();
    }
    const auto [width, height] = _engine->getViewSize();
    auto image = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
    if (const auto& texture = _layer->presentedTexture()) {
        const std::vector<std::uint8_t> pixels = texture->readPixels();
        // The copy needs equal sizes, as the buffer is made for the view's size. If they differ,
        // or nothing was presented, the image stays as constructed.
        if (texture->width() == width && texture->height() == height) {
            std::copy(pixels.begin(), pixels.end(), image->getBuffer());
        }
    }
    return Picture(std::move(image));
}

std::shared_ptr<view::IRenderView> TestEngine::addBareView(
    const std::string& name, const std::optional<base::toolkit::RectangleI>& viewport) {
    const auto [width, height] = _engine->getViewSize();
    const base::toolkit::RectangleI screen(0, 0, static_cast<int>(width), static_cast<int>(height));
    auto view = _engine->createRenderView(name, viewport.value_or(screen), {});
    _engine->makeView(view.get(), makeBareViewInfo());
    return view;
}

void TestEngine::_install(view::IRenderView& view,
                          const std::shared_ptr<app::api::IApiManager>& manager) {
    _engine->getViewManager(view)->addApiManager(manager);
    manager->enable();
    if (const auto ui = std::dynamic_pointer_cast<app::api::ITouchEventListeningUi>(manager)) {
        _engine->getTouchEventReceiver()->addListeningUi(view.getName(), ui);
    }
}

bool TestEngine::frame(std::chrono::nanoseconds time) {
    _clock.advance(time);
    return _engine->render();
}

void TestEngine::runFor(std::chrono::milliseconds time) {
    // For 40 ms the frames last 16, 16 and 8 ms; the remainder then drops to -8 and ends the loop.
    // Zero or less runs no frame.
    for (; time.count() > 0; time -= kFrameTime) {
        frame(std::min(time, kFrameTime));
    }
}

bool TestEngine::runUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds frameTime) {
    return waitUntil([&] {
        frame(frameTime);
        return condition();
    });
}

void TestEngine::finishProcessing() {
    // Shared with the callback, which may still run after this function has given up and thrown.
    const auto done = std::make_shared<bool>(false);
    _engine->requestProcessing(
        {}, [done] { *done = true; }, "finish");
    if (!runUntil([&] { return *done; }, {})) {
        throw std::runtime_error("the processing thread never finished");
    }
}

std::function<void()> HoldProcessing(app::IAppEngine& engine) {
    struct Hold {
        std::promise<void> entered;
        std::promise<void> released;
        std::shared_future<void> letGo = released.get_future().share();
        std::once_flag once;
    };
    const auto hold = std::make_shared<Hold>();
    engine.requestProcessing(
        [hold, letGo = hold->letGo] {
            hold->entered.set_value();
            letGo.wait();
        },
        {}, "hold");
    // There is no time limit here: the processing thread must be running and get round to this
    // work, or the call never returns.
    hold->entered.get_future().wait();
    const auto release = [hold] {
        // A promise accepts one value, and a second `set_value` would throw, so repeated calls are
        // filtered.
        std::call_once(hold->once, [&] { hold->released.set_value(); });
    };
    return release;
}

std::function<void()> TestEngine::holdProcessing() {
    auto release = HoldProcessing(*_engine);
    _holds.push_back(release);
    return release;
}

void TestEngine::touchDown(TouchId id, Point point) {
    _post(TouchEventPhase::Began, id, point);
}

void TestEngine::touchUp(TouchId id, Point point) {
    _post(TouchEventPhase::Ended, id, point);
}

void TestEngine::touchCancel(TouchId id, Point point) {
    _post(TouchEventPhase::Cancelled, id, point);
}

void TestEngine::touchMove(const std::map<TouchId, Point>& points) {
    // The stamp is taken when the event is posted, before the next frame moves the clock. All
    // fingers are updated before the single `moveEventOccured`, so they count as one move.
    _engine->invokeInputCommand(MakeCommand([this, points, stamp = _stamp()] {
        if (auto* receiver = _engine->getTouchEventReceiver()) {
            for (const auto& [id, point] : points) {
                receiver->pointMoved(id, point.x, point.y, stamp);
            }
            receiver->moveEventOccured();
        }
    }));
}

void TestEngine::_post(TouchEventPhase phase, TouchId id, Point point) {
    _engine->invokeInputCommand(MakeCommand([this, phase, id, point, stamp = _stamp()] {
        if (auto* receiver = _engine->getTouchEventReceiver()) {
            receiver->eventOccured(phase, id, point.x, point.y, stamp);
        }
    }));
}

double TestEngine::_stamp() const {
    return std::chrono::duration<double>(_clock.steadyNow().time_since_epoch()).count();
}

void TestEngine::tap(Point point) {
    _play({line(point, point)}, 0);
}

void TestEngine::drag(Point from, Point to, int steps) {
    _play({line(from, to)}, steps);
}

void TestEngine::dragTwo(Point from1, Point to1, Point from2, Point to2, int steps) {
    _play({line(from1, to1), line(from2, to2)}, steps);
}

void TestEngine::pinch(Point center, float fromDistance, float toDistance, int steps) {
    // Half the distance goes to each side: from 100 to 200 around x = 400, the fingers go from 350
    // and 450 to 300 and 500.
    const Point from(fromDistance / 2, 0);
    const Point to(toDistance / 2, 0);
    dragTwo(center - from, center - to, center + from, center + to, steps);
}

void TestEngine::turn(Point center, float distance, float radians, int steps) {
    const auto arc = [=](float radius) {
        return [=](float progress) { return center + Point(radius, 0).rotate(radians * progress); };
    };
    // The negative radius puts the first finger opposite the second, so the distance between them
    // stays the same throughout.
    _play({arc(-distance / 2), arc(distance / 2)}, steps);
}

// Plays the paths together, with finger ids 0, 1 and so on in list order. It takes `steps` + 2
// frames, one each for the downs and the lifts: 10 steps make 12 frames, or 192 ms. The last move
// is at progress 1, where the lifts happen as well. With 0 steps, as in a tap, the loop and its
// division are skipped.
void TestEngine::_play(const std::vector<Path>& fingers, int steps) {
    const auto pointsAt = [&](float progress) {
        std::map<TouchId, Point> points;
        for (const Path& path : fingers) {
            points.emplace(static_cast<TouchId>(points.size()), path(progress));
        }
        return points;
    };
    for (const auto& [id, point] : pointsAt(0)) {
        touchDown(id, point);
    }
    frame();
    for (int step = 1; step <= steps; ++step) {
        touchMove(pointsAt(static_cast<float>(step) / static_cast<float>(steps)));
        frame();
    }
    for (const auto& [id, point] : pointsAt(1)) {
        touchUp(id, point);
    }
    frame();
}

}  // namespace orvex::test
