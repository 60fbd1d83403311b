#include "bridge/managers/MapVectorShapeManager.h"

#include <utility>

#include "app/api/shape/MapVectorManager.h"
#include "bridge/ShapeDataConverter.h"
#include "bridge/managers/ShapeAnimatorTasks.h"
#include "bridge/managers/ShapeCompletion.h"
#include "bridge/managers/ShapePlacement.h"

namespace orvex::bridge {

namespace {

using Vectors = app::api::MapVectorManager;
using app::api::shape::IShape;
using app::api::shape::IVectorLayer;
using app::api::shape::animation::IShapeAnimator;

/// The shape of that kind, or null.
std::shared_ptr<IShape> FindShape(const IVectorLayer& layer, std::int64_t shapeType,
                                  const std::string& shapeID) {
    // Polygons and polylines are looked up separately, so the kind has to match the shape. Every
    // value other than `kPolygonShapeType` is taken for a polyline, and no error is raised for an
    // unknown kind.
    if (shapeType == kPolygonShapeType) {
        return layer.findPolygon(shapeID);
    }
    return layer.findPolyline(shapeID);
}

/// Runs `operation` on each shape of the list that the layer holds.
template <class Operation>
auto OnShapes(std::vector<std::string> shapeIDs, std::int64_t shapeType, std::string layerID,
              Operation operation) {
    // The ids are owned by the closure because it runs after the caller's arguments may be gone.
    // The closure is not `mutable`, so `operation` is const inside it and must be callable as
    // such.
    return [shapeIDs = std::move(shapeIDs), shapeType, layerID = std::move(layerID),
            operation = std::move(operation)](Vectors& vectors) {
        if (const auto layer = vectors.findLayer(layerID)) {
            // An id that is not found is skipped and the rest still run. For the list a, b, a with
            // b missing, `operation` runs twice, both times on a, so it should bear being
            // repeated.
            for (const auto& shapeID : shapeIDs) {
                if (const auto shape = FindShape(*layer, shapeType, shapeID)) {
                    operation(*shape);
                }
            }
        }
    };
}

/// The shape, if the view, its manager, the layer and the shape are all there.
std::shared_ptr<IShape> QueryShape(const Vectors& vectors, const std::string& layerID,
                                   std::int64_t shapeType, const std::string& shapeID) {
    const auto layer = vectors.findLayer(layerID);
    return layer ? FindShape(*layer, shapeType, shapeID) : nullptr;
}

// Builds the task shared by the four methods that create shapes. `records` and `styleIDs` are read
// with the same index, so they must be equally long, as `ConvertAll` leaves them. `made` has to be
// the object that was also given to the completion, since the task fills it in on one side and the
// completion reads it on the other.
template <class Records, class Add>
auto Creation(Records records, std::vector<std::string> styleIDs, std::string layerID,
              std::shared_ptr<MadeShapes> made, app::api::shape::ShapeCallback completion,
              Add add) {
    // The task runs once, and hands the records on without copying their points.
    auto shared = std::make_shared<Records>(std::move(records));
    // Captures are const in a closure that is not `mutable`, but the records behind the shared
    // pointer are not, which is what lets them be moved out below. Once the task has run the
    // records are spent, so it must not be run again.
    return [shared = std::move(shared), styleIDs = std::move(styleIDs),
            layerID = std::move(layerID), made = std::move(made),
            completion = std::move(completion), add = std::move(add)](Vectors& vectors) {
        // A layer that is not there gets the shapes all the same, and draws none of them.
        const auto layer = vectors.getLayer(layerID);
        // Both lambdas refer to locals of this task and must not be kept after it ends. The first
        // reads the id out of record i, so it has to be asked before the second moves that record
        // away.
        AddEachTelling(
            shared->size(), *made, completion,
            [&](std::size_t i) { return add.held(*layer, (*shared)[i].id); },
            [&](std::size_t i) {
                return add(vectors, *layer, std::move((*shared)[i]), styleIDs[i], completion);
            });
    };
}

// Pairs ids with options by position and returns the engine records, with the matching style ids
// in `styleIDs`. That list is appended to and not cleared, so it must come in empty for its
// indexes to agree with those of the records.
template <class Converter, class Options>
auto ConvertAll(const std::vector<std::string>& shapeIDs, const std::vector<Options>& options,
                const std::shared_ptr<MapAppModule>& appModule, const std::string& viewName,
                Converter convert, std::vector<std::string>& styleIDs) {
    // The call inside `decltype` is not evaluated, so `front()` is harmless on empty lists, which
    // simply give no records.
    std::vector<decltype(convert(options.front(), shapeIDs.front(), appModule, viewName))> records;
    // The shorter list sets the count. With 3 ids and 2 options, 2 records are made and the third
    // id is dropped without an error.
    const std::size_t count = std::min(shapeIDs.size(), options.size());
    records.reserve(count);
    styleIDs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(convert(options[i], shapeIDs[i], appModule, viewName));
        // The style id travels beside the record because the style itself can be fetched only from
        // the engine's manager, which is at hand once the task runs.
        styleIDs.push_back(options[i].styleID);
    }
    return records;
}

/// The shape of the layer of the key, by the getter of its kind: stand-ins for a layer or a shape
/// that is not there, which an animator takes and draws nothing of.
template <auto Get>
std::shared_ptr<IShape> LayerShape(const Vectors& vectors,
                                   const MapVectorShapeManagerProtocol::ShapeKey& key) {
    const auto layer = vectors.getLayer(key.layerID);
    // Whatever pointer the getter returns is turned into one to `IShape`, so the polygon and the
    // polyline versions of this function have the same signature and can be passed on in the same
    // way.
    return layer ? std::shared_ptr<IShape>(((*layer).*Get)(key.shapeID)) : nullptr;
}

}  // namespace

