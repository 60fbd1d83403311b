#include "physics/bound/LabelBound.h"

#include <algorithm>

#include "math/intersection/Ray.h"

namespace orvex::physics::bound {

namespace {

template <class Point>
bool touchesPart(const PolylineBound& line, const Point& min, const Point& max) {
    const auto touches = [&](const PointBound& box) { return box.intersect(min, max); };
    return touches(line) && std::ranges::any_of(line.parts, touches);
}

}  // namespace

bool PointLabelBound::compete(const PointBound& other) const {
    return _bound.intersect(other);
}

bool PointLabelBound::compete(const PolylineBound& other) const {
    return touchesPart(other, _bound.min, _bound.max);
}

bool PointLabelBound::pick(const math::Rayd& ray) const {
    return _bound.intersect(ray.screenAreaMin, ray.screenAreaMax);
}

bool PolylineLabelBound::compete(const PointBound& other) const {
    return touchesPart(_bound, other.min, other.max);
}

/// Each set of glyph boxes lies inside its whole box, so only the other's glyphs that reach into
/// this one's whole box need to be set against its glyphs: two names that cross share few.
bool PolylineLabelBound::compete(const PolylineBound& other) const {
    if (!_bound.intersect(other)) {
        return false;
    }
    return std::ranges::any_of(other.parts, [this](const PointBound& part) {
        return _bound.intersect(part) &&
               std::ranges::any_of(_bound.parts,
                                   [&part](const PointBound& own) { return own.intersect(part); });
    });
}

bool PolylineLabelBound::pick(const math::Rayd& ray) const {
    return touchesPart(_bound, ray.screenAreaMin, ray.screenAreaMax);
}

}  // namespace orvex::physics::bound
