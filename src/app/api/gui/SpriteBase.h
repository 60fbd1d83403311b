#pragma once

#include <memory>
#include <string>

#include "app/api/ApiObjectBase.h"
#include "app/api/gui/IGui.h"
#include "app/api/gui/LayoutInfo.h"

namespace orvex::app::api::gui {

class IInternalLayer;
class SpriteGuiBase;

/// What every screen item of a GUI layer can do: user sprites, the compass, the scale bar and the
/// logo. Values set while disabled are kept, and reach the item's panel through a later call.
class ISpriteItem {
public:
    virtual ~ISpriteItem() = default;

    /// Needs the layer's scene layer.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;
    virtual void setViewOrigin(const LayoutInfo& origin) = 0;
    /// Half-points, as the panel's transform.
    virtual void setViewPosition(const math::Vector2f& position) = 0;
    virtual const std::string& getId() const = 0;
};

/// The API object of a screen item with interface `I`, which forwards to the item's panel through
/// its hooks. Frame thread only.
template <class I>
class SpriteBase : public ApiObjectBase<IApiObject>, public I {
public:
    SpriteBase(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
               std::string id, int zOrder = 0)
        : ApiObjectBase(engine, renderView, std::move(id)), _layer(layer), _zOrder(zOrder) {}

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    void setViewOrigin(const LayoutInfo& origin) override;
    void setViewPosition(const math::Vector2f& position) override;

    const IGui::ViewTransform& getViewTransform() const { return _viewTransform; }
    const std::string& getId() const override { return ApiObjectBase::getId(); }

    // For `ISprite` these three override, and for `ICompass`, which lacks them, they are the item's
    // own; so they cannot say `override`, which clang would otherwise ask for.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    /// A roll about the view axis, in radians.
    virtual void setViewOrientation(float angle);
    /// On a hidden item, taken along at the next `show`.
    virtual void setZOrder(int zOrder);
    virtual int getZOrder() const {
        return _zOrder;
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

protected:
    virtual void _doShow() = 0;
    virtual void _doHide() = 0;
    virtual void _doChangeZOrder();
    virtual void _updatePosition();
    virtual void _updateOrigin();
    virtual void _updateRoll() = 0;

    /// The item's panel, built first if it has none yet; null where it cannot be built.
    virtual SpriteGuiBase* _readyPanel() = 0;
    /// Undoes a `show` that could not be made whole: the item is hidden again, as before it.
    void _takeBackShowing() noexcept;

    /// Whether the owning layer has its scene layer.
    bool _hasSceneLayer() const;

    IInternalLayer* _layer;
    int _zOrder;
    IGui::ViewTransform _viewTransform;
    bool _shown = false;
};

}  // namespace orvex::app::api::gui
