#pragma once

#include "base/event/IEventDispatcher.h"

namespace orvex::app::api::gui::component {

/// A widget of a GUI panel. It raises `GuiApplicationEvent`s of `GuiApplicationEventType`, each
/// with the widget as its sender. Frame thread only.
class IGuiComponent : public base::event::IEventDispatcher {};

}  // namespace orvex::app::api::gui::component
