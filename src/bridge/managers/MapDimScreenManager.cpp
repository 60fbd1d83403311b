/*
 * Controls the dimming of a map view: its visibility, color and depth, the polygons on its one
 * layer, and the wave animators that act on them. Methods convert the host's values first and then
 * post a task, which fetches the layer from `Dim` when it runs and copes with its absence.
 * Creating and removing work on whole batches, with one completion counted over all the ids.
 * Animators are reached by id through `shape_animators`, and `Highlight` supplies the shapes added
 * to them. Queries fall back to false, zero or a default point.
 */
#include "bridge/managers/MapDimScreenManager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/api/map/MapViewInfoManager.h"
#include "app/api/shape/DimScreen.h"
#include "bridge/EngineInterface.h"
#include "bridge/ShapeDataConverter.h"
#include "bridge/managers/ShapeAnimatorTasks.h"
#include "bridge/managers/ShapeCompletion.h"
#include "bridge/managers/ShapePlacement.h"

namespace orvex::bridge {

namespace {

using Dim = app::api::MapDimScreenManager;
using app::api::shape::IDimScreenLayer;
using app::api::shape::IPolygon;
using app::api::shape::animation::IShapeAnimator;

// Names the effect whose z-order `setDimScreenCover` changes.
constexpr std::string_view kPassName = "dim_screen";

/// Below the labels, above them, and above all.
constexpr int kLowCover = 2900;
constexpr int kMiddleCover = 4000;
constexpr int kTopCover = 999999;

/// Runs `operation` on each polygon of the list that the layer holds.
template <class Operation>
auto OnPolygons(std::vector<std::string> shapeIDs, Operation operation) {
    // The task owns the ids and the operation, so nothing refers back to the caller. The layer is
    // looked up when the task runs, not when it is built, and so reflects whatever happened in
    // between.
    return [shapeIDs = std::move(shapeIDs), operation = std::move(operation)](Dim& dim) {
        const auto layer = dim.getDimScreenLayer();
        if (!layer) {
            return;  // Released, or memory too short for it: it holds no polygon.
        }
        for (const auto& shapeID : shapeIDs) {
            // An id that is not held is skipped and the others still get the operation: for {a, b}
            // with only b on the layer, `operation` runs once.
            if (const auto polygon = layer->findPolygon(shapeID)) {
                operation(*polygon);
            }
        }
    };
}

// Gives null both when there is no layer and when the id is unknown, so callers need only one
// test.
std::shared_ptr<IPolygon> QueryPolygon(Dim& dim, const std::string& shapeID) {
    const auto layer = dim.getDimScreenLayer();
    return layer ? layer->findPolygon(shapeID) : nullptr;
}

// Builds the task that gives a polygon new points and a new style in one step. The points sit
// behind a shared pointer because the lambda's captures are const, yet the points are to be moved
// out; it also keeps copies of the task cheap. The move leaves the points spent, so a task serves
// for one run. The style is fetched by id only when the task runs.
template <class Points>
auto Restyle(std::string styleSetID, Points points, std::string shapeID) {
    auto shared = std::make_shared<Points>(std::move(points));
    return [styleSetID = std::move(styleSetID), shared = std::move(shared),
            shapeID = std::move(shapeID)](Dim& dim) {
        if (const auto polygon = QueryPolygon(dim, shapeID)) {
            polygon->changeDataAndStyle(std::move(*shared), dim.getPolygonStyle(styleSetID));
        }
    };
}

// Builds the task that adds a batch of polygons. Ids and options are converted here, paired by
// place, and only as many as `made` has places, so neither list is read past its end. What cannot
// be had yet, the layer and the styles, is fetched from `dim` when the task runs. `appModule` and
// `viewName` serve the conversion alone and are not captured.
template <class Converter, class Options>
auto Creation(const std::vector<std::string>& shapeIDs, const std::vector<Options>& options,
              const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName,
              Converter convert, std::shared_ptr<MadeShapes> made, ShapeCompletion counted) {
    using Record = decltype(convert(options.front(), shapeIDs.front(), appModule, viewName));
    // Shared so that the task can move the records out although its captures are const. `Record`
    // comes from an unevaluated `decltype`, so `front()` is not really called and empty lists do
    // no harm.
    auto records = std::make_shared<std::vector<Record>>();
    std::vector<std::string> styleIDs;
    // `made` sets the number of places, so the records, the style ids and the completion's count
    // all agree with it.
    const std::size_t count = made->size();
    records->reserve(count);
    styleIDs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records->push_back(convert(options[i], shapeIDs[i], appModule, viewName));
        styleIDs.push_back(options[i].styleID);
    }
    // The completion expects one call for each place. Whichever way a place ends, built or not, it
    // has to be counted, or the host's answer would be left waiting.
    auto completion = CountingCompletion(std::move(counted), count);
    return [records = std::move(records), styleIDs = std::move(styleIDs), made = std::move(made),
            completion = std::move(completion)](Dim& dim) {
        const auto layer = dim.getDimScreenLayer();
        if (!layer) {
            // No dim screen: nothing is built.
            for (std::size_t i = 0; i < records->size() && completion; ++i) {
                // Each record is counted here although nothing was built: with two records the
                // completion is called twice, which meets its count. The loop condition also ends
                // it at once if there is no completion to call.
                completion();
            }
            return;
        }
        // The first lambda finds the polygon for a place by its id, the second adds it. Both name
        // `IShape` as their return type, because the layer's polygon pointers have to be turned
        // into the general shape pointer.
        AddEachTelling(
            records->size(), *made, completion,
            [&](std::size_t i) -> std::shared_ptr<app::api::shape::IShape> {
                return layer->getPolygon((*records)[i].id);
            },
            [&](std::size_t i) -> std::shared_ptr<app::api::shape::IShape> {
                Record& record = (*records)[i];
                // The style is filled in at this point because it comes from `dim`, which the
                // conversion at the call did not have. `styleIDs` keeps the ids for this purpose.
                record.style = dim.getPolygonStyle(styleIDs[i]);
                // The record is given away, so a place can be added only once. The completion goes
                // along with it to the layer.
                return layer->addPolygon(std::move(record), completion);
            });
    };
}

/// The shapes that a creation of `shapeIDs` and `options` makes, one a place.
template <class Options>
std::shared_ptr<MadeShapes> MadeFor(const std::vector<std::string>& shapeIDs,
                                    const std::vector<Options>& options) {
    // The shorter list decides: 5 ids with 3 options make 3 places, and the last two ids are
    // ignored.
    return std::make_shared<MadeShapes>(std::min(shapeIDs.size(), options.size()));
}

/// The highlight of that id, or the layer's stand-in.
std::shared_ptr<app::api::shape::IShape> Highlight(Dim& dim, const std::string& shapeID) {
    // Unlike `QueryPolygon`, this uses `getPolygon`, so an id that is not held can still give a
    // shape. Null comes back when there is no layer.
    const auto layer = dim.getDimScreenLayer();
    return layer ? layer->getPolygon(shapeID) : nullptr;
}

}  // namespace

