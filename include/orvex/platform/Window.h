#pragma once

#include <orvex/platform/Touch.h>
#include <orvex/platform/View.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::platform {

/// How a `Window` opens.
struct WindowOptions {
    std::string title = "Orvex Maps";

    /// In pixels.
    unsigned width = 1024;
    unsigned height = 768;

    /// Pixels per point. 0 takes what suits the screen.
    double scale = 0;

    /// Shows nothing and needs no display. Maps are drawn all the same, for `snapshot`.
    bool offscreen = false;
};

/// The outermost view: a resizable window of the desktop, served by the thread's `RunLoop`. It
/// fills in `Screen::Main`. Open the first window before any engine is initialised. UI thread only.
///
/// Its views get fingers as they are, and the mouse as fingers: a drag is one finger, the wheel a
/// pinch, and a right drag a turn (sideways) or a tilt (up and down).
class Window : public View {
public:
    /// Whether a window that is not `offscreen` has anywhere to appear.
    static bool IsDisplayAvailable();

    /// Throws `std::runtime_error`, with the reason, if the window cannot be opened, and
    /// `std::bad_alloc` where memory runs short; either way `Screen::Main` is left as it was.
    explicit Window(const WindowOptions& options = {});
    ~Window() override;

    /// Adds a subview that fills the window, whatever its size. Where memory is too short for
    /// it, it throws `std::bad_alloc`, and the window holds the view no more than before.
    void addFillingSubview(std::shared_ptr<View> view);

    /// In pixels. The desktop may choose another size. Where memory is too short for it, an
    /// offscreen window throws `std::bad_alloc`, having changed nothing; a desktop's window takes
    /// the size once memory is back.
    void resize(unsigned width, unsigned height);

    /// Is called when the user asks to close the window (at a later turn, where memory is too short
    /// for it at the first), which stays open until it is destroyed. The handler may do that; no
    /// other callback of the window's views may. At first the handler stops the run loop.
    void setCloseHandler(std::function<void()> handler);

    /// Plays fingers as if they were on the screen. Where memory is too short for them, they are
    /// dropped, with one error line, as a screen drops what it cannot take.
    void sendTouches(TouchPhase phase, const std::vector<Contact>& contacts);

    /// Plays a step of a trackpad scroll. It goes to the view at `location` as it begins. Where
    /// memory is too short for it, it is dropped, with one error line, as `sendTouches` drops.
    void sendScroll(const Point& location, const ScrollGesture& gesture);

private:
    struct Parts;

    /// The constructor's work, which may leave `Screen::Main` changed where it throws.
    void _open(const WindowOptions& options);
    void _takePixelSize(unsigned width, unsigned height);
    void _takeInput();
    void _showLayers();

    std::unique_ptr<Parts> _parts;
};

}  // namespace orvex::platform
