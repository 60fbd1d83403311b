#pragma once

#include <json/forwards.h>

#include <map>
#include <memory>
#include <string>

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
    using ConfigBase::ConfigBase;

protected:
    void _doInitialize(const ConfigData& data) override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

private:
    void _makeLayerInfo(const LayerData& data, const Json::Value& layerInfo);

    std::map<std::string, std::shared_ptr<uri::TileUri>> _tileUris;
    std::map<std::string, std::shared_ptr<scene::ILayer>> _layers;
    std::map<std::string, std::string> _passNames;
};

/// The configuration of a street-level panorama view.
class WayscapeConfig final : public PanoramaConfigBase {
public:
    using PanoramaConfigBase::PanoramaConfigBase;
};

}  // namespace orvex::app::config
