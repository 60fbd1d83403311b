#include "platform/MouseTouches.h"

#include <orvex/platform/Screen.h>
#include <orvex/platform/View.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "platform/TouchRouter.h"

namespace orvex::platform {

namespace {

// Far from the small numbers that touch screens give their fingers.
constexpr std::uint64_t kFingerId = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kFirstOfPairId = kFingerId - 1;
constexpr std::uint64_t kSecondOfPairId = kFingerId - 2;

constexpr double kMillimetresPerInch = 25.4;

/// How far apart a pair comes down, in millimetres.
constexpr double kSpan = 12;

/// How far a right drag goes before it is a turn or a tilt, in millimetres. Played at once, that
/// is enough for either to be told from the other.
constexpr double kTwistSlop = 3;
constexpr double kTurnPerMillimetre = 0.035;
/// Tilting fingers go further than the mouse, or it would have to cross the whole screen.
constexpr double kTiltGain = 3;

/// Two notches double the distance.
constexpr double kZoomPerNotch = std::numbers::ln2 / 2;
/// Moves a fresh pair by well over a millimetre, which no recogniser takes for a tap.
constexpr double kLeastFirstZoom = 0.125;
constexpr double kLargestZoomStep = 0.2;
constexpr double kNegligibleZoom = 0.002;
/// The zoom that is still owed falls to 1/e in this many seconds.
constexpr double kZoomEasingTime = 0.06;
/// Beyond these spans, in millimetres, the pair lifts and takes a new grip.
constexpr double kNarrowestSpan = 3;
constexpr double kWidestSpan = 200;
/// A pair rests for some frames before it lifts, or the map would coast on.
constexpr int kTurnsOfRest = 3;
/// A wheel that has been still for this many seconds has stopped.
constexpr double kWheelPause = 0.12;

constexpr double kScrollPointsPerNotch = 40;

double PointsPerMillimetre() {
    const Screen& screen = Screen::Main();
    const double pointsPerInch =
        screen.pixelsPerInch > 0 ? screen.pixelsPerInch / screen.scale : Screen::kPointsPerInch;
    return pointsPerInch / kMillimetresPerInch;
}

double Millimetres(const Point& offset) {
    return std::hypot(offset.x, offset.y) / PointsPerMillimetre();
}

bool IsSideways(const Point& offset) {
    return std::abs(offset.x) > std::abs(offset.y);
}

/// Keeps `value` at least `margin` inside a range, or in its middle if it is too short for that.
double KeepInside(double value, double start, double length, double margin) {
    const double reach = std::max(length / 2 - margin, 0.0);
    const double middle = start + length / 2;
    return std::clamp(value, middle - reach, middle + reach);
}

}  // namespace

void MouseTouches::press(MouseButton button, const Point& location) {
    _pointer = location;
    if (_isButtonDown()) {
        return;
    }
    _finish(TouchPhase::Ended);
    if (button == MouseButton::Left) {
        _gesture = Drag{location};
        _sendFinger(TouchPhase::Began, location);
    } else {
        _gesture = Twist{location, location};
    }
}

void MouseTouches::release(MouseButton button, const Point& location) {
    _pointer = location;
    if (button == MouseButton::Left ? std::holds_alternative<Drag>(_gesture)
                                    : std::holds_alternative<Twist>(_gesture)) {
        update();
        _finish(TouchPhase::Ended);
    }
}

void MouseTouches::wheel(const Point& notches, const Point& location) {
    if (_isButtonDown()) {
        return;
    }
    if (std::holds_alternative<Scroll>(_gesture) ||
        (std::holds_alternative<Idle>(_gesture) && IsSideways(notches))) {
        _scrollBy(notches, location);
    } else {
        _pinchBy(notches.y, location);
    }
}

void MouseTouches::update() {
    std::visit([this](auto& gesture) { _update(gesture); }, _gesture);
}

void MouseTouches::cancel() {
    _finish(TouchPhase::Cancelled);
}

void MouseTouches::_update(Drag& drag) {
    if (drag.reported != _pointer) {
        drag.reported = _pointer;
        _sendFinger(TouchPhase::Moved, _pointer);
    }
}

void MouseTouches::_update(Twist& twist) {
    const Point dragged = _pointer - twist.start;
    if (twist.kind == Twist::Kind::Undecided) {
        if (std::max(Millimetres({dragged.x, 0}), Millimetres({0, dragged.y})) < kTwistSlop) {
            return;
        }
        twist.kind = IsSideways(dragged) ? Twist::Kind::Turn : Twist::Kind::Tilt;
        twist.center = _placePair(twist.start);
        _sendPair(TouchPhase::Began, _pairFor(twist, {}));
        // A flick can cover any distance in one turn, and a large angle is ambiguous.
        const double reach = kTwistSlop * PointsPerMillimetre();
        const Point first{std::copysign(reach, dragged.x), std::copysign(reach, dragged.y)};
        _sendPair(TouchPhase::Moved, _pairFor(twist, first));
    }
    if (twist.reported != _pointer) {
        twist.reported = _pointer;
        _sendPair(TouchPhase::Moved, _pairFor(twist, dragged));
    }
}

void MouseTouches::_update(Pinch& pinch) {
    const double now = Touch::Now();
    const double elapsed = now - std::exchange(pinch.lastUpdate, now);
    const double owed = pinch.pendingZoom;

    if (!_pair && std::abs(owed) >= kLeastFirstZoom) {
        pinch.center = _placePair(pinch.pointer);
        pinch.spanInMillimetres = kSpan;
        _sendPair(TouchPhase::Began, _pairFor(pinch));
        _spread(pinch, std::copysign(kLeastFirstZoom, owed));
    } else if (_pair && std::abs(owed) > kNegligibleZoom) {
        if (pinch.spanInMillimetres < kNarrowestSpan || pinch.spanInMillimetres > kWidestSpan) {
            _liftPair(TouchPhase::Ended);
        } else {
            const double eased = owed * (1 - std::exp(-elapsed / kZoomEasingTime));
            _spread(pinch, std::clamp(eased, -kLargestZoomStep, kLargestZoomStep));
        }
    } else if (++pinch.stillTurns >= kTurnsOfRest && now - pinch.lastActivity >= kWheelPause) {
        _finish(TouchPhase::Ended);
    }
}

void MouseTouches::_update(Scroll& scroll) {
    if (Touch::Now() - scroll.lastActivity >= kWheelPause) {
        _finish(TouchPhase::Ended);
    }
}

bool MouseTouches::_isButtonDown() const {
    return std::holds_alternative<Drag>(_gesture) || std::holds_alternative<Twist>(_gesture);
}

void MouseTouches::_scrollBy(const Point& notches, const Point& location) {
    if (!std::holds_alternative<Scroll>(_gesture)) {
        _gesture = Scroll();
        _router.scroll(location, {ScrollGesture::State::Began});
    }
    auto& scroll = std::get<Scroll>(_gesture);
    // The content moves against the scroll.
    scroll.translation = scroll.translation + Point{-notches.x, notches.y} * kScrollPointsPerNotch;
    scroll.lastActivity = Touch::Now();
    _router.scroll(location, {ScrollGesture::State::Changed, scroll.translation});
}

void MouseTouches::_pinchBy(double notches, const Point& location) {
    if (!std::holds_alternative<Pinch>(_gesture)) {
        _gesture = Pinch{.pointer = location, .lastUpdate = Touch::Now()};
    }
    auto& pinch = std::get<Pinch>(_gesture);
    // A pinch keeps the centre that it began with, so a new place needs a new grip.
    if (Millimetres(location - pinch.pointer) > kTwistSlop) {
        pinch.pointer = location;
        _liftPair(TouchPhase::Ended);
    }
    pinch.pendingZoom += notches * kZoomPerNotch;
    pinch.lastActivity = Touch::Now();
}

void MouseTouches::_spread(Pinch& pinch, double zoom) {
    pinch.pendingZoom -= zoom;
    pinch.spanInMillimetres *= std::exp(zoom);
    pinch.lastActivity = Touch::Now();
    pinch.stillTurns = 0;
    _sendPair(TouchPhase::Moved, _pairFor(pinch));
}

Point MouseTouches::_placePair(const Point& location) const {
    const std::shared_ptr<View> view = _window.hitTest(location);
    if (!view) {
        return location;
    }
    const Point origin = view->originInWindow();
    const double margin = (kSpan / 2 + 1) * PointsPerMillimetre();
    return {KeepInside(location.x, origin.x, view->frame().width, margin),
            KeepInside(location.y, origin.y, view->frame().height, margin)};
}

MouseTouches::Pair MouseTouches::_pairAround(const Point& center, const Point& toSecond) {
    return {{{kFirstOfPairId, center - toSecond}, {kSecondOfPairId, center + toSecond}}};
}

MouseTouches::Pair MouseTouches::_pairFor(const Twist& twist, const Point& dragged) {
    const double radius = kSpan / 2 * PointsPerMillimetre();
    if (twist.kind == Twist::Kind::Tilt) {
        return _pairAround(twist.center + Point{0, dragged.y * kTiltGain}, {radius, 0});
    }
    // One above the other, so that they start off sideways, which is nothing like a tilt. The lower
    // one goes the way of the drag.
    const double angle = dragged.x / PointsPerMillimetre() * kTurnPerMillimetre;
    return _pairAround(twist.center, Point{std::sin(angle), std::cos(angle)} * radius);
}

MouseTouches::Pair MouseTouches::_pairFor(const Pinch& pinch) {
    return _pairAround(pinch.center, {pinch.spanInMillimetres / 2 * PointsPerMillimetre(), 0});
}

void MouseTouches::_sendFinger(TouchPhase phase, const Point& location) {
    _router.send(phase, std::array{Contact{kFingerId, location}});
}

void MouseTouches::_sendPair(TouchPhase phase, const Pair& pair) {
    _pair = pair;
    _router.send(phase, pair);
}

void MouseTouches::_liftPair(TouchPhase phase) {
    if (const std::optional<Pair> pair = std::exchange(_pair, std::nullopt)) {
        _router.send(phase, *pair);
    }
}

void MouseTouches::_finish(TouchPhase phase) {
    const auto gesture = std::exchange(_gesture, Idle());
    _liftPair(phase);
    if (const auto* drag = std::get_if<Drag>(&gesture)) {
        _sendFinger(phase, drag->reported);
    } else if (const auto* scroll = std::get_if<Scroll>(&gesture)) {
        using State = ScrollGesture::State;
        const State state = phase == TouchPhase::Ended ? State::Ended : State::Cancelled;
        _router.scroll(_pointer, {state, scroll->translation});
    }
}

}  // namespace orvex::platform
