#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/toolkit/Size.h"
#include "geometry/label/ILabelPart.h"
#include "physics/bvh/ILabelBVHNode.h"

namespace orvex::image {
class CompactImage;
}  // namespace orvex::image

namespace orvex::geometry::label {

/// The part of a label that decides whether the label is shown: a point label's image and badges,
/// or the glyphs of a name along a line.
class IIcon : public ILabelPart {
public:
    using Badges = std::vector<std::shared_ptr<badge::IBadge>>;

    /// Lays the icon out for the label's current screen position.
    virtual void makeBound() = 0;

    /// Where the icon is visible and claims a plain box: lays it out, makes its competition bound
    /// by `factor`, describes that claim in `claim` and answers true. Elsewhere changes nothing.
    virtual bool makeBoxClaim(float factor, physics::bvh::BoxClaim* claim) = 0;

    /// The label's anchor on the screen.
    virtual const math::Vector2f& getScreenPosition() const = 0;

    /// The anchor within the image: in pixels, and in fractions of the image's size.
    virtual const math::Vector2f& getCenter() const = 0;
    virtual const math::Vector2f& getOrigin() const = 0;
    virtual void setOrigin(const math::Vector2f& origin) = 0;

    /// An RGBA image, which must not change once it is set.
    virtual const std::shared_ptr<image::ImageData>& getImage() const = 0;
    virtual void setImage(std::shared_ptr<image::ImageData> image) = 0;

    /// What an atlas keeps of the icon, which `draw` paints: an object that stands for the pixels
    /// as long as they stay the same, and their size. Either points to where the icon holds that
    /// object, which stays there while the icon does; the bitmap held may be null.
    struct AtlasImage {
        const std::shared_ptr<image::ImageData>* content = nullptr;
        /// In place of `content`, where the pixels are a compact image that `draw` paints just as
        /// it stands.
        const std::shared_ptr<const image::CompactImage>* compact = nullptr;
        base::toolkit::SizeU size;
        /// Whether what `draw` paints has its colours premultiplied already.
        bool premultiplied = false;
    };
    virtual AtlasImage getAtlasImage() const = 0;

    /// A decal lies flat on the map instead of facing the screen.
    virtual void setDecal(bool decal) = 0;
    virtual bool getDecal() const = 0;

    virtual bool getDimmed() const = 0;

    /// Whether the last `makeBound` found anything to draw.
    virtual bool isVisible() const = 0;

    /// Applies the icon's transform and pixel alignment to a quad of it or of one of its badges.
    /// Returns whether the quad now starts on a whole pixel.
    virtual bool placeQuad(LabelQuad* quad) const = 0;

    /// A badge whose id the icon has already is ignored.
    virtual void addBadge(std::shared_ptr<badge::IBadge> badge) = 0;
    virtual void removeBadge(const std::string& id) = 0;
    virtual void clearBadge() = 0;

    /// The badges in drawing order.
    virtual const Badges& getDecorations() const = 0;
};

}  // namespace orvex::geometry::label
