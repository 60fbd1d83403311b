/*
 * Opens a desktop window through SDL, turns SDL's events into touches and window changes, and
 * presents layers in it. One GL context, made with the first window, draws them all; a WindowScope
 * makes it current for one block of code and then gives the previous context back. All windows
 * share one event queue, so each event finds its NativeWindow through a pointer kept on the SDL
 * window. Mouse input goes to MouseTouches, and fingers go straight to the TouchRouter. Places are
 * converted with the scale of Screen::Main(), so that must be set before input is pumped or layers
 * are shown.
 */
#include "platform/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "math/Truncate.h"
#include "platform/Compositor.h"
#include "platform/Egl.h"
#include "platform/GLContext.h"
#include "platform/MouseTouches.h"
#include "platform/TouchRouter.h"

namespace orvex::platform {

using base::toolkit::SizeU;

namespace {

// The pointer to the owning NativeWindow is stored and looked up under this key, and a window
// without it is taken for someone else's.
constexpr char kOwnerKey[] = "orvex";
constexpr int kGLESVersion = 2;
constexpr int kBitsPerChannel = 8;

/// Projectors and virtual screens make their sizes up; outside these, a density is not believed.
constexpr float kLeastPixelsPerInch = 50;
constexpr float kMostPixelsPerInch = 700;

// The reason is copied into the exception before unwinding starts, so text from SDL_GetError
// survives the SDL calls that destructors make on the way.
[[noreturn]] void Fail(const std::string& reason) {
    throw std::runtime_error("cannot open a window: " + reason);
}

bool StartVideo() {
    // At default priority, so that the host and the environment have the last word.
    constexpr std::pair<const char*, const char*> kHints[] = {
        {SDL_HINT_VIDEO_X11_FORCE_EGL, "1"},
        {SDL_HINT_NO_SIGNAL_HANDLERS, "1"},
        {SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"},
        {SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0"},
        {SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"},
        {SDL_HINT_TOUCH_MOUSE_EVENTS, "0"},
        {SDL_HINT_MOUSE_TOUCH_EVENTS, "0"},
    };
    // These come before the subsystem starts, because SDL reads some of them only then, such as
    // the one on signal handlers. The last two keep a finger from arriving as a mouse as well, and
    // the mouse as a finger, which would count the same input twice.
    for (const auto& [name, value] : kHints) {
        SDL_SetHintWithPriority(name, value, SDL_HINT_DEFAULT);
    }
    // Never shut down: that would take the EGL display from under every map.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A variable that is set but empty counts as not set.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value != '\0';
}

// Returns a window that the caller must own, or throws; it never returns null.
SDL_Window* Open(const std::string& title, const SizeU& pixels) {
    if (!NativeWindow::IsDisplayAvailable()) {
        Fail("no display");
    }
    // The attributes must be set before the window is created, since SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGLESVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    for (const SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) {
        SDL_GL_SetAttribute(channel, kBitsPerChannel);
    }
    // SDL counts the users of EGL, and would end it with the last window.
    static const bool isHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    // SDL takes this size in its own units, not in pixels. At two pixels to a unit, a request for
    // 800 gives a drawable 1600 wide, which the constructor then corrects with setPixelSize.
    SDL_Window* window =
        !isHeld ? nullptr
                : SDL_CreateWindow(
                      title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                      math::truncateTo<int>(pixels.width), math::truncateTo<int>(pixels.height),
                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Fail(SDL_GetError());
    }
    return window;
}

/// The context that all windows are drawn with. It lasts for as long as the process, like the
/// contexts that share with it.
struct Presenter {
    SDL_GLContext context = nullptr;
    const Compositor* compositor = nullptr;
};

/// Draws into a window for as long as it lives.
class WindowScope {
public:
    // Context and compositor are made on first use. If a step fails, the compositor stays null and
    // the next scope tries again, so callers must check for null before they draw.
    explicit WindowScope(SDL_Window* window) {
        static Presenter presenter;
        if (!presenter.context) {
            presenter.context = SDL_GL_CreateContext(window);
        }
        if (presenter.context && SDL_GL_MakeCurrent(window, presenter.context) == 0) {
            if (!presenter.compositor) {
                presenter.compositor = new Compositor;
            }
            _compositor = presenter.compositor;
        }
    }
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    /// SDL remembers what it made current, and does not know that others switch contexts too.
    ~WindowScope() { SDL_GL_MakeCurrent(nullptr, nullptr); }

    /// Null if the window cannot be drawn into.
    const Compositor* compositor() const { return _compositor; }

private:
    // Being a member, it is constructed before the constructor's body switches contexts and
    // destroyed after the destructor's body has let go, so the earlier context is put back last.
    GLContext::Restorer _restorer;
    const Compositor* _compositor = nullptr;
};

// The id lies in a different member of the union for each type of event, so only the one that
// matches the type is read. SDL gives no window the id 0, so 0 leads to no window.
Uint32 WindowIdOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return event.tfinger.windowID;
        default:
            return 0;
    }
}

/// In steps of a half, and rather too small than too large. Screens give their size in whole
/// millimetres, so a density may fall a little short of the step that it is meant to reach.
double ScaleForDensity(double pixelsPerInch) {
    // With a density of 1.96 times kPointsPerInch, the allowance makes 2.02, which doubles to
    // 4.04, is cut to 4 and gives a scale of 2; without it the result would be 1.5. A factor of
    // 1.9 still gives 1.5, and anything that would fall below 1 is raised to 1.
    constexpr double kAllowance = 1.03;
    const double exact = pixelsPerInch * kAllowance / Screen::kPointsPerInch;
    return std::max(std::floor(exact * 2) / 2, 1.0);
}

}  // namespace

// Starts SDL's video as a side effect, because the driver is known only once it runs. The
// environment is looked at first, so that without a display SDL is not started at all.
bool NativeWindow::IsDisplayAvailable() {
    if ((!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) || !StartVideo()) {
        return false;
    }
    // SDL falls back on these where it can reach no window system.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    return driver != "offscreen" && driver != "dummy";
}

NativeWindow::NativeWindow(const std::string& title, const SizeU& pixels, TouchRouter& router,
                           MouseTouches& mouse)
    : _router(router), _mouse(mouse) {
    // Covers the SDL calls made before the scope below exists. As the first local it is destroyed
    // last, also when something here throws.
    const GLContext::Restorer restorer;
    // From here on the member owns the window, so a later throw from this constructor closes it.
    _window.reset(Open(title, pixels));
    // SDL keeps the bare address, so the object must stay where it is for as long as the window
    // lives.
    SDL_SetWindowData(_window.get(), kOwnerKey, this);
    setPixelSize(pixels);

    const WindowScope scope(_window.get());
    if (!scope.compositor()) {
        Fail(SDL_GetError());
    }
    // This has to happen while the scope keeps the new window's context current.
    if (!egl::AdoptCurrentContext()) {
        Fail("the first window must be opened before any engine is initialised");
    }
    // The interval belongs to the current context, so this too needs the scope; 1 makes a swap
    // wait for the screen's refresh.
    SDL_GL_SetSwapInterval(1);
}

NativeWindow::~NativeWindow() = default;

// The unique_ptr calls this only for a window that exists, so nothing is destroyed if Open threw.
void NativeWindow::Closer::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}

