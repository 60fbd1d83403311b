/*
 * Keeps the host's side of shape layers and their manager: tables of shapes, layers and animators
 * by ID, and the messages that make the engine follow them. A message goes out only while there is
 * a bridge manager and the map is still alive, which `_reach` checks before each send. Additions
 * enter the table first and are taken back if the call fails, while removals change the table only
 * after the sending step has passed. Completions that come later reach the tables through weak
 * references, so they may outlive a layer or the manager.
 */
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/ShapeLayer.h>

#include <utility>

#include "public_api/shapes/ShapeTable.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::maps {

namespace {

using detail::ShapeKind;
using Protocol = bridge::MapVectorShapeManagerProtocol;

constexpr std::string_view kAutoIDPrefix = "ags";

/// The creation message of each kind.
void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<MapPolygonShapeOptions>& options, const std::string& layerID,
            bridge::ShapesBuilt completion, const std::string& viewName) {
    bridge.createMapPolygonShapes(ids, options, layerID, std::move(completion), viewName);
}

// The element type of `options` picks the overload, so the templates below can call `Create` for
// any of the four kinds without a switch.
void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<PolygonShapeOptions>& options, const std::string& layerID,
            bridge::ShapesBuilt completion, const std::string& viewName) {
    bridge.createPolygonShapes(ids, options, layerID, std::move(completion), viewName);
}

void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<MapPolylineShapeOptions>& options, const std::string& layerID,
            bridge::ShapesBuilt completion, const std::string& viewName) {
    bridge.createMapPolylineShapes(ids, options, layerID, std::move(completion), viewName);
}

void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<PolylineShapeOptions>& options, const std::string& layerID,
            bridge::ShapesBuilt completion, const std::string& viewName) {
    bridge.createPolylineShapes(ids, options, layerID, std::move(completion), viewName);
}

}  // namespace

// Sends nothing: until `setManager` and `setMap` have been called, `_reach` fails and the layer
// works on its own table only.
ShapeLayer::ShapeLayer(std::string layerID, std::int64_t zOrder)
    : _layerID(std::move(layerID)), _zOrder(zOrder) {}

void ShapeLayer::setManager(std::shared_ptr<bridge::MapVectorShapeManagerProtocol> manager) {
    _manager = std::move(manager);
}

// The map is held weakly, so a layer does not keep it alive. Null detaches the layer, and its
// later calls send nothing; shapes already made keep the view that they were given.
void ShapeLayer::setMap(const std::shared_ptr<OrvexMap>& map) {
    _map = map;
}

// `viewName` is written only when the answer is true, so callers use it inside that branch alone.
bool ShapeLayer::_reach(std::string& viewName) const {
    return detail::Reach(_manager, _map, viewName);
}

// For a layer "roads" with the counter at 3 this gives "agsroads3", or "agsroads4" if the host has
// already used the first. The counter moves on with each try, so the ID of a removed shape is not
// handed out again by counting.
std::string ShapeLayer::_makeAutoID() {
    return detail::NextAutoID(std::string(kAutoIDPrefix) + _layerID, _idNum, _shapes);
}

// The engine is asked each time, as the layer keeps no copy of the state; without a reachable map
// the answer is false.
bool ShapeLayer::visible() const {
    return detail::AnswerOr(
        "ShapeLayer::visible",
        [&] {
            std::string viewName;
            return _reach(viewName) && _manager->getShapeLayerVisible(_layerID, viewName);
        },
        false);
}

// A value set while the map cannot be reached is dropped, not stored for later.
void ShapeLayer::setVisible(bool visible) {
    detail::DoOrDrop("ShapeLayer::setVisible", [&] {
        if (std::string viewName; _reach(viewName)) {
            _manager->setShapeLayerVisible(visible, _layerID, viewName);
        }
    });
}

