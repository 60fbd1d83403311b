#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/SpriteBase.h"
#include "app/api/gui/builder/GuiComponentData.h"

namespace orvex::app::api::gui {

/// What the bridge gives for a user sprite.
struct SpriteData {
    std::string id;
    /// The widget tree.
    builder::Data content;
    int zOrder = 0;
    IGui::ViewTransform viewTransform;
};

/// A user sprite: widgets fixed to the screen.
class ISprite : public ISpriteItem {
public:
    /// A roll about the view axis, in radians.
    virtual void setViewOrientation(float angle) = 0;
    /// Empty for an id that it does not have.
    virtual std::shared_ptr<component::GuiComponentBase> findComponent(
        const std::string& id) const = 0;
    virtual void setZOrder(int zOrder) = 0;
    virtual int getZOrder() const = 0;
};

/// The panel made from one widget description. Its click listener hears the clicks of its buttons,
/// and the animation events of its animated pictures.
class CustomSprite final : public SpriteGuiBase {
public:
    struct Data {
        builder::Data content;
        std::shared_ptr<base::event::EventDelegate> clickListener;
    };

    using SpriteGuiBase::SpriteGuiBase;

    void setData(const Data& data) {
        _content = data.content;
        _clickListener = data.clickListener;
    }

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override {}
    void _doHide() override {}
    void _doClickable() override;
    void _doUnclickable() override;

private:
    builder::Data _content;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
    Component _root;
    std::vector<component::GuiComponentBase*> _clickables;
};

/// Registers `listener` on the buttons for clicks and on the animated pictures below `roots` for
/// their states, or removes it. For the panels that are built from descriptions.
void ListenToWidgets(const std::vector<component::GuiComponentBase*>& buttons,
                     const std::vector<GuiBase::Component>& roots,
                     const std::shared_ptr<base::event::EventDelegate>& listener, bool listen);

/// A user sprite of the sprite layer. Made, initialized and enabled by its layer, and hidden until
/// `show`. One whose panel could not be built draws nothing and takes every call.
class Sprite final : public SpriteBase<ISprite> {
public:
    Sprite(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
           const SpriteData& data);

    void setViewOrientation(float angle) override { SpriteBase::setViewOrientation(angle); }
    void setZOrder(int zOrder) override { SpriteBase::setZOrder(zOrder); }
    int getZOrder() const override { return SpriteBase::getZOrder(); }
    std::shared_ptr<component::GuiComponentBase> findComponent(
        const std::string& id) const override;
    std::shared_ptr<scene::IShape> getShape() const;

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doShow() override;
    void _doHide() override;
    SpriteGuiBase* _readyPanel() override;
    void _updateRoll() override;

private:
    /// Builds the panel if it is missing; false if that fails again.
    bool _ensurePanel();
    void _makePanel();

    SpriteData _data;
    std::shared_ptr<CustomSprite> _panel;
};

}  // namespace orvex::app::api::gui
