#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/object/IObject.h"
#include "base/toolkit/Point.h"
#include "geometry/label/AtlasPlace.h"
#include "geometry/label/LabelFwd.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::label::badge {

/// A small image over an icon. It moves, scales and fades with the icon, and claims no room.
class IBadge : public base::object::IObject {
public:
    /// Copies the image into `atlas`, with its top left corner at `at`.
    virtual void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const = 0;

    /// Appends the quad for an image that was drawn at `at`, and returns the number of quads.
    virtual int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                             const math::Vector2f& texel, const IIcon& icon) const = 0;

    /// Lays the badge out around its icon's anchor. False if it has no image.
    virtual bool makeBound(const math::Vector2f& anchor, float scale) = 0;

    virtual std::uint32_t getCount() const = 0;

    /// Also moves the point that the offset places from the image's top left corner to its middle.
    virtual void setImage(std::shared_ptr<image::ImageData> image) = 0;
    virtual const std::shared_ptr<image::ImageData>& getImage() const = 0;

    /// Pixels from the icon's anchor, at scale 1.
    virtual void setOffset(const math::Vector2f& offset) = 0;
    virtual const math::Vector2f& getOffset() const = 0;

    virtual const std::string& getId() const = 0;
    virtual std::int32_t getZOrder() const = 0;

    /// Where an atlas last put the badge's pixels. Only the atlas reads and writes it.
    virtual AtlasPlace& getAtlasPlace() const = 0;
};

}  // namespace orvex::geometry::label::badge