void MapVectorShapeManager::createShapeLayer(const std::string& layerID, std::int32_t zOrder,
                                             std::int64_t passType, const std::string& viewName,
                                             Made made) {
    // `passType` is narrowed to 32 bits and then cast to the enum without a check against its
    // values, so the caller has to pass a number that the engine's enum knows.
    const app::api::shape::LayerData data{.id = layerID,
                                          .zOrder = zOrder,
                                          .passType = static_cast<app::api::shape::VectorLayerPass>(
                                              static_cast<std::int32_t>(passType))};
    _postMaking<Vectors>(
        viewName, std::move(made), [data](Vectors& vectors) { vectors.addLayer(data); },
        [layerID](const Vectors& vectors) { return vectors.findLayer(layerID) != nullptr; });
}

void MapVectorShapeManager::removeShapeLayer(const std::string& layerID,
                                             const std::string& viewName) {
    // The member pointer and its argument go straight to `_post`. No lookup is needed first, since
    // the manager itself removes by id.
    _post<Vectors>(viewName, &Vectors::removeLayer, layerID);
}

void MapVectorShapeManager::setShapeLayerVisible(bool visible, const std::string& layerID,
                                                 const std::string& viewName) {
    // The flag and the id are captured by value, as the closure may outlive this call.
    _post<Vectors>(viewName, [visible, layerID](Vectors& vectors) {
        if (const auto layer = vectors.findLayer(layerID)) {
            layer->setVisible(visible);
        }
    });
}

bool MapVectorShapeManager::getShapeLayerVisible(const std::string& layerID,
                                                 const std::string& viewName) {
    // Capturing by reference is enough in queries: the result is needed before this method can
    // return, so the arguments are still alive while the closure runs.
    return _query<Vectors>(viewName, [&](const Vectors& vectors) {
        const auto layer = vectors.findLayer(layerID);
        // A hidden layer and a missing one both answer false.
        return layer && layer->isVisible();
    });
}

namespace {

// Makes a task from a layer operation that takes no arguments. The operation is a template
// argument, so the closure carries just the layer id, and a layer that is not there is passed
// over.
template <void (IVectorLayer::*Operation)()>
auto OnLayer(std::string layerID) {
    return [layerID = std::move(layerID)](Vectors& vectors) {
        if (const auto layer = vectors.findLayer(layerID)) {
            ((*layer).*Operation)();
        }
    };
}

}  // namespace

void MapVectorShapeManager::showAllPolygonShapes(const std::string& layerID,
                                                 const std::string& viewName) {
    // The operation is chosen at compile time, and the layer is looked up when the task runs.
    // Shapes added to the layer before that moment are therefore within its reach, even if they
    // were not there at this call.
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::showAllPolygons>(layerID));
}

void MapVectorShapeManager::hideAllPolygonShapes(const std::string& layerID,
                                                 const std::string& viewName) {
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::hideAllPolygons>(layerID));
}

