/*
 * Turns a badge's image, offset and icon into one textured quad. `makeBound` has to run before
 * `fillVertices`, which takes the rectangle stored there, lets the icon place it, and so moves the
 * badge exactly as the icon moves.
 */
#include "geometry/label/badge/Badge.h"

#include <utility>

#include "geometry/label/IIcon.h"
#include "geometry/label/LabelQuads.h"
#include "image/ImageData.h"

namespace orvex::geometry::label::badge {

void Badge::draw(image::ImageData* atlas, const base::toolkit::PointI& at) const {
    if (_data.image) {
        atlas->fillBitmap(*_data.image, at);
    }
}

int Badge::fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                        const math::Vector2f& texel, const IIcon& icon) const {
    if (!_data.image) {
        return 0;
    }
    LabelQuad quad = makeQuad(_bound, makeVertexColor(icon.getDimmed(), icon.getAlpha()));
    const bool onPixelGrid = icon.placeQuad(&quad);
    appendSprite(*out, quad, {at, _data.image->getSize(), texel}, onPixelGrid);
    return 1;
}

bool Badge::makeBound(const math::Vector2f& anchor, float scale) {
    if (!_data.image) {
        return false;
    }
    // For a 16 by 8 image centred on the offset (20, -10), the corner is (12, -14). With the
    // anchor at (100, 100) and scale 2, the bound runs from (124, 72) to (156, 88).
    const math::Vector2f corner = _data.offset - _center;
    _bound = {anchor + corner * scale,
              anchor + (corner + ToVector2f(_data.image->getSize())) * scale};
    return true;
}

void Badge::setImage(std::shared_ptr<image::ImageData> image) {
    // The size is read before the pointer is moved from.
    _center = image ? ToVector2f(image->getSize()) * 0.5f : math::Vector2f();
    _data.image = std::move(image);
}

}  // namespace orvex::geometry::label::badge
