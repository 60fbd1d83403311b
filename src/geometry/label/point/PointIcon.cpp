/*
 * Lays out, claims room for and writes the quad of a point label's icon. `makeBoxClaim` computes
 * both bounds and stores them in the chunk, and `fillVertices` later starts from the label bound.
 * From there a sprite is transformed on the screen, while a decal gets its corners projected from
 * the map. Badges are laid out along with the icon, but they append their own quads and come back
 * to `placeQuad` for their position.
 */
#include "geometry/label/point/PointIcon.h"

#include <algorithm>
#include <utility>

#include "geometry/label/LabelQuads.h"
#include "geometry/label/badge/IBadge.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label {

using badge::IBadge;
using math::Vector2d;
using math::Vector2f;

void PointIcon::reset() {
    LabelPartBase::reset();
    clearBadge();
    _image.reset();
    _premultiplied = false;
}

void PointIcon::makeBound() {
    const Vector2f& anchor = _pose.screenPosition;
    const math::Box2f extent = getExtent();
    _labelBound() = {anchor + extent.min * _pose.viewScale, anchor + extent.max * _pose.viewScale};
    for (const auto& badge : _decorations) {
        badge->makeBound(anchor, _pose.viewScale);
    }
}

// The padding grows with the scale as well. For a 32 by 32 image centred on the anchor, with
// padding 2, scale 1 and factor 1.5, the bound reaches 27 pixels to each side.
void PointIcon::makeCompetitionBound(float factor) {
    const Vector2f& anchor = _pose.screenPosition;
    const math::Box2f extent = getExtent();
    const float padding = getChunk()->getPadding();
    const float scale = _pose.scale * factor;
    _competitionBound() = {anchor + (extent.min - padding) * scale,
                           anchor + (extent.max + padding) * scale};
}

// On false, `claim` is left as it was. On true, its `chunk` points to this icon's own member, so
// the claim must not outlive the icon.
bool PointIcon::makeBoxClaim(float factor, physics::bvh::BoxClaim* claim) {
    if (!isVisible()) {
        return false;
    }
    makeBound();
    makeCompetitionBound(factor);
    *claim = {.drawn = _labelBound(),
              .claimed = _competitionBound(),
              .label = getChunk()->getLabel(),
              .chunk = &getChunk()};
    return true;
}

// `content` points to the member and not to a copy, so it follows a later `setImage`.
IIcon::AtlasImage PointIcon::getAtlasImage() const {
    return {.content = &_image,
            .size = _image ? _image->getSize() : base::toolkit::SizeU(),
            .premultiplied = _premultiplied};
}

void PointIcon::draw(image::ImageData* atlas, const base::toolkit::PointI& at) const {
    if (_image) {
        atlas->fillBitmap(*_image, at);
    }
}

int PointIcon::fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                            const Vector2f& texel) const {
    if (!_image) {
        return 0;
    }
    LabelQuad quad = makeQuad(_labelBound(), makeVertexColor(_dimmed, _alpha));
    bool onPixelGrid = false;
    // The projection overwrites all four positions of the quad and keeps only its colour. As
    // `onPixelGrid` stays false, `appendSprite` then cuts half a texel from each edge.
    if (_decal) {
        _projectDecal(quad);
    } else {
        onPixelGrid = placeQuad(&quad);
    }
    appendSprite(*out, quad, {at, _image->getSize(), texel}, onPixelGrid);
    return 1;
}

std::uint32_t PointIcon::getCount() const {
    return 1 + static_cast<std::uint32_t>(_decorations.size());
}

// The origin may come before the image, since `setImage` calls this again. A 40 by 20 image with
// the origin (0.5, 1) gets the centre (20, 20), so it stands above the anchor.
void PointIcon::setOrigin(const Vector2f& origin) {
    _origin = origin;
    if (_image) {
        _size = ToVector2f(_image->getSize());
        _center = _size * _origin;
    }
}

