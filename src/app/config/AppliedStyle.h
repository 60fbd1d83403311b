#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFwd.h"
#include "app/api/map/LayerOnOffAtTiltingManager.h"
#include "app/config/FontWaiters.h"
#include "app/config/builder/StyleResult.h"
#include "scene/SceneFwd.h"

namespace orvex::app::config {

/// Ends the name of the mesh, the sub-layer and the pass that hold a solid's edges.
inline constexpr const char* OutLine = "_outline";

/// All that one layer's style document has put into the view. It remembers each thing as it adds
/// it, so destroying it takes away exactly those. Frame thread only.
class AppliedStyle {
public:
    using CategroryData = builder::CategroryData;

    /// The style's fonts are waited for by the configuration's `fontWaiters`, which outlives it.
    /// `place` is where the layer stands among the layers of the view's maps
    /// (`graphics::effect::IEffectPass::LayerInfo::place`).
    AppliedStyle(IAppEngine* engine, view::IRenderView* view, FontWaiters& fontWaiters,
                 std::shared_ptr<scene::ILayer> layer, std::shared_ptr<builder::StyleResult> style,
                 std::uint64_t place);
    ~AppliedStyle();

    AppliedStyle(const AppliedStyle&) = delete;
    AppliedStyle& operator=(const AppliedStyle&) = delete;

    /// Has a layer of pictures drawn by the passes of that name, above those that they draw
    /// already.
    void addPictureLayer(const std::string& passName);

    /// Registers the style's sets under the layer's id, and asks for its fonts.
    void addStylesAndFonts();

    /// Gives a category its sub-layers, and has the passes of that name draw them: among the
    /// categories of equal order of the other layers of the view's maps, in the order of their
    /// places, whenever this style came.
    void addShapeCategory(const CategroryData& category, const std::string& passName);

    /// Gives a category of labels that travel in vector tiles its sub-layer. Logs and returns false
    /// if the layer has no such tiles.
    bool addLabelSubLayer(const CategroryData& category);

    /// Hands the style's "visible_on_tilt" rules to the manager that enforces them.
    void addTiltRules();

private:
    struct PassEntry {
        std::string passName;
        std::string layerId;
    };

    void _addToPasses(const std::string& passName, const std::string& layerId, int order);
    void _addSubLayer(std::shared_ptr<scene::ILayer> subLayer, int order);
    void _removeSubLayers();
    void _removeStyles();

    IAppEngine* _engine;
    view::IRenderView* _view;
    FontWaiters& _fontWaiters;
    std::shared_ptr<scene::ILayer> _layer;
    std::shared_ptr<builder::StyleResult> _style;
    std::uint64_t _place;

    bool _hasAddedStyles = false;
    std::vector<PassEntry> _passEntries;
    std::vector<std::shared_ptr<scene::ILayer>> _subLayers;
    std::vector<std::string> _labelSubLayerIds;
    api::OnOffSetAtTilting _tiltRules;
};

}  // namespace orvex::app::config
