/*
 * Turns a style result into a drawable icon and text, then keeps their place on the screen up to
 * date. bindStyleResult fills both parts before any entrance starts, because an entrance is read
 * from the part's bound transition. In a frame, updateScreenPosition has to run before
 * updateViewScale, which derives the scale from the screen position. Exits are played by a second
 * label that getTransitionLabel fills with this one's current state.
 */
#include "geometry/label/point/PointLabel.h"

#include "geometry/label/LabelFactory.h"
#include "geometry/label/LabelStyleResult.h"
#include "geometry/label/badge/IBadge.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::geometry::label {

namespace {

/// A step that takes every entrance to its end.
constexpr float kWholeEntrance = 1.0f;

}  // namespace

// The offset is added after the projection, so it is in screen units and does not shrink with
// distance.
void PointLabel::updateScreenPosition(const HeightParam& height) {
    _pose.screenPosition = ToVector2f(_project(height) + ToVector2(getScaledPixelOffset()));
}

// The extent is relative to the anchor and already scaled: an anchor at (100, 50) with an extent
// from -10 to 10 tests the box (90, 40) to (110, 60).
bool PointLabel::isInViewBound(const math::Vector2f& min, const math::Vector2f& max) const {
    const math::Vector2f& anchor = _pose.screenPosition;
    return math::Box2f(anchor + _extent.min, anchor + _extent.max).intersect(min, max);
}

void PointLabel::skipEntrance() {
    for (const auto* animator : {_icon.getTransition().entrance, _text.getTransition().entrance}) {
        if (animator) {
            animator->update(this, kWholeEntrance);
        }
    }
}

void PointLabel::setEntrance(bool entrance) {
    // The new value is stored either way, but only a change from false to true starts the
    // entrances, so repeated calls do not restart them.
    if (std::exchange(_entrance, entrance) != entrance && entrance) {
        _startEntrance(_icon);
        _startEntrance(_text);
    }
}

void PointLabel::updateViewScale() {
    // At least 1, so that an empty viewport does not divide by zero.
    const auto height = static_cast<float>(std::max(_view.getViewportRectangle().height, 1));
    // Runs from -0.5 at the top to 0.5 at the bottom. With y = 900 of 1000 and a tilt weight of
    // 0.5, the factor is 0.4 * 0.5 + 1 = 1.2.
    const float belowMiddle = _pose.screenPosition.y / height - 0.5f;
    const double tiltWeight = _view.getSceneManager()->getCamera()->getTiltWeight();
    _pose.viewScale = static_cast<float>(belowMiddle * tiltWeight + 1.0) * _pose.scale;
}

std::shared_ptr<ILabel> PointLabel::getTransitionLabel() {
    if (!_transitionLabel) {
        _transitionLabel = std::make_shared<PointLabel>(_view);
        _transitionLabel->setData(_data);
    }
    _transitionLabel->_copyPlaceFrom(*this);
    _transitionLabel->_icon.copyFrom(_icon);
    _transitionLabel->_text.copyFrom(_text);
    return _transitionLabel;
}

void PointLabel::bindStyleResult(const PointLabelStyleResult& result, EntranceTransition entrance) {
    _attachChunks();
    _setStyleScale(result.scale);
    _bindIcon(result);
    _bindText(result);
    if (entrance.icon) {
        _startEntrance(_icon);
    }
    if (entrance.text) {
        _startEntrance(_text);
    }
    // An exit that is still running keeps the old stand-in, and with it the old look.
    _transitionLabel.reset();
}

void PointLabel::_bindIcon(const PointLabelStyleResult& result) {
    _icon.setImage(result.iconImage);
    _icon.setPremultiplied(result.iconPremultiplied);
    _icon.setOrigin(result.origin);
    _icon.setTransition(result.iconTransition);
    _icon.setPadding(result.padding);

    const math::Box2f extent = _icon.getExtent();
    _extent = {extent.min * _pose.scale, extent.max * _pose.scale};

    // Taken by value, because the offset is rewritten below and the style result must stay as it
    // is.
    for (BadgeData data : result.badges) {
        if (!data.image) {
            continue;
        }
        // The offset is a fraction of the icon's unscaled extent: with an extent from -10 to 10,
        // (1, 0) becomes (10, -10).
        data.offset = extent.min + data.offset * (extent.max - extent.min);
        const auto badge = factory::LabelFactory::CreateBadge(data);
        badge->setImage(data.image);
        _icon.addBadge(badge);
    }
}

void PointLabel::_bindText(const PointLabelStyleResult& result) {
    // Without this, addImage would stack the new lines below the old ones.
    _text.clearImages();
    _text.setTransition(result.textTransition);
    if (result.layouts.empty()) {
        return;
    }
    _text.setLayouts(result.layouts);
    _text.setLayout(result.layouts.front());
    for (const PointTextStyleLineResult& line : result.textLines) {
        _text.addImage(line.image, line.lineSpacing, result.textPremultiplied);
    }
    _text.setPadding(result.padding);
}

void PointLabel::_startEntrance(const ILabelPart& part) {
    if (const auto* animator = part.getTransition().entrance) {
        animator->initializeLabel(this, *this);
    }
}

}  // namespace orvex::geometry::label
