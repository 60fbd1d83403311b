#include "bridge/managers/MapLabelManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "app/api/label/Badge.h"
#include "app/api/label/IBadge.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/ILodLabelGroup.h"
#include "app/api/label/ILodPointLabel.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/IPolylineLabel.h"
#include "app/api/label/animation/IPointLabelAnimator.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/label/style/IPolylineLabelStyle.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/Shapes.h"
#include "app/api/shape/VectorLayer.h"
#include "bridge/EngineInterface.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/ViewCamera.h"
#include "common/Log.h"
#include "public_api/values/OXCoordConverter.h"

#include <orvex/maps/Label.h>

namespace orvex::bridge {

namespace {

using Labels = app::api::MapLabelManager;
using app::api::label::IPointLabel;
namespace label = app::api::label;
namespace style = app::api::label::style;

/// How long a POI that is shown with a move takes to come into view.
constexpr std::uint32_t kAutoMoveMilliseconds = 300;

/// Whether an operation takes a layer type that names no kind of layer for a label layer.
enum class OtherTypes { AreNothing, AreLabelLayers };

constexpr std::int64_t kLodLayer = MapLabelManagerProtocol::kLodLabelLayer;

/// The item that a command made, set as it is made: its build ends in a later frame.
using MadeItem = std::weak_ptr<const app::api::IApiObject>;

/// The engine's completion of one item's build, which tells `built` whether the item in `made` was
/// built; one whose build failed is forgotten by its layer already.
std::function<void()> WhenBuilt(std::shared_ptr<const MadeItem> made,
                                MapLabelManagerProtocol::Built built) {
    // Without a host callback the completion is an empty function too. `MakeTelling` and
    // `AddBatchTelling` therefore test it before they call it.
    if (!built) {
        return {};
    }
    // The closure holds the shared holder and not the item, because the holder is still empty at
    // this time; the command fills it when it runs.
    return [made = std::move(made), built = std::move(built)] {
        // The holder has a weak pointer, so waiting for the build does not keep the item alive. An
        // item that is gone by now, or that was never made, locks to null and is reported as not
        // built.
        const auto item = made->lock();
        built(item && item->isInitialize());
    };
}

/// The items that the command of a batch made, by their places in it.
using MadeBatch = std::vector<MadeItem>;

/// The engine's completion of a batch's build, which tells `built` of each item in `made` whether
/// it was built. Its answers are made with it, so that it allocates nothing as it runs.
std::function<void()> WhenBatchBuilt(std::shared_ptr<const MadeBatch> made,
                                     MapLabelManagerProtocol::BatchBuilt built) {
    if (!built) {
        return {};
    }
    // The answers are sized here, so `made` must already have its final size; `createPois` makes
    // it with one slot for each position. The size is read before `made` is moved into the closure
    // below.
    auto answers = std::make_shared<bool[]>(made->size());
    return [made = std::move(made), answers = std::move(answers), built = std::move(built)] {
        // Answers follow the places in the batch, not the order of building. If the second of
        // three ids made nothing, its slot is empty and the host gets true, false, true.
        for (std::size_t i = 0; i < made->size(); ++i) {
            const auto item = (*made)[i].lock();
            answers[i] = item && item->isInitialize();
        }
        // The span points into memory that this closure owns. `built` has to copy what it wants to
        // keep beyond the call.
        built(std::span<const bool>(answers.get(), made->size()));
    };
}

/// Adds the batch `datas` to `group`, and sets in `made` the item of each id of `ids`, which the
/// layer answers in their order (an id that it made nothing for has none). Where memory is too
/// short to add them, `ended` is told at once that none was built.
template <class Group>
void AddBatchTelling(Group& group, std::vector<label::PointLabelData> datas,
                     const std::vector<std::string>& ids, MadeBatch& made,
                     const std::function<void()>& ended) {
    try {
        // The records are moved away here, and that is why the ids come along in a list of their
        // own for the matching below.
        const auto labels = group.addLabels(std::move(datas), ended);
        // `i` walks the ids asked for and `next` the labels made. With ids a, b, c and labels a,
        // c: at 0 both match; at 1 the label c is not b, so slot 1 stays empty and `next` waits;
        // at 2 c matches. This works only because the labels keep the order of the ids.
        std::size_t next = 0;
        // The bound is the size of `made`, not of `ids`: the host may pass more ids than
        // positions, and the surplus has no slot.
        for (std::size_t i = 0; i < made.size() && next < labels.size(); ++i) {
            if (labels[next]->getId() == ids[i]) {
                made[i] = labels[next++];
            }
        }
    } catch (const std::bad_alloc&) {
        // No slot has been filled when `addLabels` throws, so the completion finds nothing to lock
        // and answers false for each place.
        if (ended) {
            ended();
        }
        // Passed on after the host has been told, so that the shortage of memory is not hidden
        // from whatever runs the command.
        throw;
    }
}

/// Sets in `made` the item that `add` makes. Where memory is too short to make it, `ended` is told
/// at once that it was not built.
template <class Add>
void MakeTelling(MadeItem& made, const std::function<void()>& ended, Add&& add) {
    try {
        // Stored as a weak pointer, so this record does not keep the item alive. It must be set
        // before the completion runs, which reads it to see whether the build succeeded.
        made = add();
    } catch (const std::bad_alloc&) {
        // `made` is still empty here, so the completion reports false.
        if (ended) {
            ended();
        }
        throw;
    }
}

bool IsLabelLayer(std::int64_t layerType, OtherTypes others) {
    // With `AreNothing` only the label layer's own type passes. With `AreLabelLayers` each type
    // but that of levels of detail does. So an unknown type reaches a label layer in `hidePois`,
    // but nothing in `showPois`.
    return layerType == MapLabelManagerProtocol::kLabelLayer ||
           (others == OtherTypes::AreLabelLayers && layerType != kLodLayer);
}

/// Calls `action` with the layer that the type and id name, of its own kind; the engine answers an
/// unknown id with a stand-in. Returns whether there was one.
template <class F>
bool WithLayer(const Labels& labels, const std::string& layerID, std::int64_t layerType,
               OtherTypes others, F&& action) {
    // Tested first, so `others` has no influence on this type. The two branches pass pointers of
    // different types to `action`, which is why the callers give generic lambdas.
    if (layerType == kLodLayer) {
        if (const auto group = labels.getLodGroup(layerID)) {
            action(group);
            return true;
        }
    } else if (IsLabelLayer(layerType, others)) {
        if (const auto group = labels.getGroup(layerID)) {
            action(group);
            return true;
        }
    }
    // Reached if the type names no layer for this operation or if the manager returned null.
    // `action` has not run then, so a result that it was to set keeps its initial value.
    return false;
}

/// The layer of either kind, or null.
std::shared_ptr<label::ILabelGroupBase> LayerOf(const Labels& labels, const std::string& layerID,
                                                std::int64_t layerType,
                                                OtherTypes others = OtherTypes::AreNothing) {
    // Both kinds of layer convert to this common base, which spares the callers a branch of their
    // own. It stays null if `WithLayer` finds nothing.
    std::shared_ptr<label::ILabelGroupBase> layer;
    WithLayer(labels, layerID, layerType, others, [&](const auto& group) { layer = group; });
    return layer;
}

/// The POI, or the layer's stand-in for an unknown id, or null.
std::shared_ptr<label::ILodPointLabel> PoiOf(const Labels& labels, const std::string& layerID,
                                             std::int64_t layerType, const std::string& poiID,
                                             OtherTypes others = OtherTypes::AreNothing) {
    std::shared_ptr<label::ILodPointLabel> poi;
    WithLayer(labels, layerID, layerType, others,
              [&](const auto& group) { poi = group->getLabel(poiID); });
    return poi;
}

/// The POI, only if the layer has it.
std::shared_ptr<label::ILodPointLabel> HeldPoi(const Labels& labels, const std::string& layerID,
                                               std::int64_t layerType, const std::string& poiID) {
    auto poi = PoiOf(labels, layerID, layerType, poiID);
    return poi && !poi->isPlaceholder() ? poi : nullptr;
}

/// A POI of a label layer, which can move, or the layer's stand-in.
std::shared_ptr<IPointLabel> MovableOrStandIn(const Labels& labels, const std::string& layerID,
                                              const std::string& poiID) {
    const auto group = labels.getGroup(layerID);
    return group ? group->getLabel(poiID) : nullptr;
}

/// A POI of a label layer, which can move, only if the layer has it.
std::shared_ptr<IPointLabel> MovablePoi(const Labels& labels, const std::string& layerID,
                                        const std::string& poiID) {
    const auto group = labels.getGroup(layerID);
    auto poi = group ? group->getLabel(poiID) : nullptr;
    return poi && !poi->isPlaceholder() ? poi : nullptr;
}

/// Runs `operation` on the label layer of the id when the command runs, if the view has it.
template <class Operation>
auto OnGroup(std::string layerID, Operation operation) {
    // The callable owns the id and the operation because it outlives the call that posts it. The
    // layer is sought when it runs, so it need not exist yet when the host makes the call.
    return [layerID = std::move(layerID), operation = std::move(operation)](Labels& labels) {
        if (const auto group = labels.getGroup(layerID)) {
            operation(*group);
        }
    };
}

/// Runs `operation` on the layer of levels of detail of the id when the command runs, if the view
/// has it.
template <class Operation>
auto OnLodGroup(std::string layerID, Operation operation) {
    // The counterpart of `OnGroup` for the other kind of layer. The two ask different lookups of
    // the manager, so the choice of helper decides which kind a command reaches.
    return [layerID = std::move(layerID), operation = std::move(operation)](Labels& labels) {
        if (const auto group = labels.getLodGroup(layerID)) {
            operation(*group);
        }
    };
}

/// Runs `operation` on the POI, or on the layer's stand-in for an unknown id, when the command
/// runs.
template <class Operation>
auto OnPoi(std::string layerID, std::int64_t layerType, std::string poiID, OtherTypes others,
           Operation operation) {
    return [layerID = std::move(layerID), layerType, poiID = std::move(poiID), others,
            operation = std::move(operation)](Labels& labels) {
        if (const auto poi = PoiOf(labels, layerID, layerType, poiID, others)) {
            operation(*poi);
        }
    };
}

label::TextLineData ToLine(const maps::PoiText& text) {
    return {text.text, static_cast<std::int32_t>(text.styleIndex)};
}

// The order of the texts is kept, with one engine line for each. An empty list gives a record
// without lines.
label::PointTextData ToTexts(const std::vector<maps::PoiText>& texts) {
    label::PointTextData converted;
    converted.lines.reserve(texts.size());
    std::ranges::transform(texts, std::back_inserter(converted.lines), ToLine);
    return converted;
}

style::TextLineStyleData ToLineStyle(const maps::TextStyle& text) {
    // Some numbers pass through an integer, so a fraction would be lost: a spacing of 1.9 becomes
    // 1. `charSpace` goes through a signed type and can be negative, while the stroke thickness
    // and the font size go through unsigned ones.
    return {
        .font = text.font,
        .charSpace = static_cast<float>(static_cast<std::int32_t>(text.charSpace)),
        .lineSpace = text.lineSpace,
        .aspectRatio = text.aspectRatio,
        .fontColor = EngineInterface::uiColorToNative(text.fontColor),
        .fontSize = static_cast<std::uint32_t>(text.fontSize),
        .strokeThickness = static_cast<float>(static_cast<std::uint32_t>(text.strokeThickness)),
        .strokeColor = EngineInterface::uiColorToNative(text.strokeColor),
    };
}

/// How a picture is converted: `getImageData` keeps null where memory is too short,
/// `convertImage` throws, for what must then fail whole.
using ImageConversion = ImageDataPtr (MapAppModule::*)(const platform::ImagePtr&,
                                                       const std::string&) const;

// The default conversion lets a badge go on without its picture when memory is short.
// `createPoiStyle` and `addBadges` pass `convertImage` instead, since they must fail as a whole.
label::BadgeData ToBadge(const MapAppModule* appModule, const maps::PoiBadge& badge,
                         const std::string& viewName,
                         ImageConversion convert = &MapAppModule::getImageData) {
    label::BadgeData data;
    data.id = badge.badgeID;
    // Narrowed to float but not multiplied by the reference scale.
    data.offset = {static_cast<float>(badge.offset.x), static_cast<float>(badge.offset.y)};
    // Without an app module the image is left unset, and the other fields are filled all the same.
    if (appModule) {
        data.image = (appModule->*convert)(badge.image, viewName);
    }
    data.zOrder = static_cast<std::int32_t>(badge.zOrder);
    return data;
}

style::TransitionPair ToTransition(const maps::PoiTransition& transition) {
    // The enum values pass as plain numbers, so the host and the engine must number their
    // transitions alike. The entrance comes first in the pair.
    return {static_cast<std::uint32_t>(static_cast<std::int32_t>(transition.entrance)),
            static_cast<std::uint32_t>(static_cast<std::int32_t>(transition.exit))};
}

namespace motion = app::api::label::animation;
using Method = math::interpolation::InterpolationMethod;

Method MethodOf(const maps::AnimationInterpolation& interpolation) {
    // Another cast without a table: the interpolation methods must have the same numbers on both
    // sides.
    return static_cast<Method>(static_cast<std::int32_t>(interpolation.method));
}

math::Vector2f ToFloats(const maps::Vector2& vector, double factor = 1.0) {
    // Multiplied as double and narrowed afterwards, which loses less than scaling a float. With a
    // factor of 2, (1.5, 2) becomes (3, 4); the default factor leaves the value as it is.
    return {static_cast<float>(vector.x * factor), static_cast<float>(vector.y * factor)};
}

motion::TransformAnimationData ToEngine(const TransformKeyFrame& frame, float referenceScale) {
    // Only the translation is a length on the screen, so it alone is scaled. Scale, rotation and
    // alpha mean the same on any display.
    return {.translation = ToFloats(frame.translation, referenceScale),
            .scale = ToFloats(frame.scale),
            .rotation = frame.rotation,
            .alpha = frame.alpha,
            .method = MethodOf(frame.interpolation),
            .duration = frame.interpolation.duration};
}

motion::ScaleAnimationData ToEngine(const ScaleKeyFrame& frame, float /*referenceScale*/) {
    // The reference scale is accepted and ignored, so that `createKeyFramePoiAnimator` can call
    // `ToEngine` in the same form for each type of frame.
    return {.scale = ToFloats(frame.scale),
            .method = MethodOf(frame.interpolation),
            .duration = frame.interpolation.duration};
}

motion::AlphaAnimationData ToEngine(const AlphaKeyFrame& frame, float /*referenceScale*/) {
    return {.alpha = frame.alpha,
            .method = MethodOf(frame.interpolation),
            .duration = frame.interpolation.duration};
}

motion::ScaleAlphaAnimationData ToEngine(const ScaleAlphaKeyFrame& frame,
                                         float /*referenceScale*/) {
    return {.scale = ToFloats(frame.scale),
            .alpha = frame.alpha,
            .method = MethodOf(frame.interpolation),
            .duration = frame.interpolation.duration};
}

void AddAnimator(Labels& labels, motion::TransformAnimationDatas& data) {
    // Overloading picks the engine's method from the type of the list. A new type of key frame
    // needs both a `ToEngine` and an `AddAnimator` overload; without them the visit in
    // `createKeyFramePoiAnimator` does not compile.
    labels.addTransformAnimator(data);
}
void AddAnimator(Labels& labels, motion::ScaleAnimationDatas& data) {
    labels.addScaleAnimator(data);
}
void AddAnimator(Labels& labels, motion::AlphaAnimationDatas& data) {
    labels.addAlphaAnimator(data);
}
void AddAnimator(Labels& labels, motion::ScaleAlphaAnimationDatas& data) {
    labels.addScaleAlphaAnimator(data);
}

/// Whether the engine holds an animator of its own under the id.
auto HoldsAnimator(std::string animatorID) {
    // Serves as the check after making for drop animators and key-frame animators alike. It asks
    // by id, so it needs nothing from the lambda that made the animator.
    return [animatorID = std::move(animatorID)](const Labels& labels) {
        return labels.holdsAnimator(animatorID);
    };
}

/// Finds the animator of an id when the command runs; the stand-in for an unknown one.
template <class Operation>
auto OnAnimator(std::string animatorID, Operation operation) {
    return [animatorID = std::move(animatorID), operation = std::move(operation)](Labels& labels) {
        if (const auto animator = labels.getAnimator(animatorID)) {
            operation(*animator);
        }
    };
}

}  // namespace

label::PointLabelData MapLabelManager::createLabelData(const maps::PoiOptions& options,
                                                       const std::string& poiID,
                                                       const math::Vector2d& position) {
    // Fills what can be known without the engine. The style is left out on purpose: it is looked
    // up by its id when the command runs, and the creating commands set it then.
    label::PointLabelData data;
    data.id = poiID;
    data.rank = options.rank;
    // `position` must be in EPSG:3857 already, as the callers convert it. The third coordinate is
    // fixed at 0.
    data.position = {position.x, position.y, 0.0};
    data.transform.type = static_cast<std::int32_t>(options.transformType);
    data.texts = ToTexts(options.texts);
    data.clickable = options.clickable;
    return data;
}

label::BadgeData MapLabelManager::createBadgeData(const maps::PoiBadge& badge,
                                                  const std::string& viewName) const {
    // Uses the default conversion, so a badge whose picture cannot be converted for lack of memory
    // still comes back, without an image. The app module may be null, which `ToBadge` allows for.
    return ToBadge(getAppModule().get(), badge, viewName);
}

std::shared_ptr<label::ILodPointLabel> MapLabelManager::getPointLabel(const std::string& poiID,
                                                                      const std::string& layerID,
                                                                      std::int64_t layerType,
                                                                      const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) -> std::shared_ptr<label::ILodPointLabel> {
        return PoiOf(labels, layerID, layerType, poiID);
    });
}