// `member` names the layer's method, the bridge's method and the text for the log at once, so the
// two methods must share one name.
#define ORVEX_LAYER_WIDE(member)                          \
    void ShapeLayer::member() {                           \
        detail::DoOrDrop("ShapeLayer::" #member, [&] {    \
            if (std::string viewName; _reach(viewName)) { \
                _manager->member(_layerID, viewName);     \
            }                                             \
        });                                               \
    }

// These change what is drawn and leave `_shapes` as it is, so hidden shapes can still be found and
// shown again.
ORVEX_LAYER_WIDE(showAllPolygonShapes)
ORVEX_LAYER_WIDE(hideAllPolygonShapes)
ORVEX_LAYER_WIDE(showAllPolylineShapes)
ORVEX_LAYER_WIDE(hideAllPolylineShapes)
ORVEX_LAYER_WIDE(showAllShapes)
ORVEX_LAYER_WIDE(hideAllShapes)
#undef ORVEX_LAYER_WIDE

void ShapeLayer::clearAllShapes() {
    // An unreachable map is no failure here: the step ends without a message and the table is
    // emptied all the same.
    if (detail::Passed("clearAllShapes", [&] {
            if (std::string viewName; _reach(viewName)) {
                _manager->clearAllShapes(_layerID, viewName);
            }
        })) {
        _shapes.clear();
    }
}

// Completions hold this instead of a pointer to the layer. Once the layer is gone, `lock()` gives
// null and a late answer from the engine touches no freed table. It relies on the layer being
// owned by a `shared_ptr`.
std::weak_ptr<detail::ShapeMap> ShapeLayer::_ownTable() {
    // Shares the owner's count, so that it allocates nothing.
    return std::shared_ptr<detail::ShapeMap>(weak_from_this().lock(), &_shapes);
}

// Changes the host's side only. The manager calls it where the engine's layer is being removed or
// was never made, so no message is due.
void ShapeLayer::removeAllItems() {
    _shapes.clear();
}

namespace {

// An empty function stands for "nothing may be sent", and `AddOne` and `AddMany` test for that
// before they call it.
template <class Options>
using Send =
    std::function<void(std::vector<std::string>, std::vector<Options>, bridge::ShapesBuilt)>;

}  // namespace

// Sets up what one addition needs, the table and the sender, and hands both to `add`. The answer
// type is read off `add`, so the fallback is a null pointer for one shape and no list for many.
template <class Options, class Add>
auto ShapeLayer::_adding(const char* what, Add add) {
    using Answer =
        decltype(add(std::declval<detail::ShapeTable&>(), std::declval<const Send<Options>&>()));
    return detail::AnswerOr(
        what,
        [&]() -> Answer {
            std::string viewName;
            Send<Options> send;
            // Without a reachable map `send` stays empty: the shape is still made and entered in
            // the table, but the engine hears nothing and no completion will come.
            if (_reach(viewName)) {
                // Holds `this` and a reference to the local `viewName`, so it must be called
                // before `add` returns and must not be stored.
                send = [this, &viewName](std::vector<std::string> ids, std::vector<Options> list,
                                         bridge::ShapesBuilt completion) {
                    Create(*_manager, ids, list, _layerID, std::move(completion), viewName);
                };
            }
            // `ShapeTable` keeps a reference to this optional, so it has to be a local that lives
            // until `add` is done.
            const std::optional<std::string> layerID = _layerID;
            detail::ShapeTable table{_shapes, _ownTable(), layerID, _map.lock(),
                                     [this] { return _makeAutoID(); }};
            return add(table, send);
        },
        Answer());
}

template <class Kind, class Options, class Callback>
std::shared_ptr<Kind> ShapeLayer::_addOne(Options options, Callback callback) {
    // Must come before the addition: `AddOne` checks neither validity nor taken IDs, and
    // `MakeShape` would overwrite the shape held under the same ID.
    if (detail::Refused<Kind>(_shapes, options, callback)) {
        return nullptr;
    }
    return _adding<Options>(detail::ShapeKind<Kind>::kAddition, [&](detail::ShapeTable& table,
                                                                    const Send<Options>& send) {
        return detail::AddOne<Kind>(table, std::move(options), callback, send);
    });
}

