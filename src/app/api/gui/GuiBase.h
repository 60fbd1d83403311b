#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFwd.h"
#include "app/api/gui/IGui.h"
#include "base/container/ByteArray.h"
#include "base/event/EventDispatcherBase.h"
#include "image/packer/PackExecutor.h"
#include "physics/PhysicsFwd.h"
#include "scene/TileKey.h"

namespace orvex::image {
class ImageData;
}
namespace orvex::graphics::renderable {
class IRenderable;
}
namespace orvex::graphics::texture {
class ITexture;
}

namespace orvex::app::api::gui {

namespace component {
class GuiComponentBase;
}

/// A panel: one or more widget trees drawn as textured quads by one shape with one mesh. Each root
/// widget draws with a renderable of its own, unless the panel has fewer (`_renderableCount`): the
/// last renderable then draws the remaining roots as well. All pictures share one atlas texture,
/// all quads one vertex buffer, and each widget that takes touches has a chunk in the mesh's
/// hierarchy.
///
/// The view transform reaches the "sprite" shader as per-renderable parameters. Setters of it only
/// store; `updateViewTransform` (or `invalidate`) applies. Owned by its item or manager; the
/// engine and the render view are not owned. Frame thread only.
class GuiBase : public base::event::EventDispatcherBase<IGui> {
public:
    using Component = std::shared_ptr<component::GuiComponentBase>;

    GuiBase(IAppEngine* engine, view::IRenderView* renderView, std::string name);
    ~GuiBase() override;

    /// "gui:0", "gui:1", ... for the process.
    static std::string GenerateAutoId();

    void initialize() override;
    void release() override;

    /// Both need a layer and an initialized panel. A showing that memory is too short for is taken
    /// back, with one error line: the panel is not shown, and the next `show` shows it.
    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }

    void setViewPositionOrigin(const LayoutInfo& origin) override {
        _viewTransform.positionOrigin = origin;
    }
    void setViewPosition(const math::Vector2f& position) override {
        _viewTransform.position = position;
    }
    const math::Vector2f& getViewPosition() const override { return _viewTransform.position; }
    void setViewAnchor(const math::Vector2f& anchor) override { _viewTransform.anchor = anchor; }
    const math::Vector2f& getViewAnchor() const override { return _viewTransform.anchor; }
    void setViewScale(const math::Vector2f& scale) override { _viewTransform.scale = scale; }
    const math::Vector2f& getViewScale() const override { return _viewTransform.scale; }
    void setViewOrientation(const math::Quaternionf& orientation) override {
        _viewTransform.orientation = orientation;
    }
    const math::Quaternionf& getViewOrientation() const override {
        return _viewTransform.orientation;
    }
    void setViewPositionRotation(const math::Quaternionf& rotation) override {
        _viewTransform.positionRotation = rotation;
    }
    const math::Quaternionf& getViewPositionRotation() const override {
        return _viewTransform.positionRotation;
    }
    void setViewTransform(const ViewTransform& transform) override { _viewTransform = transform; }
    const ViewTransform& getViewTransform() const override { return _viewTransform; }

    /// Writes the placement of every renderable, and asks for a frame.
    void updateViewTransform() override;

    void setZOrder(int zOrder) override;
    int getZOrder() const override { return _zOrder; }

    /// Of every renderable; not kept by the panel.
    void setAlpha(float alpha) override;

    const std::string& getName() const override { return _name; }
    const std::shared_ptr<scene::IShape>& getPanelShape() const override { return _shape; }
    scene::ILayer* getLayer() const override { return _layer; }
    void setLayer(scene::ILayer* layer) override { _layer = layer; }

    /// On a hidden panel, takes effect at the next `show`.
    void setClickable(bool clickable) override;
    const base::toolkit::SizeU& getViewSize() const override { return _viewSize; }

    /// Packs, draws and places the widgets again. Owners call it after changing them.
    void invalidate() override;

    /// The caller runs `invalidate`, or adds before `initialize`.
    void addRootComponent(const Component& component);
    void removeRootComponent(const Component& component);
    component::GuiComponentBase* getRootComponent(const std::string& id) const;
    const std::vector<Component>& getRootComponents() const { return _rootComponents; }

    /// Searches below the roots, in their order.
    Component findComponent(const std::string& id) const;

    /// The atlas; null before `initialize`.
    std::shared_ptr<graphics::texture::ITexture> getTexture() const;

    /// Whether animated widgets may write their frames into the atlas.
    bool isTextureUpdate() const { return _textureUpdate; }
    bool isInitialized() const { return _initialized; }

    IAppEngine* getEngine() const { return _engine; }
    view::IRenderView* getRenderView() const { return _renderView; }

    /// Pixels per half-point: the screen scale over the reference scale. Positions, sizes, paddings
    /// and fonts of panels are all in half-points.
    float getDisplayScale() const;

