/*
 * Keeps the POIs of one label layer in a table by id and passes their creation, removal and
 * visibility on to the engine, for Poi and LodPoi layers alike. Adding puts a POI in the table
 * first and then sends it with a completion that holds the layer weakly; if that work fails, an
 * undo step takes the entry out again. Removing runs the other way: the send comes first, and the
 * entry goes only once it has passed. Both a manager and a live map are needed before anything is
 * sent, and without them the table alone changes.
 */
#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/LodLabelLayer.h>
#include <orvex/maps/LodPoi.h>
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/PoiLayerBase.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

#include <algorithm>
#include <iterator>

namespace orvex::maps {

namespace {

/// The ids of `ids` that `table` holds, in their order, repeats and all: what showing or hiding
/// many sends.
template <class Table>
std::vector<std::string> HeldIn(const Table& table, const std::vector<std::string>& ids) {
    std::vector<std::string> held;
    std::ranges::copy_if(ids, std::back_inserter(held),
                         [&](const std::string& id) { return table.contains(id); });
    return held;
}

/// The layer of each kind of POI, which the layer's completions hold weakly.
template <class PoiT>
struct LayerOf;
// Maps the item type to the concrete layer class. Another kind of POI needs its own entry here and
// its own explicit instantiation at the end.
template <>
struct LayerOf<Poi> {
    using Type = LabelLayer;
};
template <>
struct LayerOf<LodPoi> {
    using Type = LodLabelLayer;
};

}  // namespace

template <class PoiT>
PoiLayerBase<PoiT>::~PoiLayerBase() = default;

// Builds the callback for a batch. Each pair joins a POI, held weakly, with its position in the
// list of ids sent, so that a result can be matched to its POI even where some ids made none.
template <class PoiT>
std::function<void(std::span<const bool>)> PoiLayerBase<PoiT>::_batchCompletion(
    std::vector<std::pair<std::size_t, std::weak_ptr<PoiT>>> made, PoisCallback callback) {
    // weak_from_this belongs to the concrete layer class, so the base casts itself down to it
    // first. This holds only while each PoiLayerBase<PoiT> is really the layer that LayerOf names.
    std::weak_ptr<PoiLayerBase> layer =
        static_cast<typename LayerOf<PoiT>::Type&>(*this).weak_from_this();
    return detail::OnBatchBuilt(std::move(layer), &PoiLayerBase::_poiItems, std::move(made),
                                std::move(callback));
}

template <class PoiT>
void PoiLayerBase<PoiT>::setManager(std::shared_ptr<bridge::MapLabelManagerProtocol> manager) {
    _manager = std::move(manager);
}

// The map is kept weakly, so a layer does not keep its map alive.
template <class PoiT>
void PoiLayerBase<PoiT>::setMap(const std::shared_ptr<OrvexMap>& map) {
    _map = map;
}

template <class PoiT>
std::optional<typename PoiLayerBase<PoiT>::Bridge> PoiLayerBase<PoiT>::_bridge() const {
    const auto map = _map.lock();
    if (!_manager || !map) {
        return std::nullopt;
    }
    // The manager is the layer's own member and is passed on dereferenced, hence the null check
    // above. PoiBase instead fetches its manager through the view on each call.
    return Bridge{*_manager, map->viewName()};
}

// A layer that has a manager but no live map is orphaned, and adding to it is refused. A layer
// with no manager is not: its POIs still go into the table, though nothing is sent.
template <class PoiT>
bool PoiLayerBase<PoiT>::_orphaned() const {
    return _manager && _map.expired();
}

// Counts on until an id is free, as a caller may have chosen one that looks generated. With prefix
// "aglp", layer "L" and the counter at 3, "aglpL3" is tried first; if it is held, "aglpL4" follows
// and the counter ends at 5.
template <class PoiT>
std::string PoiLayerBase<PoiT>::_nextItemID() {
    std::string candidate;
    do {
        candidate = std::string(_kind.automaticPrefix) + _layerID + std::to_string(_idNum++);
    } while (_holds(candidate));
    return candidate;
}

template <class PoiT>
bool PoiLayerBase<PoiT>::_holds(const std::string& itemID) const {
    return _poiItems.contains(itemID);
}

// Assigning replaces any entry of the same id, so callers must make sure that the id is free
// first. The new POI gets the map as its view, or null when there is none.
template <class PoiT>
std::shared_ptr<PoiT> PoiLayerBase<PoiT>::_makePoi(const std::string& itemID) {
    auto poi = std::make_shared<PoiT>(_layerID, itemID, _map.lock());
    _poiItems[itemID] = poi;
    return poi;
}

// Returns the POI at once, while the completion reports later on what the engine did. An id
// already in use is refused before the table is touched, and the callback is told null.
template <class PoiT>
std::shared_ptr<PoiT> PoiLayerBase<PoiT>::_addPoi(const PoiOptions& option, const MapPoint& at,
                                                  PoiCallback callback) {
    if (_orphaned()) {
        return nullptr;  // Its map has gone: there is nobody to tell.
    }
    if (option.itemID && _holds(*option.itemID)) {
        detail::WarnRefused(_kind.poiName, " ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    // Lives outside the body because the undo step needs it to erase the entry.
    std::string itemID;
    return detail::AnswerOrNone(
        "addPoi",
        [&] {
            itemID = option.itemID ? *option.itemID : _nextItemID();
            auto poi = _makePoi(itemID);
            // The completion is built and the callback moved into it only when there is something
            // to send.
            if (const auto bridge = _bridge()) {
                std::weak_ptr<PoiLayerBase> layer =
                    static_cast<typename LayerOf<PoiT>::Type&>(*this).weak_from_this();
                auto completion = detail::OnBuilt(std::move(layer), &PoiLayerBase::_poiItems, poi,
                                                  itemID, std::move(callback));
                bridge->manager.createPoi(itemID, option, at, _layerID, _kind.layerType,
                                          bridge->viewName, std::move(completion));
            }
            return poi;
        },
        [&] { _poiItems.erase(itemID); }, std::shared_ptr<PoiT>());
}

// Makes one POI per point with made-up ids; ids, points and weak pairs all share the same index.
template <class PoiT>
std::vector<std::shared_ptr<PoiT>> PoiLayerBase<PoiT>::_addPois(const PoiOptions& option,
                                                                const std::vector<MapPoint>& at,
                                                                PoisCallback callback) {
    if (_orphaned()) {
        return {};
    }
    std::vector<std::string> ids;
    std::vector<std::shared_ptr<PoiT>> made;
    return detail::AnswerOrNone(
        "addPois",
        [&] {
            std::vector<std::pair<std::size_t, std::weak_ptr<PoiT>>> weak;
            ids.reserve(at.size());
            // With the room reserved, push_back cannot fail after _makePoi has filled the table.
            // Every entry of this call is therefore in made, where the undo step finds it.
            made.reserve(at.size());
            weak.reserve(at.size());
            for (std::size_t i = 0; i < at.size(); ++i) {
                ids.push_back(_nextItemID());
                made.push_back(_makePoi(ids.back()));
                weak.emplace_back(i, made.back());
            }
            // The answer is made before the POIs are sent: a copy that ran short after would
            // take back POIs that the engine makes.
            auto answer = made;
            if (const auto bridge = _bridge()) {
                bridge->manager.createPois(ids, option, at, _layerID, _kind.layerType,
                                           bridge->viewName,
                                           _batchCompletion(std::move(weak), std::move(callback)));
            }
            return answer;
        },
        [&] {
            for (const auto& poi : made) {
                _poiItems.erase(poi->itemID());
            }
        },
        std::vector<std::shared_ptr<PoiT>>());
}

// Like the overload above, but each point has its own option, which may bring its own id. An id
// already held makes no new POI, so the answer can be shorter than the options, and it is nullopt
// when none was made.
template <class PoiT>
std::optional<std::vector<std::shared_ptr<PoiT>>> PoiLayerBase<PoiT>::_addPois(
    const std::vector<PoiOptions>& options, const std::vector<MapPoint>& at,
    PoisCallback callback) {
    if (_orphaned()) {
        return std::nullopt;
    }
    if (options.size() != at.size()) {
        // Pairs that do not match would make POIs from the wrong options.
        if (callback) {
            callback(std::nullopt);
        }
        return std::nullopt;
    }
    std::vector<std::shared_ptr<PoiT>> made;
    return detail::AnswerOrNone(
        "addPois",
        [&]() -> std::optional<std::vector<std::shared_ptr<PoiT>>> {
            std::vector<std::string> ids;
            std::vector<std::pair<std::size_t, std::weak_ptr<PoiT>>> weak;
            ids.reserve(options.size());
            made.reserve(options.size());
            weak.reserve(options.size());
            for (const PoiOptions& option : options) {
                const bool own = option.itemID.has_value();
                std::string itemID = own ? *option.itemID : _nextItemID();
                // Made-up ids are free by construction, so only a caller's own id is checked. The
                // check also sees POIs made earlier in this loop: for [a, a] only the first makes
                // one.
                if (!own || !_holds(itemID)) {
                    made.push_back(_makePoi(itemID));
                    // The index is the place in ids, not in made. For [a, b, c] with b already
                    // held, made is [a, c] and the pairs are (0, a) and (2, c).
                    weak.emplace_back(ids.size(), made.back());
                }
                // Added for skipped options too, because ids must stay in step with options and
                // at, which are sent whole.
                ids.push_back(std::move(itemID));
            }
            // As above: made before the POIs are sent.
            auto answer = made.empty() ? std::nullopt : std::optional(made);
            if (const auto bridge = _bridge()) {
                bridge->manager.createPois(ids, options, at, _layerID, _kind.layerType,
                                           bridge->viewName,
                                           _batchCompletion(std::move(weak), std::move(callback)));
            }
            return answer;
        },
        [&] {
            // Only POIs made by this call are taken back; one that was held before and caused a
            // skip is not in made and stays.
            for (const auto& poi : made) {
                _poiItems.erase(poi->itemID());
            }
        },
        std::optional<std::vector<std::shared_ptr<PoiT>>>());
}

// An unknown id returns before the callback is used. Without a bridge the send is skipped but
// still counts as passed, so the entry is erased.
template <class PoiT>
void PoiLayerBase<PoiT>::_removePoi(const std::string& poiID, RemovalCallback callback) {
    const auto found = _poiItems.find(poiID);
    if (found == _poiItems.end()) {
        return;
    }
    // Where the removal could not be sent, the layer keeps the POI, to be removed again.
    if (detail::Passed("removePoi", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager.removePoi(poiID, _layerID, _kind.layerType, bridge->viewName,
                                          std::move(callback));
            }
        })) {
        _poiItems.erase(found);
    }
}

template <class PoiT>
void PoiLayerBase<PoiT>::_removePois(const std::vector<std::string>& poiIDs,
                                     RemovalCallback callback) {
    // Filled inside the guarded body and read after it, so that the ids erased are exactly those
    // that were sent.
    std::vector<std::string> removed;
    if (detail::Passed("removePois", [&] {
            removed = detail::HeldOnce(_poiItems, poiIDs);
            if (const auto bridge = _bridge()) {
                bridge->manager.removePois(removed, _layerID, _kind.layerType, bridge->viewName,
                                           std::move(callback));
            }
        })) {
        for (const std::string& id : removed) {
            _poiItems.erase(id);
        }
    }
}

// Has no guard of its own, so a caller has to wrap it, as LodLabelLayer does. Ids the layer does
// not hold are left out before the send.
template <class PoiT>
void PoiLayerBase<PoiT>::_showPois(const std::vector<std::string>& poiIDs) {
    const auto held = HeldIn(_poiItems, poiIDs);
    if (const auto bridge = _bridge()) {
        bridge->manager.showPois(held, _layerID, _kind.layerType, false, false, bridge->viewName,
                                 {});
    }
}

template <class PoiT>
void PoiLayerBase<PoiT>::_hidePois(const std::vector<std::string>& poiIDs) {
    const auto held = HeldIn(_poiItems, poiIDs);
    if (const auto bridge = _bridge()) {
        bridge->manager.hidePois(held, _layerID, _kind.layerType, bridge->viewName);
    }
}

template <class PoiT>
std::shared_ptr<PoiT> PoiLayerBase<PoiT>::_getPoi(const std::string& poiID) const {
    const auto found = _poiItems.find(poiID);
    return found != _poiItems.end() ? found->second : nullptr;
}

// Keeps the order asked for and skips unknown ids: with a and b held, [a, x, b] gives [a, b]. An
// empty result becomes nullopt.
template <class PoiT>
std::optional<std::vector<std::shared_ptr<PoiT>>> PoiLayerBase<PoiT>::_getPois(
    const std::vector<std::string>& poiIDs) const {
    std::vector<std::shared_ptr<PoiT>> found;
    for (const std::string& id : poiIDs) {
        if (auto poi = _getPoi(id)) {
            found.push_back(std::move(poi));
        }
    }
    return found.empty() ? std::nullopt : std::optional(std::move(found));
}

template <class PoiT>
std::vector<std::shared_ptr<PoiT>> PoiLayerBase<PoiT>::_getAllPois() const {
    std::vector<std::shared_ptr<PoiT>> all;
    all.reserve(_poiItems.size());
    for (const auto& [id, poi] : _poiItems) {
        all.push_back(poi);
    }
    return all;
}

// The engine is asked first; if that fails the table stays, so the layer still knows its items.
template <class PoiT>
void PoiLayerBase<PoiT>::clearAllItems() {
    if (detail::Passed("clearAllItems", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager.clearLabelLayerItems(_layerID, _kind.layerType, bridge->viewName);
            }
        })) {
        // The engine empties the whole layer, so the tables of every kind of item go.
        removeAllItems();
    }
}

