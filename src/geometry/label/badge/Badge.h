/*
 * A badge keeps its data in pixels at scale 1 and, apart from that, the rectangle last laid out
 * from it on the screen. Setters touch only the data, so a new image or offset reaches the
 * rectangle at the next `makeBound`.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "geometry/label/badge/BadgeData.h"
#include "geometry/label/badge/IBadge.h"
#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::label::badge {

class Badge final : public base::object::ObjectBase<IBadge> {
public:
    /// Until `setImage` is called, the offset places the image's top left corner.
    explicit Badge(const BadgeData& data) : _data(data) {}

    void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const override;
    int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                     const math::Vector2f& texel, const IIcon& icon) const override;
    bool makeBound(const math::Vector2f& anchor, float scale) override;
    // An upper limit: `fillVertices` appends nothing while there is no image.
    std::uint32_t getCount() const override { return 1; }

    void setImage(std::shared_ptr<image::ImageData> image) override;
    const std::shared_ptr<image::ImageData>& getImage() const override { return _data.image; }
    void setOffset(const math::Vector2f& offset) override { _data.offset = offset; }
    const math::Vector2f& getOffset() const override { return _data.offset; }
    const std::string& getId() const override { return _data.id; }
    // Fixed at construction, as is the id. An icon sorts its badges by this when they are added
    // and does not sort them again.
    std::int32_t getZOrder() const override { return _data.zOrder; }
    AtlasPlace& getAtlasPlace() const override { return _atlasPlace; }

private:
    BadgeData _data;
    math::Box2f _bound;
    math::Vector2f _center;  ///< The point of the image that the offset places.
    mutable AtlasPlace _atlasPlace;
};

}  // namespace orvex::geometry::label::badge