void MapVectorShapeManager::showAllPolylineShapes(const std::string& layerID,
                                                  const std::string& viewName) {
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::showAllPolylines>(layerID));
}

void MapVectorShapeManager::hideAllPolylineShapes(const std::string& layerID,
                                                  const std::string& viewName) {
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::hideAllPolylines>(layerID));
}

void MapVectorShapeManager::showAllShapes(const std::string& layerID, const std::string& viewName) {
    // One engine operation covers both kinds, so this is a single task and not the polygon and
    // polyline ones posted in turn.
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::showAllShapes>(layerID));
}

void MapVectorShapeManager::hideAllShapes(const std::string& layerID, const std::string& viewName) {
    _post<Vectors>(viewName, OnLayer<&IVectorLayer::hideAllShapes>(layerID));
}

void MapVectorShapeManager::createPolygonStyleSet(const std::vector<maps::PolygonStyle>& styles,
                                                  const std::string& styleSetID,
                                                  const std::string& viewName) {
    // Conversion happens before posting, so the caller may change or free `styles` as soon as this
    // returns. The closure owns the converted data and hands it to the manager as const.
    auto datas = ShapeDataConverter::getPolygonMultiStyleData(styles, styleSetID);
    _post<Vectors>(
        viewName, [datas = std::move(datas)](Vectors& vectors) { vectors.addPolygonStyle(datas); });
}

void MapVectorShapeManager::createPolylineStyleSet(const std::vector<maps::PolylineStyle>& styles,
                                                   const std::string& styleSetID,
                                                   std::int64_t capType,
                                                   const std::string& viewName) {
    // The cap type is an argument of the conversion and not of each style, so one value goes in
    // for the whole set.
    auto datas = ShapeDataConverter::getPolylineMultiStyleData(styles, styleSetID, capType);
    _post<Vectors>(viewName, [datas = std::move(datas)](Vectors& vectors) {
        vectors.addPolylineStyle(datas);
    });
}

namespace {

/// Rebuilds one shape of a layer from points converted at the call.
template <bool IsPolygon, class Points>
auto Restyle(std::string styleSetID, Points points, std::string shapeID, std::string layerID) {
    // The points sit behind a shared pointer for two reasons: copying the closure does not copy
    // them, and the const closure can still move them out. That move makes this a task for one
    // run.
    auto shared = std::make_shared<Points>(std::move(points));
    return [styleSetID = std::move(styleSetID), shared = std::move(shared),
            shapeID = std::move(shapeID), layerID = std::move(layerID)](Vectors& vectors) {
        auto& points = *shared;
        const auto layer = vectors.findLayer(layerID);
        // Without the layer the points are left unmoved and are freed with the task.
        if (!layer) {
            return;
        }
        // The branch has to be taken at compile time. `Points` is either polygon or polyline data,
        // and with a plain `if` both calls to `changeDataAndStyle` would have to compile for it.
        if constexpr (IsPolygon) {
            if (const auto polygon = layer->findPolygon(shapeID)) {
                // The style set is fetched when the task runs, not at the call, so it is enough
                // for the set to exist by then. Points and style are handed over in one call, so
                // neither can be changed here without the other.
                polygon->changeDataAndStyle(std::move(points), vectors.getPolygonStyle(styleSetID));
            }
        } else {
            if (const auto polyline = layer->findPolyline(shapeID)) {
                polyline->changeDataAndStyle(std::move(points),
                                             vectors.getPolylineStyle(styleSetID));
            }
        }
    };
}

}  // namespace

void MapVectorShapeManager::changeMapPolygonStyle(const std::string& styleSetID,
                                                  const std::vector<maps::MapPolygon>& data,
                                                  const std::string& shapeID,
                                                  const std::string& layerID,
                                                  const std::string& viewName) {
    // The conversion is an argument of `Restyle` and so is finished before anything is posted. The
    // task no longer refers to `data`.
    _post<Vectors>(viewName,
                   Restyle<true>(styleSetID, ShapeDataConverter::getMapPolygonPointsData(data),
                                 shapeID, layerID));
}

void MapVectorShapeManager::changePolygonStyle(const std::string& styleSetID,
                                               const std::vector<maps::Polygon>& data,
                                               const std::string& shapeID,
                                               const std::string& layerID,
                                               const std::string& viewName) {
    _post<Vectors>(
        viewName, Restyle<true>(styleSetID, ShapeDataConverter::getPolygonPointsData(data), shapeID,
                                layerID));
}

