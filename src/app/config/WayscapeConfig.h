#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/config/ConfigBase.h"
#include "scene/SceneFwd.h"

namespace orvex::app::config {

namespace uri {
class TileUri;
}

/// Makes the layers of a panorama view from its configuration, each with its reader, its content
/// option and its loading policy, and registers them with the passes that draw them. Frame thread
/// only.
class PanoramaConfigBase : public ConfigBase<IConfig> {
public:
    /// The layers that a panorama document may list. The service's view has two, the whole
    /// picture and its tiles, and there are three kinds of panorama layer; each downloads and
    /// decodes the pictures of its own. The layers past this number are dropped, with one error
    /// line.
    static constexpr std::size_t kMaxLayers = 8;

    using ConfigBase::ConfigBase;

protected:
    void _doInitialize(const ConfigData& data) override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

private:
    void _makeLayerInfo(const LayerData& data, const Json::Value& layerInfo);
    /// If an earlier layer asks for the same pictures as `data`, has it drawn by `data`'s passes
    /// too, and returns true.
    bool _shareEarlierLayer(const LayerData& data);
    /// The passes that draw the layer of that id, in the order that enabling adds them.
    std::vector<std::string> _passesOf(const std::string& id, const std::string& passName) const;

    std::map<std::string, std::shared_ptr<uri::TileUri>> _tileUris;
    std::map<std::string, std::shared_ptr<scene::ILayer>> _layers;
    std::map<std::string, std::string> _passNames;
    /// The suffix of the last pass name of each layer, and the layer data that made it.
    std::map<std::string, std::string> _passSuffixes;
    std::vector<LayerData> _madeLayers;
    /// The passes that draw a layer for another layer data that asks for the same pictures.
    std::multimap<std::string, std::string> _sharedPasses;
};

/// The configuration of a street-level panorama view.
class WayscapeConfig final : public PanoramaConfigBase {
public:
    using PanoramaConfigBase::PanoramaConfigBase;
};

}  // namespace orvex::app::config
