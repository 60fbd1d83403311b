/*
 * Builds a point label's placement label and badges from its record and style, and hands the label
 * back to the group on release. One kind has a single look; the other prepares a look per style
 * entry and binds the one for the group's current level when the drawable label is asked for.
 * Badges point to the label as their parent, so the label is made before them and dropped after
 * them. Without a style nothing is built, and the label stays null.
 */
#include "app/api/label/component/PointLabelComponents.h"

#include <algorithm>
#include <stdexcept>

#include "app/IAppEngine.h"
#include "app/api/label/Badge.h"
#include "app/api/label/IInternalGroup.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "common/Log.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/IText.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/style/ILabelStyleManager.h"

namespace orvex::app::api::label::component {

namespace {

using geometry::builder::PointLabelBuilder;

}  // namespace

// `record.id` can still be read here, as the base is constructed before `_record` takes the record
// over.
PointLabelComponentsBase::PointLabelComponentsBase(IAppEngine* engine,
                                                   view::IRenderView* renderView,
                                                   IInternalGroup* group,
                                                   InternalPointLabelData record)
    : ApiObjectBase(engine, renderView, record.id), _record(std::move(record)), _group(group) {}

// Only adds: badges that are already shown here stay shown even if `other` hides them. From a
// per-level `other` the table is that of its bound entry, or of its first while none is bound.
void PointLabelComponentsBase::inheritProperties(IPointLabelComponents& other) {
    for (const auto& [id, badge] : other.getBadgeTable()) {
        if (badge->isShow()) {
            showBadge(id);
        }
    }
}

// Needs `_label` to be built, since the badge gets its bare pointer as the parent. A badge for
// which the record has no texts gets empty text data.
std::shared_ptr<Badge> PointLabelComponentsBase::_makeBadge(const BadgeData& data) const {
    const auto texts = _record.badgeTexts.find(data.id);
    auto badge = std::make_shared<Badge>(
        _engine, _renderView, data,
        texts != _record.badgeTexts.end() ? texts->second : BadgeDynamicTextData{});
    InitializeWhole(*badge);
    badge->setParentLabel(_label.get());
    return badge;
}

void PointLabelComponentsBase::_dropLabel() {
    if (_label && _group) {
        _group->retire(std::move(_label));
    }
    // Leaves `_label` null in the case without a group as well, where nobody takes the label over.
    _label.reset();
}

void PointLabelComponents::_doInitialize() {
    const geometry::style::ILabelStyle* style = _record.style ? _record.style->getStyle() : nullptr;
    if (!style) {
        return;
    }
    const geometry::style::LabelStyleData look = style->getData(0);
    _label = PointLabelBuilder::BuildLabel(*_renderView, _record.toGeometryData(), look);
    const auto& entries = _record.style->getDatas().styles;
    if (entries.empty()) {
        return;
    }
    for (const BadgeData& data : entries.front().unit.icon.badges) {
        // Of two badges with one id the first wins. The check comes before `_makeBadge`, so no
        // badge is made and initialized just to be thrown away.
        if (!_badges.contains(data.id)) {
            _badges.emplace(data.id, _makeBadge(data));
        }
    }
}

void PointLabelComponents::_doRelease() {
    for (const auto& [id, badge] : _badges) {
        badge->release();
    }
    _badges.clear();
    _dropLabel();
}

void PointLabelComponents::_doEnable() {
    for (const auto& [id, badge] : _badges) {
        badge->enable();
    }
}

void PointLabelComponents::_doDisable() {
    for (const auto& [id, badge] : _badges) {
        badge->disable();
    }
}

void PointLabelComponents::showBadge(const std::string& id) {
    if (const auto found = _badges.find(id); found != _badges.end()) {
        found->second->show();
    }
}

void PointLabelComponents::hideBadge(const std::string& id) {
    if (const auto found = _badges.find(id); found != _badges.end()) {
        found->second->hide();
    }
}

void PointLabelComponents::showAllBadge() {
    for (const auto& [id, badge] : _badges) {
        badge->show();
    }
}

void PointLabelComponents::hideAllBadge() {
    for (const auto& [id, badge] : _badges) {
        badge->hide();
    }
}

void PointLabelComponents::setFirstEntrance() {
    if (_label) {
        _label->setEntrance(true);
    }
}

PerLevelPointLabelComponents::PerLevelPointLabelComponents(IAppEngine* engine,
                                                           view::IRenderView* renderView,
                                                           IInternalGroup* group,
                                                           InternalPointLabelData record)
    : PointLabelComponentsBase(engine, renderView, group, std::move(record)) {
    // Reads `_record`, because the parameter has been moved from by now. Without a style `_levels`
    // stays empty, and `_doInitialize` then builds nothing.
    if (const auto* style = _record.style ? _record.style->getStyle() : nullptr) {
        _levels = style->getIndices();
    }
}

void PerLevelPointLabelComponents::_doInitialize() {
    const geometry::style::ILabelStyle* style = _record.style ? _record.style->getStyle() : nullptr;
    if (!style || style->getDatas().empty() || _levels.empty()) {
        return;
    }
    const geometry::label::PointLabelData converted = _record.toGeometryData();
    _label = PointLabelBuilder::MakeLabel(*_renderView, converted);
    const auto& looks = style->getDatas();
    const auto& entries = _record.style->getDatas().styles;
    _minLevel = looks.front().level;
    // The looks of the geometry style and the entries of the record's style are matched by index;
    // `at` throws if there are fewer entries than looks. Style results and badges are made for all
    // entries up front, so a change of level just switches between them.
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const auto& entry = entries.at(i);
        LabelComponent component{
            .result = PointLabelBuilder::MakeLabelStyle(*_renderView, converted.icon,
                                                        converted.text, looks[i].data),
            .iconExit = entry.iconExitEnabled,
            .textExit = entry.textExitEnabled,
            .iconEntrance = entry.iconEntranceEnabled,
            .textEntrance = entry.textEntranceEnabled,
        };
        for (const BadgeData& data : entry.unit.icon.badges) {
            if (!component.badges.contains(data.id)) {
                component.badges.emplace(data.id, _makeBadge(data));
            }
        }
        _components.push_back(std::move(component));
    }
    // Negative like `kNoneBound`, so the first binding has no entry to take leave of.
    _current = kNotBuilt;
}

