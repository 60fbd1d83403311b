#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/io/Uri.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api {

/// The address templates of one kind of panorama request, as the view's configuration holds them.
/// The functions below read the list whenever they build an address, so they see later changes.
using WayscapeTemplates = std::shared_ptr<const std::vector<std::string>>;

/// Builds an address from a panorama id, a point of the EPSG:5181 grid (metres), a radius in metres
/// and a page size.
using WayscapeUriFunc =
    std::function<base::io::Uri(const std::string& panoId, const math::Vector2d& point,
                                std::int32_t radius, std::int32_t pageSize)>;

/// "<template><id>?PX=<x>&PY=<y>&RAD=<radius>&INPUT=wtm&SERVICE=app", for one panorama. The
/// page size is not sent.
WayscapeUriFunc MakeWayscapeRequestUriFunc(WayscapeTemplates templates);

/// "<template>?&PX=<x>&PY=<y>&RAD=<radius>&PAGE_SIZE=<size>&INPUT=wtm&SERVICE=app", for the
/// panoramas around a point. The id is not sent.
WayscapeUriFunc MakeWayscapeSearchUriFunc(WayscapeTemplates templates);

/// Where a panorama request goes when there is no template. Nothing ever answers there.
base::io::Uri PlaceholderWayscapeUri();

}  // namespace orvex::app::api