// Any value but 0 and 1 falls through to the top, negative ones included: 2 and -1 both give
// 999999.
int MapDimScreenManager::CoverZOrder(std::int64_t cover) {
    switch (cover) {
        case 0:
            return kLowCover;
        case 1:
            return kMiddleCover;
        default:
            return kTopCover;
    }
}

void MapDimScreenManager::setDimScreenEnabled(bool enabled, const std::string& viewName) {
    _post<Dim>(viewName, [enabled](Dim& dim) {
        // Asking for the layer can make it, so switching off a dim screen that was not used before
        // may still bring its layer into being.
        if (const auto layer = dim.getDimScreenLayer()) {
            layer->setVisible(enabled);
        }
    });
}

void MapDimScreenManager::setDimColor(const maps::Color& color, const std::string& viewName) {
    const image::Color native = EngineInterface::uiColorToNative(color);
    _post<Dim>(viewName, [native](Dim& dim) {
        if (const auto layer = dim.getDimScreenLayer()) {
            layer->setDimColor(native);
        }
    });
}

void MapDimScreenManager::setDimScreenCover(std::int64_t cover, const std::string& viewName) {
    // The depth is set on `MapViewInfoManager` rather than on `Dim`, so this works without the
    // layer. A cover of 1, for example, sets the z-order 4000.
    _post<app::api::MapViewInfoManager>(
        viewName, [zOrder = CoverZOrder(cover)](app::api::MapViewInfoManager& viewInfo) {
            viewInfo.setEffectZOrder(std::string(kPassName), zOrder);
        });
}

