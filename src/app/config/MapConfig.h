#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/IMapConfig.h"
#include "app/IViewManager.h"
#include "app/api/map/MapZoneManager.h"
#include "app/config/ConfigBase.h"
#include "app/config/FontWaiters.h"
#include "base/event/Subscription.h"
#include "content/ContentFwd.h"
#include "scene/SceneFwd.h"

namespace orvex::app::config {

namespace builder {
struct CategroryData;
struct StyleResult;
}  // namespace builder

/// Makes the layers of one base map or overlay. While it is enabled, each layer shows as soon as
/// its style document has arrived.
class MapConfigBase : public ConfigBase<IMapConfig> {
public:
    ~MapConfigBase() override;

    /// Reloads with that key's styles, if any shape layer offers it.
    void changeStyle(const std::string& key);

    /// Reloads with the label styles whose names have that suffix.
    void changeLabelScale(const std::string& suffix);

    /// The keys that the shape layers offer.
    std::set<std::string> getStyleKeys() const;

    const ZoneGroups& getZoneGroups() const { return _zoneGroups; }
    const LabelPolicies& getLabelPolicies() const override { return _labelPolicies; }
    void setLabelLanguage(const std::string& language) override;

protected:
    /// `passSuffix` ends the names of the passes that draw flat and raster meshes.
    MapConfigBase(IAppEngine* engine, view::IRenderView* view, const ViewControlData& control,
                  std::string styleKey, std::string passSuffix);

private:
    struct Entry;
    using Reader = std::shared_ptr<content::reader::ITypeReader>;

    void _doInitialize(const ConfigData& data) override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _makeTileUri(Entry& entry) const;
    void _makeLayers(Entry& entry);
    void _makeLayerInfo(Entry& entry, const Json::Value& layerInfo);
    Reader _makeContent(const LayerData& data, const std::shared_ptr<scene::ILayer>& layer,
                        const Json::Value& layerInfo);
    void _noteZoneLayer(const LayerData& data, const std::shared_ptr<scene::ILayer>& layer);
    void _addLabelPasses() const;
    Reader _register(const Reader& reader) const;
    void _releaseLayers(Entry& entry);

    std::string _getUri(const LayerData& data) const;
    /// Whether `_getUri` gives the null address; allocates nothing.
    bool _namesNoStyle(const LayerData& data) const;
    void _reload();
    void _loadStyle(Entry& entry);
    void _onStyleLoaded(Entry& entry, const std::shared_ptr<base::object::IObject>& result);
    /// A style that failed to load, or could not be applied, is asked for again, after a wait that
    /// grows with its failures in a row; a shorter one where memory was too short to apply it.
    void _retryStyleLater(Entry& entry, bool shortOfMemory = false);
    /// In every frame while a style is asked for or waits to be asked for again.
    void _retryStyles();
    void onLoadingCompleteShapeStyle(Entry& entry, const builder::StyleResult& style);
    void onLoadingCompleteLabelStyle(Entry& entry, const builder::StyleResult& style);
    void _addLabelPolicy(const builder::CategroryData& category);
    /// Those that the style being applied has made, from a style that could not be applied.
    void _removePoliciesOfStyle();

    /// Before the entries, whose styles wait for fonts through it.
    FontWaiters _fontWaiters;
    std::list<Entry> _entries;  ///< In the document's order. Loads refer to them.
    Reader _styleReader;
    LabelPolicies _labelPolicies;
    /// Made by the style being applied, while it is.
    std::vector<std::shared_ptr<geometry::label::policy::ILabelPolicy>> _policiesOfStyle;
    ZoneGroups _zoneGroups;
    /// From the making to the release: the asks of styles that wait are made on the view's
    /// updates.
    base::event::Subscription _styleRetries;
    std::string _styleKey;
    std::string _labelScale = "@2x";
    const std::string _passSuffix;
    const bool _clickable;
    /// How many maps were made before this one in the process: a map made later draws its
    /// categories after those of equal order of the maps made before.
    const std::uint32_t _making;
};

class BaseMapConfig final : public MapConfigBase {
public:
    BaseMapConfig(IAppEngine* engine, view::IRenderView* view, const ViewControlData& control,
                  std::string styleKey)
        : MapConfigBase(engine, view, control, std::move(styleKey), "") {}
};

class OverlayMapConfig final : public MapConfigBase {
public:
    OverlayMapConfig(IAppEngine* engine, view::IRenderView* view, const ViewControlData& control,
                     std::string styleKey)
        : MapConfigBase(engine, view, control, std::move(styleKey), "_overlay") {}
};

}  // namespace orvex::app::config
