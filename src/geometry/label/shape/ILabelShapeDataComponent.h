#pragma once

#include <memory>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::geometry::label {

/// Turns the icons and texts of one frame into a shape. What is written later is drawn on top.
/// Frame thread only.
class ILabelShapeDataComponent : public base::object::IObject {
public:
    /// Begins a frame.
    virtual void reset() = 0;

    /// Writes the icon and then its badges. What finds no room in the atlases is left out.
    virtual void makeIcon(const IIcon& icon) = 0;
    virtual void makeText(const IText& text) = 0;

    /// Ends the frame: uploads what was written, if anything, and adds the shape to `collector`.
    virtual void extractVisibleShape(const std::shared_ptr<scene::IShapeCollector>& collector) = 0;

    /// Lets go of everything on the GPU.
    virtual void release() = 0;
};

}  // namespace orvex::geometry::label