void MapDimScreenManager::createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                                                const std::string& styleSetID,
                                                const std::string& viewName) {
    // `Restyle` and `Creation` fetch styles from `dim` by id when their tasks run, so a style set
    // has to be in place before the shapes that use it.
    auto datas = ShapeDataConverter::getPolygonMultiStyleData(styles, styleSetID);
    _post<Dim>(viewName, [datas = std::move(datas)](Dim& dim) { dim.addPolygonStyle(datas); });
}

void MapDimScreenManager::changeMapPolygonStyle(const std::string& styleSetID,
                                                const std::vector<maps::MapPolygon>& data,
                                                const std::string& shapeID,
                                                const std::string& viewName) {
    // Differs from `changePolygonStyle` only in the converter; the type of the converted points
    // selects the matching `Restyle`.
    _post<Dim>(viewName,
               Restyle(styleSetID, ShapeDataConverter::getMapPolygonPointsData(data), shapeID));
}

void MapDimScreenManager::changePolygonStyle(const std::string& styleSetID,
                                             const std::vector<maps::Polygon>& data,
                                             const std::string& shapeID,
                                             const std::string& viewName) {
    _post<Dim>(viewName,
               Restyle(styleSetID, ShapeDataConverter::getPolygonPointsData(data), shapeID));
}

void MapDimScreenManager::createMapPolygonShapes(
    const std::vector<std::string>& shapeIDs,
    const std::vector<maps::MapPolygonShapeOptions>& options, ShapesBuilt completion,
    const std::string& viewName) {
    // The check comes before any conversion, which relies on `getAppModule()`.
    checkInitialized();
    // `made` is shared between the task that builds the shapes and the completion that tells of
    // them, so both see the same list.
    auto made = MadeFor(shapeIDs, options);
    // `TellingBuilt` must get its copy of `made` before the pointer is moved into `Creation`
    // below; in the other order it would receive null.
    auto told = _whileHosted(viewName, TellingBuilt(made, std::move(completion)));
    _post<Dim>(viewName,
               Creation(shapeIDs, options, getAppModule(), viewName,
                        &ShapeDataConverter::getMapPolygonData, std::move(made), std::move(told)));
}

// Takes the same course as `createMapPolygonShapes`, including the order of the steps; only the
// option type and the converter differ.
void MapDimScreenManager::createPolygonShapes(const std::vector<std::string>& shapeIDs,
                                              const std::vector<maps::PolygonShapeOptions>& options,
                                              ShapesBuilt completion, const std::string& viewName) {
    checkInitialized();
    auto made = MadeFor(shapeIDs, options);
    auto told = _whileHosted(viewName, TellingBuilt(made, std::move(completion)));
    _post<Dim>(viewName,
               Creation(shapeIDs, options, getAppModule(), viewName,
                        &ShapeDataConverter::getPolygonData, std::move(made), std::move(told)));
}

