#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncComponentInitializer.h"
#include "app/api/shape/ShapeComponents.h"
#include "app/api/shape/ShapeData.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "math/algebra/Vector4.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::app::api::shape {

/// How a shape reaches the scene layer of the layer that holds it.
class IInternalLayer {
public:
    virtual ~IInternalLayer() = default;

    /// Null before the layer is initialized and after it is released.
    virtual scene::ILayer* getInternalLayer() const = 0;
};

/// One of the host's polygons or polylines. It starts hidden. Setters are kept until the shape is
/// built, and then applied. Frame thread only.
class IShape : public IApiObject {
public:
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;

    /// Web Mercator metres. A shape of map points counts from its points' middle once it is built.
    virtual void setPosition(const math::Vector3d& position) = 0;
    virtual const math::Vector3d& getPosition() const = 0;
    virtual void setScale(const math::Vector3d& scale) = 0;
    virtual const math::Vector3d& getScale() const = 0;
    virtual void setOrientation(const math::Quaterniond& orientation) = 0;
    virtual const math::Quaterniond& getOrientation() const = 0;

    /// Multiplies the style's colours.
    virtual void setDiffuseColor(const math::Vector4f& color) = 0;
    virtual const math::Vector4f& getDiffuseColor() const = 0;

    /// Within the layer; higher is drawn later.
    virtual void setZOrder(std::int32_t zOrder) = 0;
    virtual std::int32_t getZOrder() const = 0;
};

class IPolygon : public IShape {
public:
    /// Builds the shape anew, and puts it in place of the old once that is done. It keeps its id,
    /// z-order and transform, and where the host has moved it.
    virtual void changeDataAndStyle(std::vector<PolygonPointsData> polygons,
                                    std::shared_ptr<style::IPolygonStyle> style) = 0;
    virtual void changeDataAndStyle(std::vector<MapPolygonPointsData> polygons,
                                    std::shared_ptr<style::IPolygonStyle> style) = 0;
};

class IPolyline : public IShape {
public:
    virtual void changeDataAndStyle(std::vector<PolylinePointsData> polylines,
                                    std::shared_ptr<style::IPolylineStyle> style) = 0;
    virtual void changeDataAndStyle(std::vector<MapPolylinePointsData> polylines,
                                    std::shared_ptr<style::IPolylineStyle> style) = 0;
};

/// What polygons and polylines share. `Components` is their components' interface.
template <class I, class Components>
class ShapeBase : public ApiObjectBase<I> {
public:
    /// Also lets go of a shape whose build failed: it then reaches no layer and shows nothing, as
    /// one whose layer let it go. Frame thread only; a failed build releases what it made on the
    /// processing thread, and leaves the layer to this.
    void release() override {
        ApiObjectBase<I>::release();
        _layer = nullptr;
        _shown = false;
    }

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    void setPosition(const math::Vector3d& position) override;
    const math::Vector3d& getPosition() const override { return _position; }
    void setScale(const math::Vector3d& scale) override;
    const math::Vector3d& getScale() const override { return _scale; }
    void setOrientation(const math::Quaterniond& orientation) override;
    const math::Quaterniond& getOrientation() const override { return _orientation; }
    void setDiffuseColor(const math::Vector4f& color) override;
    const math::Vector4f& getDiffuseColor() const override { return _diffuseColor; }
    void setZOrder(std::int32_t zOrder) override;
    std::int32_t getZOrder() const override { return _zOrder; }

    /// The key under which the shape lies in its scene layer.
    const scene::TileKey& getKey() const { return _key; }

protected:
    /// The components follow, from the derived constructor.
    ShapeBase(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
              const std::string& id, std::int32_t zOrder, const math::Vector3d& position);

    void _setComponents(std::shared_ptr<Components> components) {
        _components = std::move(components);
    }

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    /// Builds `components` and then puts them in place of the current ones.
    void _change(std::shared_ptr<Components> components, std::string_view requestName);

private:
    scene::ILayer* _sceneLayer() const;
    void _setSceneShape(std::shared_ptr<scene::IShape> shape);
    void _applyColor();
    void _moved();
    void _doShow();
    void _doHide();
    void _replaceComponents(const std::shared_ptr<Components>& components);

    IInternalLayer* _layer;  ///< Null once released.
    math::Vector3d _position = math::Vector3d::Zero();
    math::Vector3d _scale = math::Vector3d::UnitScale();
    math::Quaterniond _orientation = math::Quaterniond::Identity();
    math::Vector4f _diffuseColor{1, 1, 1, 1};
    std::shared_ptr<scene::IShape> _sceneShape;
    scene::TileKey _key;
    std::int32_t _zOrder;
    bool _shown = false;
    /// Whether `_position` includes the components' position.
    bool _placed = false;

    std::shared_ptr<Components> _components;
    std::shared_ptr<AsyncComponentInitializer<Components>> _initializer;
};

class Polygon final : public ShapeBase<IPolygon, IPolygonComponents> {
public:
    /// The base position becomes the position.
    Polygon(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
            PolygonData data);
    Polygon(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
            MapPolygonData data);

    void changeDataAndStyle(std::vector<PolygonPointsData> polygons,
                            std::shared_ptr<style::IPolygonStyle> style) override;
    void changeDataAndStyle(std::vector<MapPolygonPointsData> polygons,
                            std::shared_ptr<style::IPolygonStyle> style) override;
};

class Polyline final : public ShapeBase<IPolyline, IPolylineComponents> {
public:
    Polyline(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
             PolylineData data);
    Polyline(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
             MapPolylineData data);

    void changeDataAndStyle(std::vector<PolylinePointsData> polylines,
                            std::shared_ptr<style::IPolylineStyle> style) override;
    void changeDataAndStyle(std::vector<MapPolylinePointsData> polylines,
                            std::shared_ptr<style::IPolylineStyle> style) override;
};

}  // namespace orvex::app::api::shape