// Unlike `_addOne`, this does not refuse the call for one bad entry. Given a held shape of this
// kind, a new one and an invalid one, the answer lists the first two and only the new one is sent.
template <class Kind, class Options, class Callback>
std::optional<std::vector<std::shared_ptr<Kind>>> ShapeLayer::_addMany(std::vector<Options> options,
                                                                       Callback callback) {
    return _adding<Options>(detail::ShapeKind<Kind>::kAddition,
                            [&](detail::ShapeTable& table, const Send<Options>& send) {
                                // With false, a call that makes no new shape answers no list, even
                                // if some of its IDs named shapes that could be reused.
                                return detail::AddMany<Kind>(table, std::move(options), callback,
                                                             send, /*emptyResultIsAList=*/false);
                            });
}

// Only IDs held as this kind are sent, each once: {"a", "a", "x"} with "x" unknown becomes {"a"}.
template <class Kind>
void ShapeLayer::_remove(const std::vector<std::string>& shapeIDs, RemoveCallback callback,
                         bool single) {
    std::vector<std::string> removed;
    // Where the removal could not be sent, the shapes are kept, to be removed again.
    if (detail::Passed("ShapeLayer::remove", [&] {
            removed = detail::Removable<Kind>(_shapes, shapeIDs);
            // A single unknown ID sends nothing, so its callback is not handed on. A list call
            // goes out even when no ID is left, and its callback goes with it.
            if (single && removed.empty()) {
                return;
            }
            if (std::string viewName; _reach(viewName)) {
                _manager->removeShapes(removed, ShapeKind<Kind>::kType, _layerID,
                                       std::move(callback), viewName);
            }
        })) {
        // Uses the list made before sending, so the table loses exactly the shapes named in the
        // message, and their handles lose their view.
        detail::Forget<Kind>(_shapes, removed);
    }
}

template <class Kind>
void ShapeLayer::_showOrHide(const std::vector<std::string>& shapeIDs, bool show) {
    detail::DoOrDrop(show ? "ShapeLayer::show" : "ShapeLayer::hide", [&] {
        // Unknown IDs are dropped, while the order and any repeats stay; the message goes out even
        // if the list ends up empty.
        const auto held = detail::Held(_shapes, shapeIDs);
        if (std::string viewName; _reach(viewName)) {
            if (show) {
                // `kType` tells polygons from polylines only: `MapPolygonShape` and `PolygonShape`
                // send the same value.
                _manager->showShapes(held, ShapeKind<Kind>::kType, _layerID, viewName);
            } else {
                _manager->hideShapes(held, ShapeKind<Kind>::kType, _layerID, viewName);
            }
        }
    });
}

// Null both for an unknown ID and for one that belongs to a shape of another kind.
template <class Kind>
std::shared_ptr<Kind> ShapeLayer::_get(const std::string& shapeID) const {
    return detail::Find<Kind>(_shapes, shapeID);
}

// IDs without a match are skipped, so places in the answer need not line up with `shapeIDs`; if
// nothing matches there is no list at all.
template <class Kind>
std::optional<std::vector<std::shared_ptr<Kind>>> ShapeLayer::_getMany(
    const std::vector<std::string>& shapeIDs) const {
    return detail::FindMany<Kind>("ShapeLayer::get...Shapes", _shapes, shapeIDs);
}

// Comes out in the order of the IDs, since the table is a sorted map, and is an empty list if
// there are none.
template <class Kind>
std::vector<std::shared_ptr<Kind>> ShapeLayer::_getAll() const {
    return detail::FindAll<Kind>("ShapeLayer::getAll...Shapes", _shapes);
}

