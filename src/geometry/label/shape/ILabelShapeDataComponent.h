#pragma once

#include <memory>

#include "base/object/IObject.h"
#include "geometry/label/LabelFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::geometry::label {

/// Turns the icons and texts of one frame into a shape. What is written later is drawn on top.
/// Writing and `arrange` touch no GPU object, and may run on another thread than the frame's while
/// the frame thread leaves the component alone; the rest is the frame thread's.
class ILabelShapeDataComponent : public base::object::IObject {
public:
    /// Frame thread, before the frame's writing begins: lends `arrange` the GPU's storage of the
    /// frame's quads, where the device can, to lay them out in place. `extractVisibleShape` or
    /// `unmapVertices` takes it back.
    virtual void mapVertices() = 0;
    /// Frame thread: takes back what `mapVertices` lent, for a frame that draws nothing of this.
    virtual void unmapVertices() = 0;

    /// Begins a frame.
    virtual void reset() = 0;

    /// Begins a group of what is written next, until the next group: the groups of a frame are
    /// drawn in the reverse of the order in which they were written, so that the first written
    /// takes the atlas first and is drawn over the others. What is written before the first
    /// group is drawn last, as a group of its own.
    virtual void beginGroup() = 0;

    /// Writes the icon and then its badges. What finds no room in the atlas is left out.
    virtual void makeIcon(const IIcon& icon) = 0;
    virtual void makeText(const IText& text) = 0;

    /// Ends the writing of a frame: lays the quads out for drawing, in memory.
    virtual void arrange() = 0;

    /// After `arrange`: uploads what was written, if anything, and adds the shape to `collector`.
    virtual void extractVisibleShape(const std::shared_ptr<scene::IShapeCollector>& collector) = 0;

    /// Lets go of everything on the GPU.
    virtual void release() = 0;
};

}  // namespace orvex::geometry::label