// Asks the engine each time and keeps no copy; without a bridge the answer is false.
template <class PoiT>
bool PoiLayerBase<PoiT>::visible() const {
    return detail::AnswerOr(
        "PoiLayerBase::visible",
        [&]() -> bool {
            const auto bridge = _bridge();
            return bridge &&
                   bridge->manager.getLayerVisible(_layerID, _kind.layerType, bridge->viewName);
        },
        bool());
}

template <class PoiT>
void PoiLayerBase<PoiT>::setVisible(bool visible) {
    detail::DoOrDrop("PoiLayerBase::setVisible", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager.setLayerVisible(visible, _layerID, _kind.layerType, bridge->viewName);
        }
    });
}

// The layer remembers the order only after the guarded call has passed. That includes a call
// without a bridge, where the value is just stored.
template <class PoiT>
void PoiLayerBase<PoiT>::setZOrder(std::int64_t zOrder) {
    if (detail::Passed("setZOrder", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager.setLayerZOrder(static_cast<std::int32_t>(zOrder), _layerID,
                                               _kind.layerType, bridge->viewName);
            }
        })) {
        _zOrder = zOrder;
    }
}

// Drops the layer's own references and tells the engine nothing; clearAllItems does both. A POI
// that a caller still holds lives on, but can no longer be found here.
template <class PoiT>
void PoiLayerBase<PoiT>::removeAllItems() {
    _poiItems.clear();
}

// The member templates are defined in this source file, so they exist for other sources only
// through these instantiations.
template class PoiLayerBase<Poi>;
template class PoiLayerBase<LodPoi>;

}  // namespace orvex::maps