// Layers.

void MapLabelManager::createLabelLayer(const maps::LabelLayerOptions& options,
                                       const std::string& viewName, Made made) {
    // Built before posting, so the command carries a finished record and no reference to
    // `options`. The host's enums are cast to 32-bit numbers and must mean the same to the engine.
    const label::LabelGroupData data{
        .id = options.layerID,
        .competitionType = static_cast<std::int32_t>(options.competitionType),
        .competitionUnit = static_cast<std::int32_t>(options.competitionUnit),
        .orderType = static_cast<std::int32_t>(options.orderType),
        .zOrder = static_cast<std::int32_t>(options.zOrder),
    };
    // The first lambda adds the layer, and the second asks by id whether the manager holds it,
    // which is what `made` is told.
    _postMaking<Labels>(
        viewName, std::move(made), [data](Labels& labels) { labels.addGroup(data); },
        [id = options.layerID](const Labels& labels) { return labels.holdsGroup(id); });
}

void MapLabelManager::createLodLabelLayer(const maps::LodLabelLayerOptions& options,
                                          const std::string& viewName, Made made) {
    label::LodLabelGroupData data;
    data.radius = options.radius;
    // Filled just as in `createLabelLayer`, with `radius` as the one extra value. A field that is
    // added to one of the two records most likely belongs in the other as well.
    data.group = {
        .id = options.layerID,
        .competitionType = static_cast<std::int32_t>(options.competitionType),
        .competitionUnit = static_cast<std::int32_t>(options.competitionUnit),
        .orderType = static_cast<std::int32_t>(options.orderType),
        .zOrder = static_cast<std::int32_t>(options.zOrder),
    };
    _postMaking<Labels>(
        viewName, std::move(made), [data](Labels& labels) { labels.addLodGroup(data); },
        [id = options.layerID](const Labels& labels) { return labels.holdsGroup(id); });
}

