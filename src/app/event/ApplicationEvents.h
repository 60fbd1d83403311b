#pragma once

// The application events that every kind of view has.

#include <cstdint>
#include <string>
#include <utility>

#include "app/AppFwd.h"
#include "base/event/Event.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::gui {
class IGui;
}

namespace orvex::app::event {

/// Something that happened at a point of a view, in its pixels.
class RenderViewEvent : public base::event::Event {
public:
    using Event::Event;

    void setRenderView(view::IRenderView* view) { _renderView = view; }
    view::IRenderView* getRenderView() const { return _renderView; }
    void setPoint(const math::Vector2f& point) { _point = point; }
    const math::Vector2f& getPoint() const { return _point; }

private:
    view::IRenderView* _renderView = nullptr;
    math::Vector2f _point;
};

class MultiTouchApplicationEvent final : public RenderViewEvent {
public:
    using RenderViewEvent::RenderViewEvent;

    void setTouchCount(int count) { _touchCount = count; }
    int getTouchCount() const { return _touchCount; }

private:
    int _touchCount = 0;
};

enum class CameraApplicationEventType : std::uint32_t {
    MoveStarted = 0,
    MoveEnded = 1,
    Callback = 2,  ///< A move that the host asked for is complete.
};

/// Its `detail` is the `GestureType` that moves the camera; `None` if no gesture does.
class CameraApplicationEvent final : public base::event::Event {
public:
    using Event::Event;

    void setPosition(const math::Vector3d& position) { _position = position; }
    const math::Vector3d& getPosition() const { return _position; }
    void setOrientation(const math::Quaterniond& orientation) { _orientation = orientation; }
    const math::Quaterniond& getOrientation() const { return _orientation; }

private:
    math::Vector3d _position;
    math::Quaterniond _orientation;
};

enum class GuiApplicationEventType : std::uint32_t {
    Clicked = 0,
    PressCancelled = 1,
    Pressed = 2,
    AnimationStarted = 4,
    AnimationStopped = 5,
    AnimationPaused = 6,
    AnimationResumed = 7,
    Moved = 8,
};

class GuiApplicationEvent final : public base::event::Event {
public:
    using Event::Event;

    void setRenderView(view::IRenderView* view) { _renderView = view; }
    view::IRenderView* getRenderView() const { return _renderView; }

    /// `guiId` is the panel's name, which this layer cannot ask it for.
    void setGui(api::gui::IGui* gui, std::string guiId) {
        _gui = gui;
        _guiId = std::move(guiId);
    }
    api::gui::IGui* getGui() const { return _gui; }
    const std::string& getGuiId() const { return _guiId; }

    void setGuiComponentId(std::string id) { _guiComponentId = std::move(id); }
    const std::string& getGuiComponentId() const { return _guiComponentId; }

    /// Of a move's end: where the GUI stands now, in Web Mercator metres.
    void setPosition(const math::Vector3d& position) { _position = position; }
    const math::Vector3d& getPosition() const { return _position; }

private:
    view::IRenderView* _renderView = nullptr;
    api::gui::IGui* _gui = nullptr;
    std::string _guiId;
    std::string _guiComponentId;
    math::Vector3d _position{0, 0, 0};
};

}  // namespace orvex::app::event