void MapVectorShapeManager::changeMapPolylineStyle(const std::string& styleSetID,
                                                   const std::vector<maps::MapPolyline>& data,
                                                   const std::string& shapeID,
                                                   const std::string& layerID,
                                                   const std::string& viewName) {
    // `Restyle<false>` searches polylines alone, so a polygon with the same id is left as it is.
    _post<Vectors>(viewName,
                   Restyle<false>(styleSetID, ShapeDataConverter::getMapPolylinePointsData(data),
                                  shapeID, layerID));
}

void MapVectorShapeManager::changePolylineStyle(const std::string& styleSetID,
                                                const std::vector<maps::Polyline>& data,
                                                const std::string& shapeID,
                                                const std::string& layerID,
                                                const std::string& viewName) {
    _post<Vectors>(viewName,
                   Restyle<false>(styleSetID, ShapeDataConverter::getPolylinePointsData(data),
                                  shapeID, layerID));
}

namespace {

// The polygon half of `Creation`. Its methods are const because the functor is a captured member
// of a closure that is not `mutable`.
struct AddPolygon {
    std::shared_ptr<IShape> held(const IVectorLayer& layer, const std::string& id) const {
        return layer.getPolygon(id);
    }
    // The record type is left open so that map polygons and plain polygons, which are converted to
    // records separately, can share this functor. The record is taken by value because it is
    // completed here and then given away.
    template <class Record>
    std::shared_ptr<IShape> operator()(Vectors& vectors, IVectorLayer& layer, Record record,
                                       const std::string& styleID,
                                       const app::api::shape::ShapeCallback& completion) const {
        // The style must be set before the next line moves the record into the layer. Fetching it
        // here, inside the task, is what allows `ConvertAll` to work without the engine's manager.
        record.style = vectors.getPolygonStyle(styleID);
        return layer.addPolygon(std::move(record), completion);
    }
};

// The polyline half of `Creation`, with the same members as `AddPolygon`, so that either can be
// passed as `add`.
struct AddPolyline {
    std::shared_ptr<IShape> held(const IVectorLayer& layer, const std::string& id) const {
        return layer.getPolyline(id);
    }
    template <class Record>
    std::shared_ptr<IShape> operator()(Vectors& vectors, IVectorLayer& layer, Record record,
                                       const std::string& styleID,
                                       const app::api::shape::ShapeCallback& completion) const {
        // Polyline styles are fetched by a getter of their own, so a style id that names a polygon
        // set is not looked for among the polygon styles here.
        record.style = vectors.getPolylineStyle(styleID);
        return layer.addPolyline(std::move(record), completion);
    }
};

}  // namespace

// The other three create methods follow the same steps: check, convert, set up the shared results,
// wrap the completion, post. They differ in the converter and in the functor that adds the shapes,
// so a change to the order here most likely belongs in all four.
void MapVectorShapeManager::createMapPolygonShapes(
    const std::vector<std::string>& shapeIDs,
    const std::vector<maps::MapPolygonShapeOptions>& options, const std::string& layerID,
    ShapesBuilt completion, const std::string& viewName) {
    // The check comes first because the conversion below already uses the app module, well before
    // `_post` is reached.
    checkInitialized();
    std::vector<std::string> styleIDs;
    auto records = ConvertAll(shapeIDs, options, getAppModule(), viewName,
                              &ShapeDataConverter::getMapPolygonData, styleIDs);
    // Shared by the completion and the task, which is why it is passed to `TellingBuilt` as a copy
    // and moved just at the end.
    auto made = std::make_shared<MadeShapes>(records.size());
    // The count comes from the records and not from `shapeIDs`. With 3 ids and 2 options it is 2;
    // a count of 3 would include an id for which no shape is ever added.
    auto counted = CountingCompletion(
        _whileHosted(viewName, TellingBuilt(made, std::move(completion))), records.size());
    // The records are given away here, so whatever needs their size has to be computed above this
    // line.
    _post<Vectors>(viewName, Creation(std::move(records), std::move(styleIDs), layerID,
                                      std::move(made), std::move(counted), AddPolygon{}));
}

