#include "app/api/SceneLayerNames.h"

#include "scene/ISceneManager.h"

namespace orvex::app::api {

namespace {

/// Between the host's id and the number. Host ids seldom hold it, and the result is still unique.
constexpr char kSuffixMark = '#';

}  // namespace

std::string UniqueSceneLayerId(const scene::ISceneManager& scene, const std::string& id) {
    if (!scene.getLayer(id)) {
        return id;
    }
    for (unsigned number = 2;; ++number) {
        std::string candidate = id + kSuffixMark + std::to_string(number);
        if (!scene.getLayer(candidate)) {
            return candidate;
        }
    }
}

}  // namespace orvex::app::api
