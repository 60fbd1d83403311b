#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/IConfig.h"
#include "geometry/label/LabelFwd.h"

namespace orvex::app::config {

/// What the API managers of a map ask of its base map and overlays.
class IMapConfig : public IConfig {
public:
    using LabelPolicies =
        std::map<std::string, std::shared_ptr<geometry::label::policy::ILabelPolicy>>;

    /// The policies of the label categories whose styles have arrived, by category.
    virtual const LabelPolicies& getLabelPolicies() const = 0;

    /// The language that label tiles are requested in from now on.
    virtual void setLabelLanguage(const std::string& language) = 0;
};

}  // namespace orvex::app::config