void MapDimScreenManager::removeShapes(const std::vector<std::string>& shapeIDs,
                                       ShapeCompletion callback, const std::string& viewName) {
    // Every entry is counted, repeated ids too: {a, a, b} expects three calls before the batch is
    // complete.
    auto completion =
        CountingCompletion(_whileHosted(viewName, std::move(callback)), shapeIDs.size());
    _post<Dim>(viewName, [shapeIDs, completion = std::move(completion)](Dim& dim) {
        // Every id counts, whether the layer holds it or not: without a layer (memory was too
        // short to make it), none is held.
        std::optional<decltype(dim.getDimScreenLayer())> layer;
        // The layer is fetched for the first id and reused for the rest. The `optional` tells "not
        // asked yet" from "asked, and there is none", so a missing layer is asked for once, and an
        // empty list asks for none.
        RemoveEach(shapeIDs, completion, [&](const std::string& shapeID) {
            if (!layer) {
                layer = dim.getDimScreenLayer();
            }
            if (*layer) {
                (*layer)->removePolygon(shapeID, completion);
            } else if (completion) {
                // With no layer to pass the completion to, the id is counted here.
                completion();
            }
        });
    });
}

void MapDimScreenManager::clearAllShapes(const std::string& viewName) {
    // The layer's own clearing: the dim screen stays on.
    _post<Dim>(viewName, [](Dim& dim) {
        if (const auto layer = dim.getDimScreenLayer()) {
            layer->clearAllShapes();
        }
    });
}

void MapDimScreenManager::showShapes(const std::vector<std::string>& shapeIDs,
                                     const std::string& viewName) {
    // All the ids travel in one task, so the polygons are shown in the same run.
    _post<Dim>(viewName, OnPolygons(shapeIDs, [](IPolygon& polygon) { polygon.show(); }));
}

void MapDimScreenManager::hideShapes(const std::vector<std::string>& shapeIDs,
                                     const std::string& viewName) {
    _post<Dim>(viewName, OnPolygons(shapeIDs, [](IPolygon& polygon) { polygon.hide(); }));
}

bool MapDimScreenManager::getShapeIsShow(const std::string& shapeID, const std::string& viewName) {
    // The lambda refers to `shapeID` by reference, which is sound because `_query` has to run it
    // before it can return the answer.
    return _query<Dim>(viewName, [&](Dim& dim) {
        const auto polygon = QueryPolygon(dim, shapeID);
        // False stands for a hidden polygon as well as a missing one, so the answer alone does not
        // tell them apart.
        return polygon && polygon->isShow();
    });
}

void MapDimScreenManager::setShapePosition(const maps::MapPoint& position,
                                           const std::string& shapeID,
                                           const std::string& viewName) {
    const math::Vector3d place = ShapePlacement::toPosition(position);
    _post<Dim>(viewName,
               OnPolygons({shapeID}, [place](IPolygon& polygon) { polygon.setPosition(place); }));
}

void MapDimScreenManager::setShapeOrientation(double orientation, const std::string& shapeID,
                                              const std::string& viewName) {
    // The angle is stored on the polygon as a quaternion; `getShapeOrientation` turns it back into
    // an angle with `toAngle`.
    const math::Quaterniond turn = ShapePlacement::toOrientation(orientation);
    _post<Dim>(viewName,
               OnPolygons({shapeID}, [turn](IPolygon& polygon) { polygon.setOrientation(turn); }));
}

maps::MapPoint MapDimScreenManager::getShapePosition(const std::string& shapeID,
                                                     const std::string& viewName) {
    return _query<Dim>(viewName, [&](Dim& dim) {
        const auto polygon = QueryPolygon(dim, shapeID);
        // A missing polygon gives a default `MapPoint`, not an error.
        return polygon ? ShapePlacement::toMapPoint(polygon->getPosition()) : maps::MapPoint();
    });
}

double MapDimScreenManager::getShapeOrientation(const std::string& shapeID,
                                                const std::string& viewName) {
    return _query<Dim>(viewName, [&](Dim& dim) {
        const auto polygon = QueryPolygon(dim, shapeID);
        // A missing polygon and one that is not turned can both answer 0.0; callers who must know
        // the difference need another way to check.
        return polygon ? ShapePlacement::toAngle(polygon->getOrientation()) : 0.0;
    });
}

// Wave animators.

