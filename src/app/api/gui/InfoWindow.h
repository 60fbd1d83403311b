#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/gui/GuiBase.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::gui {

class IInternalLayer;

namespace animation {
class InfoWindowMoveAt;
}

/// What the bridge gives for an info window.
struct InfoWindowData {
    std::string id;
    int zOrder = 0;
    builder::Data body;
    /// Empty for the default tail: one transparent pixel at the bottom centre.
    builder::Data tail;
    /// Points: the body from the tail, the tail from the anchor point.
    math::Vector2f bodyOffset{0.0f, 0.0f};
    math::Vector2f tailOffset{0.0f, 0.0f};
    /// Web Mercator metres.
    math::Vector3d position{0.0, 0.0, 0.0};
    /// Whether widget sizes are points, and so multiplied by the screen scale.
    bool scaleWithDisplay = true;
};

/// A callout that stands on a map position and keeps its size on the screen.
class IInfoWindow {
public:
    virtual ~IInfoWindow() = default;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;
    virtual const std::string& getId() const = 0;
    virtual void setZOrder(int zOrder) = 0;
    virtual int getZOrder() const = 0;
    /// Pixels; 0 by 0 while disabled.
    virtual base::toolkit::SizeU getViewSize() const = 0;
    virtual std::shared_ptr<component::GuiComponentBase> findComponent(
        const std::string& id) const = 0;
    /// At once, ending a glide.
    virtual void setPosition(const math::Vector3d& position) = 0;
    virtual const math::Vector3d& getPosition() const = 0;
    /// Glides to `target` over `milliseconds`; on arrival the window raises
    /// `GuiApplicationEventType::Moved`.
    virtual void moveAt(const math::Vector3d& target, std::uint32_t milliseconds) = 0;
    /// The layer's stand-in for an unknown id, or a window that its layer has let go: neither
    /// shows anything again.
    virtual bool isPlaceholder() const = 0;
};

/// The panel of an info window: a body over a tail, on a billboard, drawn together by one
/// renderable, so in one draw. The tail stands at the tail offset from the anchor, and the body at
/// the body offset from the tail, which its vertices carry. The position and position origin of
/// the view transform are not used.
class CustomInfoWindow final : public BillboardSpriteGuiBase {
public:
    struct Data {
        builder::Data body;
        builder::Data tail;
        math::Vector2f bodyOffset{0.0f, 0.0f};
        math::Vector2f tailOffset{0.0f, 0.0f};
        std::shared_ptr<base::event::EventDelegate> clickListener;
        bool scaleWithDisplay = true;
    };

    using BillboardSpriteGuiBase::BillboardSpriteGuiBase;

    void setData(const Data& data) { _data = data; }

    void updateViewTransform() override;

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override {}
    void _doHide() override {}
    void _doClickable() override;
    void _doUnclickable() override;
    std::size_t _renderableCount(std::size_t rootCount) const override {
        return std::min<std::size_t>(rootCount, 1);
    }

private:
    /// Where the body's vertices start so that, turned and scaled with the panel, it stands the
    /// body offset from the tail on the screen. In pixels.
    math::Vector2f _bodyStart() const;

    Data _data;
    Component _body;
    Component _tail;
    std::vector<component::GuiComponentBase*> _clickables;
};

/// The tail of a window that has none of its own.
builder::Data MakeDefaultTail();

/// Makes the panel of a window and puts it at `position`, initialized and hidden.
std::shared_ptr<CustomInfoWindow> MakeInfoWindowPanel(IAppEngine* engine,
                                                      view::IRenderView* renderView,
                                                      scene::ILayer* layer, const std::string& id,
                                                      CustomInfoWindow::Data data, int zOrder,
                                                      const math::Vector3d& position);

/// An info window of the info-window layer, which updates its billboard before each frame is
/// drawn. Frame thread only.
class InfoWindow final : public ApiObjectBase<IApiObject>, public IInfoWindow {
public:
    InfoWindow(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
               const InfoWindowData& data);
    ~InfoWindow() override;

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    const std::string& getId() const override { return ApiObjectBase::getId(); }
    void setZOrder(int zOrder) override;
    int getZOrder() const override { return _data.zOrder; }
    base::toolkit::SizeU getViewSize() const override;
    std::shared_ptr<component::GuiComponentBase> findComponent(
        const std::string& id) const override;
    void setPosition(const math::Vector3d& position) override;
    const math::Vector3d& getPosition() const override { return _data.position; }
    void moveAt(const math::Vector3d& target, std::uint32_t milliseconds) override;
    bool isPlaceholder() const override { return !isInitialize(); }

    /// For animators: places the window without ending a glide.
    void setPositionFromAnimator(const math::Vector3d& position);

    /// When the window is shown. `projectionView` is that of the frame.
    void updateSpriteTransform(const math::Matrix4d& projectionView);

    std::shared_ptr<scene::IShape> getShape() const;

    /// The mover's word that a glide has arrived.
    void onMoveArrived();

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

private:
    bool _ensurePanel();
    void _makePanel();
    void _place();

    IInternalLayer* _layer;
    InfoWindowData _data;
    std::shared_ptr<CustomInfoWindow> _panel;
    std::shared_ptr<animation::InfoWindowMoveAt> _mover;
    bool _shown = false;
};

}  // namespace orvex::app::api::gui