void MapVectorShapeManager::createPolygonShapes(
    const std::vector<std::string>& shapeIDs, const std::vector<maps::PolygonShapeOptions>& options,
    const std::string& layerID, ShapesBuilt completion, const std::string& viewName) {
    checkInitialized();
    std::vector<std::string> styleIDs;
    // Plain polygons need their own converter but not their own functor, since `AddPolygon`
    // accepts either record type.
    auto records = ConvertAll(shapeIDs, options, getAppModule(), viewName,
                              &ShapeDataConverter::getPolygonData, styleIDs);
    auto made = std::make_shared<MadeShapes>(records.size());
    auto counted = CountingCompletion(
        _whileHosted(viewName, TellingBuilt(made, std::move(completion))), records.size());
    _post<Vectors>(viewName, Creation(std::move(records), std::move(styleIDs), layerID,
                                      std::move(made), std::move(counted), AddPolygon{}));
}

void MapVectorShapeManager::createMapPolylineShapes(
    const std::vector<std::string>& shapeIDs,
    const std::vector<maps::MapPolylineShapeOptions>& options, const std::string& layerID,
    ShapesBuilt completion, const std::string& viewName) {
    checkInitialized();
    std::vector<std::string> styleIDs;
    // From here on the steps match those for polygons. `AddPolyline` makes the difference inside
    // the task, for the lookup, the style and the adding.
    auto records = ConvertAll(shapeIDs, options, getAppModule(), viewName,
                              &ShapeDataConverter::getMapPolylineData, styleIDs);
    auto made = std::make_shared<MadeShapes>(records.size());
    auto counted = CountingCompletion(
        _whileHosted(viewName, TellingBuilt(made, std::move(completion))), records.size());
    _post<Vectors>(viewName, Creation(std::move(records), std::move(styleIDs), layerID,
                                      std::move(made), std::move(counted), AddPolyline{}));
}

void MapVectorShapeManager::createPolylineShapes(
    const std::vector<std::string>& shapeIDs,
    const std::vector<maps::PolylineShapeOptions>& options, const std::string& layerID,
    ShapesBuilt completion, const std::string& viewName) {
    checkInitialized();
    std::vector<std::string> styleIDs;
    auto records = ConvertAll(shapeIDs, options, getAppModule(), viewName,
                              &ShapeDataConverter::getPolylineData, styleIDs);
    auto made = std::make_shared<MadeShapes>(records.size());
    // The caller's completion is wrapped from the inside out: first it is joined to the results,
    // then bound to the view by `_whileHosted`, and last given the count.
    auto counted = CountingCompletion(
        _whileHosted(viewName, TellingBuilt(made, std::move(completion))), records.size());
    _post<Vectors>(viewName, Creation(std::move(records), std::move(styleIDs), layerID,
                                      std::move(made), std::move(counted), AddPolyline{}));
}

void MapVectorShapeManager::removeShapes(const std::vector<std::string>& shapeIDs,
                                         std::int64_t shapeType, const std::string& layerID,
                                         ShapeCompletion callback, const std::string& viewName) {
    // The count is the length of the list as given, repeated ids included: a, a, b counts 3. It
    // must agree with the list that the task walks through, so both are taken from `shapeIDs`.
    auto completion =
        CountingCompletion(_whileHosted(viewName, std::move(callback)), shapeIDs.size());
    _post<Vectors>(viewName, [shapeIDs, shapeType, layerID,
                              completion = std::move(completion)](Vectors& vectors) {
        // Every id counts, whether the layer holds it or not.
        const auto layer = vectors.getLayer(layerID);
        // The same completion goes to `RemoveEach` and to the layer's own remove calls, so the two
        // share one count. Skipping ids in this loop would upset it.
        RemoveEach(shapeIDs, completion, [&](const std::string& shapeID) {
            if (shapeType == kPolygonShapeType) {
                layer->removePolygon(shapeID, completion);
            } else {
                layer->removePolyline(shapeID, completion);
            }
        });
    });
}

// Takes no completion, so unlike with `removeShapes` the caller is not told when the shapes are
// gone.
void MapVectorShapeManager::clearAllShapes(const std::string& layerID,
                                           const std::string& viewName) {
    // Shapes made for a layer that is not there can be cleared from the stand-in.
    _post<Vectors>(viewName,
                   [layerID](Vectors& vectors) { vectors.getLayer(layerID)->clearAllShapes(); });
}

