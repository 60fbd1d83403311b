#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "base/toolkit/Point.h"
#include "geometry/label/AtlasPlace.h"
#include "geometry/label/ITransform.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/transition/ILabelTransition.h"
#include "physics/PhysicsFwd.h"

namespace orvex::geometry::label {

/// What the icon and the text of a label have in common. Owned by the label.
///
/// In a frame a part is first bound and placed, then drawn into an atlas, then asked for its quads.
class ILabelPart : public base::object::IObject {
public:
    /// Drops the images, restores alpha and transform, and detaches the chunk from the label.
    virtual void reset() = 0;

    /// Works out the area that competes, after `makeBound`. `factor` makes room for a tilted view.
    virtual void makeCompetitionBound(float factor) = 0;

    /// Copies the part's pixels into `atlas`, with their top left corner at `at`.
    virtual void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const = 0;

    /// Appends the quads for pixels that were drawn at `at`, and returns their number. `texel` is
    /// the size of an atlas pixel in texture coordinates.
    virtual int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                             const math::Vector2f& texel) const = 0;

    /// How many quads to reserve for the part, an icon's badges included.
    virtual std::uint32_t getCount() const = 0;

    virtual const transition::Transition& getTransition() const = 0;
    virtual void setTransition(const transition::Transition& transition) = 0;

    virtual ITransform* getTransform() = 0;
    virtual const TransformData& getTransformData() const = 0;

    virtual float getAlpha() const = 0;
    virtual void setAlpha(float alpha) = 0;

    /// The room that an icon keeps free around itself, in pixels at scale 1.
    virtual void setPadding(float padding) = 0;

    /// The part's place on the screen, for competition and picking.
    virtual const std::shared_ptr<physics::ILabelChunk>& getChunk() const = 0;

    /// Where an atlas last put the part's pixels. Only the atlas reads and writes it.
    virtual AtlasPlace& getAtlasPlace() const = 0;
};

}  // namespace orvex::geometry::label
