/*
 * Builds a textured ground arrow as one quad, picks its compass icon and keeps it placed relative
 * to the camera. Construction fixes the sector and the angle first and then lays out the quad,
 * because the corners, the texture and the picking geometry all derive from them. After that the
 * geometry stays put: extractScene moves the whole node for a visible arrow, and setPressed only
 * swaps the texture. Arrows given the same icons object share its textures and its cached camera
 * pan.
 */
#include "panorama/scene/shape/WayscapeArrowShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "app/api/controller/CameraOrientation.h"
#include "content/asset/AssetManager.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "graphics/texture/TextureUpload.h"
#include "image/Color.h"
#include "image/ImageData.h"
#include "math/algebra/Matrix4.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"
#include "physics/chunk/IChunk.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/traverser/IShapeCollector.h"
#include "view/IRenderView.h"

namespace orvex::scene::node::shape {
namespace {

using graphics::texture::TextureLayer;

constexpr int kZOrder = 2000;
constexpr std::uint32_t kVertexCount = 4;
constexpr std::uint32_t kIndexCount = 6;
/// How far ahead of the eye the arrows stand.
constexpr double kDistance = 100.0;

// Indexed by sector, clockwise from north in steps of 45 degrees, so the order must match how the
// constructor numbers _direction.
constexpr std::string_view kSectorNames[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};

/// "" for a sector without an icon.
std::string iconName(bool empty, std::int32_t direction, bool pressed) {
    // The empty icon is chosen before the sector is looked at, so with `empty` even a direction
    // outside 0 to 7 gets a name. Sector 2, pressed, gives
    // svc/wayscape/wayscape_direction_e_pressed.png.
    std::string name = "svc/wayscape/wayscape_direction_";
    if (empty) {
        name += "empty";
    } else if (direction >= 0 && direction < 8) {
        name += kSectorNames[direction];
    } else {
        return {};
    }
    return name + (pressed ? "_pressed.png" : ".png");
}

std::shared_ptr<image::ImageData> loadIcon(view::IRenderView* view, bool empty,
                                           std::int32_t direction, bool pressed) {
    const std::string name = iconName(empty, direction, pressed);
    // A sector without a name, a missing view and a missing asset manager all end as null, which
    // getTexture turns into the clear pixel.
    if (name.empty() || !view || !view->getAssetManager()) {
        return nullptr;
    }
    return view->getAssetManager()->getImageDataResource(name, false);
}

/// A clear pixel, for an arrow whose icon cannot be had at all.
std::shared_ptr<image::ImageData> orBlank(std::shared_ptr<image::ImageData> image) {
    if (image) {
        return image;
    }
    auto blank = std::make_shared<image::ImageData>(1, 1, image::PixelFormat::RGBA);
    blank->fillColor(image::Color(0x00000000u));
    return blank;
}

// Uploaded as it stands, so its five floats must keep the order and packing of the preset that the
// vertex buffer is created with.
struct Vertex {
    float x, y, z, u, v;
};

}  // namespace

const std::shared_ptr<graphics::texture::ITexture>& WayscapeArrowIcons::getTexture(
    std::int32_t direction, bool pressed) {
    // The last pair stands for a sector that has no icon.
    const bool known = direction >= 0 && direction < 8;
    const std::size_t sector = known ? static_cast<std::size_t>(direction) : 8;
    // Two slots to a sector, plain then pressed: sector 3 pressed is slot 7, and unknown sectors
    // share slots 16 and 17. Being a reference into the array, it lets the upload below fill the
    // slot itself.
    std::shared_ptr<graphics::texture::ITexture>& texture =
        _textures[sector * 2 + (pressed ? 1 : 0)];
    // A blank made for an unreadable icon is kept like a real one, so that icon is not read again
    // on later calls.
    if (!texture) {
        const graphics::SamplerType sampler;  // linear, clamped, no mipmaps
        texture = graphics::texture::uploadTexture(
            *_renderView->getGraphicsDevice(),
            orBlank(known ? loadIcon(_renderView, false, direction, pressed) : nullptr), sampler);
    }
    return texture;
}

double WayscapeArrowIcons::getCameraPan() {
    const auto& viewport = _renderView->getViewport().getRectangle();
    const math::Matrix4d& transform =
        _renderView->getSceneManager()->getCamera()->getViewTransform();
    std::array<double, 16> now{};
    std::copy_n(transform.data(), now.size(), now.begin());
    const std::array<int, 2> size{viewport.width, viewport.height};
    // The stored matrix and size are compared exactly, so the slightest camera move or a resize
    // works the pan out anew, while further arrows in an unchanged view reuse it. _hasPan forces
    // the first calculation, when the stored values are still zeros.
    if (!_hasPan || now != _viewTransform || size != _viewportSize) {
        _pan = app::api::controller::CommonSphereNodeControlFunc::GetCameraPanTiltAngle(_renderView)
                   .yaw;
        _viewTransform = now;
        _viewportSize = size;
        _hasPan = true;
    }
    return _pan;
}

WayscapeArrowShape::WayscapeArrowShape(view::IRenderView* renderView, float angle,
                                       std::uint32_t index,
                                       std::shared_ptr<WayscapeArrowIcons> icons)
    : _index(index),
      _renderView(renderView),
      _icons(icons ? std::move(icons) : std::make_shared<WayscapeArrowIcons>(renderView)) {
    // Rounded up to a whole degree before both uses, so the icon and the drawn direction start
    // from the same number: 44.2 becomes 45 for both.
    const double whole = std::ceil(static_cast<double>(angle));
    // The sector comes from the direction within one turn, so that any angle finds its icon.
    double turn = std::fmod(whole, 360.0);
    if (turn < 0) {
        turn += 360.0;
    }
    // Adding half a sector centres each one on its compass point. An angle of -30 becomes 330, and
    // 352.5 / 45 gives 7, nw; 350 gives 372.5 / 45 = 8, which the remainder wraps to 0, n.
    _direction = static_cast<std::int32_t>((turn + 22.5) / 45.0) % 8;
    _angle = static_cast<float>(whole * std::numbers::pi / 180.0);
    // Serves both as the z of the quad's corners and as a term in the horizontal offset of
    // _calculatePosition, so changing it also moves the arrow sideways.
    _height = -32.0f;

    // The mesh must be added before _createVertices, which takes the front of _meshes without
    // checking that there is one.
    addMesh(factory::ShapeFactory::CreateMesh());
    _createVertices();
    setZOrder(kZOrder);
}

WayscapeArrowShape::~WayscapeArrowShape() = default;

// Asks the asset manager on every call, past the textures kept in _icons.
std::shared_ptr<image::ImageData> WayscapeArrowShape::_getDirectionOnImageWithAngle(
    bool empty, std::int32_t direction) {
    return loadIcon(_renderView, empty, direction, false);
}

std::shared_ptr<image::ImageData> WayscapeArrowShape::_getDirectionPressedImageWithAngle(
    bool empty, std::int32_t direction) {
    return loadIcon(_renderView, empty, direction, true);
}

void WayscapeArrowShape::setSpotData(const std::string& panoramaId,
                                     const math::Vector3d& position) {
    // Only stored for the getters; the arrow's direction and place do not depend on it.
    _spotPanoId = panoramaId;
    _spotPosition = position;
}

void WayscapeArrowShape::_createVertices() {
    using physics::bound::BoundType;
    IMesh& mesh = *_meshes.front();
    graphics::device::IGraphicsDevice& device = *_renderView->getGraphicsDevice();

    const auto chunk = factory::ShapeFactory::CreateChunk(BoundType::AxisAlignedBox);
    chunk->setTagInfo(0, std::to_string(_index));
    mesh.addChunk(chunk);

    const auto renderable = factory::ShapeFactory::CreateRenderable();
    renderable->setPrimitiveType(graphics::PrimitiveType::Triangles);
    renderable->getMaterial()->replaceTexture(TextureLayer::Diffuse,
                                              _icons->getTexture(_direction, false));
    renderable->setIndexLength(kIndexCount);
    renderable->setIndexOffset(0);
    mesh.addRenderable(renderable);

    const auto model = physics::factory::PhysicsFactory::CreatePhysicsModel(
        physics::PhysicsModelType::Triangles, BoundType::AxisAlignedBox);
    model->setRoot(physics::factory::PhysicsFactory::CreateBVH(
        *_renderView, physics::bvh::BVHType::Default, BoundType::AxisAlignedBox));

    const auto indices = device.createIndexBuffer(
        graphics::DataType::UInt16, graphics::BufferUsageType::StaticDraw, kIndexCount);
    const auto vertices =
        device.createVertexBuffer(graphics::buffer::VertexComponentPreset::GetPT(),
                                  graphics::BufferUsageType::StaticDraw, kVertexCount);
    mesh.setIndices(indices);
    mesh.setVertices(vertices);

    const double s = device.getInfo().display.displayScale;
    // The unit direction of the arrow on the ground, clockwise from +y: angle 0 gives (0, 1), 90
    // degrees gives (1, 0).
    const math::Vector2d d(std::sin(_angle), std::cos(_angle));
    const float half = std::numbers::pi_v<float> / 2;
    const math::Vector2d left =
        math::Vector2d(std::sin(_angle - half), std::cos(_angle - half)) * (8 * s);
    const math::Vector2d right =
        math::Vector2d(std::sin(_angle + half), std::cos(_angle + half)) * (8 * s);
    // Near left, near right, far right, far left, about the node's own origin. At angle 0 and
    // scale 1 they are (-8, 9), (8, 9), (8, 19) and (-8, 19): 16 wide, 10 long, starting 9 out
    // from the origin.
    _corners = {left + d * (9 * s), right + d * (9 * s), right + d * (19 * s), left + d * (19 * s)};

    _boundMin = {_corners[0].x, _corners[0].y, _height};
    _boundMax = _boundMin;
    // The quad turns with the angle, so its box has to be fitted around all four corners. The box
    // has no thickness, both extremes lying at _height.
    for (const auto& corner : _corners) {
        _boundMin.x = std::min(_boundMin.x, corner.x);
        _boundMin.y = std::min(_boundMin.y, corner.y);
        _boundMax.x = std::max(_boundMax.x, corner.x);
        _boundMax.y = std::max(_boundMax.y, corner.y);
    }

    // In the order of _corners: v is 1 at the near edge and 0 at the far one, which puts the
    // image's v = 0 edge at the arrow's tip.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    std::array<Vertex, kVertexCount> vertexData{};
    physics::chunk::ChunkVertices chunkVertices;
    for (std::size_t i = 0; i < kVertexCount; ++i) {
        const auto x = static_cast<float>(_corners[i].x);
        const auto y = static_cast<float>(_corners[i].y);
        vertexData[i] = {x, y, _height, uv[i][0], uv[i][1]};
        chunkVertices.emplace_back(x, y, _height, 0.0f);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2, both anticlockwise seen from
    // above. Drawing and picking use the same list.
    const std::array<std::uint16_t, kIndexCount> indexData = {0, 1, 2, 0, 2, 3};

    chunk->setVertices(chunkVertices);
    chunk->setIndices({indexData.begin(), indexData.end()});
    chunk->setIndexOffset(0);
    chunk->setIndexLength(kIndexCount);
    chunk->getBound()->fromExtremes(_boundMin, _boundMax);
    mesh.setPhysicsModel(model);
    // Built only once the chunk has its corners, indices and box and the mesh has its model; the
    // model's bound is refreshed after the tree.
    model->getRoot()->build();
    model->updateModelBound();

    vertices->uploadElements(vertexData);
    indices->uploadElements(indexData);
    vertices->makeSync();
    indices->makeSync();
}

void WayscapeArrowShape::setPressed(bool pressed) {
    _pressed = pressed;
    const auto& renderables = _meshes.front()->getRenderables();
    if (!renderables.empty()) {
        renderables.front()->getMaterial()->replaceTexture(TextureLayer::Diffuse,
                                                           _icons->getTexture(_direction, pressed));
    }
    if (_renderView && _renderView->getSceneManager()) {
        _renderView->getSceneManager()->getCamera()->updateTransform();
    }
}

bool WayscapeArrowShape::extractScene(IShapeCollector* collector) {
    if (!getVisible()) {
        return false;
    }
    const auto& renderables = _meshes.front()->getRenderables();
    if (renderables.empty()) {
        return false;
    }
    collector->addRenderable(renderables.front());
    _calculatePosition();
    return true;
}

void WayscapeArrowShape::_calculatePosition() {
    const auto viewport = _renderView->getViewport().getRectangle();
    // With no area to show, the arrow keeps its last position; extractScene still reports it as
    // collected.
    if (viewport.width < 1 || viewport.height < 1) {
        return;
    }
    const double pan = _icons->getCameraPan();
    const math::Vector3d& eye = _renderView->getSceneManager()->getCamera()->getAbsolutePosition();
    const double height = _height;
    // Subtracted below, and _height is negative, so it pulls the arrow back towards the eye: the
    // distance of 100 shrinks by 32 along y and by 48 along x. With pan 0 the node stands 68
    // ahead, with a quarter turn 52. The last term lowers the node: at pan 0 and angle 0 it is pi
    // / (pi / 4) = 4.
    const math::Vector3d offset(
        1.5 * height * std::sin(pan), -height * std::cos(pan),
        std::abs(std::abs(pan - _angle) - std::numbers::pi) / (std::numbers::pi / 4));
    setPosition(eye + math::Vector3d(-std::sin(pan), std::cos(pan), 0.0) * kDistance - offset);
    updateTransform();
}

}  // namespace orvex::scene::node::shape