void MapLabelManager::removeLodLabelLayer(const std::optional<std::string>& layerID,
                                          const std::string& viewName) {
    _post<Labels>(viewName, [layerID](Labels& labels) {
        // An absent id means the layers of this kind altogether, while an empty string is still an
        // id and removes at most the layer of that name.
        if (layerID) {
            labels.removeLodGroup(*layerID);
        } else {
            labels.clearLodGroups();
        }
    });
}

void MapLabelManager::clearAllExitTransitionLodLabels(const std::string& layerID,
                                                      const std::string& viewName) {
    _post<Labels>(viewName,
                  OnLodGroup(layerID, [](auto& group) { group.clearAllExitTransitionLabels(); }));
}

void MapLabelManager::setLodLabelLayerClickable(bool clickable, const std::string& layerID,
                                                const std::string& viewName) {
    _post<Labels>(viewName,
                  OnLodGroup(layerID, [clickable](auto& group) { group.setClickable(clickable); }));
}

void MapLabelManager::showAllLodPois(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnLodGroup(layerID, [](auto& group) { group.showAllLabels(); }));
}

void MapLabelManager::hideAllLodPois(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnLodGroup(layerID, [](auto& group) { group.hideAllLabels(); }));
}

void MapLabelManager::removeLabelLayer(const std::optional<std::string>& layerID,
                                       const std::string& viewName) {
    _post<Labels>(viewName, [layerID](Labels& labels) {
        // The same rule for label layers: an id removes one, and no id clears them through
        // `clearGroups`.
        if (layerID) {
            labels.removeGroup(*layerID);
        } else {
            labels.clearGroups();
        }
    });
}

void MapLabelManager::clearAllLabelLayers(const std::string& viewName) {
    // A different engine call from the `clearGroups` that `removeLabelLayer` makes without an id,
    // so the two should not be exchanged for one another.
    _post<Labels>(viewName, &Labels::clearAllGroups);
}

void MapLabelManager::clearAllExitTransitionLabels(const std::string& layerID,
                                                   const std::string& viewName) {
    _post<Labels>(viewName,
                  OnGroup(layerID, [](auto& group) { group.clearAllExitTransitionLabels(); }));
}

void MapLabelManager::setLabelLayerClickable(bool clickable, const std::string& layerID,
                                             const std::string& viewName) {
    _post<Labels>(viewName,
                  OnGroup(layerID, [clickable](auto& group) { group.setClickable(clickable); }));
}

void MapLabelManager::setLayerVisible(bool visible, const std::string& layerID,
                                      std::int64_t layerType, const std::string& viewName) {
    _post<Labels>(viewName, [visible, layerID, layerType](Labels& labels) {
        // `LayerOf` takes an unknown type for nothing by default, so the command then ends without
        // effect.
        if (const auto group = LayerOf(labels, layerID, layerType)) {
            group->setVisible(visible);
        }
    });
}

bool MapLabelManager::getLayerVisible(const std::string& layerID, std::int64_t layerType,
                                      const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        // A type that names no kind of layer asks no layer, but only a map that is there answers.
        if (layerType != kLabelLayer && layerType != kLodLayer) {
            return true;
        }
        const auto group = LayerOf(labels, layerID, layerType);
        // A null layer answers false, whereas an unknown layer type has been answered with true
        // above.
        return group && group->isVisible();
    });
}

void MapLabelManager::setLayerZOrder(std::int32_t zOrder, const std::string& layerID,
                                     std::int64_t layerType, const std::string& viewName) {
    // Every type but a label layer's names a layer of levels of detail here.
    const std::int64_t type = layerType == kLabelLayer ? kLabelLayer : kLodLayer;
    _post<Labels>(viewName, [zOrder, layerID, type](Labels& labels) {
        // `type` has been reduced to one of the two known kinds, so `LayerOf` does not meet an
        // unknown one here.
        if (const auto group = LayerOf(labels, layerID, type)) {
            group->setZOrder(zOrder);
        }
    });
}

std::int32_t MapLabelManager::getLayerZOrder(const std::string& layerID, std::int64_t layerType,
                                             const std::string& viewName) {
    // The same reduction as in `setLayerZOrder`. The two must stay alike, or a z-order set with an
    // unknown type would be read back from another layer.
    const std::int64_t type = layerType == kLabelLayer ? kLabelLayer : kLodLayer;
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto group = LayerOf(labels, layerID, type);
        // 0 also stands for a layer that is not there, so the answer alone does not tell a missing
        // layer from one whose z-order is 0.
        return group ? group->getZOrder() : 0;
    });
}

void MapLabelManager::clearLabelLayerItems(const std::optional<std::string>& layerID,
                                           std::int64_t layerType, const std::string& viewName) {
    _post<Labels>(viewName, [layerID, layerType](Labels& labels) {
        // Without an id the type decides which kind has its items cleared, and an unknown type
        // clears nothing. With an id only that layer is emptied. The calls made here clear labels
        // and not layers, so a layer can be filled again.
        if (!layerID) {
            if (layerType == kLabelLayer) {
                labels.clearLabels();
            } else if (layerType == kLodLayer) {
                labels.clearLodLabels();
            }
        } else if (const auto group = LayerOf(labels, *layerID, layerType)) {
            group->clearAllLabels();
        }
    });
}

void MapLabelManager::showAllPois(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnGroup(layerID, [](auto& group) { group.showAllLabels(); }));
}

void MapLabelManager::hideAllPois(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnGroup(layerID, [](auto& group) { group.hideAllLabels(); }));
}

// Styles.