void PointIcon::setImage(std::shared_ptr<image::ImageData> image) {
    _image = std::move(image);
    // This undoes an earlier `setPremultiplied`, which therefore has to be called after the image
    // is set.
    _premultiplied = false;
    setOrigin(_origin);
}

bool PointIcon::isVisible() const {
    // A side of exactly 1024 still passes.
    return _image && std::max(_size.x, _size.y) <= kAtlasSize;
}

bool PointIcon::placeQuad(LabelQuad* quad) const {
    if (_decal) {
        // A decal glides between pixels, and its badges must not step against it.
        _transform.apply(quad, _pose.screenPosition);
        return false;
    }
    return placeSprite(*quad, _transform, _pose.screenPosition, _pose);
}

// Null is ignored, and of two badges with the same id the first stays.
void PointIcon::addBadge(std::shared_ptr<IBadge> badge) {
    if (!badge ||
        std::ranges::find(_decorations, badge->getId(), &IBadge::getId) != _decorations.end()) {
        return;
    }
    // The upper bound puts a badge behind those of equal z-order, so among equals the one added
    // last is drawn on top.
    const auto above =
        std::ranges::upper_bound(_decorations, badge->getZOrder(), {}, &IBadge::getZOrder);
    _decorations.insert(above, std::move(badge));
}

void PointIcon::removeBadge(const std::string& id) {
    const auto found = std::ranges::find(_decorations, id, &IBadge::getId);
    if (found != _decorations.end()) {
        _decorations.erase(found);
    }
}

// The bounds stay behind in the other icon's chunk, so this icon needs its own `makeBound` before
// it is drawn.
void PointIcon::copyFrom(const PointIcon& other) {
    _copyStateFrom(other);
    _origin = other._origin;
    _center = other._center;
    _size = other._size;
    _image = other._image;
    _decorations = other._decorations;
    _decal = other._decal;
    _premultiplied = other._premultiplied;
}

void PointIcon::_projectDecal(LabelQuad& quad) const {
    const TransformData& transform = _transform.getData();
    const math::Quaterniond orientation = _getDecalOrientation();

    // From image pixels, y down, to world units, y up.
    const Vector2d toWorld = ToVector2(transform.scale) * Vector2d(1.0, -1.0) *
                             (_view.getDistancePerPixel() * _pose.scale);

    Vector2d offset = ToVector2(_pose.pixelOffset);
    if (transform.info.type == TransformType::None) {
        // Turning back before y is flipped equals turning forward after it. The offset thus gets
        // the same roll as the corners and keeps its direction on the screen.
        offset = orientation.inverseCopy() * offset;
    }
    const math::Vector3d anchor = _pose.worldPosition + math::Vector3d(offset * toWorld, 0.0);

    // Both quads come from `makeQuad`, so index i means the same corner in each; the colour 0 is
    // not used.
    const LabelQuad corners = makeQuad(getExtent(), 0);
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const math::Vector3d arm(ToVector2(corners[i].position) * toWorld, 0.0);
        quad[i].position = ToVector2f(_view.project2d(anchor + orientation * arm));
    }
}

math::Quaterniond PointIcon::_getDecalOrientation() const {
    const TransformData& transform = _transform.getData();
    const math::Quaternionf& roll = _view.getSceneManager()->getCamera()->getRollQuaternion();
    if (transform.info.type == TransformType::None) {
        return math::Quaterniond(roll);
    }
    // The transform turns on the screen, where y points down; on the map that is the inverse.
    math::Quaternionf rotation = transform.rotation;
    if (transform.info.orientation == OrientationMethod::Upright) {
        // The test needs the angle on the screen, so the roll is added for it and taken off again.
        // With a roll of 100 degrees and a rotation of 30, the sum of 130 is upside down and
        // becomes 310, which leaves 210.
        rotation = keepUpright(roll * rotation) * roll.inverseCopy();
    }
    return math::Quaterniond(rotation.inverseCopy());
}

}  // namespace orvex::geometry::label
