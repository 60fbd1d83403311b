#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFwd.h"
#include "app/api/gui/LayoutInfo.h"
#include "app/api/gui/component/IGuiComponent.h"
#include "app/event/ApplicationEvents.h"
#include "base/container/ByteArray.h"
#include "base/event/EventDispatcherBase.h"
#include "base/toolkit/Margin.h"
#include "base/toolkit/Point.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "graphics/effect/EffectParameterType.h"
#include "image/Color.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector4.h"
#include "physics/PhysicsFwd.h"

namespace orvex::image {
class ImageData;
}
namespace orvex::image::packer {
class IPackExecutor;
}
namespace orvex::app::api::gui {
class GuiBase;
}

namespace orvex::app::api::gui::component {

/// A widget of a panel's tree. It owns a small RGBA picture, is measured in dp (pixels divided by
/// its display scale), sits in a cell of its parent's grid, and writes quads in pixels.
///
/// Its panel updates the whole tree in three passes: `packBitmapResource` asks for atlas room,
/// `drawBitmapResource` measures and copies the pictures into the atlas, and `updateVertexData`
/// places the widgets and writes their quads and picking chunks. Owned by its parent, or by the
/// panel for a root; the owner and the parent are not owned. Frame thread only.
class GuiComponentBase : public base::event::EventDispatcherBase<IGuiComponent> {
public:
    using Vector2 = math::Vector2f;
    using Image = std::shared_ptr<image::ImageData>;
    using Chunks = std::vector<std::shared_ptr<physics::IChunk>>;

    GuiComponentBase(GuiBase* owner, std::string id);
    ~GuiComponentBase() override;

    /// "guiComponent:0", "guiComponent:1", ... for the process.
    static std::string GenerateAutoId();

    /// The anchoring of a root at its start point, not the pixel origin.
    virtual LayoutInfo getOrigin() const { return _originInfo; }
    virtual void setOrigin(const LayoutInfo& origin) { _originInfo = origin; }

    /// Whether the widget takes a share of its parent's free room.
    virtual void enableLayoutExpanding(bool enable) { _layoutExpanding = enable; }
    virtual bool isLayoutExpandingEnabled() const { return _layoutExpanding; }

    /// Whether a touch can find it.
    virtual void setCollisionable(bool collisionable) { _collisionable = collisionable; }
    virtual bool getCollisionable() const { return _collisionable; }

    virtual void setUsingFixedSize(bool use) { _usingFixedSize = use; }
    virtual bool getUsingFixedSize() const { return _usingFixedSize; }

    /// In dp; also makes it the minimum size.
    virtual void setFixedSize(const base::toolkit::SizeU& size);
    virtual base::toolkit::SizeU getFixedSize() const;

    /// Given in dp, kept and returned in pixels of the display scale of the moment, truncated; a
    /// size whose pixels pass what 32 bits hold is kept as the most that they hold.
    virtual void setMaxSize(const base::toolkit::SizeU& size);
    virtual base::toolkit::SizeU getMaxSize() const { return _maxSize; }
    virtual void setMinSize(const base::toolkit::SizeU& size);
    virtual base::toolkit::SizeU getMinSize() const { return _minSize; }

    /// In dp from the anchor that the origin picks; kept in pixels.
    virtual void setStartPoint(const base::toolkit::PointI& point);
    /// The same in pixels, for a panel that moves a root within its one renderable.
    void setStartPixels(const Vector2& pixels) { _startPoint = pixels; }
    const Vector2& getStartPixels() const { return _startPoint; }

    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }

    /// Safe to call twice: both the panel and its owner may release the roots.
    virtual void release();

    virtual int getIndex() const { return _index; }

    /// The quads of the subtree, hidden widgets included.
    virtual std::uint32_t getAllRectCount() const;

    virtual void setVertexAlpha(float alpha) { _vertexAlpha = alpha; }
    virtual float getVertexAlpha() const { return _vertexAlpha; }