void MapLabelManager::createPoiStyle(const std::vector<maps::PerLevelPoiStyle>& styles,
                                     const std::string& styleID, const std::string& viewName) {
    // The pictures are converted by the command, for the view that it finds. A picture that memory
    // is too short for fails the whole style, which the engine would keep under its id without it:
    // nothing is kept, and the same addition makes it once memory is back.
    _post<Labels>(viewName, [styles, styleID, viewName](Labels& labels, const HostedView& view) {
        // The lambda has its own copies of the styles and the view's name, as the host's
        // references are gone when it runs. The whole record is gathered locally and given to the
        // engine at the end, so a throw on the way leaves the engine without a part of it.
        style::PointLabelStyleDatas datas{.id = styleID, .styles = {}};
        datas.styles.reserve(styles.size());
        for (const maps::PerLevelPoiStyle& level : styles) {
            style::PointLabelStyleData entry;
            entry.level = static_cast<std::int32_t>(level.level);
            const maps::PoiIconStyle& icon = level.iconStyle;
            // `convertImage` throws where memory is too short, which leaves the loop before
            // `addStyle` is reached.
            entry.unit.icon.symbol = view.appModule.convertImage(icon.symbol, viewName);
            entry.unit.icon.anchorPoint = {static_cast<float>(icon.anchorPoint.x),
                                           static_cast<float>(icon.anchorPoint.y)};
            entry.unit.icon.transition = ToTransition(icon.transition);
            for (const maps::PoiBadge& badge : icon.badges) {
                // Badges use the throwing conversion too, instead of the default of `ToBadge`.
                // Otherwise a style could be kept with a badge that has no picture.
                entry.unit.icon.badges.push_back(
                    ToBadge(&view.appModule, badge, viewName, &MapAppModule::convertImage));
            }
            entry.iconExitEnabled = icon.enableExitTransition;
            entry.iconEntranceEnabled = icon.enableEntranceTransition;
            // The text style is optional. Its line styles and layouts are appended in the host's
            // order, so an index into them means the same on both sides.
            if (const auto& text = level.textStyle) {
                for (const maps::PoiTextLineStyle& line : text->textLineStyles) {
                    entry.unit.text.textLineStyles.push_back(ToLineStyle(line.textStyle));
                }
                for (const maps::PoiTextLayout layout : text->textLayouts) {
                    entry.unit.text.textLayouts.push_back(static_cast<std::uint32_t>(layout));
                }
                entry.unit.text.transition = ToTransition(text->transition);
                entry.textExitEnabled = text->enableExitTransition;
                entry.textEntranceEnabled = text->enableEntranceTransition;
            } else {
                // A level without text sets the transition and both flags explicitly, so that the
                // entry does not depend on how the engine's struct initializes them.
                entry.unit.text.transition = {0, 0};
                entry.textExitEnabled = false;
                entry.textEntranceEnabled = false;
            }
            entry.unit.padding = level.padding;
            // The entry is moved since it can hold pictures and lists; it is not used again in
            // this round of the loop.
            datas.styles.push_back(std::move(entry));
        }
        // A style without levels has nothing to draw with.
        if (!datas.styles.empty()) {
            labels.addStyle(datas);
        }
    });
}

void MapLabelManager::removePoiStyle(const std::string& styleID, const std::string& viewName) {
    _post<Labels>(viewName, &Labels::removeStyle, styleID);
}

void MapLabelManager::changePoiStyle(const std::string& poiID, const std::string& layerID,
                                     std::int64_t layerType, const std::string& styleID,
                                     bool transition, const std::string& viewName) {
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = PoiOf(labels, layerID, layerType, poiID)) {
            // The style is found by id now, not when the host made the call. The badges are shown
            // after the change, so that the call applies to those of the new style.
            poi->changeStyle(labels.getStyle(styleID), transition);
            poi->showAllStyleBadge();
        }
    });
}

void MapLabelManager::changePoiText(const std::vector<maps::PoiText>& texts,
                                    const std::string& styleID, const std::string& poiID,
                                    const std::string& layerID, std::int64_t layerType,
                                    bool transition, const std::string& viewName) {
    // The texts need nothing from the engine and are converted once, at the call. Only the style's
    // id travels on and is resolved in the command.
    _post<Labels>(viewName, [=, lines = ToTexts(texts)](Labels& labels) {
        if (const auto poi = PoiOf(labels, layerID, layerType, poiID)) {
            // Text and style are handed over in one call, so the POI is not asked to pair the new
            // lines with the old style in between.
            poi->changeTextAndStyle(lines, labels.getStyle(styleID), transition);
            poi->showAllStyleBadge();
        }
    });
}

// POIs.

void MapLabelManager::createPoi(const std::string& poiID, const maps::PoiOptions& options,
                                const maps::MapPoint& position, const std::string& layerID,
                                std::int64_t layerType, const std::string& viewName,
                                Built completion) {
    // Made before both closures, since they share it: the command puts the new item in, and the
    // completion reads it when the build has ended.
    auto made = std::make_shared<MadeItem>();
    auto ended = _whileHosted(viewName, WhenBuilt(made, std::move(completion)));
    checkInitialized();
    // The host's point is converted to EPSG:3857 (Web Mercator) here, at the call.
    // `getPoiPosition` makes the reverse conversion.
    auto data = createLabelData(options, poiID, OXCoordConverter::to3857(position));
    _post<Labels>(viewName, [data = std::move(data), styleID = options.styleID, layerID, layerType,
                             made, ended = std::move(ended)](Labels& labels) {
        WithLayer(labels, layerID, layerType, OtherTypes::AreNothing, [&](const auto& group) {
            MakeTelling(*made, ended, [&] {
                // The lambda is not mutable, so the captured record is const. The copy is what can
                // take the style, which exists only in the engine and is looked up at this point.
                auto record = data;
                record.style = labels.getStyle(styleID);
                // The same `ended` goes to the engine and to `MakeTelling`. The engine calls it
                // when the build ends, and `MakeTelling` calls it if the making itself runs out of
                // memory.
                return group->addLabel(record, ended);
            });
        });
    });
}

void MapLabelManager::createPois(const std::vector<std::string>& poiIDs,
                                 const maps::PoiOptions& options,
                                 const std::vector<maps::MapPoint>& positions,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName, BatchBuilt completion) {
    checkInitialized();
    // There may be more ids than positions but not fewer. With 5 ids and 3 positions, the first 3
    // ids are used; with 2 ids and 3 positions, nothing is posted. The test is what makes
    // `poiIDs[i]` valid in the loop below.
    if (poiIDs.size() < positions.size()) {
        return;
    }
    // Has to have its full size before `WhenBatchBuilt` is called, which allocates one answer for
    // each slot.
    auto made = std::make_shared<MadeBatch>(positions.size());
    auto ended = _whileHosted(viewName, WhenBatchBuilt(made, std::move(completion)));
    std::vector<label::PointLabelData> datas;
    datas.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        datas.push_back(
            createLabelData(options, poiIDs[i], OXCoordConverter::to3857(positions[i])));
    }
    // Held so that the command, which runs once, can hand the records on without copying them.
    auto batch = std::make_shared<std::vector<label::PointLabelData>>(std::move(datas));
    _post<Labels>(viewName, [batch, ids = poiIDs, styleID = options.styleID, layerID, layerType,
                             made, ended = std::move(ended)](Labels& labels) {
        WithLayer(labels, layerID, layerType, OtherTypes::AreNothing, [&](const auto& group) {
            // One set of options serves the whole batch, so its style is looked up once and shared
            // by the records.
            const auto style = labels.getStyle(styleID);
            for (auto& data : *batch) {
                data.style = style;
            }
            // The lambda is const, but that does not extend to what the shared pointer points at,
            // so the records can be moved out. The vector must not be used again after this.
            AddBatchTelling(*group, std::move(*batch), ids, *made, ended);
        });
    });
}

void MapLabelManager::createPois(const std::vector<std::string>& poiIDs,
                                 const std::vector<maps::PoiOptions>& options,
                                 const std::vector<maps::MapPoint>& positions,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName, BatchBuilt completion) {
    checkInitialized();
    // Each position needs an id and options of its own. Both lists may be longer, and what goes
    // beyond the number of positions is ignored.
    if (poiIDs.size() < positions.size() || options.size() < positions.size()) {
        return;
    }
    auto made = std::make_shared<MadeBatch>(positions.size());
    auto ended = _whileHosted(viewName, WhenBatchBuilt(made, std::move(completion)));
    std::vector<label::PointLabelData> datas;
    std::vector<std::string> styleIDs;
    datas.reserve(positions.size());
    styleIDs.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        datas.push_back(
            createLabelData(options[i], poiIDs[i], OXCoordConverter::to3857(positions[i])));
        // The options themselves do not travel with the command, so the style ids are kept aside
        // in the same order as the records.
        styleIDs.push_back(options[i].styleID);
    }
    auto batch = std::make_shared<std::vector<label::PointLabelData>>(std::move(datas));
    _post<Labels>(viewName, [batch, ids = poiIDs, styleIDs = std::move(styleIDs), layerID,
                             layerType, made, ended = std::move(ended)](Labels& labels) {
        WithLayer(labels, layerID, layerType, OtherTypes::AreNothing, [&](const auto& group) {
            // One loop filled the records and the style ids together, so the index is valid for
            // both. Each POI may name a different style, hence a lookup for each.
            for (std::size_t i = 0; i < batch->size(); ++i) {
                (*batch)[i].style = labels.getStyle(styleIDs[i]);
            }
            AddBatchTelling(*group, std::move(*batch), ids, *made, ended);
        });
    });
}