// The scale comes from the first source that has one: the caller, the window system's pixels per
// unit, the measured density, and last the default of Screen. A drawable of 1600 pixels on a
// window of 800 units gives 2, whatever the density says.
Screen NativeWindow::describeScreen(double scale) const {
    const int display = SDL_GetWindowDisplayIndex(_window.get());
    float density = 0;
    // If the display's index could not be found it is negative, the query fails, and the density
    // counts as unknown.
    const bool isDensityKnown = SDL_GetDisplayDPI(display, &density, nullptr, nullptr) == 0 &&
                                density >= kLeastPixelsPerInch && density <= kMostPixelsPerInch;
    Screen screen;
    if (scale > 0) {
        screen.scale = scale;
    } else if (_pixelsPerUnit() > 1) {
        screen.scale = _pixelsPerUnit();
    } else if (isDensityKnown) {
        screen.scale = ScaleForDensity(density);
    }
    // With no believable density, one is made up that agrees with the scale.
    screen.pixelsPerInch = isDensityKnown ? density : Screen::kPointsPerInch * screen.scale;
    // SDL reports a rate of 0 when it does not know it; the default of Screen then stays.
    if (SDL_DisplayMode mode;
        SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        screen.maximumFramesPerSecond = mode.refresh_rate;
    }
    return screen;
}

SizeU NativeWindow::getPixelSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window.get(), &width, &height);
    return {static_cast<unsigned>(width), static_cast<unsigned>(height)};
}

// Only a request: the window manager may settle on another size, which getPixelSize then tells. At
// two pixels to a unit, 1600 by 1200 pixels are asked for as 800 by 600 units.
void NativeWindow::setPixelSize(const SizeU& pixels) {
    if (pixels != getPixelSize()) {
        const double ratio = _pixelsPerUnit();
        SDL_SetWindowSize(_window.get(), math::truncateTo<int>(pixels.width / ratio),
                          math::truncateTo<int>(pixels.height / ratio));
    }
}

