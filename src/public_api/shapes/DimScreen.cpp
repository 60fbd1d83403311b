/*
 * Keeps the highlight shapes of a dimmed screen in one table and passes them, along with the
 * screen's settings and animators, to the dim screen manager behind the bridge. The public methods
 * for each kind of shape come from a macro and lead into shared templates, which fill or prune
 * _shapes around the bridge call. Each send made here first asks _reach() for the view name.
 * Removals and settings change the local state only after the guarded step has passed.
 */
#include <orvex/maps/DimScreen.h>
#include <orvex/maps/OrvexMap.h>

#include <utility>

#include "public_api/shapes/ShapeTable.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapDimScreenManagerProtocol;

/// In the place of a layer's id in the automatic ids.
constexpr std::string_view kAutoIDPrefix = "agsdim_screen";

// Carries the bridge call for one kind of options. An empty Send means that the map cannot be
// reached, so it must be tested before it is called.
template <class Options>
using Send =
    std::function<void(std::vector<std::string>, std::vector<Options>, bridge::ShapesBuilt)>;

// The overloads of Create let _adding stay a single template: the type of the options list picks
// the bridge method. A further kind of shape needs its own overload.
void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<MapPolygonShapeOptions>& options, bridge::ShapesBuilt completion,
            const std::string& viewName) {
    bridge.createMapPolygonShapes(ids, options, std::move(completion), viewName);
}

void Create(Protocol& bridge, const std::vector<std::string>& ids,
            const std::vector<PolygonShapeOptions>& options, bridge::ShapesBuilt completion,
            const std::string& viewName) {
    bridge.createPolygonShapes(ids, options, std::move(completion), viewName);
}

const std::optional<std::string> kNoLayer;

}  // namespace