void PerLevelPointLabelComponents::_doRelease() {
    for (LabelComponent& component : _components) {
        for (const auto& [id, badge] : component.badges) {
            badge->release();
        }
    }
    _dropLabel();
    _components.clear();
}

// Forgetting the bound entry is what makes `_bindComponents` go through: with the same entry still
// in `_current` it would return early and leave the badges disabled.
void PerLevelPointLabelComponents::_doEnable() {
    _firstBinding = true;
    _current = kNoneBound;
    _bindComponents();
}

void PerLevelPointLabelComponents::_doDisable() {
    // The upper bound matters because `_doRelease` empties `_components` without resetting
    // `_current`. Only the bound entry is handled, since binding enables the badges of no other.
    if (_current >= 0 && static_cast<std::size_t>(_current) < _components.size()) {
        for (const auto& [id, badge] : _components[_current].badges) {
            badge->disable();
        }
    }
}

const std::shared_ptr<geometry::label::IPointLabel>&
PerLevelPointLabelComponents::getDrawableLabel() {
    _bindComponents();
    return _label;
}

// Goes from level to row to entry. With `_levels` {0, 0, 1, 2} and three components, level 2 gives
// entry 1, and level 9 is cut to row 3 and gives entry 2. `_levels` is not empty here, as
// components are built only when it has rows, so `size() - 1` cannot wrap.
void PerLevelPointLabelComponents::_bindComponents() {
    if (!_label || _components.empty() || !_group) {
        return;
    }
    // Below 0 the level would turn into a huge unsigned number and pick the last row instead of
    // the first.
    const std::int32_t level = std::max(_group->getCurrentLevel(), 0);
    const std::size_t row = std::min<std::size_t>(level, _levels.size() - 1);
    const auto entry =
        static_cast<std::int32_t>(std::min<std::size_t>(_levels[row], _components.size() - 1));
    if (entry == _current) {
        return;
    }
    geometry::label::policy::ILabelPolicy* policy = _group->getInternalPolicy();
    // The old look has to be dealt with before the new one is bound, while the label still has the
    // text layout that the policy is given for the exit.
    if (_current >= 0) {
        const LabelComponent& leaving = _components[_current];
        for (const auto& [id, badge] : leaving.badges) {
            badge->disable();
        }
        if (policy && leaving.iconExit) {
            policy->addExitIcon(_label.get());
        }
        if (policy && leaving.textExit) {
            policy->addExitText(_label.get(), _label->getText()->getLayout());
        }
    }
    const LabelComponent& entering = _components[entry];
    // At the first binding icon and text both enter, even where the entry turns entrances off; at
    // later changes the entry decides.
    _label->bindStyleResult(entering.result, {entering.iconEntrance || _firstBinding,
                                              entering.textEntrance || _firstBinding});
    for (const auto& [id, badge] : entering.badges) {
        badge->enable();
    }
    _firstBinding = false;
    _current = entry;
}

template <class Action>
void PerLevelPointLabelComponents::_forEachBadge(Action action) {
    for (LabelComponent& component : _components) {
        for (const auto& [id, badge] : component.badges) {
            action(id, *badge);
        }
    }
}

// Several entries may have a badge with this id, each an object of its own. All of them are
// switched, so the choice still holds after a change of level binds another entry.
void PerLevelPointLabelComponents::showBadge(const std::string& id) {
    _forEachBadge([&id](const std::string& key, Badge& badge) {
        if (key == id) {
            badge.show();
        }
    });
}

void PerLevelPointLabelComponents::hideBadge(const std::string& id) {
    _forEachBadge([&id](const std::string& key, Badge& badge) {
        if (key == id) {
            badge.hide();
        }
    });
}

void PerLevelPointLabelComponents::showAllBadge() {
    _forEachBadge([](const std::string&, Badge& badge) { badge.show(); });
}

void PerLevelPointLabelComponents::hideAllBadge() {
    _forEachBadge([](const std::string&, Badge& badge) { badge.hide(); });
}

// Returns a reference, so the empty table has to be static to outlive the call. The bound is
// checked for the same reason as in `_doDisable`.
const IPointLabelComponents::BadgeTable& PerLevelPointLabelComponents::getBadgeTable() const {
    static const BadgeTable none;
    if (_components.empty()) {
        return none;
    }
    const bool bound = _current >= 0 && static_cast<std::size_t>(_current) < _components.size();
    return _components[bound ? _current : 0].badges;
}

void PerLevelPointLabelComponents::setFirstEntrance() {
    if (_label) {
        _label->setEntrance(true);
    }
    // Takes effect when another entry is bound, as `_bindComponents` returns early for the present
    // one; the look bound now is covered by `setEntrance`.
    _firstBinding = true;
}

}  // namespace orvex::app::api::label::component
