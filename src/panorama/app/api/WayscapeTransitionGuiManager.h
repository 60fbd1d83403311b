#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/api/ApiManagerBase.h"
#include "base/event/Subscription.h"
#include "panorama/app/api/OwedWork.h"
#include "scene/SceneFwd.h"

namespace orvex::content::data {
class WayscapeSpot;
}

namespace orvex::scene::node::shape {
class WayscapeArrowIcons;
class WayscapeArrowShape;
}  // namespace orvex::scene::node::shape

namespace orvex::app::api {

/// Puts an arrow towards each neighbour of the panorama that a request found, once that panorama
/// is shown, and steps to the neighbour whose arrow is pressed and let go. The arrows live in a
/// shape layer of their own, view name + "_shapeLayer", and share their icons. An arrow that
/// memory was too short to make or to put in the layer is made again at a later frame, while the
/// panorama of its spots is shown, and a pressed look that it was too short for is shown at a
/// later frame, while the finger stays on the arrow. Frame thread only.
class WayscapeTransitionGuiManager final : public NamedApiManager<WayscapeTransitionGuiManager> {
public:
    static constexpr std::string_view _Name = "wayscape_transition_gui_manager";
    static constexpr int kShapeLayerZOrder = 9000;
    static constexpr int kGuiLayerZOrder = 10000;

    using NamedApiManager::NamedApiManager;
    ~WayscapeTransitionGuiManager() override;

    /// By spot index.
    using Arrows =
        std::map<std::int32_t, std::pair<std::shared_ptr<scene::ITileNode>,
                                         std::shared_ptr<scene::node::shape::WayscapeArrowShape>>>;
    const Arrows& getArrows() const { return _arrows; }
    const std::shared_ptr<scene::ILayer>& getShapeLayer() const { return _shapeLayer; }

    /// For a panorama update of the view, by its code.
    void _onWayscapeUpdated(std::int32_t code);

    /// For a finger on the shape layer: `code` is its `GestureType`.
    void _onPicked(std::int32_t code, const std::shared_ptr<base::object::IObject>& hits);

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _removeArrows();
    /// Makes the arrow of each spot of the current result that has none.
    void _addArrows() noexcept;
    void _addArrow(const content::data::WayscapeSpot& spot, std::int32_t index) noexcept;
    /// Shows arrow `index` pressed.
    void _press(std::int32_t index) noexcept;
    /// Shows `arrow` as not pressed, as the finger leaves it.
    void _letGo(scene::node::shape::WayscapeArrowShape& arrow) noexcept;
    /// Makes again, while the result's panorama is shown, the arrows that memory was short for.
    void _onFrame() noexcept;

    Arrows _arrows;
    std::shared_ptr<scene::ILayer> _shapeLayer;
    std::shared_ptr<scene::ILayer> _guiLayer;
    std::shared_ptr<scene::node::shape::WayscapeArrowIcons> _icons;
    OwedWork _owed;
    /// The arrow whose pressed look memory was too short for, while the finger stays on it.
    std::optional<std::int32_t> _pressOwed;
    base::event::Subscription _updated;
    base::event::Subscription _picked;
    base::event::Subscription _frame;
};

}  // namespace orvex::app::api