// engineInterface is used without a test, so it must not be null. The manager is fetched once and
// kept until dispose().
DimScreen::DimScreen(const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _manager(engineInterface->fetch<bridge::MapDimScreenManagerProtocol>()) {}

// Answers through both the result and viewName. Callers use the name and _manager only after a
// true answer.
bool DimScreen::_reach(std::string& viewName) const {
    return detail::Reach(_manager, _map, viewName);
}

// The pointer leads to _shapes but counts as an owner of the whole DimScreen, so the weak pointer
// expires together with it and a late completion cannot reach a dead table. This works only for an
// object held by a shared_ptr. For any other, the result is expired from the start.
std::weak_ptr<detail::ShapeMap> DimScreen::_ownTable() {
    // Shares the owner's count, so that it allocates nothing.
    return std::shared_ptr<detail::ShapeMap>(weak_from_this().lock(), &_shapes);
}

// Both kinds of shape draw on the one counter and the one table, so an automatic ID is not tied to
// a kind.
std::string DimScreen::_makeAutoID() {
    return detail::NextAutoID(std::string(kAutoIDPrefix), _idNum, _shapes);
}

void DimScreen::addPolygonStyleSet(const PolygonStyleSet& styleSet) {
    detail::DoOrDrop("DimScreen::addPolygonStyleSet", [&] {
        if (std::string viewName; _reach(viewName)) {
            _manager->createPolygonStyleSet(styleSet.styles, styleSet.styleSetID, viewName);
        }
    });
}

template <class Options, class Add>
auto DimScreen::_adding(const char* what, Add add) {
    using Answer =
        decltype(add(std::declval<detail::ShapeTable&>(), std::declval<const Send<Options>&>()));
    // Answer follows from what add returns, so one wrapper serves both forms. The fallback
    // Answer() is a null pointer for a single shape and nullopt for a list.
    return detail::AnswerOr(
        what,
        [&]() -> Answer {
            std::string viewName;
            Send<Options> send;
            // add runs even when the map cannot be reached. It then gets the empty send and has to
            // decide for itself what to do without the bridge.
            if (_reach(viewName)) {
                // Holds a reference to the local viewName, so send is good only until add returns
                // and must not be stored. Work for later belongs in completion.
                send = [this, &viewName](std::vector<std::string> ids, std::vector<Options> list,
                                         bridge::ShapesBuilt completion) {
                    Create(*_manager, ids, list, std::move(completion), viewName);
                };
            }
            detail::ShapeTable table{_shapes, _ownTable(), kNoLayer, _map.lock(),
                                     [this] { return _makeAutoID(); }};
            return add(table, send);
        },
        Answer());
}

template <class Kind, class Options, class Callback>
std::shared_ptr<Kind> DimScreen::_addOne(Options options, Callback callback) {
    // Has to come first, while options is still whole: it is moved away below. A refused shape
    // gets no table and no bridge call.
    if (detail::Refused<Kind>(_shapes, options, callback)) {
        return nullptr;
    }
    return _adding<Options>(detail::ShapeKind<Kind>::kAddition, [&](detail::ShapeTable& table,
                                                                    const Send<Options>& send) {
        return detail::AddOne<Kind>(table, std::move(options), callback, send);
    });
}

// Has no refusal test of its own, unlike _addOne. The whole list goes to AddMany along with the
// table.
template <class Kind, class Options, class Callback>
std::optional<std::vector<std::shared_ptr<Kind>>> DimScreen::_addMany(std::vector<Options> options,
                                                                      Callback callback) {
    // The polygon form answers the shapes that were already here, if nothing was new.
    constexpr bool emptyResultIsAList = std::is_same_v<Kind, PolygonShape>;
    return _adding<Options>(detail::ShapeKind<Kind>::kAddition, [&](detail::ShapeTable& table,
                                                                    const Send<Options>& send) {
        return detail::AddMany<Kind>(table, std::move(options), callback, send, emptyResultIsAList);
    });
}

// The flag single decides what happens when nothing is left to remove. For one unknown ID the step
// ends without a send, and the callback is not passed on. The list form still sends its empty
// list, with the callback.
template <class Kind>
void DimScreen::_remove(const std::vector<std::string>& shapeIDs, RemoveCallback callback,
                        bool single) {
    // Outlives the guarded step so that Forget drops the same IDs that were sent. After the early
    // return it is empty.
    std::vector<std::string> removed;
    // Where the removal could not be sent, the shapes are kept, to be removed again.
    if (detail::Passed("DimScreen::remove", [&] {
            removed = detail::Removable<Kind>(_shapes, shapeIDs);
            if (single && removed.empty()) {
                return;
            }
            if (std::string viewName; _reach(viewName)) {
                _manager->removeShapes(removed, std::move(callback), viewName);
            }
        })) {
        detail::Forget<Kind>(_shapes, removed);
    }
}

void DimScreen::_showOrHide(const std::vector<std::string>& shapeIDs, bool show) {
    detail::DoOrDrop(show ? "DimScreen::show" : "DimScreen::hide", [&] {
        // No kind is named here, so the show methods generated for both kinds do the same thing,
        // as do the hide methods.
        const auto held = detail::Held(_shapes, shapeIDs);
        if (std::string viewName; _reach(viewName)) {
            if (show) {
                _manager->showShapes(held, viewName);
            } else {
                _manager->hideShapes(held, viewName);
            }
        }
    });
}

// Defines every highlight method for one kind by pasting its name: PolygonShape yields
// addHighlightPolygonShape, addHighlightPolygonShapes, getAllHighlightPolygonShapes and so on. A
// new kind needs matching declarations in the class, a ShapeKind specialisation with Options and
// kAddition, and a Create overload. The removal of one shape builds its list inside a guard,
// because the list itself needs memory.
#define ORVEX_HIGHLIGHT_KIND(Kind)                                                                \
    std::shared_ptr<Kind> DimScreen::addHighlight##Kind(detail::ShapeKind<Kind>::Options options, \
                                                        AddCallback<Kind> callback) {             \
        return _addOne<Kind>(std::move(options), std::move(callback));                            \
    }                                                                                             \
    std::optional<std::vector<std::shared_ptr<Kind>>> DimScreen::addHighlight##Kind##s(           \
        std::vector<detail::ShapeKind<Kind>::Options> options, AddManyCallback<Kind> callback) {  \
        return _addMany<Kind>(std::move(options), std::move(callback));                           \
    }                                                                                             \
    std::shared_ptr<Kind> DimScreen::getHighlight##Kind(const std::string& shapeID) const {       \
        return detail::Find<Kind>(_shapes, shapeID);                                              \
    }                                                                                             \
    std::optional<std::vector<std::shared_ptr<Kind>>> DimScreen::getHighlight##Kind##s(           \
        const std::vector<std::string>& shapeIDs) const {                                         \
        return detail::FindMany<Kind>("DimScreen::getHighlight...s", _shapes, shapeIDs);          \
    }                                                                                             \
    std::vector<std::shared_ptr<Kind>> DimScreen::getAllHighlight##Kind##s() const {              \
        return detail::FindAll<Kind>("DimScreen::getAllHighlight...s", _shapes);                  \
    }                                                                                             \
    void DimScreen::removeHighlight##Kind(const std::string& shapeID, RemoveCallback callback) {  \
        /* The list of one is made where a short memory keeps the highlight. */                   \
        detail::DoOrDrop("DimScreen::remove",                                                     \
                         [&] { _remove<Kind>({shapeID}, std::move(callback), true); });           \
    }                                                                                             \
    void DimScreen::removeHighlight##Kind##s(const std::vector<std::string>& shapeIDs,            \
                                             RemoveCallback callback) {                           \
        _remove<Kind>(shapeIDs, std::move(callback), false);                                      \
    }                                                                                             \
    void DimScreen::showHighlight##Kind##s(const std::vector<std::string>& shapeIDs) {            \
        _showOrHide(shapeIDs, true);                                                              \
    }                                                                                             \
    void DimScreen::hideHighlight##Kind##s(const std::vector<std::string>& shapeIDs) {            \
        _showOrHide(shapeIDs, false);                                                             \
    }

