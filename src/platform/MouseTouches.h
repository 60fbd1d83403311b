#pragma once

#include <orvex/platform/Touch.h>

#include <array>
#include <optional>
#include <variant>

namespace orvex::platform {

class TouchRouter;

enum class MouseButton { Left, Right };

/// Plays the mouse as fingers, so that views need to know only touches. One thing happens at a
/// time:
///  - a left drag is one finger;
///  - a right drag is two fingers that turn if it starts sideways, and tilt if it starts up or
///  down;
///  - the wheel is a pinch at the pointer;
///  - a wheel that starts sideways can only be a trackpad, and is a scroll.
///
/// Two fingers that come down and lift without having moved are a tap, with a meaning of its own.
/// So a pair never comes down before there is enough to move it by, and then moves at once.
///
/// Locations are in the window's points. Frame thread only.
class MouseTouches {
public:
    MouseTouches(const View& window, TouchRouter& router) : _window(window), _router(router) {}

    void press(MouseButton button, const Point& location);
    void release(MouseButton button, const Point& location);

    /// Takes effect at the next `update`; a mouse reports far more often than frames are drawn.
    void move(const Point& location) { _pointer = location; }

    /// `notches` are positive to the right, and away from the user, which zooms in.
    void wheel(const Point& notches, const Point& location);

    /// Call once for each turn of the run loop, after the mouse's events.
    void update();

    /// Gives up what is going on.
    void cancel();

private:
    using Pair = std::array<Contact, 2>;

    struct Idle {};

    struct Drag {
        Point reported;
    };

    struct Twist {
        enum class Kind { Undecided, Turn, Tilt };
        Point start;
        Point reported;
        Point center = {};
        Kind kind = Kind::Undecided;
    };

    /// Amounts of zoom are natural logarithms of the factor on the fingers' distance.
    struct Pinch {
        Point pointer;
        double pendingZoom = 0;
        Point center = {};
        double spanInMillimetres = 0;
        double lastUpdate = 0;
        double lastActivity = 0;
        int stillTurns = 0;
    };

    struct Scroll {
        Point translation;
        double lastActivity = 0;
    };

    void _update(Idle&) {}
    void _update(Drag& drag);
    void _update(Twist& twist);
    void _update(Pinch& pinch);
    void _update(Scroll& scroll);

    bool _isButtonDown() const;
    void _scrollBy(const Point& notches, const Point& location);
    void _pinchBy(double notches, const Point& location);
    void _spread(Pinch& pinch, double zoom);

    /// The nearest place to `location` where a pair fits on the view that is there.
    Point _placePair(const Point& location) const;
    static Pair _pairAround(const Point& center, const Point& toSecond);
    static Pair _pairFor(const Twist& twist, const Point& dragged);
    static Pair _pairFor(const Pinch& pinch);
    void _sendFinger(TouchPhase phase, const Point& location);
    void _sendPair(TouchPhase phase, const Pair& pair);
    void _liftPair(TouchPhase phase);

    /// Ends what is going on, with `Ended` or `Cancelled`.
    void _finish(TouchPhase phase);

    const View& _window;
    TouchRouter& _router;
    Point _pointer;
    std::variant<Idle, Drag, Twist, Pinch, Scroll> _gesture;
    /// The two fingers, while they are down.
    std::optional<Pair> _pair;
};

}  // namespace orvex::platform
