#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicsFwd.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "scene/node/shape/Shape.h"

namespace orvex::image {
class ImageData;
}
namespace orvex::view {
class IRenderView;
}

namespace orvex::scene::node::shape {

/// What the arrows of one view share: the icons of the eight sectors, plain and pressed, decoded
/// and uploaded once each as first needed, and the camera's pan, worked out once for each placing
/// of the camera. Owned by whoever makes the arrows; frame thread only.
class WayscapeArrowIcons {
public:
    explicit WayscapeArrowIcons(view::IRenderView* renderView) : _renderView(renderView) {}

    /// Never null: a sector without an icon, or an icon that cannot be read, draws a clear pixel.
    const std::shared_ptr<graphics::texture::ITexture>& getTexture(std::int32_t direction,
                                                                   bool pressed);

    /// The pan of the middle of the view, in radians anticlockwise from north.
    double getCameraPan();

private:
    view::IRenderView* _renderView;
    std::array<std::shared_ptr<graphics::texture::ITexture>, 18> _textures;
    std::array<double, 16> _viewTransform{};
    std::array<int, 2> _viewportSize{};
    double _pan = 0.0;
    bool _hasPan = false;
};

/// A flat arrow below the eye that points towards a neighbouring panorama. It carries one textured
/// quad, whose picking chunk holds the arrow's index as text, and follows the camera every frame.
class WayscapeArrowShape : public Shape {
public:
    /// `angle` is the spot's direction in degrees, clockwise from north as seen from above.
    /// Without `icons` the arrow has icons of its own.
    WayscapeArrowShape(view::IRenderView* renderView, float angle, std::uint32_t index,
                       std::shared_ptr<WayscapeArrowIcons> icons = nullptr);
    ~WayscapeArrowShape() override;

    bool extractScene(IShapeCollector* collector) override;

    void setSpotData(const std::string& panoramaId, const math::Vector3d& position);
    const std::string& getSpotPanoId() const { return _spotPanoId; }
    const math::Vector3d& getSpotCoord() const { return _spotPosition; }

    void setPressed(bool pressed);
    bool isPressed() const { return _pressed; }

    /// The compass sector of the icon: 0 for north, then clockwise in steps of 45 degrees.
    std::int32_t getDirection() const { return _direction; }

    /// The icon of a sector, or the empty icon with `empty`. Null for a sector outside 0 to 7.
    std::shared_ptr<image::ImageData> _getDirectionOnImageWithAngle(bool empty,
                                                                    std::int32_t direction);
    std::shared_ptr<image::ImageData> _getDirectionPressedImageWithAngle(bool empty,
                                                                         std::int32_t direction);

private:
    void _createVertices();
    void _calculatePosition();

    bool _pressed = false;
    float _angle = 0.0f;
    std::uint32_t _index = 0;
    std::int32_t _direction = 0;
    float _height = -32.0f;
    math::Vector3d _boundMin;
    math::Vector3d _boundMax;
    math::Vector3d _spotPosition;
    std::string _spotPanoId;
    std::array<math::Vector2d, 4> _corners{};
    view::IRenderView* _renderView = nullptr;
    std::shared_ptr<WayscapeArrowIcons> _icons;
};

}  // namespace orvex::scene::node::shape
