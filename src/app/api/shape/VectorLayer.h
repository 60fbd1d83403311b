#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncApiObjectInitializer.h"
#include "app/api/shape/ShapeData.h"
#include "app/api/shape/Shapes.h"
#include "image/Color.h"

namespace orvex::app::api::shape {

/// Runs once a shape that was added is built, or once a removal is done. May be empty.
using ShapeCallback = std::function<void()>;

/// What the host's layers of shapes and the dim screen's layer share.
class IShapeLayer : public IApiObject {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    /// A new polygon is built on the processing thread; `callback` runs when that is done. An id
    /// that the layer holds already, as a polygon or a polyline, is refused with a warning: the
    /// answer is the shape of that id, or the stand-in polygon.
    virtual std::shared_ptr<IPolygon> addPolygon(MapPolygonData data, ShapeCallback callback) = 0;
    virtual std::shared_ptr<IPolygon> addPolygon(PolygonData data, ShapeCallback callback) = 0;

    /// The stand-in polygon for an id that the layer does not hold: it is never drawn.
    virtual std::shared_ptr<IPolygon> getPolygon(const std::string& id) const = 0;
    /// Null for an id that the layer does not hold.
    virtual std::shared_ptr<IPolygon> findPolygon(const std::string& id) const = 0;

    /// `callback` runs whether or not the layer held it.
    virtual void removePolygon(const std::string& id, const ShapeCallback& callback) = 0;

    /// Builds that have not finished are cancelled, and call nothing back.
    virtual void clearAllShapes() = 0;
};

/// One of the host's layers of polygons and polylines, drawn by the passes of one name and
/// ordered within them. Frame thread only.
class IVectorLayer : public IShapeLayer {
public:
    virtual void showAllPolygons() = 0;
    virtual void hideAllPolygons() = 0;

    /// As `addPolygon`. A map polyline without lines is not made: the stand-in is the answer.
    virtual std::shared_ptr<IPolyline> addPolyline(MapPolylineData data,
                                                   ShapeCallback callback) = 0;
    virtual std::shared_ptr<IPolyline> addPolyline(PolylineData data, ShapeCallback callback) = 0;
    virtual std::shared_ptr<IPolyline> getPolyline(const std::string& id) const = 0;
    virtual std::shared_ptr<IPolyline> findPolyline(const std::string& id) const = 0;
    virtual void removePolyline(const std::string& id, const ShapeCallback& callback) = 0;
    virtual void showAllPolylines() = 0;
    virtual void hideAllPolylines() = 0;

    virtual void showAllShapes() = 0;
    virtual void hideAllShapes() = 0;
};

/// The dim screen's one layer: a colour over the whole view, and highlight polygons that cut it
/// out. Frame thread only.
class IDimScreenLayer : public IShapeLayer {
public:
    /// Takes effect at once. The same colour again changes nothing.
    virtual void setDimColor(const image::Color& color) = 0;
};

/// What a layer of the host's shapes is made of. `I` is its interface; the derived class puts the
/// scene layer into the scene and the passes.
template <class I>
class VectorLayerBase : public ApiObjectBase<I>, public IInternalLayer {
public:
    VectorLayerBase(IAppEngine* engine, view::IRenderView* renderView, const LayerData& data);
    ~VectorLayerBase() override;

    void setVisible(bool visible) override;
    bool isVisible() const override;

    std::shared_ptr<IPolygon> addPolygon(MapPolygonData data, ShapeCallback callback) override;
    std::shared_ptr<IPolygon> addPolygon(PolygonData data, ShapeCallback callback) override;
    std::shared_ptr<IPolygon> getPolygon(const std::string& id) const override;
    std::shared_ptr<IPolygon> findPolygon(const std::string& id) const override;
    void removePolygon(const std::string& id, const ShapeCallback& callback) override;
    void clearAllShapes() override;

    scene::ILayer* getInternalLayer() const override { return _sceneLayer.get(); }

protected:
    void _doInitialize() override;
    void _doRelease() override;

    /// Into the scene; not into any pass.
    void _addToScene();
    void _removeFromScene();

    std::shared_ptr<IPolyline> _addPolyline(MapPolylineData data, ShapeCallback callback);
    std::shared_ptr<IPolyline> _addPolyline(PolylineData data, ShapeCallback callback);
    std::shared_ptr<IPolyline> _getPolyline(const std::string& id) const;
    std::shared_ptr<IPolyline> _findPolyline(const std::string& id) const;
    void _removePolyline(const std::string& id, const ShapeCallback& callback);
    void _showAll(bool polygons, bool polylines, bool show);

    std::int32_t _zOrder;
    VectorLayerPass _passType;
    std::shared_ptr<scene::ILayer> _sceneLayer;

private:
    template <class Shape, class Map, class Data>
    std::shared_ptr<Shape> _add(Map& shapes, Data data, ShapeCallback callback,
                                std::string_view requestName, int kind,
                                const std::shared_ptr<Shape>& fallback);
    template <class Map>
    void _remove(Map& shapes, const std::string& id, const ShapeCallback& callback);
    /// Hides, releases and forgets it, and takes it out of the scene layer.
    template <class Shape>
    void _drop(Shape& shape);

    std::map<std::string, std::shared_ptr<Polygon>, std::less<>> _polygons;
    std::map<std::string, std::shared_ptr<Polyline>, std::less<>> _polylines;
    std::set<std::string, std::less<>> _shapeIds;
    std::shared_ptr<Polygon> _defaultPolygon;
    std::shared_ptr<Polyline> _defaultPolyline;
    AsyncApiObjectInitializer _initializer;
};

/// A layer of the host's: drawn by the passes "vector", "vector_overlay" or "vector_route".
class VectorLayer final : public VectorLayerBase<IVectorLayer> {
public:
    VectorLayer(IAppEngine* engine, view::IRenderView* renderView, const LayerData& data);

    void showAllPolygons() override { _showAll(true, false, true); }
    void hideAllPolygons() override { _showAll(true, false, false); }
    std::shared_ptr<IPolyline> addPolyline(MapPolylineData data, ShapeCallback callback) override {
        return _addPolyline(std::move(data), std::move(callback));
    }
    std::shared_ptr<IPolyline> addPolyline(PolylineData data, ShapeCallback callback) override {
        return _addPolyline(std::move(data), std::move(callback));
    }
    std::shared_ptr<IPolyline> getPolyline(const std::string& id) const override {
        return _getPolyline(id);
    }
    std::shared_ptr<IPolyline> findPolyline(const std::string& id) const override {
        return _findPolyline(id);
    }
    void removePolyline(const std::string& id, const ShapeCallback& callback) override {
        _removePolyline(id, callback);
    }
    void showAllPolylines() override { _showAll(false, true, true); }
    void hideAllPolylines() override { _showAll(false, true, false); }
    void showAllShapes() override { _showAll(true, true, true); }
    void hideAllShapes() override { _showAll(true, true, false); }

    /// Empty for a pass type that names no pass.
    const std::string& getPassName() const { return _passName; }

private:
    void _doEnable() override;
    void _doDisable() override;

    /// The pass of each pass type; any other type is drawn by none.
    static const std::array<std::string_view, 3> _PassTable;

    std::string _passName;
};

}  // namespace orvex::app::api::shape
