#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/api/ApiManagerBase.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/Sprite.h"

namespace orvex::app::api {

/// Screen sprites on a layer of their own, at 500 in the "sprite" pass, for a manager that places
/// its panels itself. No view makes one by itself. Frame thread only.
class CustomSpriteManager final : public NamedApiManager<CustomSpriteManager> {
public:
    static constexpr std::string_view _Name = "custom_sprite_manager";
    using NamedApiManager::NamedApiManager;

    struct SpriteData {
        gui::IGui::ViewTransform viewTransform;
        int zOrder = 0;
        gui::builder::Data content;
    };

    struct SpriteInfo {
        std::string id;
        gui::IGui::ViewTransform viewTransform;
        int zOrder = 0;
        gui::builder::Data content;
        std::shared_ptr<gui::CustomSprite> panel;
        bool visible = false;
    };

    /// An id that is there already keeps its sprite.
    void addSprite(const std::string& id, const SpriteData& data);
    void removeSprite(const std::string& id);
    /// Remembered while the manager is disabled.
    void show(const std::string& id);
    void hide(const std::string& id);

    void onClick(const base::event::Event& event);

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    std::shared_ptr<scene::ILayer> _layer;
    std::map<std::string, SpriteInfo> _sprites;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
};

/// Info windows on a billboard layer of their own, at 400 in the "sprite" pass. No view makes one
/// by itself. Frame thread only.
class CustomInfoWindowManager final : public NamedApiManager<CustomInfoWindowManager> {
public:
    static constexpr std::string_view _Name = "custom_info_window_manager";
    using NamedApiManager::NamedApiManager;

    struct InfoWindowData {
        int zOrder = 0;
        gui::builder::Data body;
        gui::builder::Data tail;
        /// Web Mercator metres.
        math::Vector3d position{0.0, 0.0, 0.0};
        /// Points.
        math::Vector2f bodyOffset{0.0f, 0.0f};
        math::Vector2f tailOffset{0.0f, 0.0f};
        bool scaleWithDisplay = true;
    };

    struct InfoWindowInfo {
        std::string id;
        int zOrder = 0;
        gui::builder::Data body;
        std::shared_ptr<gui::CustomInfoWindow> panel;
        bool visible = false;
    };

    /// An id that is there already keeps its window.
    void addSprite(const std::string& id, const InfoWindowData& data);
    void removeSprite(const std::string& id);
    void show(const std::string& id);
    void hide(const std::string& id);
    void setPosition(const std::string& id, const math::Vector3d& position);

    void onClick(const base::event::Event& event);
    void preDraw();

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    base::event::Subscription _preDraw;
    std::shared_ptr<scene::ILayer> _layer;
    std::map<std::string, InfoWindowInfo> _infoWindows;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
};

}  // namespace orvex::app::api

namespace orvex::app::factory {

std::shared_ptr<api::IApiManager> CreateCustomSpriteManager(IAppEngine* engine,
                                                            view::IRenderView* view);
std::shared_ptr<api::IApiManager> CreateCustomInfoWindowManager(IAppEngine* engine,
                                                                view::IRenderView* view);

}  // namespace orvex::app::factory
