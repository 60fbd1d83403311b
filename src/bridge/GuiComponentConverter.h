#pragma once

#include <orvex/maps/GuiComponents.h>
#include <orvex/platform/Color.h>

#include <string>

#include "app/api/gui/builder/GuiComponentData.h"
#include "image/Color.h"

namespace orvex::bridge {

class MapAppModule;

/// Turns a GUI's component tree into the engine's description of a panel: one record for each
/// component, and one for each dividing line of a layout. It reads the tree when it is called and
/// keeps nothing; images go through the application module, so equal images share one engine
/// image within a view. Where memory is too short for an image, the conversion throws
/// `std::bad_alloc`, so that no panel is made without its picture: the GUI's making fails whole,
/// and its update leaves the old panel.
class GuiComponentConverter {
public:
    GuiComponentConverter() = delete;

    static image::Color uiColorToNative(const platform::Color& color);

    /// The record of `component`'s kind with its name, padding and alignments; null for a bare
    /// component or group, which describe nothing to draw and are left out of their parents.
    static app::api::gui::builder::Data convertGuiComponent(const maps::GuiComponentBase& component,
                                                            const std::string& viewName,
                                                            const MapAppModule& appModule);

    // Each of these fills only what belongs to its kind.
    static app::api::gui::builder::Data convertGuiImage(const maps::GuiImage& image,
                                                        const std::string& viewName,
                                                        const MapAppModule& appModule);
    static app::api::gui::builder::Data convertGuiButton(const maps::GuiButton& button,
                                                         const std::string& viewName,
                                                         const MapAppModule& appModule);
    static app::api::gui::builder::Data convertGuiLayout(const maps::GuiLayout& layout,
                                                         const std::string& viewName,
                                                         const MapAppModule& appModule);
    /// One run gives a label, more a text box; no run gives an empty label.
    static app::api::gui::builder::Data convertGuiText(const maps::GuiText& text);
    static app::api::gui::builder::Data convertGuiAnimatedImage(
        const maps::GuiAnimatedImage& animation, const std::string& viewName,
        const MapAppModule& appModule);
};

}  // namespace orvex::bridge