// Writes the public methods of one kind by pasting its name: `PolygonShape` gives
// `addPolygonShape`, `addPolygonShapes`, `getAllPolygonShapes` and so on. The work is done in the
// templates above, so a change of behaviour belongs there.
#define ORVEX_SHAPE_KIND(Kind)                                                           \
    std::shared_ptr<Kind> ShapeLayer::add##Kind(ShapeKind<Kind>::Options options,        \
                                                AddCallback<Kind> callback) {            \
        return _addOne<Kind>(std::move(options), std::move(callback));                   \
    }                                                                                    \
    std::optional<std::vector<std::shared_ptr<Kind>>> ShapeLayer::add##Kind##s(          \
        std::vector<ShapeKind<Kind>::Options> options, AddManyCallback<Kind> callback) { \
        return _addMany<Kind>(std::move(options), std::move(callback));                  \
    }                                                                                    \
    void ShapeLayer::remove##Kind(const std::string& shapeID, RemoveCallback callback) { \
        /* The list of one is made where a short memory keeps the shape. */              \
        detail::DoOrDrop("ShapeLayer::remove",                                           \
                         [&] { _remove<Kind>({shapeID}, std::move(callback), true); });  \
    }                                                                                    \
    void ShapeLayer::remove##Kind##s(const std::vector<std::string>& shapeIDs,           \
                                     RemoveCallback callback) {                          \
        _remove<Kind>(shapeIDs, std::move(callback), false);                             \
    }                                                                                    \
    void ShapeLayer::show##Kind##s(const std::vector<std::string>& shapeIDs) {           \
        _showOrHide<Kind>(shapeIDs, true);                                               \
    }                                                                                    \
    void ShapeLayer::hide##Kind##s(const std::vector<std::string>& shapeIDs) {           \
        _showOrHide<Kind>(shapeIDs, false);                                              \
    }                                                                                    \
    std::shared_ptr<Kind> ShapeLayer::get##Kind(const std::string& shapeID) const {      \
        return _get<Kind>(shapeID);                                                      \
    }                                                                                    \
    std::optional<std::vector<std::shared_ptr<Kind>>> ShapeLayer::get##Kind##s(          \
        const std::vector<std::string>& shapeIDs) const {                                \
        return _getMany<Kind>(shapeIDs);                                                 \
    }                                                                                    \
    std::vector<std::shared_ptr<Kind>> ShapeLayer::getAll##Kind##s() const {             \
        return _getAll<Kind>();                                                          \
    }

// The four kinds share one table, so an ID is taken across all of them: a `PolygonShape` "a" keeps
// a `MapPolylineShape` "a" from being added.
ORVEX_SHAPE_KIND(MapPolygonShape)
ORVEX_SHAPE_KIND(PolygonShape)
ORVEX_SHAPE_KIND(MapPolylineShape)
ORVEX_SHAPE_KIND(PolylineShape)
#undef ORVEX_SHAPE_KIND

