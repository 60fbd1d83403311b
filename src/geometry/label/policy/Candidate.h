#pragma once

#include <cstdint>

#include "geometry/label/LabelFwd.h"
#include "math/algebra/Vector2.h"
#include "physics/bvh/ILabelBVHNode.h"

namespace orvex::geometry::label::policy {

/// A label that is on the screen in this frame, with what sorting and competition read of it,
/// side by side with the others: most candidates lose their place, and are then ruled out without
/// a look at the label. Written when the label is collected, which nothing changes before it has
/// competed; only good within the frame.
struct Candidate {
    ILabel* label = nullptr;
    /// The icon's claim, where `boxed`: its bounds are made for this frame already.
    physics::bvh::BoxClaim icon;
    std::int64_t score = 0;
    math::Vector2f screenPosition;
    /// The icon is visible and claims a plain box.
    bool boxed = false;
    /// The label waits for its entrance, so that losing its place starts no exit.
    bool entering = false;
};

}  // namespace orvex::geometry::label::policy
