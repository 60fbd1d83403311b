#pragma once

#include "panorama/content/data/WayscapeShot.h"

namespace orvex::content::data {

/// An older panorama taken at the place of a result. Its owner formats its date, after sorting by
/// the raw text.
class WayscapePast : public WayscapeShot {
public:
    void updateWithJsonValue(const Json::Value& value) override;
};

}  // namespace orvex::content::data
