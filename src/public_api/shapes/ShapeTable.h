#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/Animator.h>
#include <orvex/maps/Shapes.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"

namespace orvex::maps::detail {

/// What tells the four kinds of shape apart, where a layer or the dim screen makes them.
template <class Kind>
struct ShapeKind;

template <>
struct ShapeKind<MapPolygonShape> {
    using Options = MapPolygonShapeOptions;
    static constexpr std::int64_t kType = bridge::kPolygonShapeType;
    static constexpr const char* kInvalid = "Invalid MapPolygonShapeOptions.";
    static constexpr const char* kTaken = "MapPolygonShape ID already exists.";
    static constexpr const char* kAddition = "addMapPolygonShape";
    static std::shared_ptr<MapPolygonShape> Make(const std::optional<std::string>& layerID,
                                                 const std::string& shapeID, const Options&) {
        return std::make_shared<MapPolygonShape>(layerID, shapeID);
    }
};

template <>
struct ShapeKind<PolygonShape> {
    using Options = PolygonShapeOptions;
    static constexpr std::int64_t kType = bridge::kPolygonShapeType;
    static constexpr const char* kInvalid = "Invalid PolygonShapeOptions.";
    static constexpr const char* kTaken = "PolygonShape ID already exists.";
    static constexpr const char* kAddition = "addPolygonShape";
    static std::shared_ptr<PolygonShape> Make(const std::optional<std::string>& layerID,
                                              const std::string& shapeID, const Options& options) {
        return std::make_shared<PolygonShape>(layerID, shapeID, options);
    }
};

template <>
struct ShapeKind<MapPolylineShape> {
    using Options = MapPolylineShapeOptions;
    static constexpr std::int64_t kType = bridge::kPolylineShapeType;
    static constexpr const char* kInvalid = "Invalid MapPolylineShapeOptions.";
    static constexpr const char* kTaken = "MapPolylineShape ID already exists.";
    static constexpr const char* kAddition = "addMapPolylineShape";
    static std::shared_ptr<MapPolylineShape> Make(const std::optional<std::string>& layerID,
                                                  const std::string& shapeID, const Options&) {
        return std::make_shared<MapPolylineShape>(layerID, shapeID);
    }
};

template <>
struct ShapeKind<PolylineShape> {
    using Options = PolylineShapeOptions;
    static constexpr std::int64_t kType = bridge::kPolylineShapeType;
    static constexpr const char* kInvalid = "Invalid PolylineShapeOptions.";
    static constexpr const char* kTaken = "PolylineShape ID already exists.";
    static constexpr const char* kAddition = "addPolylineShape";
    static std::shared_ptr<PolylineShape> Make(const std::optional<std::string>& layerID,
                                               const std::string& shapeID, const Options& options) {
        return std::make_shared<PolylineShape>(layerID, shapeID, options);
    }
};

using ShapeMap = std::map<std::string, std::shared_ptr<Shape>>;

/// Where shapes are made: a layer's table, or the dim screen's.
struct ShapeTable {
    ShapeMap& shapes;
    /// The same table, held as long as its owner lives: what a later completion reaches it by.
    std::weak_ptr<ShapeMap> owned;
    const std::optional<std::string>& layerID;
    std::shared_ptr<ViewBase> view;  ///< What new shapes belong to; may be null.
    std::function<std::string()> makeAutoID;
};

/// Whether the bridge can be told: there is a manager, and its map is still there. Gives the
/// map's view name.
template <class Manager, class View>
bool Reach(const std::shared_ptr<Manager>& manager, const std::weak_ptr<View>& map,
           std::string& viewName) {
    const auto held = map.lock();
    if (!manager || !held) {
        return false;
    }
    viewName = held->viewName();
    return true;
}

/// The shape animators of a layer manager or of the dim screen, by animator ID. Both bridge
/// managers take the same animator messages.
using AnimatorMap = std::map<std::string, std::shared_ptr<ShapeAnimator>>;

inline std::shared_ptr<ShapeAnimator> FindAnimator(const AnimatorMap& animators,
                                                   const std::string& animatorID) {
    const auto found = animators.find(animatorID);
    return found != animators.end() ? found->second : nullptr;
}

/// The animator held under `animatorID` in `table` of `owner`, or a new one for a wave effect; no
/// other effect makes one. One that the engine could not make leaves the table once it says so,
/// and takes no more calls.
template <class Owner, class Manager, class View>
std::shared_ptr<ShapeAnimator> AddAnimator(Owner& owner, AnimatorMap Owner::*table,
                                           const std::shared_ptr<Manager>& manager,
                                           const std::weak_ptr<View>& map,
                                           const std::string& animatorID,
                                           const ShapeAnimationEffect& effect, bool dimmed) {
    AnimatorMap& animators = owner.*table;
    if (const auto held = FindAnimator(animators, animatorID)) {
        return held;
    }
    const auto* waves = dynamic_cast<const WaveAnimationEffect*>(&effect);
    if (!waves) {
        return nullptr;
    }
    bool held = false;
    return AnswerOrNone(
        "addShapeAnimator",
        [&] {
            auto animator = std::make_shared<ShapeAnimator>(map.lock(), animatorID,
                                                            waves->hideAtStop(), dimmed);
            held = animators.emplace(animatorID, animator).second;
            if (std::string viewName; Reach(manager, map, viewName)) {
                manager->createShapeAnimator(
                    animatorID, waves->interpolation(), waves->playCount(), waves->datas(),
                    waves->hideAtStop(), viewName,
                    OnMade(owner.weak_from_this(), table, animator, animatorID,
                           [](ShapeAnimator& made) { made.setView(nullptr); }));
            }
            return animator;
        },
        [&] {
            if (held) {
                animators.erase(animatorID);
            }
        },
        std::shared_ptr<ShapeAnimator>());
}

/// Tells the bridge, and detaches the animator for good.
template <class Manager, class View>
void RemoveAnimator(AnimatorMap& animators, const std::shared_ptr<Manager>& manager,
                    const std::weak_ptr<View>& map, const std::string& animatorID) {
    const auto found = animators.find(animatorID);
    if (found == animators.end()) {
        return;
    }
    // Where the removal could not be sent, the animator is kept, to be removed again.
    if (Passed("removeShapeAnimator", [&] {
            if (std::string viewName; Reach(manager, map, viewName)) {
                manager->removeShapeAnimator(animatorID, viewName);
            }
        })) {
        found->second->setView(nullptr);
        animators.erase(found);
    }
}

template <class Manager, class View>
void ClearAnimators(AnimatorMap& animators, const std::shared_ptr<Manager>& manager,
                    const std::weak_ptr<View>& map) {
    if (!Passed("clearAllShapeAnimators", [&] {
            if (std::string viewName; Reach(manager, map, viewName)) {
                manager->clearAllShapeAnimators(viewName);
            }
        })) {
        return;
    }
    for (const auto& [animatorID, animator] : std::exchange(animators, {})) {
        animator->setView(nullptr);
    }
}

/// The next id of `prefix` and a number, counted on from `idNum`, that the table does not hold.
inline std::string NextAutoID(const std::string& prefix, std::int64_t& idNum,
                              const ShapeMap& shapes) {
    std::string candidate;
    do {
        candidate = prefix + std::to_string(idNum++);
    } while (shapes.contains(candidate));
    return candidate;
}

template <class Kind>
std::shared_ptr<Kind> Find(const ShapeMap& shapes, const std::string& shapeID) {
    const auto found = shapes.find(shapeID);
    return found != shapes.end() ? std::dynamic_pointer_cast<Kind>(found->second) : nullptr;
}

template <class Kind>
std::shared_ptr<Kind> MakeShape(ShapeTable& table, const std::string& shapeID,
                                const typename ShapeKind<Kind>::Options& options) {
    auto shape = ShapeKind<Kind>::Make(table.layerID, shapeID, options);
    shape->setView(table.view);
    table.shapes[shapeID] = shape;
    return shape;
}

/// Whether `options` are refused for a shape of `Kind` (not valid, or under a taken id): then it
/// warns and tells `callback` of none at once. Allocates nothing, so that a refusal is answered as
/// such while memory is short too.
template <class Kind>
bool Refused(const ShapeMap& shapes, const typename ShapeKind<Kind>::Options& options,
             const std::function<void(std::shared_ptr<Kind>)>& callback) {
    const char* warning = nullptr;
    if (!options.isValid()) {
        warning = ShapeKind<Kind>::kInvalid;
    } else if (options.shapeID && shapes.contains(*options.shapeID)) {
        warning = ShapeKind<Kind>::kTaken;
    } else {
        return false;
    }
    WarnRefused(warning);
    if (callback) {
        callback(nullptr);
    }
    return true;
}

/// Takes `shape`, whose build failed in the engine, out of its table, unless the table has gone or
/// a newer shape holds its id, and lets it go of its map: the host's handle then does nothing, and
/// never reaches a later shape under its id.
template <class Kind>
void ForgetUnbuilt(const std::weak_ptr<ShapeMap>& owned, const std::string& shapeID,
                   const std::shared_ptr<Kind>& shape) {
    if (const auto shapes = owned.lock()) {
        if (const auto held = shapes->find(shapeID);
            held != shapes->end() && held->second == shape) {
            shapes->erase(held);
        }
    }
    if (shape) {
        shape->setView(nullptr);
    }
}

/// Whether the table, while it lives, holds `shape` under `shapeID`: a shape built after it left
/// (removed, or gone with a layer that the engine could not make) is drawn by nobody.
template <class Kind>
bool StillHeld(const std::weak_ptr<ShapeMap>& owned, const std::string& shapeID,
               const std::shared_ptr<Kind>& shape) {
    const auto shapes = owned.lock();
    if (!shapes || !shape) {
        return false;
    }
    const auto held = shapes->find(shapeID);
    return held != shapes->end() && held->second == shape;
}

/// The place of a shape of a batch that was held already, and so was not sent.
inline constexpr std::size_t kReused = static_cast<std::size_t>(-1);

/// Adds the shape of options that `Refused` has let through. `send` takes the ids, the options and
/// the completion, and is empty when nothing may be sent.
template <class Kind, class Send>
std::shared_ptr<Kind> AddOne(ShapeTable table, typename ShapeKind<Kind>::Options options,
                             const std::function<void(std::shared_ptr<Kind>)>& callback,
                             const Send& send) {
    std::string shapeID;
    return AnswerOrNone(
        ShapeKind<Kind>::kAddition,
        [&] {
            shapeID = options.shapeID ? *options.shapeID : table.makeAutoID();
            auto shape = MakeShape<Kind>(table, shapeID, options);
            if (send) {
                // A shape whose build failed leaves the table, so that its id makes it again.
                bridge::ShapesBuilt completion = [owned = table.owned,
                                                  weak = std::weak_ptr<Kind>(shape), shapeID,
                                                  callback](std::span<const bool> built) {
                    auto made = weak.lock();
                    if (built.empty() || !built.front()) {
                        ForgetUnbuilt(owned, shapeID, made);
                        made = nullptr;
                    } else if (!StillHeld(owned, shapeID, made)) {
                        made = nullptr;
                    }
                    if (callback) {
                        callback(made);
                    }
                };
                // The points are moved on, not copied: the bridge converts them once.
                std::vector<typename ShapeKind<Kind>::Options> list;
                list.push_back(std::move(options));
                send(std::vector{shapeID}, std::move(list), std::move(completion));
            }
            return shape;
        },
        [&] { table.shapes.erase(shapeID); }, std::shared_ptr<Kind>());
}

template <class Kind>
using ShapeList = std::vector<std::shared_ptr<Kind>>;

/// `emptyResult` is what an add that makes nothing answers.
template <class Kind, class Send>
std::optional<ShapeList<Kind>> AddMany(
    ShapeTable table, std::vector<typename ShapeKind<Kind>::Options> options,
    const std::function<void(std::optional<ShapeList<Kind>>)>& callback, const Send& send,
    bool emptyResultIsAList) {
    // What is made here is listed first, so that a call that memory runs short for takes back
    // every shape that it made.
    std::vector<std::string> madeIDs;
    return AnswerOrNone(
        ShapeKind<Kind>::kAddition,
        [&]() -> std::optional<ShapeList<Kind>> {
            madeIDs.reserve(options.size());
            ShapeList<Kind> result;
            // Each shape of the answer with its place in what is sent; one reused has none.
            std::vector<std::pair<std::size_t, std::weak_ptr<Kind>>> entries;
            entries.reserve(options.size());
            std::vector<std::string> newIDs;
            std::vector<typename ShapeKind<Kind>::Options> newOptions;
            for (auto& option : options) {
                if (!option.isValid()) {
                    continue;
                }
                if (option.shapeID) {
                    if (const auto held = table.shapes.find(*option.shapeID);
                        held != table.shapes.end()) {
                        // One of this kind is reused. One of another kind stays as it is: the
                        // engine would refuse a second shape under its id.
                        if (const auto same = std::dynamic_pointer_cast<Kind>(held->second)) {
                            result.push_back(same);
                            entries.emplace_back(kReused, same);
                        }
                        continue;
                    }
                }
                const std::string shapeID = option.shapeID ? *option.shapeID : table.makeAutoID();
                madeIDs.push_back(shapeID);
                result.push_back(MakeShape<Kind>(table, shapeID, option));
                entries.emplace_back(newIDs.size(), result.back());
                newIDs.push_back(shapeID);
                newOptions.push_back(std::move(option));
            }
            if (newOptions.empty()) {
                if (callback) {
                    callback(std::nullopt);
                }
                return emptyResultIsAList ? std::optional(result) : std::nullopt;
            }
            if (send) {
                // Those whose build failed leave the table; the callback gets those built that
                // still exist, in a list made with the completion.
                auto given = std::make_shared<ShapeList<Kind>>();
                if (callback) {
                    given->reserve(result.size());
                }
                bridge::ShapesBuilt completion = [owned = table.owned, entries = std::move(entries),
                                                  given, callback](std::span<const bool> built) {
                    given->clear();
                    for (const auto& [place, box] : entries) {
                        auto shape = box.lock();
                        if (!shape) {
                            continue;
                        }
                        if (place < built.size() && !built[place]) {
                            ForgetUnbuilt(owned, shape->shapeID(), shape);
                        } else if (callback && StillHeld(owned, shape->shapeID(), shape)) {
                            given->push_back(std::move(shape));
                        }
                    }
                    if (callback) {
                        callback(given->empty() ? std::nullopt : std::optional(std::move(*given)));
                    }
                };
                send(std::move(newIDs), std::move(newOptions), std::move(completion));
            }
            return result;
        },
        [&] {
            for (const std::string& id : madeIDs) {
                table.shapes.erase(id);
            }
        },
        std::optional<ShapeList<Kind>>());
}

/// The ids of `shapeIDs` that the table holds as shapes of this kind, each once: those to remove.
template <class Kind>
std::vector<std::string> Removable(const ShapeMap& shapes,
                                   const std::vector<std::string>& shapeIDs) {
    std::vector<std::string> removed;
    std::set<std::string> named;
    for (const auto& shapeID : shapeIDs) {
        if (Find<Kind>(shapes, shapeID) && named.insert(shapeID).second) {
            removed.push_back(shapeID);
        }
    }
    return removed;
}

/// Takes the shapes of `removed` out of the table, detached from their view, once their removal
/// was sent.
template <class Kind>
void Forget(ShapeMap& shapes, const std::vector<std::string>& removed) {
    for (const auto& shapeID : removed) {
        if (const auto shape = Find<Kind>(shapes, shapeID)) {
            shape->setView(nullptr);
            shapes.erase(shapeID);
        }
    }
}

/// The ids that the table holds, of any kind, in the given order.
inline std::vector<std::string> Held(const ShapeMap& shapes,
                                     const std::vector<std::string>& shapeIDs) {
    std::vector<std::string> held;
    for (const auto& shapeID : shapeIDs) {
        if (shapes.contains(shapeID)) {
            held.push_back(shapeID);
        }
    }
    return held;
}

/// The shapes of this kind that `shapeIDs` name, in their order, or none; none too where memory is
/// too short for the list, with an error line naming `what`.
template <class Kind>
std::optional<ShapeList<Kind>> FindMany(const char* what, const ShapeMap& shapes,
                                        const std::vector<std::string>& shapeIDs) {
    return AnswerOr(
        what,
        [&]() -> std::optional<ShapeList<Kind>> {
            ShapeList<Kind> found;
            for (const auto& shapeID : shapeIDs) {
                if (auto shape = Find<Kind>(shapes, shapeID)) {
                    found.push_back(std::move(shape));
                }
            }
            return found.empty() ? std::nullopt : std::optional(std::move(found));
        },
        std::optional<ShapeList<Kind>>());
}

/// Every shape of this kind, or none where memory is too short for the list, with an error line.
template <class Kind>
ShapeList<Kind> FindAll(const char* what, const ShapeMap& shapes) {
    return AnswerOr(
        what,
        [&] {
            ShapeList<Kind> found;
            for (const auto& [shapeID, shape] : shapes) {
                if (auto same = std::dynamic_pointer_cast<Kind>(shape)) {
                    found.push_back(std::move(same));
                }
            }
            return found;
        },
        ShapeList<Kind>());
}

}  // namespace orvex::maps::detail
