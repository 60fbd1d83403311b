#pragma once

#include "math/Fwd.h"
#include "physics/chunk/IChunk.h"

namespace orvex::geometry::label {
class ILabel;
}

namespace orvex::physics::chunk {

/// The place on screen of a label's icon or text. Its name and id are those of its label.
class ILabelChunk : public IChunk {
public:
    /// Whether the box of the label bound touches the rectangle from `min` to `max`.
    virtual bool compete(const math::Vector3d& min, const math::Vector3d& max) const = 0;
    virtual bool compete(const math::Vector2f& min, const math::Vector2f& max) const = 0;

    /// Whether this chunk, about to be placed, collides with `other`.
    virtual bool compete(const ILabelChunk& other) const = 0;
    virtual bool pick(const math::Rayd& ray) const = 0;

    virtual float getPadding() const = 0;
    virtual void setPadding(float padding) = 0;

    /// The label partition keeps a chunk until the next frame, which can outlast its label: a
    /// label must clear this pointer (`reset`) when it is destroyed.
    virtual const geometry::label::ILabel* getLabel() const = 0;
    virtual void setLabel(const geometry::label::ILabel* label) = 0;

    /// What is drawn and can be touched.
    virtual const ILabelBound& getLabelBound() const = 0;

    /// What is kept free of other labels.
    virtual const ILabelBound& getCompetitionBound() const = 0;
};

}  // namespace orvex::physics::chunk