    /// Takes effect at the panel's next update.
    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }

    virtual void setEnable(bool enable);
    virtual bool isEnabled() const { return _enabled; }

    virtual void setAlignment(const LayoutInfo& alignment) { _alignment = alignment; }

    /// The pixel extent of the last vertex pass: of the whole tree for a root.
    virtual const Vector2& getViewSize() const { return _viewSize; }

    /// Fills the whole picture.
    virtual void setBackgroundColor(const image::Color& color);

    virtual void setRoot(GuiComponentBase* root) { _root = root; }
    virtual GuiComponentBase* getRoot() const { return _root; }
    virtual void setIndex(int index) { _index = index; }

    /// The three passes; see the class comment. `drawBitmapResource` returns the next rectangle
    /// index. `updateVertexData` advances both cursors; it throws `std::out_of_range` when the
    /// panel has too few chunks.
    virtual void packBitmapResource(image::packer::IPackExecutor* packer);
    virtual std::uint32_t drawBitmapResource(const Image& atlas,
                                             const std::vector<base::toolkit::RectangleI>& rects,
                                             std::uint32_t index);
    virtual void updateVertexData(int index,
                                  const std::shared_ptr<base::container::ByteArray>& vertices,
                                  const Chunks& chunks, std::uint32_t& chunkCursor,
                                  std::uint32_t& quadCursor);

    /// Pixels around the picking box: x left, y top, width right, height bottom.
    virtual void setCollisionAreaPadding(const base::toolkit::RectangleI& padding);

    /// In dp; leaves the minimum size alone.
    virtual void setFixedSize(float width, float height);

    virtual bool isRoot() const { return _parent == nullptr; }
    virtual bool isLeaf() const { return _children.empty(); }
    virtual const std::string& getId() const { return _id; }

    /// In dp.
    virtual void setPadding(const base::toolkit::MarginF& padding);

    /// Lets a grid take its size from its content even when it is not of fixed size.
    virtual void setResizeMode(bool resize) { _resizeMode = resize; }

    void setDpScale(double scale);
    double getDpScale() const { return _dpScale; }

    const Vector2& getMinPoint() const { return _minPoint; }
    const Vector2& getMaxPoint() const { return _maxPoint; }
    void expandMinMax(const Vector2& a, const Vector2& b);

    GuiBase* getOwner() const { return _owner; }
    void setParent(GuiComponentBase* parent) { _parent = parent; }
    GuiComponentBase* getParent() const { return _parent; }
    const LayoutInfo& getAlignment() const { return _alignment; }
    void setAlignment(Vertical vertical, Horizontal horizontal) {
        setAlignment(LayoutInfo{vertical, horizontal});
    }

    /// Searches the subtree below this widget, depth first; never this widget itself.
    std::shared_ptr<GuiComponentBase> findComponent(const std::string& id) const;

    void setParameterValue(graphics::effect::EffectParameterType type, const math::Vector4f& value);
    math::Vector4f getParameterValue(graphics::effect::EffectParameterType type) const;

    // What a parent and its panel read of a widget.
    const Vector2& getSize() const { return _size; }
    const Vector2& getLayoutSize() const { return _layoutSize; }
    const Vector2& getContentSize() const { return _contentSize; }
    const Vector2& getPosition() const { return _position; }
    const base::toolkit::MarginF& getPadding() const { return _padding; }
    const base::toolkit::RectangleI& getAtlasRect() const { return _atlasRect; }
    const std::vector<std::shared_ptr<GuiComponentBase>>& getChildrenList() const {
        return _children;
    }
    const Image& getBitmap() const { return _bitmap; }
    physics::IChunk* getChunk() const { return _chunk; }
    const Vector2& getChildrenStartPoint() const { return _childrenStartPoint; }