void MapLabelManager::showPois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                               std::int64_t layerType, bool autoMove, bool callback,
                               const std::string& viewName, CameraUntaken untaken) {
    // The host's callback is kept only if both flags are set; otherwise an empty one takes its
    // place. It is wrapped here, before posting, so the command holds only the wrapped form.
    untaken = autoMove && callback ? _whileHosted(viewName, std::move(untaken)) : CameraUntaken();
    _post<Labels>(viewName, [=](Labels& labels, const HostedView& view) {
        // Looked up once for the whole list. It is null if no move is wanted or if the view has no
        // such manager, and the POIs are shown in either case.
        const auto camera = autoMove ? view.find<app::api::MapCameraManager>() : nullptr;
        for (const std::string& poiID : poiIDs) {
            // Declared outside the lambda that sets it, because it is needed again after the
            // camera's part, where the POI is shown.
            std::shared_ptr<app::api::label::ILodPointLabel> poi;
            // For a POI that the layer lacks, the camera stays and only the callback comes.
            CallingBackOnce(camera.get(), untaken, [&] {
                poi = PoiOf(labels, layerID, layerType, poiID);
                // The move is asked for before the POI is shown. With several ids it is asked for
                // once for each of them, in the order of the list.
                if (camera) {
                    camera->moveToEnteringViewport(poi, kAutoMoveMilliseconds, callback);
                }
            });
            if (poi) {
                // The badges of the POI's style are shown along with it, as they are after a
                // change of style.
                poi->show();
                poi->showAllStyleBadge();
            }
        }
    });
}

void MapLabelManager::hidePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                               std::int64_t layerType, const std::string& viewName) {
    _post<Labels>(viewName, [=](Labels& labels) {
        // An unknown layer type is taken for a label layer here, though not in `showPois`. With
        // such a type, hiding reaches the label layer of that id while showing has no effect.
        for (const std::string& poiID : poiIDs) {
            if (const auto poi =
                    PoiOf(labels, layerID, layerType, poiID, OtherTypes::AreLabelLayers)) {
                poi->hide();
            }
        }
    });
}

void MapLabelManager::removePoi(const std::string& poiID, const std::string& layerID,
                                std::int64_t layerType, const std::string& viewName,
                                Completion completion) {
    completion = _whileHosted(viewName, std::move(completion));
    _post<Labels>(viewName, [=, completion = std::move(completion)](Labels& labels) {
        // The completion goes to the layer together with the id. This code does not call it
        // itself, so it is the layer that says when the removal is done.
        WithLayer(labels, layerID, layerType, OtherTypes::AreNothing,
                  [&](const auto& group) { group->removeLabel(poiID, completion); });
    });
}

void MapLabelManager::removePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                                 std::int64_t layerType, const std::string& viewName,
                                 Completion completion) {
    // One completion stands for the whole list, not one for each POI. It replaces the parameter,
    // so the unwrapped function cannot slip into the command.
    completion = _whileHosted(viewName, std::move(completion));
    _post<Labels>(viewName, [=, completion = std::move(completion)](Labels& labels) {
        WithLayer(labels, layerID, layerType, OtherTypes::AreNothing,
                  [&](const auto& group) { group->removeLabels(poiIDs, completion); });
    });
}

// A POI's properties.

void MapLabelManager::setPoiPixelOffset(const maps::Point& offset, const std::string& poiID,
                                        const std::string& layerID, const std::string& viewName) {
    // Narrowed to float and not scaled, and `getPoiPixelOffset` does not scale either, so the host
    // works in the engine's numbers in both directions.
    const math::Vector2f pixels(static_cast<float>(offset.x), static_cast<float>(offset.y));
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovablePoi(labels, layerID, poiID)) {
            poi->setPixelOffset(pixels);
        }
    });
}

maps::Point MapLabelManager::getPoiPixelOffset(const std::string& poiID, const std::string& layerID,
                                               const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto poi = MovablePoi(labels, layerID, poiID);
        const math::Vector2f offset = poi ? poi->getPixelOffset() : math::Vector2f();
        return maps::Point{offset.x, offset.y};
    });
}

void MapLabelManager::setPoiRank(std::int64_t rank, const std::string& poiID,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) {
    // The host's rank is the engine's score, and `getPoiRank` reads the same value back. An
    // unknown layer type counts as a label layer for this setter.
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreLabelLayers,
                                  [rank](auto& poi) { poi.setScore(rank); }));
}

std::int64_t MapLabelManager::getPoiRank(const std::string& poiID, const std::string& layerID,
                                         std::int64_t layerType, const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto poi = HeldPoi(labels, layerID, layerType, poiID);
        return poi ? poi->getScore() : 0;
    });
}

void MapLabelManager::setPoiClickable(bool clickable, const std::string& poiID,
                                      const std::string& layerID, std::int64_t layerType,
                                      const std::string& viewName) {
    // Follows `setPoiRank` in how it treats an unknown layer type.
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreLabelLayers,
                                  [clickable](auto& poi) { poi.setClickable(clickable); }));
}

bool MapLabelManager::getPoiClickable(const std::string& poiID, const std::string& layerID,
                                      std::int64_t layerType, const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        // False for a POI that the layer lacks, as well as for one that cannot be clicked.
        const auto poi = HeldPoi(labels, layerID, layerType, poiID);
        return poi && poi->getClickable();
    });
}

std::optional<maps::MapPoint> MapLabelManager::getPoiPosition(const std::string& poiID,
                                                              const std::string& layerID,
                                                              const std::string& viewName) {
    // There are two ways to have no answer: the query itself gives none, or it runs and finds no
    // POI. That makes an optional inside an optional, which `value_or(std::nullopt)` at the end
    // flattens into a single empty one.
    return _tryQuery<Labels>(viewName,
                             [&](Labels& labels) -> std::optional<maps::MapPoint> {
                                 const auto poi = MovablePoi(labels, layerID, poiID);
                                 if (!poi) {
                                     return std::nullopt;
                                 }
                                 const math::Vector3d& at = poi->getPosition();
                                 // Converts from EPSG:3857 back to EPSG:4326 and drops the third
                                 // coordinate, which creation sets to 0. `at` is a reference into
                                 // the POI, which `poi` keeps alive meanwhile.
                                 const math::Vector2d wgs = OXCoordConverter::to4326(at.x, at.y);
                                 return maps::MapPoint(wgs.x, wgs.y);
                             })
        .value_or(std::nullopt);
}

double MapLabelManager::getPoiOrientation(const std::string& poiID, const std::string& layerID,
                                          const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto poi = MovablePoi(labels, layerID, poiID);
        // 0 is also the answer for a POI that is not there.
        return poi ? static_cast<double>(poi->getOrientation()) : 0.0;
    });
}

bool MapLabelManager::getPoiIsShow(const std::string& poiID, const std::string& layerID,
                                   std::int64_t layerType, const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto poi = HeldPoi(labels, layerID, layerType, poiID);
        return poi && poi->isShow();
    });
}

// Texts along lines.

