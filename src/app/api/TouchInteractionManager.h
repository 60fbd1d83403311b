#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"
#include "math/algebra/Vector2.h"
#include "physics/PhysicsFwd.h"

namespace orvex::app::api {

/// How the objects of a layer take a touch.
struct InteractionOptions {
    bool consumeTouch = false;     ///< The gesture recognizers do not see it.
    bool cancelOnLeave = false;    ///< Every move off the pressed object is a cancel.
    bool singleTouchOnly = false;  ///< Not pressed while another finger is down.
    bool pauseSelection = false;   ///< A press disables the view's selection until the next.
    bool draggable = false;        ///< Moves are drags, and a lift anywhere is an end.
};

using InteractionInfo = InteractionOptions;

/// Tells layers of the fingers on their objects. It sees the view's touches before the gestures.
///
/// The layer dispatches a `LayerEvent` of type `PickEventType::Pick` with the `ICollisions` as its
/// parameter. The event's `detail` is the `GestureType` `Press`, `Drag`, `Cancel` or `End`, and a
/// drag's vector counts from the press.
class TouchInteractionManager final
    : public NamedApiManager<TouchInteractionManager, ITouchEventListeningUi>,
      public std::enable_shared_from_this<TouchInteractionManager> {
public:
    static constexpr std::string_view _Name = "touch_interaction";

    /// Of the objects under a finger the nearest is pressed; with `layerOrderPicking`, the nearest
    /// of the layer that was added first.
    TouchInteractionManager(IAppEngine* engine, view::IRenderView* renderView,
                            bool layerOrderPicking = false)
        : NamedApiManager(engine, renderView), _layerOrderPicking(layerOrderPicking) {}

    /// A layer that is there already keeps its place and its options.
    void addInteractionLayer(const std::string& name, const InteractionOptions& options);
    void removeInteractionLayer(const std::string& name);

    bool onTouchEvent(input::touch::TouchEventPhase phase, input::touch::TouchId id,
                      const input::touch::TouchPoints& points) override;

    /// Forgets the presses without an event.
    void resetTouchEvents() override;

private:
    using Hits = std::shared_ptr<physics::ICollisions>;

    struct Layer {
        std::string name;
        InteractionInfo options;
    };

    void _doInitialize() override;
    void _doRelease() override;
    void _doDisable() override { resetTouchEvents(); }

    /// Each returns whether the touch is consumed.
    bool _onBegan(input::touch::TouchId id, const math::Vector2d& point, bool isOnlyFinger);
    bool _onMoved(input::touch::TouchId id, const math::Vector2d& point);
    bool _onEnded(input::touch::TouchId id, const math::Vector2d& point);

    /// Ends the press of a finger, and returns its hits; null if it has pressed nothing.
    Hits _takePress(input::touch::TouchId id);

    /// Those of the layer that was hit; none for null, or once the layer is removed.
    std::optional<InteractionInfo> _findOptions(const Hits& hits) const;

    /// The hits at `point` if it is still on the pressed object, or else null.
    Hits _pickAgain(const Hits& pressed, const math::Vector2d& point, GestureType purpose) const;
    void _dispatch(GestureType type, const Hits& hits);
    void _setSelectionPaused(bool paused);

    const bool _layerOrderPicking;
    std::vector<Layer> _layers;
    std::shared_ptr<physics::IPicker> _picker;
    std::map<input::touch::TouchId, Hits> _presses;
    math::Vector2d _dragVector;  ///< Of the last drag; the end of it carries this too.
    bool _selectionPaused = false;
};

}  // namespace orvex::app::api
