#include <orvex/platform/View.h>

#include <orvex/platform/Screen.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <ranges>
#include <utility>

#include "common/Log.h"
#include "image/ImageData.h"
#include "math/Truncate.h"

namespace orvex::platform {

using image::ImageData;
using image::PixelFormat;
using math::truncateTo;

namespace {

/// The new length of a flexible side, which keeps its margins. In a superview of no size it has
/// none, nor in an endless one: its margins would be no number, and would stay so.
double Follow(double length, double outerBefore, double outerNow) {
    const double margins = outerBefore > 0 && std::isfinite(outerBefore) ? outerBefore - length : 0;
    return std::max(outerNow - margins, 0.0);
}

void Paint(ImageData& canvas, const Image& picture, const Point& pixel) {
    ImageData source(picture.width(), picture.height(), PixelFormat::RGBA);
    std::ranges::copy(picture.pixels(), source.getBuffer());
    canvas.fillBitmap(source, ImageData::Point(truncateTo<int>(pixel.x), truncateTo<int>(pixel.y)));
}

}  // namespace

View::~View() {
    for (const auto& subview : _subviews) {
        subview->_superview = nullptr;
    }
}

void View::setFrame(const Rect& frame) {
    if (_frame.size() == frame.size()) {
        _frame = frame;
        return;
    }
    // What allocates is done before any frame changes: a call that memory is too short for
    // throws having changed nothing, but for layout passes that will find the frames as they were.
    std::vector<Resize> resizes;
    _planResize(frame, resizes);
    for (const Resize& resize : resizes) {
        if (resize.view->_frame.size() != resize.frame.size()) {
            resize.view->setNeedsLayout();
        }
    }
    for (const Resize& resize : resizes) {
        resize.view->_frame = resize.frame;
    }
}

void View::_planResize(const Rect& frame, std::vector<Resize>& resizes) {
    resizes.push_back({this, frame});
    const Size before = _frame.size();
    if (before == frame.size()) {
        return;
    }
    for (const auto& subview : _subviews) {
        Rect resized = subview->_frame;
        if (subview->_autoresizing.flexibleWidth) {
            resized.width = Follow(resized.width, before.width, frame.width);
        }
        if (subview->_autoresizing.flexibleHeight) {
            resized.height = Follow(resized.height, before.height, frame.height);
        }
        subview->_planResize(resized, resizes);
    }
}

Point View::originInWindow() const {
    return _superview ? _superview->originInWindow() + _frame.origin() : Point();
}

void View::addSubview(std::shared_ptr<View> view) {
    insertSubview(std::move(view), _subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view) {
        return;
    }
    // The room first, so that memory too short for it changes nothing.
    _subviews.reserve(_subviews.size() + 1);
    view->removeFromSuperview();
    view->_superview = this;
    const auto place = static_cast<std::ptrdiff_t>(std::min(index, _subviews.size()));
    _subviews.insert(_subviews.begin() + place, std::move(view));
}

void View::removeFromSuperview() {
    if (View* superview = std::exchange(_superview, nullptr)) {
        const std::shared_ptr<View> self = shared_from_this();
        std::erase(superview->_subviews, self);
    }
}

void View::setNeedsLayout() {
    if (!_pendingLayout) {
        _pendingLayout = RunLoop::Current().after({}, [this] { _layOut(); });
    }
}

void View::layoutIfNeeded() {
    if (!_layOutWaiting()) {
        common::log2Error(common::kApiTag,
                          "a layout pass waits for the next turn: memory is too short for it");
    }
}

bool View::_layOutWaiting() {
    // Taken first, since a layout pass may run the host's code, which may do anything to the tree.
    // Where memory is too short for the list, the subviews' passes stay scheduled for the next
    // turn.
    std::vector<std::shared_ptr<View>> subviews;
    bool whole = true;
    try {
        subviews = _subviews;
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    if (_pendingLayout) {
        _layOut();
    }
    for (const auto& subview : subviews) {
        whole = subview->_layOutWaiting() && whole;
    }
    return whole;
}

std::shared_ptr<View> View::hitTest(const Point& point) const {
    for (const auto& subview : _subviews | std::views::reverse) {
        if (subview->_frame.contains(point)) {
            const auto inner = subview->hitTest(point - subview->_frame.origin());
            return inner ? inner : subview;
        }
    }
    return nullptr;
}

void View::setScrollRecognizer(ScrollRecognizer recognizer) {
    _scrollRecognizer = std::move(recognizer);
}

std::vector<PlacedLayer> View::placedLayers() const {
    std::vector<PlacedLayer> layers;
    _collectLayers({}, layers);
    return layers;
}

std::optional<Layer::TimePoint> View::lastPresentTime() const noexcept {
    // A walk of the tree, which allocates nothing: a host asks this while memory may be short.
    std::optional<Layer::TimePoint> latest;
    if (const Layer* own = layer(); own && own->presentCount() > 0) {
        latest = own->lastPresentTime();
    }
    for (const auto& subview : _subviews) {
        latest = std::max(latest, subview->lastPresentTime());
    }
    return latest;
}

ImagePtr View::snapshot() const {
    try {
        return _paintLayers();
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kApiTag, "a screenshot could not be made: %s", error.what());
        return nullptr;
    }
}

ImagePtr View::_paintLayers() const {
    const double scale = Screen::Main().scale;
    const auto width = truncateTo<std::uint32_t>(_frame.width * scale);
    const auto height = truncateTo<std::uint32_t>(_frame.height * scale);
    const std::vector<PlacedLayer> layers = placedLayers();
    if (layers.empty() || !ImageData::IsAddressable(width, height, PixelFormat::RGBA)) {
        return nullptr;
    }
    ImageData canvas(width, height, PixelFormat::RGBA);
    canvas.fillColor(image::Color(0.0F, 0.0F, 0.0F, 1.0F));
    for (const PlacedLayer& placed : layers) {
        const ImagePtr picture = placed.layer->snapshot();
        if (!picture) {
            // A layer that has presented but cannot be read back, which it has said: a screenshot
            // without its picture would show a hole as if it were black.
            return nullptr;
        }
        Paint(canvas, *picture, placed.frame.origin() * scale);
    }
    return Image::FromPixels(width, height,
                             {canvas.getBuffer(), canvas.getBuffer() + canvas.getLength()});
}

void View::_layOut() {
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    _pendingLayout.reset();
    layoutSubviews();
}

void View::_collectLayers(const Point& origin, std::vector<PlacedLayer>& layers) const {
    if (const Layer* own = layer(); own && own->presentCount() > 0) {
        layers.push_back(
            {own, own->presentCount(), {origin.x, origin.y, _frame.width, _frame.height}});
    }
    for (const auto& subview : _subviews) {
        subview->_collectLayers(origin + subview->_frame.origin(), layers);
    }
}

}  // namespace orvex::platform