protected:
    using Margin = base::toolkit::MarginF;

    /// Fills the click event; widgets with more events extend it.
    virtual void _initializeEvents();

    /// When the widget becomes enabled, and disabled.
    virtual void _doShow() = 0;
    virtual void _doHide() = 0;

    /// Writes the widget's own quads, and sets where its children begin.
    virtual void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) = 0;

    /// The picture that the draw pass copies while the widget is disabled.
    virtual Image _getDisableImage() { return _bitmap; }
    /// The picture that the draw pass copies while the widget is enabled.
    virtual Image _getEnabledImage() { return _bitmap; }
    virtual void _calculateOrigin();

    /// Makes the picture and the size again.
    virtual void _doUpdatingBitmap();

    void _expandChildrenSpace(const Vector2& target);
    void _updateLayout();
    void _calculateLayoutSize();
    void _setChildrenStartPoint(const Vector2& point) { _childrenStartPoint = point; }
    const Vector2& _getChildrenStartPoint() const { return _childrenStartPoint; }

    /// Writes `image` over the widget's atlas room in the panel's texture.
    void _updateTexture(const Image& image);

    /// Widens the picking boxes of the ancestors that have one.
    void _updateBbox(const std::shared_ptr<physics::IBoundingVolume>& bound);
    void _updateChunk(const Vector2& min, const Vector2& max);

    /// Of the whole subtree: a hidden widget takes no touches.
    void _forgetChunks();

    /// Makes `child` a child of this widget, with this widget's root.
    void _attach(GuiComponentBase& child);

    /// The corner of the widget's own quad: its position under a parent, or else its origin less
    /// its size.
    Vector2 _topLeft(const Vector2& size) const;

    /// Copies `image` to (x, y) of `atlas`, clipped to the widget's atlas room.
    void _copyIntoAtlas(image::ImageData& atlas, const Image& picture) const;

    /// Widens the bounds of the root, or of this widget if it has none, and sets the view size.
    void _expandBounds(const Vector2& min, const Vector2& max);

    Vector2 _contentSize;
    std::string _id;
    std::string _name;
    std::uint32_t _rectCount = 0;
    Vector2 _layoutSize;
    Vector2 _innerSize;
    Vector2 _size;
    Vector2 _viewSize;
    Vector2 _origin;
    Vector2 _startPoint;
    Vector2 _childrenStartPoint;
    Vector2 _position;
    Vector2 _fixedSize;
    Margin _padding = Margin::Zero();
    Vector2 _staticSize;
    Vector2 _atlasSize;
    std::uint32_t _rowCount = 0;
    std::uint32_t _columnCount = 0;
    std::vector<Vector2> _rowSizes;
    std::vector<Vector2> _columnSizes;
    Image _bitmap;
    /// What the last draw pass or texture update put in the atlas room.
    Image _drawnPicture;
    base::toolkit::RectangleI _atlasRect{0, 0, 0, 0};
    GuiComponentBase* _parent = nullptr;
    LayoutInfo _originInfo;
    LayoutInfo _alignment;
    /// Row by row: cell (r, c) is entry r * column count + c. An entry may be empty.
    std::vector<std::shared_ptr<GuiComponentBase>> _children;
    int _index = 0;
    GuiBase* _owner;
    bool _bitmapDirty = true;
    bool _usingFixedSize = false;
    bool _collisionable = false;
    bool _enabled = true;
    bool _visible = true;
    bool _layoutExpanding = false;
    float _vertexAlpha = 1.0f;
    physics::IChunk* _chunk = nullptr;
    std::map<graphics::effect::EffectParameterType, math::Vector4f> _parameters;
    event::GuiApplicationEvent _clickEvent;
    Vector2 _minPoint;
    Vector2 _maxPoint;
    GuiComponentBase* _root = nullptr;
    bool _resizeMode = false;
    float _dpScale = 1.0f;
    base::toolkit::SizeU _maxSize{99990, 99990};
    base::toolkit::SizeU _minSize{1, 1};
    /// Pixels: left, top, right, bottom.
    float _collisionPadding[4] = {20.0f, 20.0f, 20.0f, 20.0f};
};

}  // namespace orvex::app::api::gui::component
