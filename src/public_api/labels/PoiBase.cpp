/*
 * Sends the showing, style, badge, rank and click calls of one POI to the label manager, for both
 * kinds of POI. Such calls go through _bridge(), which locks the weakly held view and fetches the
 * manager, and they do nothing or answer a default when either is gone. The ids of added badges
 * are also kept here in _badgeIDs, so that repeated and unknown ids are stopped before they reach
 * the engine. That set is updated once the guarded send has passed, and the engine's completion
 * can later take back the ids of an add that failed.
 */
#include <orvex/maps/Logger.h>
#include <orvex/maps/PoiBase.h>
#include <orvex/maps/ViewBase.h>

#include <functional>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;

void Warn(const std::string& message) {
    Logger::registered().logWarn(message);
}

}  // namespace

// The view is kept weakly, so a POI that a caller holds on to does not keep its map view alive. A
// null view is accepted; _bridge() then finds nothing.
PoiBase::PoiBase(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view,
                 std::int64_t layerType, BadgeWarnings warnings)
    : _view(view),
      _itemID(std::move(itemID)),
      _layerID(std::move(layerID)),
      _layerType(layerType),
      _warnings(warnings) {}

PoiBase::~PoiBase() {
    _poiTappedEvent.removeAllHandlers();
}

// Made anew for each call, so nothing of the engine is kept between calls. The result is empty
// when the view has gone, has no engine interface or yields no manager, and callers must test it
// before use.
std::optional<PoiBase::Bridge> PoiBase::_bridge() const {
    const auto view = _view.lock();
    if (!view || !view->engineInterface()) {
        return std::nullopt;
    }
    auto manager = view->engineInterface()->fetch<Protocol>();
    if (!manager) {
        return std::nullopt;
    }
    // The view name is read while the lock above still holds the view.
    return Bridge{std::move(manager), view->viewName()};
}

// Neither flag is set and the callback is empty: the POI is shown without moving the camera.
// showWithAutoMove uses the same manager call with the first flag set.
void PoiBase::show() {
    detail::DoOrDrop("Poi::show", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->showPois({_itemID}, _layerID, _layerType, false, false,
                                      bridge->viewName, {});
        }
    });
}

// Shows the POI and moves the camera to it. The callback is first queued with the view, and what
// the view returns is handed to the engine. Without a view or a bridge the callback is not run.
void PoiBase::showWithAutoMove(std::function<void()> callback) {
    const auto view = _view.lock();
    if (!view) {
        return;
    }
    // Declared outside the guarded body because it is read after that body has failed. Being
    // non-empty then means that the callback was queued but the send did not go through.
    std::function<void()> untaken;
    if (!detail::Passed("Poi::showWithAutoMove",
                        [&] {
                            // Queued only where it is sent: a callback of nothing sent would run
                            // at the end of another move.
                            if (const auto bridge = _bridge()) {
                                untaken = view->_awaitCamera(std::move(callback));
                                // The second flag is taken from the same function object that is
                                // passed last, so the two cannot disagree about whether there is a
                                // callback.
                                bridge->manager->showPois({_itemID}, _layerID, _layerType, true,
                                                          bool(untaken), bridge->viewName, untaken);
                            }
                        }) &&
        untaken) {
        // Nothing was sent: the callback would run at the end of another move.
        view->_forgetCamera();
    }
}

void PoiBase::hide() {
    detail::DoOrDrop("PoiBase::hide", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->hidePois({_itemID}, _layerID, _layerType, bridge->viewName);
        }
    });
}

void PoiBase::changeStyle(const std::string& styleID, bool enableTransition) {
    detail::DoOrDrop("PoiBase::changeStyle", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->changePoiStyle(_itemID, _layerID, _layerType, styleID,
                                            enableTransition, bridge->viewName);
        }
    });
}

// The texts and the style travel in one manager call, so the engine gets both together and not as
// two changes.
void PoiBase::changeTextAndStyle(const std::vector<PoiText>& texts, const std::string& styleID,
                                 bool enableTransition) {
    detail::DoOrDrop("PoiBase::changeTextAndStyle", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->changePoiText(texts, styleID, _itemID, _layerID, _layerType,
                                           enableTransition, bridge->viewName);
        }
    });
}

// The check here exists for the warning. A silent POI skips it, and addBadges then drops the
// repeated id without a word.
void PoiBase::addBadge(const PoiBadge& badge) {
    detail::DoOrDrop("PoiBase::addBadge", [&] {
        if (_warnings == BadgeWarnings::Logged && _badgeIDs && _badgeIDs->contains(badge.badgeID)) {
            Warn("badge " + badge.badgeID + " already exists.");
            return;
        }
        addBadges({badge});
    });
}

