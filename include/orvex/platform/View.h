#pragma once

#include <orvex/platform/Geometry.h>
#include <orvex/platform/Layer.h>
#include <orvex/platform/RunLoop.h>
#include <orvex/platform/Touch.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvex::platform {

/// Which of a view's sides grow and shrink with those of its superview.
struct Autoresizing {
    bool flexibleWidth = false;
    bool flexibleHeight = false;
};

/// A layer's picture, and where it is shown.
struct PlacedLayer {
    const Layer* layer = nullptr;
    std::uint64_t presentCount = 0;
    /// In points.
    Rect frame;

    bool operator==(const PlacedLayer&) const = default;
};

/// A rectangle of a window, which takes touches, may draw, and holds further views. All measures
/// are in points. UI thread only.
class View : public std::enable_shared_from_this<View> {
public:
    using ScrollRecognizer = std::function<void(const ScrollGesture&)>;

    explicit View(const Rect& frame = {}) : _frame(frame) {}
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    /// Where the view lies in its superview.
    const Rect& frame() const { return _frame; }

    /// A new size resizes the flexible subviews at once, and asks for a layout pass. Where memory
    /// is too short for it, it throws `std::bad_alloc`, having changed no frame.
    void setFrame(const Rect& frame);

    /// The view in its own coordinates: the frame's size, at (0, 0).
    Rect bounds() const { return {0, 0, _frame.width, _frame.height}; }

    /// The top left corner in the coordinates of the outermost view.
    Point originInWindow() const;

    void setAutoresizing(Autoresizing autoresizing) { _autoresizing = autoresizing; }

    /// Null for the outermost view.
    View* superview() const { return _superview; }

    /// From back to front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return _subviews; }

    /// Both take the view from its former superview, and keep it alive. Where memory is too short
    /// for it, they throw `std::bad_alloc`, having changed nothing.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void removeFromSuperview();

    /// Has `layoutSubviews` called in the run loop's next turn, before anything is drawn. Asking
    /// again before then changes nothing. Where memory is too short for it, it throws
    /// `std::bad_alloc`, and no pass waits that did not before.
    void setNeedsLayout();

    /// Runs the layout passes that this view and those inside it are waiting for, now. Where
    /// memory is too short to reach them all, those it did not reach run at the run loop's next
    /// turn, as they would have, with one error line and nothing thrown.
    void layoutIfNeeded();

    /// The frontmost, innermost view inside this one at a point of this one; null if there is none.
    std::shared_ptr<View> hitTest(const Point& point) const;

    /// Without it, as at first, the view gets only one finger at a time.
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }

    /// A touch stays with the view that it began on, wherever it goes.
    virtual void touchesBegan(const Touches&, const TouchEvent&) {}
    virtual void touchesMoved(const Touches&, const TouchEvent&) {}
    virtual void touchesEnded(const Touches&, const TouchEvent&) {}
    virtual void touchesCancelled(const Touches&, const TouchEvent&) {}

    /// Takes the trackpad scrolls that begin over the view. Empty at first.
    const ScrollRecognizer& scrollRecognizer() const { return _scrollRecognizer; }
    void setScrollRecognizer(ScrollRecognizer recognizer);

    /// Null for a view that does not draw.
    virtual const Layer* layer() const { return nullptr; }

    /// The pictures of this view and of those inside it, from back to front. Where memory is too
    /// short for the list, it throws `std::bad_alloc`: no list would be the right answer.
    std::vector<PlacedLayer> placedLayers() const;

    /// When any of them was last presented. A map presents only when it has changed. It allocates
    /// nothing, and so never fails.
    std::optional<Layer::TimePoint> lastPresentTime() const noexcept;

    /// A screenshot of them over black, at the screen's scale. It needs no display. Null if nothing
    /// has been presented yet, or if the view has no pixels or more than one image may hold; null
    /// too, with one error line and nothing thrown, where memory is too short for it or a picture
    /// cannot be read back, and the next call tries again.
    ImagePtr snapshot() const;

protected:
    /// The view's size may have changed.
    virtual void layoutSubviews() {}

private:
    /// A view whose frame a resize changes, and its new frame.
    struct Resize {
        View* view;
        Rect frame;
    };

    /// Lists this view and the subviews that its new frame resizes, each with its new frame.
    void _planResize(const Rect& frame, std::vector<Resize>& resizes);
    void _layOut();
    /// `layoutIfNeeded`'s work; false where memory was too short to reach every view.
    bool _layOutWaiting();
    void _collectLayers(const Point& origin, std::vector<PlacedLayer>& layers) const;
    /// The screenshot, which may throw where memory runs short.
    ImagePtr _paintLayers() const;

    Rect _frame;
    Autoresizing _autoresizing;
    View* _superview = nullptr;
    std::vector<std::shared_ptr<View>> _subviews;
    std::optional<RunLoop::Schedule> _pendingLayout;
    bool _multipleTouchEnabled = false;
    ScrollRecognizer _scrollRecognizer;
};

}  // namespace orvex::platform