void MapLabelManager::createWaveTextStyle(const std::vector<maps::PerLevelWaveTextStyle>& styles,
                                          const std::string& styleID, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [styles, styleID](Labels& labels) {
        // There are no pictures to convert, so unlike `createPoiStyle` this command needs nothing
        // from the view but its label manager.
        style::PolylineLabelStyleDatas datas{.id = styleID, .styles = {}};
        datas.styles.reserve(styles.size());
        for (const maps::PerLevelWaveTextStyle& level : styles) {
            style::PolylineLabelStyleData entry;
            entry.level = static_cast<std::int32_t>(level.level);
            // Of the text style, a text along a line takes only the size and the colours.
            const maps::TextStyle& text = level.textStyle;
            entry.unit.text.fontSize = static_cast<std::uint32_t>(text.fontSize);
            entry.unit.text.fontColor = EngineInterface::uiColorToNative(text.fontColor);
            // Goes through an unsigned integer as in `ToLineStyle`, so a fraction is dropped in
            // the same way for POIs and for texts along lines.
            entry.unit.text.strokeThickness =
                static_cast<float>(static_cast<std::uint32_t>(text.strokeThickness));
            entry.unit.text.strokeColor = EngineInterface::uiColorToNative(text.strokeColor);
            datas.styles.push_back(std::move(entry));
        }
        // These styles are added and looked up apart from those of POIs: `getPolylineStyle` finds
        // them, and `getStyle` serves the POIs.
        labels.addPolylineStyle(datas);
    });
}

std::shared_ptr<label::IPolylineLabel> MapLabelManager::getPolylineLabel(
    const std::string& waveTextID, const std::string& layerID, const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) -> std::shared_ptr<label::IPolylineLabel> {
        const auto group = labels.getGroup(layerID);
        return group ? group->getPolylineLabel(waveTextID) : nullptr;
    });
}

void MapLabelManager::changeWaveTextStyle(const std::string& waveTextID, const std::string& layerID,
                                          const std::string& styleID, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        const auto group = labels.getGroup(layerID);
        // One condition covers both lookups: without a layer the label is null as well, and the
        // command ends.
        if (const auto text = group ? group->getPolylineLabel(waveTextID) : nullptr) {
            text->changeStyle(labels.getPolylineStyle(styleID));
        }
    });
}

void MapLabelManager::changeWaveTextData(const std::string& text, const std::string& styleID,
                                         const std::string& layerID, const std::string& waveTextID,
                                         const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        const auto group = labels.getGroup(layerID);
        if (const auto label = group ? group->getPolylineLabel(waveTextID) : nullptr) {
            // A text along a line is a single line here, with the style index 0, just as
            // `createWaveText` makes it.
            label->changeTextAndStyle({text, 0}, labels.getPolylineStyle(styleID));
        }
    });
}

void MapLabelManager::createWaveText(const maps::WaveTextOptions& options,
                                     const std::string& waveTextID, const std::string& layerID,
                                     const std::string& viewName, Built completion) {
    // The same arrangement as in `createPoi`: this holder links the command, which makes the item,
    // with the completion, which reports on it.
    auto made = std::make_shared<MadeItem>();
    auto ended = _whileHosted(viewName, WhenBuilt(made, std::move(completion)));
    checkInitialized();
    label::PolylineLabelData data;
    data.id = waveTextID;
    data.text = {options.text, 0};
    data.rank = static_cast<std::int64_t>(options.rank);
    // The points are optional. Without them the record is posted with an empty list, and it is
    // left to the engine what comes of it.
    if (options.points) {
        data.points.reserve(options.points->size());
        for (const maps::MapPoint& point : *options.points) {
            // Each point is converted at the call and keeps its place in the line. The third
            // coordinate is 0 throughout.
            const math::Vector2d at = OXCoordConverter::to3857(point);
            data.points.emplace_back(at.x, at.y, 0.0);
        }
    }
    _post<Labels>(viewName, [data = std::move(data), styleID = options.styleID, layerID, made,
                             ended = std::move(ended)](Labels& labels) {
        if (const auto group = labels.getGroup(layerID)) {
            MakeTelling(*made, ended, [&] {
                // Copied because the captured record is const, and the style can be set only now
                // that the engine is at hand.
                auto record = data;
                record.style = labels.getPolylineStyle(styleID);
                return group->addPolylineLabel(record, ended);
            });
        }
    });
}

void MapLabelManager::showWaveTexts(const std::vector<std::string>& waveTextIDs,
                                    const std::string& layerID, const std::string& viewName) {
    checkInitialized();
    // The ids are copied into the operation, and the layer is looked up once for the whole list.
    _post<Labels>(viewName, OnGroup(layerID, [waveTextIDs](auto& group) {
                      for (const std::string& id : waveTextIDs) {
                          group.getPolylineLabel(id)->show();
                      }
                  }));
}

void MapLabelManager::hideWaveTexts(const std::vector<std::string>& waveTextIDs,
                                    const std::string& layerID, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, OnGroup(layerID, [waveTextIDs](auto& group) {
                      for (const std::string& id : waveTextIDs) {
                          group.getPolylineLabel(id)->hide();
                      }
                  }));
}

void MapLabelManager::showAllWaveTexts(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnGroup(layerID, [](auto& group) { group.showAllPolylineLabels(); }));
}

void MapLabelManager::hideAllWaveTexts(const std::string& layerID, const std::string& viewName) {
    _post<Labels>(viewName, OnGroup(layerID, [](auto& group) { group.hideAllPolylineLabels(); }));
}

void MapLabelManager::removeWaveText(const std::string& waveTextID, const std::string& layerID,
                                     const std::string& viewName, Completion completion) {
    // The wrapped completion takes the place of the parameter before it is moved into the command.
    completion = _whileHosted(viewName, std::move(completion));
    checkInitialized();
    _post<Labels>(viewName,
                  OnGroup(layerID, [waveTextID, completion = std::move(completion)](auto& group) {
                      group.removePolylineLabel(waveTextID, completion);
                  }));
}

void MapLabelManager::removeWaveTexts(const std::vector<std::string>& waveTextIDs,
                                      const std::string& layerID, const std::string& viewName,
                                      Completion completion) {
    completion = _whileHosted(viewName, std::move(completion));
    checkInitialized();
    // The list goes to the layer in one call with one completion, so the host is told once for the
    // batch and not for each text.
    _post<Labels>(viewName,
                  OnGroup(layerID, [waveTextIDs, completion = std::move(completion)](auto& group) {
                      group.removePolylineLabels(waveTextIDs, completion);
                  }));
}

bool MapLabelManager::getWaveTextIsShow(const std::string& waveTextID, const std::string& layerID,
                                        const std::string& viewName) {
    checkInitialized();
    const auto label = getPolylineLabel(waveTextID, layerID, viewName);
    return label && !label->isPlaceholder() && label->isShow();
}

// Moves.

namespace {

math::Vector3d ToMercator(const maps::MapPoint& point) {
    // Gives the same coordinates as in `createPoi`, so a POI that is moved to the point where it
    // was created gets the same numbers again.
    const math::Vector2d at = OXCoordConverter::to3857(point);
    return {at.x, at.y, 0.0};
}

label::animation::PathData ToPath(const std::vector<maps::MapPoint>& path, std::uint64_t duration,
                                  float cornerRadius, float jumpThreshold) {
    // Keeps the order of the points, which is the order of travel. `baseRadian` is not set here,
    // since only `moveAndRotatePoi` has a value for it.
    label::animation::PathData data;
    data.points.reserve(path.size());
    std::ranges::transform(path, std::back_inserter(data.points), ToMercator);
    // Cut to 32 bits, as the engine's duration is: 4294967296 would become 0.
    data.duration = static_cast<std::uint32_t>(duration);
    data.cornerRadius = cornerRadius;
    data.jumpThreshold = jumpThreshold;
    return data;
}

/// The POI of a label layer that a leader or follower names, or a stand-in.
std::shared_ptr<IPointLabel> LabelOf(const Labels& labels, const maps::Label& poi) {
    const auto group = labels.getGroup(poi.layerID());
    return group ? group->getLabel(poi.itemID()) : nullptr;
}

/// Makes `follower` follow `leader` by `join` when the command runs, if the view has both.
auto JoinFollower(std::shared_ptr<maps::Label> leader, std::shared_ptr<maps::Label> follower,
                  void (IPointLabel::*join)(std::shared_ptr<IPointLabel>)) {
    // The shared pointers keep the host's labels alive until the command has run, even if the host
    // lets them go at once. Either may be null, and then nothing is joined.
    return [leader = std::move(leader), follower = std::move(follower), join](Labels& labels) {
        const auto lead = leader ? LabelOf(labels, *leader) : nullptr;
        const auto follow = follower ? LabelOf(labels, *follower) : nullptr;
        if (lead && follow) {
            // The call is made on the leader, with the follower as its argument. `join` decides
            // what they share, the position or the transform.
            std::invoke(join, *lead, follow);
        }
    };
}

/// Lets the follower of an id go by `part` when the command runs, if the view has the leader.
auto PartFollower(std::shared_ptr<maps::Label> leader, std::string followerID,
                  void (IPointLabel::*part)(const std::string&)) {
    // The follower is given by id alone and is not looked up. It can therefore be let go even if
    // its own layer no longer has it, and the same helper works for shapes.
    return [leader = std::move(leader), followerID = std::move(followerID), part](Labels& labels) {
        if (const auto lead = leader ? LabelOf(labels, *leader) : nullptr) {
            std::invoke(part, *lead, followerID);
        }
    };
}

}  // namespace