ORVEX_HIGHLIGHT_KIND(MapPolygonShape)
ORVEX_HIGHLIGHT_KIND(PolygonShape)
#undef ORVEX_HIGHLIGHT_KIND

void DimScreen::clearAllHighlightShapes() {
    // Covers both kinds at once, since they share _shapes. The table is emptied only if this step
    // passes, so a failed clear can be repeated.
    if (detail::Passed("clearAllHighlightShapes", [&] {
            if (std::string viewName; _reach(viewName)) {
                _manager->clearAllShapes(viewName);
            }
        })) {
        _shapes.clear();
    }
}

// Empties the local table alone. Unlike clearAllHighlightShapes(), it tells the bridge nothing.
void DimScreen::removeAllItems() {
    _shapes.clear();
}

void DimScreen::setIsEnabled(bool enabled) {
    // A repeated value is not sent again. setColor and setCover have no such test and send each
    // time.
    if (_enabled == enabled) {
        return;
    }
    // What the map could not be told is not kept, so that the getters say what the map shows.
    if (detail::Passed("DimScreen::setIsEnabled", [&] {
            if (std::string viewName; _reach(viewName)) {
                _manager->setDimScreenEnabled(enabled, viewName);
            }
        })) {
        _enabled = enabled;
    }
}

void DimScreen::setColor(const Color& color) {
    if (detail::Passed("DimScreen::setColor", [&] {
            if (std::string viewName; _reach(viewName)) {
                _manager->setDimColor(color, viewName);
            }
        })) {
        // Stored after the send, so a failed one leaves the earlier colour in place.
        _color = color;
    }
}

void DimScreen::setCover(DimScreenCover cover) {
    if (detail::Passed("DimScreen::setCover", [&] {
            if (std::string viewName; _reach(viewName)) {
                // The cover crosses the bridge as its plain number, so renumbering the enumerators
                // of DimScreenCover would change what the other side receives.
                _manager->setDimScreenCover(static_cast<std::int64_t>(cover), viewName);
            }
        })) {
        _cover = cover;
    }
}

// Animators live in _shapeAnimator, apart from the shapes, so clearing the highlights leaves them
// in place.
std::shared_ptr<ShapeAnimator> DimScreen::addShapeAnimator(const std::string& animatorID,
                                                           const ShapeAnimationEffect& effect) {
    return detail::AddAnimator(*this, &DimScreen::_shapeAnimator, _manager, _map, animatorID,
                               effect, true);
}

void DimScreen::removeShapeAnimator(const std::string& animatorID) {
    detail::RemoveAnimator(_shapeAnimator, _manager, _map, animatorID);
}

void DimScreen::clearAllShapeAnimators() {
    detail::ClearAnimators(_shapeAnimator, _manager, _map);
}

std::shared_ptr<ShapeAnimator> DimScreen::getShapeAnimator(const std::string& animatorID) const {
    return detail::FindAnimator(_shapeAnimator, animatorID);
}

// Lets go of local references without sending anything, so the bridge is not told to remove the
// shapes. The stored enabled state, colour and cover keep their last values.
void DimScreen::dispose() {
    _shapes.clear();
    // The animators keep their map: they go on sending while it is there.
    _shapeAnimator.clear();
    // With the manager and the map both given up, the object has nothing left to send through. No
    // method here fetches the manager again.
    _manager.reset();
    _map.reset();
}

}  // namespace orvex::maps
