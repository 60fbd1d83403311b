#pragma once

#include <json/value.h>

#include <cstddef>

#include "service/style/Canvas.h"

namespace orvex::service {

/// The colour of a class of POIs, by its index in `kPoiClasses`.
Colour poiColour(std::size_t poiClass);

/// A style document's "icon_set", with an icon under the name of each class of POIs.
Json::Value makeIconSet(double scale);

}  // namespace orvex::service