void MapDimScreenManager::createShapeAnimator(const std::string& animatorID,
                                              const maps::AnimationInterpolation& interpolation,
                                              std::uint64_t playCount,
                                              const std::vector<maps::WaveAnimationData>& datas,
                                              bool hideAtStop, const std::string& viewName,
                                              Made made) {
    // Without a wave there is nothing to play, and no animator is made.
    if (datas.empty()) {
        // Nothing is posted on this path, so the initialization check is made explicitly.
        checkInitialized();
        return;
    }
    auto record = ShapeDataConverter::getCircleWaveDatas(animatorID, interpolation, playCount,
                                                         datas, hideAtStop);
    // `_postMaking` gets the making and a test for its success: the test asks the manager whether
    // it holds the id, instead of taking the call as proof. The record is moved into the first
    // lambda, so the second keeps its own copy of `animatorID`.
    _postMaking<Dim>(
        viewName, std::move(made),
        [record = std::move(record)](Dim& manager) { manager.addCircleWaveAnimator(record); },
        [animatorID](const Dim& manager) { return manager.holdsAnimator(animatorID); });
}

void MapDimScreenManager::removeShapeAnimator(const std::string& animatorID,
                                              const std::string& viewName) {
    _post<Dim>(viewName, [animatorID](Dim& manager) { manager.removeAnimator(animatorID); });
}

void MapDimScreenManager::clearAllShapeAnimators(const std::string& viewName) {
    _post<Dim>(viewName, &Dim::clearAllAnimators);
}

void MapDimScreenManager::addMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                              const std::string& animatorID,
                                              const std::string& viewName) {
    // The ids are resolved through `Highlight` inside the task, not at the call. Polygons of both
    // kinds share the one layer, so `addPolygonShapes` posts the same work.
    _post<Dim>(viewName, shape_animators::AddShapes(shapeIDs, animatorID, &Highlight));
}

void MapDimScreenManager::addPolygonShapes(const std::vector<std::string>& shapeIDs,
                                           const std::string& animatorID,
                                           const std::string& viewName) {
    _post<Dim>(viewName, shape_animators::AddShapes(shapeIDs, animatorID, &Highlight));
}

void MapDimScreenManager::clearAllShapesInAnimator(const std::string& animatorID,
                                                   const std::string& viewName) {
    _post<Dim>(viewName, shape_animators::OnAnimator(animatorID, [](IShapeAnimator& animator) {
                   // The animator itself stays; `removeShapeAnimator` is what takes it away.
                   animator.clearPolygons();
               }));
}

void MapDimScreenManager::startAnimator(const std::string& animatorID, const std::string& viewName,
                                        ShapeAnimatorCompletion completion) {
    // The completion is wrapped twice: first it is tied to the hosted view, then
    // `EngineCompletion` puts it into the form that `start` takes.
    auto task = shape_animators::EngineCompletion(_whileHosted(viewName, std::move(completion)));
    _post<Dim>(viewName, shape_animators::OnAnimator(animatorID, [task](IShapeAnimator& animator) {
                   animator.start(task);
               }));
}

void MapDimScreenManager::stopAnimator(const std::string& animatorID, const std::string& viewName) {
    _post<Dim>(viewName, shape_animators::OnAnimator(
                             animatorID, [](IShapeAnimator& animator) { animator.stop(); }));
}

bool MapDimScreenManager::getIsStartAnimator(const std::string& animatorID,
                                             const std::string& viewName) {
    // By-reference captures again depend on `_query` finishing before this method returns.
    return _query<Dim>(
        viewName, [&](Dim& manager) { return shape_animators::IsStarted(manager, animatorID); });
}

void MapDimScreenManager::setHideAtStop(bool hideAtStop, const std::string& animatorID,
                                        const std::string& viewName) {
    _post<Dim>(viewName,
               shape_animators::OnAnimator(animatorID, [hideAtStop](IShapeAnimator& animator) {
                   // Changes later the choice that `createShapeAnimator` made with its own
                   // `hideAtStop`.
                   animator.setHideAtStop(hideAtStop);
               }));
}

}  // namespace orvex::bridge
