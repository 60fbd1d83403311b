#pragma once

#include <orvex/maps/Label.h>

#include <memory>
#include <optional>
#include <string>

namespace orvex::bridge {
class MapLabelManagerProtocol;
}

namespace orvex::maps {

class ViewBase;

/// One text along a line of a label layer. The layer makes it from `WaveTextOptions`; the engine
/// has it from a later frame on, hidden until shown. It has no taps, badges or moves: its text and
/// style are changed together, and its line stays. UI thread only.
class WaveText final : public Label {
public:
    /// For the framework's own use: label layers make wave texts.
    WaveText(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view);

    void show() override;
    void hide() override;
    /// Texts along lines change at once: `enableTransition` is not used.
    void changeStyle(const std::string& styleID, bool enableTransition) override;
    void changeTextAndStyle(const std::string& text, const std::string& styleID);

    std::shared_ptr<ViewBase> view() const { return _view.lock(); }
    const std::string& layerID() const override { return _layerID; }
    const std::string& itemID() const override { return _itemID; }
    bool isShow() const override;

private:
    struct Bridge {
        std::shared_ptr<bridge::MapLabelManagerProtocol> manager;
        std::string viewName;
    };
    std::optional<Bridge> _bridge() const;

    std::weak_ptr<ViewBase> _view;
    const std::string _itemID;
    const std::string _layerID;
};

}  // namespace orvex::maps
