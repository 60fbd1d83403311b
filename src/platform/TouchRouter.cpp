/*
 * Turns readings of fingers into touch events for views. `send` updates the fingers, collects the
 * event and forgets lifted fingers before it calls a view, so the list of fingers is settled when
 * a view's code runs. A finger stays with the view it came down on, held weakly, so a view that
 * has gone hears nothing. Scrolls go their own way, to a view chosen as they begin.
 */
#include "platform/TouchRouter.h"

#include <orvex/platform/View.h>

#include <algorithm>

namespace orvex::platform {

namespace {

/// The touches of one event that belong to one view.
struct Delivery {
    // Held strongly, so that the view outlives its call even if a handler removes it.
    std::shared_ptr<View> view;
    Touches touches;
};

void Add(std::vector<Delivery>& deliveries, std::shared_ptr<View> view,
         std::shared_ptr<const Touch> touch) {
    // A null view matches nothing, since none is ever stored, and then falls through both
    // branches.
    const auto found = std::ranges::find(deliveries, view, &Delivery::view);
    if (found != deliveries.end()) {
        found->touches.push_back(std::move(touch));
    } else if (view) {
        deliveries.push_back({std::move(view), {std::move(touch)}});
    }
}

void Deliver(const Delivery& delivery, TouchPhase phase, const TouchEvent& event) {
    switch (phase) {
        case TouchPhase::Began:
            return delivery.view->touchesBegan(delivery.touches, event);
        case TouchPhase::Moved:
            return delivery.view->touchesMoved(delivery.touches, event);
        case TouchPhase::Ended:
            return delivery.view->touchesEnded(delivery.touches, event);
        case TouchPhase::Cancelled:
            return delivery.view->touchesCancelled(delivery.touches, event);
        case TouchPhase::Stationary:
            return;
    }
}

}  // namespace

void TouchRouter::send(TouchPhase phase, std::span<const Contact> contacts) {
    for (const Finger& finger : _fingers) {
        finger.touch->phase = TouchPhase::Stationary;
    }

    const double now = Touch::Now();
    std::vector<Delivery> deliveries;
    for (const Contact& contact : contacts) {
        // A null means the reading is dropped. The pointer leads into _fingers and is good only
        // until the next finger is added, so it is not kept beyond this step.
        if (Finger* finger = phase == TouchPhase::Began ? _putDown(contact) : _find(contact.id)) {
            *finger->touch = {phase, contact.location, now};
            Add(deliveries, finger->view.lock(), finger->touch);
        }
    }

    TouchEvent event;
    for (const Finger& finger : _fingers) {
        event.allTouches.push_back(finger.touch);
    }
    // Done after the event was filled, so that views still find the lifted touches in allTouches.
    std::erase_if(_fingers, [](const Finger& finger) {
        const TouchPhase last = finger.touch->phase;
        return last == TouchPhase::Ended || last == TouchPhase::Cancelled;
    });

    for (const Delivery& delivery : deliveries) {
        Deliver(delivery, phase, event);
    }
}

void TouchRouter::scroll(const Point& location, const ScrollGesture& gesture) {
    using State = ScrollGesture::State;
    if (gesture.state == State::Began) {
        View* view = _window.hitTest(location).get();
        // Climbs to the nearest view that takes scrolls; with none, the whole scroll goes nowhere.
        while (view && !view->scrollRecognizer()) {
            view = view->superview();
        }
        _scrolledView = view ? view->weak_from_this() : std::weak_ptr<View>();
    }
    // Locked before the reset, so that the view still hears the end.
    const std::shared_ptr<View> view = _scrolledView.lock();
    if (gesture.state == State::Ended || gesture.state == State::Cancelled) {
        _scrolledView.reset();
    }
    // Asked again, as the recognizer may have been taken away since the scroll began.
    if (view && view->scrollRecognizer()) {
        view->scrollRecognizer()(gesture);
    }
}

void TouchRouter::cancelAll() {
    // A copy, because `send` erases from _fingers as it cancels.
    std::vector<Contact> contacts;
    for (const Finger& finger : _fingers) {
        contacts.push_back({finger.id, finger.touch->location});
    }
    send(TouchPhase::Cancelled, contacts);
}

TouchRouter::Finger* TouchRouter::_find(std::uint64_t id) {
    const auto found = std::ranges::find(_fingers, id, &Finger::id);
    return found == _fingers.end() ? nullptr : &*found;
}

// Refuses a finger that hits no view, is already down, or is a second one on a view for single
// touches. Unless its id was already down, a refused finger stays unknown, so its moves and its
// lift are dropped too.
TouchRouter::Finger* TouchRouter::_putDown(const Contact& contact) {
    const std::shared_ptr<View> view = _window.hitTest(contact.location);
    if (!view || _find(contact.id)) {
        return nullptr;
    }
    const auto isOnView = [&](const Finger& finger) { return finger.view.lock() == view; };
    if (!view->isMultipleTouchEnabled() && std::ranges::any_of(_fingers, isOnView)) {
        return nullptr;
    }
    return &_fingers.emplace_back(Finger{contact.id, std::make_shared<Touch>(), view});
}

}  // namespace orvex::platform
