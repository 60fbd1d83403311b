#pragma once

#include <memory>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/shape/ShapeData.h"
#include "math/algebra/Vector3.h"

namespace orvex::geometry::serialization {
class IShapeData;
}
namespace orvex::scene::node::shape {
class IShape;
}

namespace orvex::app::api::shape {

/// The geometry of one shape: built from its points and style on the processing thread by
/// `initialize`, made a scene shape on the frame thread by `enable`. A shape never changes its
/// components; it builds new ones.
class IShapeComponents : public IApiObject {
public:
    /// Null until enabled, and after a build that failed.
    virtual const std::shared_ptr<scene::node::shape::IShape>& getShape() const = 0;
    /// Where the geometry's origin lies, Web Mercator metres: zero for offsets around a base
    /// position, the middle of the points' extent for map points.
    virtual const math::Vector3d& getComponentPosition() const = 0;
};

class IPolygonComponents : public IShapeComponents {};
class IPolylineComponents : public IShapeComponents {};

/// The most points of one piece of a line. A bend costs about a dozen indices, and a mesh takes
/// 48000, so a longer line is drawn in pieces that share their end points.
inline constexpr std::size_t kMaxLinePiecePoints = 2500;

/// The four kinds share this: `Data` is the description, `I` the interface.
template <class I, class Data>
class ShapeComponentsBase : public ApiObjectBase<I> {
public:
    ShapeComponentsBase(IAppEngine* engine, view::IRenderView* renderView, Data data);

    const std::shared_ptr<scene::node::shape::IShape>& getShape() const override { return _shape; }
    const math::Vector3d& getComponentPosition() const override { return _position; }

protected:
    void _doInitialize() override;
    void _doEnable() override;
    void _doRelease() override;

private:
    std::shared_ptr<scene::node::shape::IShape> _shape;
    std::shared_ptr<geometry::serialization::IShapeData> _shapeData;
    math::Vector3d _position;
    Data _data;
};

using PolygonComponents = ShapeComponentsBase<IPolygonComponents, PolygonData>;
using MapPolygonComponents = ShapeComponentsBase<IPolygonComponents, MapPolygonData>;
using PolylineComponents = ShapeComponentsBase<IPolylineComponents, PolylineData>;
using MapPolylineComponents = ShapeComponentsBase<IPolylineComponents, MapPolylineData>;

/// Cuts lines into pieces of at most `kMaxLinePiecePoints`, each starting where the one before
/// ended. Only the first piece keeps the line's start cap, and only the last its end cap.
template <typename T>
std::vector<BasicPolylinePointsData<T>> SplitLongLines(
    std::vector<BasicPolylinePointsData<T>> lines);

}  // namespace orvex::app::api::shape