void MapLabelManager::movePoi(const std::string& poiID, const std::string& layerID,
                              const maps::MapPoint& at, std::uint64_t duration,
                              const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            // Conversion and narrowing happen in the command, on copies of the host's values. The
            // duration keeps its low 32 bits.
            poi->moveTo(ToMercator(at), static_cast<std::uint32_t>(duration));
        }
    });
}

void MapLabelManager::rotatePoi(const std::string& poiID, const std::string& layerID, double angle,
                                std::uint64_t duration, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            // The angle goes on as a float without a change of unit, and the duration is cut as in
            // `movePoi`.
            poi->rotateTo(static_cast<float>(angle), static_cast<std::uint32_t>(duration));
        }
    });
}

void MapLabelManager::movePoi(const std::string& poiID, const std::string& layerID,
                              const std::vector<maps::MapPoint>& path, std::uint64_t duration,
                              float cornerRadius, float jumpThreshold,
                              const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            // The corner radius and the jump threshold pass through unchanged. The whole path was
            // copied into the command, so the host may change its own list after the call.
            poi->moveOnPath(ToPath(path, duration, cornerRadius, jumpThreshold));
        }
    });
}

void MapLabelManager::moveAndRotatePoi(const std::string& poiID, const std::string& layerID,
                                       const std::vector<maps::MapPoint>& path, float baseRadian,
                                       std::uint64_t duration, float cornerRadius,
                                       float jumpThreshold, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            auto data = ToPath(path, duration, cornerRadius, jumpThreshold);
            // The one value that sets this apart from the plain move along a path. `ToPath` does
            // not know it, so it has to be set before the data is handed on.
            data.baseRadian = baseRadian;
            poi->moveAndRotateOnPath(data);
        }
    });
}

void MapLabelManager::setPoiPosition(const maps::MapPoint& position, const std::string& poiID,
                                     const std::string& layerID, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            // Takes no duration, unlike `movePoi`, which is the call for a move that takes time.
            poi->setPosition(ToMercator(position));
        }
    });
}

void MapLabelManager::setPoiOrientation(double orientation, const std::string& poiID,
                                        const std::string& layerID, const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName, [=](Labels& labels) {
        if (const auto poi = MovableOrStandIn(labels, layerID, poiID)) {
            // The counterpart of `rotatePoi` without a duration, and likewise in the host's unit.
            poi->setOrientation(static_cast<float>(orientation));
        }
    });
}

// Followers.

void MapLabelManager::addPoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                                          const std::shared_ptr<maps::Label>& follower,
                                          const std::string& viewName) {
    checkInitialized();
    // The member pointer fixes the kind of share. It has its own partner for undoing it,
    // `removePositionShareLabel`, so a share must be undone by the method of its own kind.
    _post<Labels>(viewName, JoinFollower(leader, follower, &IPointLabel::addPositionShareLabel));
}

void MapLabelManager::removePoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                                             const std::string& followerID,
                                             const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName,
                  PartFollower(leader, followerID, &IPointLabel::removePositionShareLabel));
}

void MapLabelManager::addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                           const std::shared_ptr<maps::Label>& follower,
                                           const std::string& viewName) {
    checkInitialized();
    // The overload for a POI as the follower. It differs from the position share only in the
    // method that is called on the leader.
    _post<Labels>(viewName, JoinFollower(leader, follower, &IPointLabel::addTransformShareLabel));
}

void MapLabelManager::removePoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                              const std::string& followerID,
                                              const std::string& viewName) {
    checkInitialized();
    _post<Labels>(viewName,
                  PartFollower(leader, followerID, &IPointLabel::removeTransformShareLabel));
}

void MapLabelManager::addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                           const std::string& shapeID, std::int64_t shapeType,
                                           const std::string& shapeLayerID,
                                           const std::string& viewName) {
    checkInitialized();
    // `JoinFollower` cannot serve here, because the follower is a shape, which belongs to another
    // manager. The command therefore takes the view as well, to find that manager.
    _post<Labels>(viewName, [=](Labels& labels, const HostedView& view) {
        const auto lead = leader ? LabelOf(labels, *leader) : nullptr;
        const auto shapes = view.find<app::api::MapVectorManager>();
        const auto layer = shapes ? shapes->getLayer(shapeLayerID) : nullptr;
        // `layer` is null both without a vector manager and without the layer, so these two tests
        // cover the three lookups.
        if (!lead || !layer) {
            return;
        }
        std::shared_ptr<app::api::shape::IShape> shape;
        // Type 0 is a polygon, and any other value is looked up as a polyline.
        if (shapeType == 0) {
            shape = layer->getPolygon(shapeID);
        } else {
            shape = layer->getPolyline(shapeID);
        }
        // The shape may be null, and then the leader is left as it was.
        if (shape) {
            lead->addTransformShareShape(std::move(shape));
        }
    });
}

void MapLabelManager::removePoiTransformShareWithShape(const std::shared_ptr<maps::Label>& leader,
                                                       const std::string& shapeID,
                                                       const std::string& viewName) {
    checkInitialized();
    // Shapes are let go by id, without their type or layer. It is the leader that is asked, and it
    // must be a POI of a label layer.
    _post<Labels>(viewName, PartFollower(leader, shapeID, &IPointLabel::removeTransformShareShape));
}

// Badges.

void MapLabelManager::addBadges(const std::vector<maps::PoiBadge>& badges, const std::string& poiID,
                                const std::string& layerID, std::int64_t layerType,
                                const std::string& viewName, Made added) {
    // The POI takes them all or none of them, so that the host's side, told, forgets them all.
    auto whole = std::make_shared<bool>(false);
    // The two lambdas share `whole`: the first sets it, and the second passes it to `added`. It
    // starts as false, so leaving the first lambda early or by an exception counts as failure
    // unless it was set.
    _postMaking<Labels>(
        viewName, std::move(added),
        [=](Labels& labels, const HostedView& view) {
            const auto poi = PoiOf(labels, layerID, layerType, poiID);
            if (!poi || poi->isPlaceholder()) {
                *whole = true;
                return;
            }
            // Every picture first: where memory is too short for one, nothing is added.
            std::vector<label::BadgeData> records;
            // The records are complete before the first `addBadge`, so a throw in this part leaves
            // the POI untouched.
            records.reserve(badges.size());
            for (const maps::PoiBadge& badge : badges) {
                records.push_back(
                    ToBadge(&view.appModule, badge, viewName, &MapAppModule::convertImage));
            }
            // Counts the badges that were both added and shown. It lives outside the `try` so that
            // its value is still known after an exception, when it is the index of the badge that
            // failed.
            std::size_t taken = 0;
            try {
                for (; taken < records.size(); ++taken) {
                    const auto badge = poi->addBadge(records[taken]);
                    // A failure is answered with the shared null badge and not with a null
                    // pointer, hence this comparison.
                    if (badge == label::Badge::GetNullBadge()) {
                        break;  // It could not be made.
                    }
                    // Comes before the count goes up, so a badge whose showing throws is not
                    // counted as taken.
                    badge->show();
                }
            } catch (const std::bad_alloc&) {
                // Counted as not taken below.
            }
            // Say the second of three badges fails: `taken` is 1, the badges 0 and 1 are removed,
            // and badge 2 was never tried. An empty list gives 0 of 0, skips this block and counts
            // as whole.
            if (taken < records.size()) {
                // The one that failed too, which may have been added before its showing failed.
                for (std::size_t i = 0; i <= taken; ++i) {
                    // `i` can reach `taken` without leaving the list, because `taken` is less than
                    // its size in this block.
                    poi->removeBadge(records[i].id);
                }
                common::log2Error(common::kApiTag,
                                  "the badges of %s could not be added: memory is too short",
                                  poiID.c_str());
                // Returns with `whole` still false, so the host's side is told that none was
                // added.
                return;
            }
            *whole = true;
        },
        [whole](const Labels&) { return *whole; });
}

void MapLabelManager::showBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) {
    // An unknown layer type does nothing here, in contrast to `clearBadges`.
    _post<Labels>(viewName,
                  OnPoi(layerID, layerType, poiID, OtherTypes::AreNothing, [badgeIDs](auto& poi) {
                      for (const std::string& id : badgeIDs) {
                          poi.getBadge(id)->show();
                      }
                  }));
}

