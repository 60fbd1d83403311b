#include <orvex/platform/Window.h>

#include <orvex/platform/Screen.h>

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "common/Log.h"
#include "platform/MouseTouches.h"
#include "platform/NativeWindow.h"
#include "platform/TouchRouter.h"

namespace orvex::platform {

namespace {

/// Sizes are cut to whole pixels on their way back, so rounding must not leave this one short.
double ToPoints(unsigned pixels, double scale) {
    const double points = pixels / scale;
    return points * scale < pixels ? std::nextafter(points, std::numeric_limits<double>::max())
                                   : points;
}

}  // namespace

struct Window::Parts {
    explicit Parts(const Window& window) : router(window), mouse(window, router) {}

    TouchRouter router;
    MouseTouches mouse;
    std::function<void()> closeHandler = [] { RunLoop::Current().stop(); };

    /// None of these for an offscreen window.
    std::optional<NativeWindow> native;
    std::vector<RunLoop::Schedule> schedules;

    /// What the desktop shows; nothing while that has to be drawn afresh.
    std::optional<std::vector<PlacedLayer>> shown;
    /// The desktop's new size and a request to close, while memory has been too short for them.
    bool resizeWaits = false;
    bool closeWaits = false;
    /// Whether the log has said that the new size waits.
    bool resizeWaitTold = false;
};

bool Window::IsDisplayAvailable() {
    return NativeWindow::IsDisplayAvailable();
}

Window::Window(const WindowOptions& options) : _parts(std::make_unique<Parts>(*this)) {
    // A window that could not be made leaves the screen as it was.
    Screen& screen = Screen::Main();
    const Screen before = screen;
    try {
        _open(options);
    } catch (...) {
        screen = before;
        throw;
    }
}

void Window::_open(const WindowOptions& options) {
    // The engine keeps the scale in single precision, and must arrive at the same pixels.
    const double scale = static_cast<float>(options.scale);
    Screen& screen = Screen::Main();
    if (options.offscreen) {
        if (scale > 0) {
            screen.scale = scale;
            screen.pixelsPerInch = Screen::kPointsPerInch * scale;
        }
        _takePixelSize(options.width, options.height);
        return;
    }

    const NativeWindow& native =
        _parts->native.emplace(options.title, base::toolkit::SizeU(options.width, options.height),
                               _parts->router, _parts->mouse);
    screen = native.describeScreen(scale);
    screen.scale = static_cast<float>(screen.scale);
    _takePixelSize(native.getPixelSize().width, native.getPixelSize().height);

    RunLoop& loop = RunLoop::Current();
    _parts->schedules.push_back(loop.beforeEachTurn([this] { _takeInput(); }));
    _parts->schedules.push_back(loop.afterEachTurn([this] { _showLayers(); }));
    // Keeps turns coming, and so input, while no map is rendering.
    _parts->schedules.push_back(loop.displayLink(0, [] {}));
}

Window::~Window() = default;

void Window::addFillingSubview(std::shared_ptr<View> view) {
    if (view) {
        view->setFrame(bounds());
        view->setAutoresizing({.flexibleWidth = true, .flexibleHeight = true});
        addSubview(std::move(view));
    }
}

void Window::resize(unsigned width, unsigned height) {
    if (_parts->native) {
        _parts->native->setPixelSize({width, height});
    } else {
        _takePixelSize(width, height);
    }
}

void Window::setCloseHandler(std::function<void()> handler) {
    _parts->closeHandler = std::move(handler);
}

void Window::sendTouches(TouchPhase phase, const std::vector<Contact>& contacts) {
    try {
        _parts->router.send(phase, contacts);
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kApiTag, "touches are dropped: %s", error.what());
    }
}

void Window::sendScroll(const Point& location, const ScrollGesture& gesture) {
    try {
        _parts->router.scroll(location, gesture);
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kApiTag, "a scroll is dropped: %s", error.what());
    }
}

void Window::_takePixelSize(unsigned width, unsigned height) {
    const double scale = Screen::Main().scale;
    setFrame({0, 0, ToPoints(width, scale), ToPoints(height, scale)});
}

void Window::_takeInput() {
    const NativeWindow::Changes changes = _parts->native->pumpEvents();
    // Kept until they are done, as memory may be too short for them at this turn.
    _parts->resizeWaits = _parts->resizeWaits || changes.resized;
    _parts->closeWaits = _parts->closeWaits || changes.closeRequested;
    if (changes.resized || changes.exposed) {
        _parts->shown.reset();
    }
    _parts->mouse.update();
    if (_parts->resizeWaits) {
        try {
            const base::toolkit::SizeU pixels = _parts->native->getPixelSize();
            _takePixelSize(pixels.width, pixels.height);
            _parts->resizeWaits = false;
            _parts->resizeWaitTold = false;
        } catch (const std::bad_alloc&) {
            if (!std::exchange(_parts->resizeWaitTold, true)) {
                common::log2Error(common::kApiTag,
                                  "the window's new size waits: memory is too short for it");
            }
        }
    }
    if (_parts->closeWaits && !_parts->closeHandler) {
        _parts->closeWaits = false;
    } else if (_parts->closeWaits) {
        // A copy, which waits for the next turn where memory is too short for it, and the last
        // thing done here: the handler may destroy the window.
        const std::function<void()> handler = _parts->closeHandler;
        _parts->closeWaits = false;
        handler();
    }
}

void Window::_showLayers() {
    std::vector<PlacedLayer> layers = placedLayers();
    if (layers != _parts->shown) {
        _parts->native->show(layers);
        _parts->shown = std::move(layers);
    }
}

}  // namespace orvex::platform