// Empties the queue for every window, whichever one it is called on. What happened to the others
// waits in their own _changes until they are pumped. A quit belongs to no window and is noted on
// this one.
NativeWindow::Changes NativeWindow::pumpEvents() {
    // There is one queue for all windows.
    for (SDL_Event event; SDL_PollEvent(&event) != 0;) {
        SDL_Window* window = SDL_GetWindowFromID(WindowIdOf(event));
        // The window may have been destroyed after its event was queued; then there is no owner,
        // and the event is passed over.
        if (void* owner = window ? SDL_GetWindowData(window, kOwnerKey) : nullptr) {
            static_cast<NativeWindow*>(owner)->_handle(event);
        } else if (event.type == SDL_QUIT) {
            _changes.closeRequested = true;
        }
    }
    // Taking and clearing in one step reports each change once.
    return std::exchange(_changes, {});
}

// The swap needs this window's context to be current, so it stays inside the scope. A window that
// cannot be drawn into is skipped without an error.
void NativeWindow::show(std::span<const PlacedLayer> layers) {
    const WindowScope scope(_window.get());
    if (scope.compositor()) {
        scope.compositor()->draw(layers, getPixelSize(), Screen::Main().scale);
        SDL_GL_SwapWindow(_window.get());
    }
}

// Taken from the width alone and used for both directions. A width of 0 gives 1, which avoids a
// division by zero.
double NativeWindow::_pixelsPerUnit() const {
    int width = 0;
    SDL_GetWindowSize(_window.get(), &width, nullptr);
    return width > 0 ? static_cast<double>(getPixelSize().width) / width : 1;
}

// Goes from SDL's units to pixels, then to points. With one pixel to a unit and a scale of 2,
// (300, 100) becomes (150, 50); with two pixels to a unit it stays as it is.
Point NativeWindow::_toPoints(int x, int y) const {
    return Point{static_cast<double>(x), static_cast<double>(y)} *
           (_pixelsPerUnit() / Screen::Main().scale);
}

void NativeWindow::_handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return _handleWindowEvent(event);
        case SDL_MOUSEMOTION:
            return _mouse.move(_toPoints(event.motion.x, event.motion.y));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return _handleButton(event);
        case SDL_MOUSEWHEEL:
            // The precise amounts keep the fractions of a notch that the whole-number fields lose.
            return _mouse.wheel({event.wheel.preciseX, event.wheel.preciseY},
                                _toPoints(event.wheel.mouseX, event.wheel.mouseY));
        case SDL_FINGERDOWN:
            return _handleFinger(TouchPhase::Began, event);
        case SDL_FINGERMOTION:
            return _handleFinger(TouchPhase::Moved, event);
        case SDL_FINGERUP:
            return _handleFinger(TouchPhase::Ended, event);
        default:
            return;
    }
}

void NativeWindow::_handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        // Comes for sizes set by the program as well as by the user, so setPixelSize is reported
        // here too.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            _changes.resized = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            _changes.exposed = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            _changes.closeRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The lifts will go to whoever has the focus now.
            _mouse.cancel();
            // Comes second, so that the mouse gives up its own gesture first and this takes the
            // fingers that are still down.
            _router.cancelAll();
            break;
        default:
            break;
    }
}

void NativeWindow::_handleButton(const SDL_Event& event) {
    const SDL_MouseButtonEvent& click = event.button;
    if (click.button != SDL_BUTTON_LEFT && click.button != SDL_BUTTON_RIGHT) {
        return;
    }
    const auto button = click.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right;
    if (click.state == SDL_PRESSED) {
        _mouse.press(button, _toPoints(click.x, click.y));
    } else {
        _mouse.release(button, _toPoints(click.x, click.y));
    }
}

void NativeWindow::_handleFinger(TouchPhase phase, const SDL_Event& event) {
    // SDL gives a finger's place as a fraction of the window.
    const SDL_TouchFingerEvent& finger = event.tfinger;
    // A window 1600 pixels wide at a scale of 2 is 800 points wide, so a finger at 0.25 is at 200
    // points.
    const SizeU pixels = getPixelSize();
    const double scale = Screen::Main().scale;
    const Point location{pixels.width / scale * finger.x, pixels.height / scale * finger.y};
    _router.send(phase, std::array{Contact{static_cast<std::uint64_t>(finger.fingerId), location}});
}

}  // namespace orvex::platform