void MapVectorShapeManager::showShapes(const std::vector<std::string>& shapeIDs,
                                       std::int64_t shapeType, const std::string& layerID,
                                       const std::string& viewName) {
    // The closure passed here captures nothing, as showing needs no value beyond the shape.
    // `hideShapes` is built in the same way.
    _post<Vectors>(viewName,
                   OnShapes(shapeIDs, shapeType, layerID, [](IShape& shape) { shape.show(); }));
}

void MapVectorShapeManager::hideShapes(const std::vector<std::string>& shapeIDs,
                                       std::int64_t shapeType, const std::string& layerID,
                                       const std::string& viewName) {
    _post<Vectors>(viewName,
                   OnShapes(shapeIDs, shapeType, layerID, [](IShape& shape) { shape.hide(); }));
}

bool MapVectorShapeManager::getShapeIsShow(const std::string& shapeID, std::int64_t shapeType,
                                           const std::string& layerID,
                                           const std::string& viewName) {
    return _query<Vectors>(viewName, [&](const Vectors& vectors) {
        const auto shape = QueryShape(vectors, layerID, shapeType, shapeID);
        // False stands for a hidden shape as well as for a missing layer or shape.
        return shape && shape->isShow();
    });
}

void MapVectorShapeManager::setShapePosition(const maps::MapPoint& position, std::int64_t shapeType,
                                             const std::string& shapeID, const std::string& layerID,
                                             const std::string& viewName) {
    // Converted once at the call, so the task holds a plain vector and no reference to `position`.
    const math::Vector3d place = ShapePlacement::toPosition(position);
    // The braces make a list of one id, which lets a single shape use the same lookup and skipping
    // as a whole list.
    _post<Vectors>(viewName, OnShapes({shapeID}, shapeType, layerID,
                                      [place](IShape& shape) { shape.setPosition(place); }));
}

void MapVectorShapeManager::setShapeOrientation(double orientation, std::int64_t shapeType,
                                                const std::string& shapeID,
                                                const std::string& layerID,
                                                const std::string& viewName) {
    // The engine takes a quaternion while callers deal in a single angle. `getShapeOrientation`
    // goes the other way with `toAngle`, so the two conversions have to be kept in step.
    const math::Quaterniond turn = ShapePlacement::toOrientation(orientation);
    _post<Vectors>(viewName, OnShapes({shapeID}, shapeType, layerID,
                                      [turn](IShape& shape) { shape.setOrientation(turn); }));
}

maps::MapPoint MapVectorShapeManager::getShapePosition(const std::string& shapeID,
                                                       std::int64_t shapeType,
                                                       const std::string& layerID,
                                                       const std::string& viewName) {
    return _query<Vectors>(viewName, [&](const Vectors& vectors) {
        const auto shape = QueryShape(vectors, layerID, shapeType, shapeID);
        // A missing shape gives a default `MapPoint`, which the caller can't tell from a shape
        // that really is at that point.
        return shape ? ShapePlacement::toMapPoint(shape->getPosition()) : maps::MapPoint();
    });
}

double MapVectorShapeManager::getShapeOrientation(const std::string& shapeID,
                                                  std::int64_t shapeType,
                                                  const std::string& layerID,
                                                  const std::string& viewName) {
    return _query<Vectors>(viewName, [&](const Vectors& vectors) {
        const auto shape = QueryShape(vectors, layerID, shapeType, shapeID);
        // The answer 0.0 is likewise ambiguous: it is given for a missing shape and for one whose
        // angle is zero.
        return shape ? ShapePlacement::toAngle(shape->getOrientation()) : 0.0;
    });
}

// Wave animators.

void MapVectorShapeManager::createShapeAnimator(const std::string& animatorID,
                                                const maps::AnimationInterpolation& interpolation,
                                                std::uint64_t playCount,
                                                const std::vector<maps::WaveAnimationData>& datas,
                                                bool hideAtStop, const std::string& viewName,
                                                Made made) {
    // Without a wave there is nothing to play, and no animator is made.
    if (datas.empty()) {
        // The early return would otherwise skip the check, and a call made too soon would pass
        // unnoticed when the list is empty.
        checkInitialized();
        return;
    }
    auto record = ShapeDataConverter::getCircleWaveDatas(animatorID, interpolation, playCount,
                                                         datas, hideAtStop);
    // As with layers, one closure makes the animator and the other asks whether the manager holds
    // it. `animatorID` is captured separately for the second, since the record has moved into the
    // first.
    _postMaking<Vectors>(
        viewName, std::move(made),
        [record = std::move(record)](Vectors& manager) { manager.addCircleWaveAnimator(record); },
        [animatorID](const Vectors& manager) { return manager.holdsAnimator(animatorID); });
}