    /// The renderable that draws root `index`; null if there is none.
    std::shared_ptr<graphics::renderable::IRenderable> getRenderable(std::size_t index) const;
    /// The renderable of root `index`: the root's own, or the last one for a panel that draws its
    /// roots together.
    std::size_t getRenderableIndex(std::size_t index) const;

    void onResize(const base::event::Event& event);

protected:
    virtual void _doInitialize() = 0;
    virtual void _doRelease() = 0;
    virtual void _doShow() = 0;
    virtual void _doHide() = 0;

    /// Where a component of `size` pixels, anchored by `origin`, stands for `position`
    /// (half-points), measured from the panel's position origin on the virtual viewport. In pixels.
    virtual math::Vector2f _getViewPositionFromOrigin(const math::Vector2f& position,
                                                      const LayoutInfo& origin,
                                                      const math::Vector2f& size);
    virtual std::shared_ptr<physics::IBoundingVolumeHierachy> _createBVH() = 0;
    virtual std::shared_ptr<scene::IShape> _createShape() = 0;
    virtual void _updateBVH(const std::vector<int>& startIndices) = 0;
    virtual void _updateAnchor(const math::Vector2f& min) = 0;
    virtual void _doClickable() {}
    virtual void _doUnclickable() {}
    virtual void _updateScreenSize();
    virtual void _doOnResize() {}
    /// How many renderables draw `rootCount` roots: by default one each. Fewer save draw calls
    /// where the roots share their placement.
    virtual std::size_t _renderableCount(std::size_t rootCount) const { return rootCount; }

    /// Rebuilds the renderables, the atlas and the vertices from the widgets.
    void _updateComponent();

    scene::IMesh& _getMesh() const;

    IAppEngine* _engine;
    view::IRenderView* _renderView;
    std::shared_ptr<scene::IShape> _shape;

private:
    /// Takes back what showing puts in place, as far as it went.
    void _takeBackShowing();
    void _makePanel();
    void _setPanelShape(const std::shared_ptr<scene::IShape>& shape);
    std::shared_ptr<graphics::renderable::IRenderable> _createRenderable() const;
    void _makeGraphicsBuffer(std::uint32_t quadCount);
    void _updateAtlas();

    std::uint32_t _quadCapacity = 0;
    base::toolkit::SizeU _viewSize{0, 0};
    image::packer::OrderedPackExecutor<image::packer::FlexiblePacker> _packer{64, 64, 100};
    std::shared_ptr<image::ImageData> _atlasImage;
    std::shared_ptr<graphics::texture::ITexture> _atlasTexture;
    std::vector<Component> _rootComponents;
    scene::TileKey _shapeKey;
    scene::ILayer* _layer = nullptr;
    std::string _name;
    std::shared_ptr<base::event::EventDelegate> _resizeListener;
    std::shared_ptr<base::event::EventDelegate> _virtualResizeListener;
    int _zOrder = 0;
    ViewTransform _viewTransform;
    std::shared_ptr<base::container::ByteArray> _vertexData;
    bool _shown = false;
    bool _initialized = false;
    bool _clickable = false;
    bool _textureUpdate = true;
};

/// A panel fixed to the screen.
class SpriteGuiBase : public GuiBase {
public:
    using GuiBase::GuiBase;

    /// The last two values of "u_sprite_space" for the screen.
    static const math::Vector2f _spriteSpaceConstantCD;

    void updateSpriteTransform() override;

protected:
    std::shared_ptr<physics::IBoundingVolumeHierachy> _createBVH() override;
    std::shared_ptr<scene::IShape> _createShape() override;
    void _updateBVH(const std::vector<int>& startIndices) override;
    void _updateAnchor(const math::Vector2f&) override {}
};

/// A panel that stands at its shape's position in the world and faces the screen. Its owner calls
/// `updateSpriteTransform` before each frame is drawn, so that it follows the camera.
class BillboardSpriteGuiBase : public SpriteGuiBase {
public:
    using SpriteGuiBase::SpriteGuiBase;

    static const math::Vector4f _spriteSpaceConstant;

    void updateSpriteTransform() override;

    /// With the camera's projection times the reference view, which the owners of many billboards
    /// compute once a frame for all of them.
    void updateSpriteTransform(const math::Matrix4d& projectionView);

    /// The camera's projection times the view's reference view matrix.
    static math::Matrix4d GetProjectionView(const view::IRenderView& renderView);

protected:
    std::shared_ptr<physics::IBoundingVolumeHierachy> _createBVH() override;
};

/// `v` turned by the conjugate of the unit quaternion `q`.
math::Vector3f rotate_vector(const math::Vector4f& q, const math::Vector3f& v);

/// Where the sprite shader puts the panel pixel `p` for these three parameters: `p` turned by the
/// conjugate of `rotation` and scaled, then translated, then moved by the anchor.
math::Vector2f getBilboardGuiPosition(const math::Vector2f& p, const math::Vector4f& rotation,
                                      const math::Vector4f& translationScale,
                                      const math::Vector4f& anchor);

}  // namespace orvex::app::api::gui
