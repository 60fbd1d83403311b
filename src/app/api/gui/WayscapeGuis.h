#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/builder/GuiComponentData.h"

namespace orvex::app::api::gui {

/// A pin that stands at a point of a panorama and faces the camera. Its owner gives it its picture
/// with `setOption` before `initialize`, places its panel shape and turns it to the camera before
/// each frame. Frame thread only.
class WayscapeMarkerGui final : public BillboardSpriteGuiBase {
public:
    using BillboardSpriteGuiBase::BillboardSpriteGuiBase;

    void setOption(const std::shared_ptr<image::ImageData>& image,
                   const std::shared_ptr<base::event::EventDelegate>& clickListener);

    /// The place of the billboard is that of its panel shape; the view position is not used.
    void updateViewTransform() override;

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

/// A plate with a street's name that stands over the road in a panorama. It takes no taps.
class WayscapeRoadNameGui final : public BillboardSpriteGuiBase {
public:
    /// The widest that a name is drawn, in pixels: the widest line that the text renderer expects.
    /// A longer name ends in "...", and its glyphs past that width are never drawn, so what a
    /// plate costs follows what it can show, not how long the service's name is.
    static constexpr int kMaxNameWidth = 512;

    using BillboardSpriteGuiBase::BillboardSpriteGuiBase;

    void setOption(const std::string& name);
    const std::string& getRoadName() const { return _name; }

    /// The place of the billboard is that of its panel shape; the view position is not used.
    void updateViewTransform() override;

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override {}
    void _doHide() override {}

private:
    std::string _name;
    builder::Data _content;
    Component _root;
    std::vector<component::GuiComponentBase*> _clickables;
};

}  // namespace orvex::app::api::gui
