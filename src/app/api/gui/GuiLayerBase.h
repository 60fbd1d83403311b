#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/api/ApiObjectBase.h"
#include "base/event/Event.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::gui {

/// Made by the map GUI manager.
struct GuiLayerData {
    /// Also the id of the API object and of its scene layer.
    std::string id;
    /// The layer's place in the "sprite" pass: larger ones are drawn later.
    std::int32_t order = 0;
};

/// What a GUI item asks of the layer that holds it.
class IInternalLayer {
public:
    virtual ~IInternalLayer() = default;

    /// Null before `initialize` and after `release`.
    virtual scene::ILayer* getLayer() const = 0;

    /// What the items register on their clickable widgets. It may hold no function.
    virtual const std::shared_ptr<base::event::EventDelegate>& getGlobalClickListener() const = 0;
};

/// The operations that every GUI layer shares.
class IGuiLayer {
public:
    virtual ~IGuiLayer() = default;

    /// May be set in any state; reaches the scene layer while enabled.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual const std::string& getId() const = 0;
};

/// A GUI layer: an API object over one ordered scene layer, which joins the view's first "sprite"
/// pass while enabled. Frame thread only.
template <class I>
class GuiLayerBase : public ApiObjectBase<IApiObject>, public I, public IInternalLayer {
public:
    GuiLayerBase(IAppEngine* engine, view::IRenderView* renderView, const GuiLayerData& data,
                 std::shared_ptr<base::event::EventDelegate> clickListener);

    void setVisible(bool visible) override;
    bool isVisible() const override { return _visible; }
    const std::string& getId() const override { return _layerId; }

    scene::ILayer* getLayer() const override { return _layer.get(); }
    const std::shared_ptr<base::event::EventDelegate>& getGlobalClickListener() const override {
        return _clickListener;
    }

protected:
    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    virtual void _doShow() {}
    virtual void _doHide() {}

    std::string _layerId;
    std::int32_t _order;
    std::shared_ptr<scene::ILayer> _layer;
    std::shared_ptr<base::event::EventDelegate> _clickListener;
    bool _visible = true;
};

}  // namespace orvex::app::api::gui
