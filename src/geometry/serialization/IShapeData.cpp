/*
 * Takes the managers and the device out of a view for the virtual toShape, passing the managers as
 * raw, non-owning pointers.
 */
#include "geometry/serialization/IShapeData.h"

#include "view/IRenderView.h"

namespace orvex::geometry::serialization {

std::shared_ptr<scene::IShape> toShape(const IShapeData& data, const view::IRenderView& view) {
    return data.toShape(view.getSceneManager().get(), view.getGraphicsDevice(),
                        view.getGeometryManager().get());
}

}  // namespace orvex::geometry::serialization
