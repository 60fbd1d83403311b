#pragma once

#include <memory>

#include "app/api/ApiManagerBase.h"
#include "content/ContentFwd.h"
#include "geometry/label/LabelFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::geometry::style {
class ILabelStylesSet;
class IStylesSet;
}  // namespace orvex::geometry::style

namespace orvex::app::api::dev {

/// A developer's aid that outlines every tile and writes its key on it. No view has one unless
/// somebody adds it, after the view has been configured.
class MapTileGridManager final : public NamedApiManager<MapTileGridManager> {
public:
    static constexpr std::string_view _Name = "map_tile_grid_manager";
    using NamedApiManager::NamedApiManager;

    /// Remembered while the manager is disabled.
    void showGrid();
    void hideGrid();

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _makeLayers();
    void _makeLineStyles();
    void _makeLabelStyles();
    void _switchGrid();

    std::shared_ptr<content::reader::ITypeReader> _reader;
    std::shared_ptr<scene::ILayer> _gridLayer;
    std::shared_ptr<scene::ILayer> _lineLayer;
    std::shared_ptr<scene::ILayer> _labelLayer;
    std::shared_ptr<geometry::style::IStylesSet> _lineStyles;
    std::shared_ptr<geometry::style::ILabelStylesSet> _labelStyles;
    std::shared_ptr<geometry::label::policy::ILabelPolicy> _labelPolicy;
    bool _shown = false;
};

}  // namespace orvex::app::api::dev