ShapeManager::ShapeManager(const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _manager(engineInterface->fetch<bridge::MapVectorShapeManagerProtocol>()) {}

bool ShapeManager::_reach(std::string& viewName) const {
    return detail::Reach(_manager, _view, viewName);
}

// The style set is passed straight on and not kept, so one added while the map cannot be reached
// has to be added again.
void ShapeManager::addPolygonStyleSet(const PolygonStyleSet& styleSet) {
    detail::DoOrDrop("addPolygonStyleSet", [&] {
        if (std::string viewName; _reach(viewName)) {
            _manager->createPolygonStyleSet(styleSet.styles, styleSet.styleSetID, viewName);
        }
    });
}

void ShapeManager::addPolylineStyleSet(const PolylineStyleSet& styleSet) {
    detail::DoOrDrop("addPolylineStyleSet", [&] {
        if (std::string viewName; _reach(viewName)) {
            _manager->createPolylineStyleSet(styleSet.styles, styleSet.styleSetID,
                                             static_cast<std::int64_t>(styleSet.capType), viewName);
        }
    });
}

std::shared_ptr<ShapeLayer> ShapeManager::addShapeLayer(const std::string& layerID,
                                                        std::int64_t zOrder,
                                                        ShapeLayerPassType passType) {
    // The held layer is answered as it is: the new `zOrder` and `passType` have no effect and
    // nothing is sent.
    if (const auto found = _shapeLayers.find(layerID); found != _shapeLayers.end()) {
        detail::WarnRefused("ShapeLayer ", layerID, " already exists.");
        return found->second;
    }
    // If this fails part of the way, the entry is erased again. That cannot hit an older layer,
    // because the ID was found free just above.
    return detail::AnswerOrNone(
        "addShapeLayer",
        [&] {
            auto layer = std::make_shared<ShapeLayer>(layerID, zOrder);
            _shapeLayers.emplace(layerID, layer);
            // A view that is not an `OrvexMap` gives null here, and the layer then sends nothing
            // of its own.
            layer->setMap(std::dynamic_pointer_cast<OrvexMap>(_view.lock()));
            layer->setManager(_manager);
            if (std::string viewName; _reach(viewName)) {
                _manager->createShapeLayer(
                    layerID, static_cast<std::int32_t>(zOrder), static_cast<std::int64_t>(passType),
                    viewName,
                    detail::OnMade(weak_from_this(), &ShapeManager::_shapeLayers, layer, layerID,
                                   [](ShapeLayer& made) {
                                       // A layer that the engine could not make is emptied and
                                       // detached, so a handle that the host still holds sends
                                       // nothing more.
                                       made.removeAllItems();
                                       made.setMap(nullptr);
                                   }));
            }
            return layer;
        },
        [&] { _shapeLayers.erase(layerID); }, std::shared_ptr<ShapeLayer>());
}

std::shared_ptr<ShapeLayer> ShapeManager::getShapeLayer(const std::string& layerID) const {
    const auto found = _shapeLayers.find(layerID);
    return found != _shapeLayers.end() ? found->second : nullptr;
}

void ShapeManager::removeShapeLayer(const std::string& layerID) {
    const auto found = _shapeLayers.find(layerID);
    if (found == _shapeLayers.end()) {
        return;
    }
    // Where the removal could not be sent, the manager keeps the layer, to be removed again.
    if (!detail::Passed("removeShapeLayer", [&] {
            if (std::string viewName; _reach(viewName)) {
                _manager->removeShapeLayer(layerID, viewName);
            }
        })) {
        return;
    }
    // A host may hold this layer longer than the manager does, so it is emptied and detached as
    // well as erased; its later calls then stay without effect in the engine.
    const auto layer = found->second;
    layer->removeAllItems();
    layer->setMap(nullptr);
    _shapeLayers.erase(found);
}

// The table goes in as a member pointer, so that the completion can find it through a weak
// reference to this manager. The last argument is the `dimmed` flag of the new animator.
std::shared_ptr<ShapeAnimator> ShapeManager::addShapeAnimator(const std::string& animatorID,
                                                              const ShapeAnimationEffect& effect) {
    return detail::AddAnimator(*this, &ShapeManager::_shapeAnimator, _manager, _view, animatorID,
                               effect, false);
}

void ShapeManager::removeShapeAnimator(const std::string& animatorID) {
    detail::RemoveAnimator(_shapeAnimator, _manager, _view, animatorID);
}

// The animators are detached and dropped only after the message step has passed; otherwise they
// stay, and the call can be repeated.
void ShapeManager::clearAllShapeAnimators() {
    detail::ClearAnimators(_shapeAnimator, _manager, _view);
}

std::shared_ptr<ShapeAnimator> ShapeManager::getShapeAnimator(const std::string& animatorID) const {
    return detail::FindAnimator(_shapeAnimator, animatorID);
}

// Clears the host's side without telling the engine. Layers are detached one by one because the
// host may still hold them.
void ShapeManager::dispose() {
    for (const auto& [layerID, layer] : _shapeLayers) {
        layer->setMap(nullptr);
        layer->removeAllItems();
    }
    _shapeLayers.clear();
    // The animators keep their map: they go on sending while it is there.
    _shapeAnimator.clear();
    // From here on `_reach` fails, so later calls on this manager send nothing.
    _view.reset();
}

}  // namespace orvex::maps
