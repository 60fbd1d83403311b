#pragma once

#include <vector>

#include "base/object/ObjectBase.h"
#include "math/Fwd.h"
#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::physics::bound {

/// The screen rectangle of a point label's icon or text, in pixels.
using PointBound = math::Box2f;

/// The screen area of a label that follows a line: the box around all of it, and one box a glyph.
struct PolylineBound : PointBound {
    std::vector<math::Box2f> parts;
};

/// The screen area that a label claims. Areas that merely touch collide.
class ILabelBound : public base::object::IObject {
public:
    /// Whether the two areas collide.
    virtual bool compete(const ILabelBound& other) const = 0;
    virtual bool compete(const PointBound& other) const = 0;
    virtual bool compete(const PolylineBound& other) const = 0;

    /// Whether the area meets the ray's pick rectangle.
    virtual bool pick(const math::Rayd& ray) const = 0;

    /// The box around the whole area.
    virtual const PointBound& getBound() const = 0;
};

class PointLabelBound final : public base::object::ObjectBase<ILabelBound> {
public:
    bool compete(const ILabelBound& other) const override { return other.compete(_bound); }
    bool compete(const PointBound& other) const override;
    bool compete(const PolylineBound& other) const override;
    bool pick(const math::Rayd& ray) const override;
    const PointBound& getBound() const override { return _bound; }
    PointBound& getBound() { return _bound; }

private:
    PointBound _bound;
};

/// Only the glyph boxes claim space: other labels may sit in the bend of a road name.
class PolylineLabelBound final : public base::object::ObjectBase<ILabelBound> {
public:
    bool compete(const ILabelBound& other) const override { return other.compete(_bound); }
    bool compete(const PointBound& other) const override;
    bool compete(const PolylineBound& other) const override;
    bool pick(const math::Rayd& ray) const override;
    const PolylineBound& getBound() const override { return _bound; }
    PolylineBound& getBound() { return _bound; }

private:
    PolylineBound _bound;
};

}  // namespace orvex::physics::bound