void MapVectorShapeManager::removeShapeAnimator(const std::string& animatorID,
                                                const std::string& viewName) {
    _post<Vectors>(viewName,
                   [animatorID](Vectors& manager) { manager.removeAnimator(animatorID); });
}

void MapVectorShapeManager::clearAllShapeAnimators(const std::string& viewName) {
    _post<Vectors>(viewName, &Vectors::clearAllAnimators);
}

void MapVectorShapeManager::addMapPolygonShapes(const std::vector<ShapeKey>& shapes,
                                                const std::string& animatorID,
                                                const std::string& viewName) {
    // The shapes are resolved from their keys through `LayerShape` and not at this call, so the
    // keys may name shapes whose creation was posted earlier.
    _post<Vectors>(viewName, shape_animators::AddShapes(shapes, animatorID,
                                                        &LayerShape<&IVectorLayer::getPolygon>));
}

void MapVectorShapeManager::addPolygonShapes(const std::vector<ShapeKey>& shapes,
                                             const std::string& animatorID,
                                             const std::string& viewName) {
    // Map polygons and plain polygons come from the same getter of the layer, so this posts the
    // same task as `addMapPolygonShapes`.
    _post<Vectors>(viewName, shape_animators::AddShapes(shapes, animatorID,
                                                        &LayerShape<&IVectorLayer::getPolygon>));
}

void MapVectorShapeManager::addMapPolylineShapes(const std::vector<ShapeKey>& shapes,
                                                 const std::string& animatorID,
                                                 const std::string& viewName) {
    // The getter must fit the kind of the shapes, as a key holds a layer id and a shape id that
    // are looked up among polylines here.
    _post<Vectors>(viewName, shape_animators::AddShapes(shapes, animatorID,
                                                        &LayerShape<&IVectorLayer::getPolyline>));
}

void MapVectorShapeManager::addPolylineShapes(const std::vector<ShapeKey>& shapes,
                                              const std::string& animatorID,
                                              const std::string& viewName) {
    _post<Vectors>(viewName, shape_animators::AddShapes(shapes, animatorID,
                                                        &LayerShape<&IVectorLayer::getPolyline>));
}

void MapVectorShapeManager::clearAllShapesInAnimator(const std::string& animatorID,
                                                     const std::string& viewName) {
    _post<Vectors>(viewName, shape_animators::OnAnimator(animatorID, [](IShapeAnimator& animator) {
                       animator.clearPolygons();
                   }));
}

void MapVectorShapeManager::startAnimator(const std::string& animatorID,
                                          const std::string& viewName,
                                          ShapeAnimatorCompletion completion) {
    // The completion is wrapped for the view and converted for the engine before posting. The
    // closure then keeps its own copy, which it passes to `start`.
    auto task = shape_animators::EngineCompletion(_whileHosted(viewName, std::move(completion)));
    _post<Vectors>(viewName,
                   shape_animators::OnAnimator(
                       animatorID, [task](IShapeAnimator& animator) { animator.start(task); }));
}

void MapVectorShapeManager::stopAnimator(const std::string& animatorID,
                                         const std::string& viewName) {
    _post<Vectors>(viewName, shape_animators::OnAnimator(
                                 animatorID, [](IShapeAnimator& animator) { animator.stop(); }));
}

bool MapVectorShapeManager::getIsStartAnimator(const std::string& animatorID,
                                               const std::string& viewName) {
    // `IsStarted` is given the manager as non-const here, unlike in the other queries of this
    // class.
    return _query<Vectors>(viewName, [&](Vectors& manager) {
        return shape_animators::IsStarted(manager, animatorID);
    });
}

void MapVectorShapeManager::setHideAtStop(bool hideAtStop, const std::string& animatorID,
                                          const std::string& viewName) {
    _post<Vectors>(viewName,
                   shape_animators::OnAnimator(animatorID, [hideAtStop](IShapeAnimator& animator) {
                       // Changes the setting that `createShapeAnimator` first put into the
                       // animator's record, so the animator need not be made anew.
                       animator.setHideAtStop(hideAtStop);
                   }));
}

}  // namespace orvex::bridge
