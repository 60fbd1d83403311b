#pragma once

#include <string>

#include "scene/SceneFwd.h"

namespace orvex::app::api {

/// The id for a scene layer of the host's: `id` itself, unless the scene already has a layer of
/// that id, such as one of the map's own or another of the host's. Then a number is added, which
/// keeps the two apart in the scene and in the passes that draw them. Frame thread only.
std::string UniqueSceneLayerId(const scene::ISceneManager& scene, const std::string& id);

}  // namespace orvex::app::api
