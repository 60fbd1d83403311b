/*
 * Keeps a badge's wish to be shown apart from its presence on the icon, which also needs the
 * object to be enabled. Showing and enabling may come in either order once the badge is built:
 * whichever comes second attaches it, and whichever ends first detaches it. Building prepares the
 * picture, and attaching computes the offset from the sizes of that picture and the icon.
 */
#include "app/api/label/Badge.h"

#include "app/IAppEngine.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/badge/IBadge.h"
#include "image/ImageData.h"

namespace orvex::app::api::label {

namespace {

math::Vector2f SizeOf(const image::ImageData& image) {
    const auto size = image.getSize();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

}  // namespace

Badge::Badge(IAppEngine* engine, view::IRenderView* renderView, BadgeData data,
             BadgeDynamicTextData texts)
    : ApiObjectBase(engine, renderView, data.id),
      _data(std::move(data)),
      _texts(std::move(texts.texts)) {}

const std::shared_ptr<IBadge>& Badge::GetNullBadge() {
    static const std::shared_ptr<IBadge> null =
        std::make_shared<Badge>(nullptr, nullptr, BadgeData{}, BadgeDynamicTextData{});
    return null;
}

void Badge::show() {
    // The null badge, which is never built, keeps no wish either: it is shared by every label.
    if (!isInitialize() || std::exchange(_shown, true)) {
        return;
    }
    if (isEnable()) {
        _attach();
    }
}

void Badge::hide() {
    if (!std::exchange(_shown, false)) {
        return;
    }
    if (isEnable()) {
        _detach();
    }
}

void Badge::setOffset(const math::Vector2f& offset) {
    if (!isInitialize()) {
        return;
    }
    _data.offset = offset;
    // A hidden badge only stores the offset; `_attach` applies it at the next show.
    if (_shown) {
        _doUpdateOffset();
        _needDrawing();
    }
}

void Badge::_doInitialize() {
    geometry::label::badge::BadgeData record;
    record.id = _data.id;
    record.zOrder = _data.zOrder;
    if (!_texts.empty() && _renderView) {
        std::vector<geometry::label::TextLine> lines;
        for (const TextLineData& line : _texts) {
            lines.push_back(line.toGeometryData());
        }
        std::vector<geometry::font::TextFormat> formats;
        for (const style::TextLineStyleData& format : _data.textStyles) {
            formats.push_back(format.toGeometryData());
        }
        // The composed picture replaces `_data.image`, because `_doUpdateOffset` measures that
        // field and must see the size that is really drawn. It therefore has to happen before the
        // record takes the image.
        _data.image = geometry::builder::PointLabelBuilder::MakeBadgeTextImages(
            *_renderView, _data.image, lines, formats, 1.0f);
    }
    record.image = _data.image;
    _badge = geometry::factory::LabelFactory::CreateBadge(record);
}

void Badge::_doEnable() {
    if (_shown) {
        _attach();
    }
}

void Badge::_doDisable() {
    if (_shown) {
        _detach();
    }
}

void Badge::_attach() {
    if (!_parent || !_badge) {
        return;
    }
    // Placed before it is added, so the icon never holds it at an outdated offset.
    _doUpdateOffset();
    _parent->getIcon()->addBadge(_badge);
    _needDrawing();
}

void Badge::_detach() {
    if (!_parent || !_badge) {
        return;
    }
    // The icon is looked up through `_parent` again, so the parent must still be the label that
    // the badge was attached to.
    _parent->getIcon()->removeBadge(_data.id);
    _needDrawing();
}

void Badge::_doUpdateOffset() {
    if (!_parent || !_badge || !_data.image) {
        return;
    }
    const geometry::label::IIcon& icon = *_parent->getIcon();
    if (!icon.getImage()) {
        return;
    }
    // The placement badge is placed by its picture's top-left corner, from the icon's anchor:
    // step back half the picture so that the offset names where the badge's centre sits.
    const math::Vector2f iconSize = SizeOf(*icon.getImage());
    // With an icon of 40 by 20, origin (0.5, 0.5), offset (1, 0) and a badge of 10 by 10, this is
    // (40, 0) - (20, 10) - (5, 5) = (15, -15).
    _badge->setOffset(_data.offset * iconSize - icon.getOrigin() * iconSize -
                      SizeOf(*_data.image) * 0.5f);
}

void Badge::_needDrawing() const {
    // The null badge has no engine.
    if (_engine) {
        _engine->needDrawing();
    }
}

}  // namespace orvex::app::api::label
