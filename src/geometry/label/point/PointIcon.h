#pragma once

#include "geometry/label/IIcon.h"
#include "geometry/label/LabelPartBase.h"
#include "geometry/label/LabelTransform.h"

namespace orvex::geometry::label {

/// The image of a point label and the badges over it: a sprite that faces the screen, or a decal
/// that lies on the map.
class PointIcon final
    : public LabelPartBase<IIcon, PointTransform, physics::chunk::PointLabelIconChunk> {
public:
    PointIcon(const view::IRenderView& view, const LabelPose& pose)
        : LabelPartBase(view, pose), _view(view) {}

    void reset() override;
    void makeBound() override;
    void makeCompetitionBound(float factor) override;
    bool makeBoxClaim(float factor, physics::bvh::BoxClaim* claim) override;
    void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const override;
    int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                     const math::Vector2f& texel) const override;
    std::uint32_t getCount() const override;

    const math::Vector2f& getScreenPosition() const override { return _pose.screenPosition; }
    const math::Vector2f& getCenter() const override { return _center; }
    const math::Vector2f& getOrigin() const override { return _origin; }
    void setOrigin(const math::Vector2f& origin) override;
    const std::shared_ptr<image::ImageData>& getImage() const override { return _image; }
    /// The image's colours are taken as straight until `setPremultiplied` says otherwise.
    void setImage(std::shared_ptr<image::ImageData> image) override;
    /// Whether the image's colours are premultiplied by their alpha already.
    void setPremultiplied(bool premultiplied) { _premultiplied = premultiplied; }
    AtlasImage getAtlasImage() const override;
    void setDecal(bool decal) override { _decal = decal; }
    bool getDecal() const override { return _decal; }
    bool getDimmed() const override { return _dimmed; }
    bool isVisible() const override;
    bool placeQuad(LabelQuad* quad) const override;

    void addBadge(std::shared_ptr<badge::IBadge> badge) override;
    void removeBadge(const std::string& id) override;
    void clearBadge() override { _decorations.clear(); }
    const Badges& getDecorations() const override { return _decorations; }

    /// The image's rectangle relative to the anchor, at scale 1.
    math::Box2f getExtent() const { return {-_center, _size - _center}; }

    /// The two icons then share their badges.
    void copyFrom(const PointIcon& other);

private:
    void _projectDecal(LabelQuad& quad) const;
    math::Quaterniond _getDecalOrientation() const;

    const view::IRenderView& _view;
    math::Vector2f _origin{0.5f, 0.5f};
    math::Vector2f _center;
    math::Vector2f _size;  ///< Of the image.
    std::shared_ptr<image::ImageData> _image;
    Badges _decorations;
    bool _decal = false;
    bool _premultiplied = false;
};

}  // namespace orvex::geometry::label