// Sends only badges whose id is new to this POI. With {a} known and [a, b, b] given, a is already
// there, the first b is taken and the second is refused, so [b] is sent and the known set becomes
// {a, b}.
void PoiBase::addBadges(const std::vector<PoiBadge>& badges) {
    detail::DoOrDrop("PoiBase::addBadges", [&] {
        std::vector<PoiBadge> fresh;
        // Works on a copy, so that _badgeIDs stays as it was if anything below stops half way.
        std::set<std::string> ids = _badgeIDs.value_or(std::set<std::string>{});
        for (const PoiBadge& badge : badges) {
            // The engine would draw a second badge of one id, and remove only one of them.
            if (ids.insert(badge.badgeID).second) {
                fresh.push_back(badge);
            }
        }
        if (fresh.empty()) {
            return;
        }
        // The badges are known only once the engine is to have them, and forgotten where it
        // could not add them.
        if (detail::Passed("PoiBase::addBadges", [&] {
                if (const auto bridge = _bridge()) {
                    // Holds only the ids of this call. A failed add must not forget badges that
                    // were there before: in the example above, b is erased and a stays.
                    std::vector<std::string> added;
                    added.reserve(fresh.size());
                    for (const PoiBadge& badge : fresh) {
                        added.push_back(badge.badgeID);
                    }
                    bridge->manager->addBadges(
                        fresh, _itemID, _layerID, _layerType, bridge->viewName,
                        [weak = _weakBase(), added = std::move(added)](bool whole) {
                            // The completion may run after the POI has gone, so it holds the POI
                            // weakly and gives up when the lock fails. It also has nothing to do
                            // when the whole batch was added.
                            const auto self = weak.lock();
                            if (whole || !self || !self->_badgeIDs) {
                                return;
                            }
                            for (const std::string& id : added) {
                                self->_badgeIDs->erase(id);
                            }
                        });
                }
            })) {
            // Passing also covers the case without a bridge, where nothing was sent: the ids are
            // recorded then too.
            _badgeIDs = std::move(ids);
        }
    });
}

void PoiBase::removeBadge(const std::string& badgeID) {
    if (!_badgeIDs || !_badgeIDs->contains(badgeID)) {
        // _knows is called for its warning alone, and its answer is not needed: the id is already
        // known to be missing.
        detail::DoOrDrop("PoiBase::removeBadge", [&] { _knows(badgeID, "remove"); });
        return;
    }
    if (detail::Passed("PoiBase::removeBadge", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager->removeBadges({badgeID}, _itemID, _layerID, _layerType,
                                              bridge->viewName);
            }
        })) {
        // Erased only after the send has passed, so a removal that failed can be tried again. The
        // early return above ensures that the optional set exists.
        _badgeIDs->erase(badgeID);
    }
}

// The set is emptied but stays present, so later lookups find an empty set and a second call still
// reaches the engine.
void PoiBase::removeAllBadge() {
    if (!_badgeIDs) {
        return;
    }
    if (detail::Passed("PoiBase::removeAllBadge", [&] {
            if (const auto bridge = _bridge()) {
                bridge->manager->clearBadges(_itemID, _layerID, _layerType, bridge->viewName);
            }
        })) {
        _badgeIDs->clear();
    }
}

// Keeps the given order and any repeats: with {a} known, [a, x, a] gives [a, a].
std::vector<std::string> PoiBase::_known(const std::vector<std::string>& badgeIDs) const {
    std::vector<std::string> known;
    for (const std::string& id : badgeIDs) {
        if (_badgeIDs && _badgeIDs->contains(id)) {
            known.push_back(id);
        }
    }
    return known;
}

// Besides answering, this logs a warning for an unknown id when warnings are on. The verb only
// fills in the message. _known does the same test for lists without logging.
bool PoiBase::_knows(const std::string& badgeID, const char* verb) const {
    if (_badgeIDs && _badgeIDs->contains(badgeID)) {
        return true;
    }
    if (_warnings == BadgeWarnings::Logged) {
        Warn("try to " + std::string(verb) + " invalid badgeID " + badgeID + ". ");
    }
    return false;
}

