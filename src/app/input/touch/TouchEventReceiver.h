#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/touch/ITouchEventReceiver.h"
#include "base/event/EventDispatcherBase.h"
#include "base/toolkit/Rectangle.h"

namespace orvex::app::input::touch {

/// Listeners and focus events reach the host, which may add or remove views, or pause or stop the
/// engine, before they return. So whatever is walked across such a call is a copy or a share.
class TouchEventReceiver final : public base::event::EventDispatcherBase<ITouchEventReceiver>,
                                 public std::enable_shared_from_this<TouchEventReceiver> {
public:
    explicit TouchEventReceiver(IAppEngine* engine);
    ~TouchEventReceiver() override;

    std::string toString() const override { return "TouchEventReceiver"; }

    double getTimeStampToMS() const override { return _timeStampToMS; }
    void pointMoved(TouchId id, float x, float y, double stamp) override;
    void moveEventOccured() override;
    void eventOccured(TouchEventPhase phase, TouchId id, float x, float y, double stamp) override;
    math::Vector2f getTouchPoint(TouchId id) const override;
    void addRenderView(const std::shared_ptr<view::IRenderView>& view) override;
    void removeReceiverInfo(const std::string& viewName) override;
    void addListeningUi(const std::string& viewName,
                        const std::shared_ptr<api::ITouchEventListeningUi>& ui) override;
    void resetAll() override;

    static TouchPoint convertToViewRectLocalPoint(TouchPoint point,
                                                  const base::toolkit::RectangleI& rectangle);

private:
    /// One view's share of the touches.
    struct ReceiverInfo {
        std::string viewName;
        std::weak_ptr<view::IRenderView> view;
        std::vector<std::weak_ptr<api::ITouchEventListeningUi>> listeners;
        TouchPoints touchPoints;
        bool moved = false;  ///< A move waits to be offered.
    };
    using Receiver = std::shared_ptr<ReceiverInfo>;

    TouchPoint _makePoint(TouchEventPhase phase, TouchId id, float x, float y, double stamp) const;
    void _beginTouch(const TouchPoint& point);
    void _endTouch(const TouchPoint& point);

    /// Stores the event in its touch's view and returns that; null if the touch has no view.
    Receiver _updateTouch(const TouchPoint& point);
    void _offer(const ReceiverInfo& receiver, TouchEventPhase phase, TouchId id) const;
    void _dropFocus(const math::Vector2f& position) const;

    Receiver _findReceiverAt(const math::Vector2f& position) const;
    Receiver _findReceiverOf(TouchId id) const;
    ReceiverInfo& _findOrAddReceiver(const std::string& viewName);

    IAppEngine* _engine;
    double _timeStampToMS;
    std::vector<Receiver> _receivers;

    /// The fingers that are down, on a view or not.
    std::set<TouchId> _touches;
    std::uint32_t _resetCount = 0;
};

}  // namespace orvex::app::input::touch
