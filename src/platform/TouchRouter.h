#pragma once

#include <orvex/platform/Touch.h>

#include <memory>
#include <span>
#include <vector>

namespace orvex::platform {

/// The one road by which fingers, real or made from the mouse, reach a window's views. It gives
/// each finger its `Touch`, and keeps it with the view that it came down on. Frame thread only.
class TouchRouter {
public:
    explicit TouchRouter(const View& window) : _window(window) {}

    /// Readings that make no sense, such as the lift of a finger that is not down, are dropped.
    void send(TouchPhase phase, std::span<const Contact> contacts);

    /// `location` counts only as the scroll begins.
    void scroll(const Point& location, const ScrollGesture& gesture);

    /// Cancels every finger that is down.
    void cancelAll();

private:
    struct Finger {
        std::uint64_t id;
        std::shared_ptr<Touch> touch;
        std::weak_ptr<View> view;
    };

    Finger* _find(std::uint64_t id);
    Finger* _putDown(const Contact& contact);

    const View& _window;
    std::vector<Finger> _fingers;
    std::weak_ptr<View> _scrolledView;
};

}  // namespace orvex::platform