void MapLabelManager::hideBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) {
    _post<Labels>(viewName,
                  OnPoi(layerID, layerType, poiID, OtherTypes::AreNothing, [badgeIDs](auto& poi) {
                      for (const std::string& id : badgeIDs) {
                          poi.getBadge(id)->hide();
                      }
                  }));
}

void MapLabelManager::removeBadges(const std::vector<std::string>& badgeIDs,
                                   const std::string& poiID, const std::string& layerID,
                                   std::int64_t layerType, const std::string& viewName) {
    // Removes by id on the POI itself, so the badges need not be looked up first.
    _post<Labels>(viewName,
                  OnPoi(layerID, layerType, poiID, OtherTypes::AreNothing, [badgeIDs](auto& poi) {
                      for (const std::string& id : badgeIDs) {
                          poi.removeBadge(id);
                      }
                  }));
}

void MapLabelManager::clearBadges(const std::string& poiID, const std::string& layerID,
                                  std::int64_t layerType, const std::string& viewName) {
    // The whole set is cleared, and an unknown layer type counts as a label layer, unlike in the
    // commands that name single badges.
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreLabelLayers,
                                  [](auto& poi) { poi.clearAllBadges(); }));
}

void MapLabelManager::showStyleBadges(const std::string& poiID, const std::string& layerID,
                                      std::int64_t layerType, const std::string& badgeID,
                                      const std::string& viewName) {
    // Style badges came with the POI's style, through `createPoiStyle`, and have calls of their
    // own. Those given to `addBadges` are shown with `showBadges`.
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreNothing,
                                  [badgeID](auto& poi) { poi.showStyleBadge(badgeID); }));
}

void MapLabelManager::hideStyleBadges(const std::string& poiID, const std::string& layerID,
                                      std::int64_t layerType, const std::string& badgeID,
                                      const std::string& viewName) {
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreNothing,
                                  [badgeID](auto& poi) { poi.hideStyleBadge(badgeID); }));
}

void MapLabelManager::showAllStyleBadges(const std::string& poiID, const std::string& layerID,
                                         std::int64_t layerType, const std::string& viewName) {
    // Takes an unknown type for a label layer, whereas `showStyleBadges`, which names one badge,
    // ignores it. `hideAllStyleBadges` keeps to the same rule as this command.
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreLabelLayers,
                                  [](auto& poi) { poi.showAllStyleBadge(); }));
}

void MapLabelManager::hideAllStyleBadges(const std::string& poiID, const std::string& layerID,
                                         std::int64_t layerType, const std::string& viewName) {
    _post<Labels>(viewName, OnPoi(layerID, layerType, poiID, OtherTypes::AreLabelLayers,
                                  [](auto& poi) { poi.hideAllStyleBadge(); }));
}

// Animators.

void MapLabelManager::createDropPoiAnimator(const std::string& animatorID,
                                            const maps::AnimationInterpolation& interpolation,
                                            std::uint64_t playCount, float pixelHeight,
                                            bool hideAtStop, bool removeAtStop,
                                            const std::string& viewName, Made made) {
    _postMaking<Labels>(
        viewName, std::move(made),
        [=](Labels& labels, const HostedView& view) {
            motion::DropAnimationData data;
            data.id = animatorID;
            // Scaled in the command, where the view is known: 30 points at a reference scale of 2
            // become 60.
            data.pixelHeight = pixelHeight * view.referenceScale();
            // The count is cut to 32 bits and then read as signed: 3 stays 3, and 4294967295
            // becomes -1.
            data.interpolation = {
                .duration = interpolation.duration,
                .repeatCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(playCount)),
                .method = MethodOf(interpolation),
            };
            data.hideAtStop = hideAtStop;
            data.removeAtStop = removeAtStop;
            labels.addDropAnimator(data);
        },
        HoldsAnimator(animatorID));
}

void MapLabelManager::createKeyFramePoiAnimator(const std::string& animatorID,
                                                const PoiKeyFrames& keyFrames,
                                                std::uint64_t /*playCount*/, bool hideAtStop,
                                                bool removeAtStop, bool resetAtStop,
                                                const std::string& viewName, Made made) {
    // Key-frame animators always play their list once.
    if (std::holds_alternative<std::monostate>(keyFrames)) {
        // `monostate` means that the host gave no key frames of any type. The check is still made,
        // but nothing is posted and `made` is not told.
        checkInitialized();
        return;
    }
    _postMaking<Labels>(
        viewName, std::move(made),
        [=](Labels& labels, const HostedView& view) {
            // The variant holds a list of one type of frame, and the generic lambda is compiled
            // for each type that it can hold. The body can thus be written once, with overloads
            // doing the part that differs.
            std::visit(
                [&](const auto& frames) {
                    using Frames = std::decay_t<decltype(frames)>;
                    // Needed for compiling, since `monostate` has no `front()`. When the command
                    // runs this case does not occur, as the method has already returned for it.
                    if constexpr (!std::is_same_v<Frames, std::monostate>) {
                        using Frame = decltype(ToEngine(frames.front(), 0.0f));
                        // `front()` stands inside `decltype` above, so it is never executed. An
                        // empty list is therefore no problem and gives an animator record without
                        // key frames.
                        motion::KeyFrameAnimationDatas<Frame> data;
                        data.id = animatorID;
                        data.hideAtStop = hideAtStop;
                        data.resetToInitialState = resetAtStop;
                        data.removeAtStop = removeAtStop;
                        data.keyFrames.reserve(frames.size());
                        for (const auto& frame : frames) {
                            // The scale comes from the view that the command finds. Only transform
                            // frames make use of it, for their translation.
                            data.keyFrames.push_back(ToEngine(frame, view.referenceScale()));
                        }
                        // The type of `data` chooses among the four overloads, and so the kind of
                        // animator that the engine makes.
                        AddAnimator(labels, data);
                    }
                },
                keyFrames);
        },
        HoldsAnimator(animatorID));
}

void MapLabelManager::removePoiAnimator(const std::string& animatorID,
                                        const std::string& viewName) {
    _post<Labels>(viewName, [animatorID](Labels& labels) { labels.removeAnimator(animatorID); });
}

void MapLabelManager::clearAllPoiAnimators(const std::string& viewName) {
    _post<Labels>(viewName, &Labels::clearAllAnimators);
}

void MapLabelManager::addPois(const std::vector<PoiKey>& pois, const std::string& animatorID,
                              const std::string& viewName) {
    _post<Labels>(viewName, [pois, animatorID](Labels& labels) {
        const auto animator = labels.getAnimator(animatorID);
        // Stops before the loop, as there is nothing to add the POIs to.
        if (!animator) {
            return;
        }
        for (const auto& [layerID, itemID] : pois) {
            // The layer is looked up for each key, since the POIs may come from different layers.
            // A key whose layer gives null is passed over, and the loop goes on with the rest.
            if (const auto group = labels.getGroup(layerID)) {
                animator->addPointLabel(group->getLabel(itemID));
            }
        }
    });
}

void MapLabelManager::clearAllPoisInAnimator(const std::string& animatorID,
                                             const std::string& viewName) {
    _post<Labels>(viewName, OnAnimator(animatorID, [](motion::IPointLabelAnimator& animator) {
                      animator.clearPointLabels();
                  }));
}

void MapLabelManager::startAnimator(const std::string& animatorID, const std::string& viewName,
                                    Completion completion) {
    completion = _whileHosted(viewName, std::move(completion));
    motion::IPointLabelAnimator::Completion task;
    // Without a completion `task` stays null, and the animator is started with that.
    if (completion) {
        task = std::make_shared<base::command::Task>(std::move(completion));
    }
    // Captures the shared pointer, so copies of the command refer to the one task and do not copy
    // the host's function.
    _post<Labels>(viewName, OnAnimator(animatorID, [task](motion::IPointLabelAnimator& animator) {
                      animator.start(task);
                  }));
}

void MapLabelManager::stopAnimator(const std::string& animatorID, const std::string& viewName) {
    _post<Labels>(viewName, OnAnimator(animatorID, [](motion::IPointLabelAnimator& animator) {
                      animator.stop();
                  }));
}

bool MapLabelManager::getIsStartAnimator(const std::string& animatorID,
                                         const std::string& viewName) {
    return _query<Labels>(viewName, [&](Labels& labels) {
        const auto animator = labels.getAnimator(animatorID);
        // False for an animator that is not running and for a null one alike.
        return animator && animator->isStart();
    });
}

}  // namespace orvex::bridge
