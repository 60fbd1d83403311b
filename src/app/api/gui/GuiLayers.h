#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/Sprite.h"

namespace orvex::app::api::gui {

class ICompass;
class IScaleBar;
class ILogo;
class Compass;
class ScaleBar;
class Logo;

class ISpriteLayer : public IGuiLayer {
public:
    /// An id that is there already gives the sprite that has it, with a warning.
    virtual std::shared_ptr<ISprite> addSprite(const SpriteData& data) = 0;
    /// Never empty while the layer is initialized: an absent id gives a sprite that does nothing.
    virtual std::shared_ptr<ISprite> getSprite(const std::string& id) = 0;
    /// Whether a sprite of its own holds the id: not the one that an absent id gives.
    virtual bool holdsSprite(const std::string& id) const = 0;
    virtual void removeSprite(const std::string& id) = 0;
    virtual void clearAllSprites() = 0;
};

class IInfoWindowLayer : public IGuiLayer {
public:
    virtual std::shared_ptr<IInfoWindow> addInfoWindow(const InfoWindowData& data) = 0;
    virtual std::shared_ptr<IInfoWindow> getInfoWindow(const std::string& id) = 0;
    /// Whether a window of its own holds the id: not the one that an absent id gives.
    virtual bool holdsInfoWindow(const std::string& id) const = 0;
    virtual void removeInfoWindow(const std::string& id) = 0;
    virtual void clearAllInfoWindows() = 0;
};

/// The compass, the scale bar and the logo, each made on first request.
class ISystemGuiLayer : public IGuiLayer {
public:
    virtual std::shared_ptr<ICompass> getCompass() = 0;
    virtual std::shared_ptr<IScaleBar> getScaleBar() = 0;
    virtual std::shared_ptr<ILogo> getLogo() = 0;
};

class SpriteLayer final : public GuiLayerBase<ISpriteLayer> {
public:
    using GuiLayerBase::GuiLayerBase;

    std::shared_ptr<ISprite> addSprite(const SpriteData& data) override;
    std::shared_ptr<ISprite> getSprite(const std::string& id) override;
    bool holdsSprite(const std::string& id) const override { return _sprites.contains(id); }
    void removeSprite(const std::string& id) override;
    void clearAllSprites() override;

private:
    void _doInitialize() override;
    void _doRelease() override;

    std::map<std::string, std::shared_ptr<Sprite>> _sprites;
    std::shared_ptr<Sprite> _defaultSprite;
};

/// Updates the billboards of its windows before each frame is drawn, while enabled.
class InfoWindowLayer final : public GuiLayerBase<IInfoWindowLayer> {
public:
    using GuiLayerBase::GuiLayerBase;

    std::shared_ptr<IInfoWindow> addInfoWindow(const InfoWindowData& data) override;
    std::shared_ptr<IInfoWindow> getInfoWindow(const std::string& id) override;
    bool holdsInfoWindow(const std::string& id) const override { return _infoWindows.contains(id); }
    void removeInfoWindow(const std::string& id) override;
    void clearAllInfoWindows() override;

    void onPreDraw();

private:
    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    std::map<std::string, std::shared_ptr<InfoWindow>> _infoWindows;
    std::shared_ptr<InfoWindow> _defaultInfoWindow;
    base::event::Subscription _preDraw;
};

class SystemGuiLayer final : public GuiLayerBase<ISystemGuiLayer> {
public:
    using GuiLayerBase::GuiLayerBase;
    ~SystemGuiLayer() override;

    std::shared_ptr<ICompass> getCompass() override;
    std::shared_ptr<IScaleBar> getScaleBar() override;
    std::shared_ptr<ILogo> getLogo() override;

private:
    void _doRelease() override;

    std::shared_ptr<Compass> _compass;
    std::shared_ptr<ScaleBar> _scaleBar;
    std::shared_ptr<Logo> _logo;
};

}  // namespace orvex::app::api::gui

namespace orvex::app::api {

/// A bare ordered layer for panels that a manager places itself, in the view's scene, and given to
/// the view's touch interaction manager if it has one. Not yet in any pass.
std::shared_ptr<scene::ILayer> MakeSpriteLayer(IAppEngine* engine, view::IRenderView* renderView,
                                               const std::string& id,
                                               const InteractionOptions& options);
std::shared_ptr<scene::ILayer> MakeBillboardSpriteLayer(IAppEngine* engine,
                                                        view::IRenderView* renderView,
                                                        const std::string& id);

/// Puts the layer, at its z-order, in every pass of that name; or takes it out of them. The layer
/// stays in the scene.
void EnableLayer(view::IRenderView* renderView, scene::ILayer* layer, const std::string& pass);
void DisableLayer(view::IRenderView* renderView, scene::ILayer* layer, const std::string& pass);
void EnableSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer);
void EnableBillboardSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer);
void DisableSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer);
void DisableBillboardSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer);

/// How the items of GUI layers take touches.
inline constexpr InteractionOptions kGuiInteraction{
    .consumeTouch = false,
    .cancelOnLeave = true,
    .singleTouchOnly = true,
    .pauseSelection = true,
    .draggable = false,
};

}  // namespace orvex::app::api
