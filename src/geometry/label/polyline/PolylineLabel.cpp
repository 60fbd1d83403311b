/*
 * Hands a road name's line and style to its icon, which lays out the glyphs, and keeps a second
 * label in step with them for the exit animation.
 */
#include "geometry/label/polyline/PolylineLabel.h"

#include <atomic>

namespace orvex::geometry::label {

void PolylineLabel::updateScreenPosition(const HeightParam& height) {
    _pose.screenPosition = ToVector2f(_project(height));
}

bool PolylineLabel::isInViewBound(const math::Vector2f& min, const math::Vector2f& max) const {
    // Half the row strip's size, not multiplied by the pose's scale, even while the column strip
    // is the one drawn.
    const math::Vector2f& reach = _icon.getCenter();
    return min < _pose.screenPosition + reach && _pose.screenPosition - reach < max;
}

std::shared_ptr<ILabel> PolylineLabel::getTransitionLabel() {
    if (!_transitionLabel) {
        _transitionLabel = std::make_shared<PolylineLabel>(_view);
        // The icon is copied only on creation; later styles reach the copy through
        // `bindStyleResult`, while its place is refreshed on each call.
        _transitionLabel->_icon.copyFrom(_icon);
    }
    _transitionLabel->_copyPlaceFrom(*this);
    return _transitionLabel;
}

void PolylineLabel::bindStyleResult(const PolylineLabelStyleResult& result) {
    _attachChunks();
    _setStyleScale(result.scale);
    _icon.setImage(result.image);
    // Keeps the column's pixels only if the icon's current line is straight, so `makeLine` has to
    // come first.
    _icon.setVImage(result.vImage);
    _icon.setLabelChunk(result.hChunks, result.vChunks);
    _icon.setBearings(result.bearings);
    _icon.setTransition(result.iconTransition);
    _text.setTransition(result.iconTransition);
    if (_transitionLabel) {
        _transitionLabel->_icon.copyFrom(_icon);
        _transitionLabel->_pose.scale = _pose.scale;
    }
}

void PolylineLabel::makeLine(std::span<const math::Vector4d> points) {
    _pose.worldPosition = _icon.makeLine(points);
    _position = _pose.worldPosition.xy();
    _height = _terrainHeight = 0.0f;
}

std::int64_t PolylineLabel::_GetAutoRank() {
    static std::atomic<std::int64_t> rank = 0;
    // Increment and read are one atomic step, so simultaneous callers get different numbers.
    return ++rank;
}

}  // namespace orvex::geometry::label
