#pragma once

#include "scene/LabelsContainerBase.h"
#include "scene/node/shape/Shape.h"

namespace orvex::scene::node::shape {

/// A tile that holds nothing but labels.
class LabelsContainerShape final : public DummyShape, public scene::LabelsContainerBase {
public:
    using LabelsContainerBase::LabelsContainerBase;

    /// Adds nothing, but counts as in view while it is visible: its labels are culled one by one.
    bool extractScene(IShapeCollector*) override { return getVisible(); }
};

}  // namespace orvex::scene::node::shape
