/*
 * Animates shapes as circular waves whose size and opacity follow the animation's progress and the
 * map's current tile level. The constructor spreads the per-level entries over a table with one
 * wave for each level, so that `_apply` needs only a clamped index before it sets scale and colour
 * on the base class's shapes.
 */
#include "app/api/shape/animation/CircleWaveShapeAnimator.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/shape/Shapes.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::api::shape::animation {

namespace {

/// Each level gets the entry of the highest level not above it, in the order given: levels that an
/// entry out of order would reach back to keep what they had. Below the first entry, no wave.
std::vector<CircleWaveData> WavesByLevel(const std::vector<PerLevelCircleWaveData>& datas,
                                         std::uint32_t maxLevel) {
    // Widened before adding, so the largest `maxLevel` cannot wrap to 0. The table therefore has
    // at least one entry, which the clamp in `_apply` relies on.
    const auto levels = static_cast<std::int64_t>(maxLevel) + 1;
    std::vector<CircleWaveData> waves(static_cast<std::size_t>(levels));
    for (std::size_t j = 0; j < datas.size(); ++j) {
        // With `maxLevel` 24, entries for levels 3 and 10 fill 3 to 9 and 10 to 24. Of two entries
        // for the same level the later wins, as the first one's range is empty; an entry above
        // `maxLevel` fills nothing.
        const std::int64_t from = std::clamp<std::int64_t>(datas[j].level, 0, levels);
        const std::int64_t to =
            j + 1 < datas.size() ? std::clamp<std::int64_t>(datas[j + 1].level, 0, levels) : levels;
        const CircleWaveData wave{datas[j].startAlpha, datas[j].endAlpha, datas[j].startRadius,
                                  datas[j].endRadius};
        for (std::int64_t level = from; level < to; ++level) {
            waves[static_cast<std::size_t>(level)] = wave;
        }
    }
    return waves;
}

}  // namespace

CircleWaveShapeAnimator::CircleWaveShapeAnimator(IAppEngine* engine, view::IRenderView* renderView,
                                                 const PerLevelCircleWaveDatas& data)
    : ShapeAnimatorBase(engine, renderView, data.id, data.interpolation, data.hideAtStop),
      _waves(WavesByLevel(data.datas, engine ? engine->getAppInfo().maxLevel : 24)) {}

void CircleWaveShapeAnimator::_apply(float progress) {
    if (!_renderView || !_engine) {
        return;
    }
    // Without a tile system level 0 is used, and levels beyond the table use its last wave.
    const auto& tiles = _renderView->getSceneManager()->getTerrain()->getTileSystem();
    const auto level = std::clamp<std::int64_t>(tiles ? tiles->getCurrentLevel() : 0, 0,
                                                static_cast<std::int64_t>(_waves.size()) - 1);
    const CircleWaveData& wave = _waves[static_cast<std::size_t>(level)];
    _diffuseColor.w = wave.startAlpha + (wave.endAlpha - wave.startAlpha) * progress;
    const float radius = wave.startRadius + (wave.endRadius - wave.startRadius) * progress;
    // Radius 50 at display scale 2 and 3 metres per pixel gives a scale of 300. Recomputed on each
    // call, so the wave keeps its screen size when the map zooms.
    const double scale =
        static_cast<double>(_engine->getAppInfo().deviceInfo.display.displayScale) *
        _renderView->getDistancePerPixel() * static_cast<double>(radius);
    for (const auto& shape : _getShapes()) {
        shape->setScale({scale, scale, 1.0});
        shape->setDiffuseColor(_diffuseColor);
    }
}

NullShapeAnimator::NullShapeAnimator(IAppEngine* engine, view::IRenderView* renderView)
    : ShapeAnimatorBase(engine, renderView, {}, {}, false) {}

}  // namespace orvex::app::api::shape::animation