// The single-badge calls go through _knows first and so can warn; showBadges leaves out unknown
// ids silently.
void PoiBase::showBadge(const std::string& badgeID) {
    detail::DoOrDrop("PoiBase::showBadge", [&] {
        if (_knows(badgeID, "show")) {
            showBadges({badgeID});
        }
    });
}

void PoiBase::showBadges(const std::vector<std::string>& badgeIDs) {
    _showOrHideBadges(badgeIDs, true);
}

void PoiBase::hideBadge(const std::string& badgeID) {
    detail::DoOrDrop("PoiBase::hideBadge", [&] {
        if (_knows(badgeID, "hide")) {
            hideBadges({badgeID});
        }
    });
}

void PoiBase::hideBadges(const std::vector<std::string>& badgeIDs) {
    _showOrHideBadges(badgeIDs, false);
}

// Showing and hiding differ only in the name given to the guard and in the manager method chosen.
// When no id is known, the engine is not called at all.
void PoiBase::_showOrHideBadges(const std::vector<std::string>& badgeIDs, bool show) {
    detail::DoOrDrop(show ? "PoiBase::showBadges" : "PoiBase::hideBadges", [&] {
        const auto known = _known(badgeIDs);
        if (known.empty()) {
            return;
        }
        if (const auto bridge = _bridge()) {
            // Both manager methods have the same signature, which lets one pointer to member stand
            // for either. A change to just one of them would break this line.
            const auto send = show ? &Protocol::showBadges : &Protocol::hideBadges;
            std::invoke(send, *bridge->manager, known, _itemID, _layerID, _layerType,
                        bridge->viewName);
        }
    });
}

// Style badges are not tracked in _badgeIDs, so the id goes to the engine unchecked and an unknown
// one gives no warning here.
void PoiBase::showStyleBadge(const std::string& badgeID) {
    detail::DoOrDrop("PoiBase::showStyleBadge", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->showStyleBadges(_itemID, _layerID, _layerType, badgeID,
                                             bridge->viewName);
        }
    });
}

void PoiBase::showAllStyleBadges() {
    detail::DoOrDrop("PoiBase::showAllStyleBadges", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->showAllStyleBadges(_itemID, _layerID, _layerType, bridge->viewName);
        }
    });
}

void PoiBase::hideStyleBadge(const std::string& badgeID) {
    detail::DoOrDrop("PoiBase::hideStyleBadge", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->hideStyleBadges(_itemID, _layerID, _layerType, badgeID,
                                             bridge->viewName);
        }
    });
}

void PoiBase::hideAllStyleBadges() {
    detail::DoOrDrop("PoiBase::hideAllStyleBadges", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->hideAllStyleBadges(_itemID, _layerID, _layerType, bridge->viewName);
        }
    });
}

// Answers 0 both when there is no bridge and when AnswerOr falls back.
std::int64_t PoiBase::rank() const {
    return detail::AnswerOr(
        "PoiBase::rank",
        [&]() -> std::int64_t {
            const auto bridge = _bridge();
            return bridge ? bridge->manager->getPoiRank(_itemID, _layerID, _layerType,
                                                        bridge->viewName)
                          : 0;
        },
        std::int64_t());
}

void PoiBase::setRank(std::int64_t rank) {
    detail::DoOrDrop("PoiBase::setRank", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->setPoiRank(rank, _itemID, _layerID, _layerType, bridge->viewName);
        }
    });
}

// The && keeps the manager from being asked without a bridge; the answer is then false.
bool PoiBase::clickable() const {
    return detail::AnswerOr(
        "PoiBase::clickable",
        [&]() -> bool {
            const auto bridge = _bridge();
            return bridge && bridge->manager->getPoiClickable(_itemID, _layerID, _layerType,
                                                              bridge->viewName);
        },
        bool());
}

void PoiBase::setClickable(bool clickable) {
    detail::DoOrDrop("PoiBase::setClickable", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->setPoiClickable(clickable, _itemID, _layerID, _layerType,
                                             bridge->viewName);
        }
    });
}

bool PoiBase::isShow() const {
    return detail::AnswerOr(
        "PoiBase::isShow",
        [&]() -> bool {
            const auto bridge = _bridge();
            return bridge &&
                   bridge->manager->getPoiIsShow(_itemID, _layerID, _layerType, bridge->viewName);
        },
        bool());
}

// Raises the event for this POI's own handlers and does not involve the engine. The destructor
// removes those handlers.
void PoiBase::notifyTapped(const PoiInteractionEventParam& param) const {
    _poiTappedEvent.raise(param);
}

}  // namespace orvex::maps
