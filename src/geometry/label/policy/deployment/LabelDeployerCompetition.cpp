/*
 * Turns sorted candidates into the lists of icons and texts to be drawn, by registering their
 * chunks in a hierarchy shared through the competition information and dropping what is refused
 * there. `deploy` first settles which names this policy competes with, then runs one of three
 * placing passes, and only afterwards publishes its own name. Both lists grow until `clear`
 * empties them, so `clear` has to run between two deployments, or labels would be listed twice.
 */
#include "geometry/label/policy/deployment/LabelDeployerCompetition.h"

#include <algorithm>
#include <stdexcept>

#include "geometry/label/CompetitionInformation.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/IText.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "physics/bvh/ILabelBVHNode.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label::policy::deployment {

namespace {

using style::LayoutType;

/// Only a text that could be seen may be seen to leave.
bool wasTextShown(const ILabel& label) {
    return !label.isEntrance() && label.getConstText()->getShow();
}

}  // namespace

LabelDeployerCompetition::LabelDeployerCompetition(ILabelPolicy& policy, const PolicyData& data)
    : _policy(policy),
      _name(data.name),
      _rule(_getRule(data.competitionType)),
      _unit(data.competitionUnit) {}

void LabelDeployerCompetition::deploy(const std::vector<Candidate>& candidates,
                                      view::IRenderView* view,
                                      CompetitionInformation* competition) {
    _competition = competition;
    // A tilt weight of 0.5 gives a scale of 1.5. It reaches only the parts that pass through
    // `_claim`; a boxed icon had its scale applied by the collector.
    _boundScale = static_cast<float>(1.0 + view->getSceneManager()->getCamera()->getTiltWeight());
    _chooseCompetitors();
    if (_policy.getPolicyData().clickable) {
        competition->clickableNames.push_back(_name);
    }

    if (!_policy.getVisibleText()) {
        _doDeployingIconWithoutText(candidates);
    } else if (_unit == CompetitionUnit::IconFirst) {
        _doDeployingIconFirstWithText(candidates);
    } else {
        _doDeployingIconWithText(candidates);
    }

    // Published only after `_chooseCompetitors` has copied the list: an UpperLower policy would
    // otherwise find its own name among the upper ones, and its labels would compete with each
    // other.
    if (_rule.lower) {
        competition->competitionNames.push_back(_name);
    }
    // Has to follow the placing of the texts, because `wasTextShown` still asks which labels are
    // entering.
    for (ILabel* label : _icons) {
        label->setEntrance(false);
    }
}

void LabelDeployerCompetition::clear() {
    _icons.clear();
    _texts.clear();
}

LabelDeployerCompetition::Rule LabelDeployerCompetition::_getRule(CompetitionType type) {
    switch (type) {
        case CompetitionType::None:
            return {};
        case CompetitionType::All:
            return {.upper = true, .same = true, .lower = true};
        case CompetitionType::Upper:
            return {.upper = true};
        case CompetitionType::UpperLower:
            return {.upper = true, .lower = true};
        case CompetitionType::UpperSame:
            return {.upper = true, .same = true};
        case CompetitionType::Same:
            return {.same = true};
        case CompetitionType::SameLower:
            return {.same = true, .lower = true};
        case CompetitionType::Lower:
            return {.lower = true};
    }
    // Reached only by a value outside the enumeration. The constructor calls this for a member, so
    // no deployer comes into being then.
    throw std::out_of_range("unknown competition type");
}

/// Overwrites the names chosen before, which have the room already; the list keeps its version
/// while they stay the same.
void LabelDeployerCompetition::_chooseCompetitors() {
    // With "a" and "b" published and "c" as the own name, UpperSame chooses a, b, c, Same chooses
    // c alone, and None or Lower choose nothing.
    const std::size_t upperCount = _rule.upper ? _competition->competitionNames.size() : 0;
    _chosen.resize(upperCount + _rule.same);
    std::copy_n(_competition->competitionNames.begin(), upperCount, _chosen.begin());
    if (_rule.same) {
        _chosen.back() = _name;
    }
    _competitors.assign(_chosen);
}

// Each label is settled, text included, before the next one is looked at, so the text of a better
// label can take the room of a lesser label's icon.
void LabelDeployerCompetition::_doDeployingIconWithText(const std::vector<Candidate>& candidates) {
    for (const Candidate& candidate : candidates) {
        if (_doDeployingIcon(candidate)) {
            _doDeployingTextUnitPoi(candidate.label);
        }
    }
}

void LabelDeployerCompetition::_doDeployingIconFirstWithText(
    const std::vector<Candidate>& candidates) {
    // The icons are in the order of the candidates, so the texts of better labels also claim
    // first, but only in the room that all icons have left.
    _doDeployingIcons(candidates);
    for (ILabel* label : _icons) {
        _doDeployingTextUnitIcon(label);
    }
}

void LabelDeployerCompetition::_doDeployingIconWithoutText(
    const std::vector<Candidate>& candidates) {
    _doDeployingIcons(candidates);
    for (ILabel* label : _icons) {
        label->getText()->setShow(false);
    }
}

void LabelDeployerCompetition::_doDeployingIcons(const std::vector<Candidate>& candidates) {
    for (const Candidate& candidate : candidates) {
        _doDeployingIcon(candidate);
    }
}

/// An icon that claims a box was laid out when it was collected, and competes by its candidate's
/// copy of that box: a label that waits for its entrance and loses is not read at all.
bool LabelDeployerCompetition::_doDeployingIcon(const Candidate& candidate) {
    ILabel* label = candidate.label;
    if (candidate.boxed) {
        if (_competition->hierarchy->registChunk(candidate.icon, _competitors, _name)) {
            _icons.push_back(label);
            return true;
        }
        if (!candidate.entering) {
            _policy.addExitLabel(label);
        }
        return false;
    }
    IIcon& icon = *label->getIcon();
    icon.makeBound();
    // The visibility test comes first so that an icon that is not drawn takes no room from others.
    if (!icon.isVisible() || !_claim(icon)) {
        _policy.addExitLabel(label);
        return false;
    }
    _icons.push_back(label);
    return true;
}

/// The label was the last to be placed, and gives its place up again if its text finds none.
void LabelDeployerCompetition::_doDeployingTextUnitPoi(ILabel* label) {
    IText& text = *label->getText();
    // A label without text images counts as whole with its icon alone, and keeps its place.
    if (text.getImages().empty()) {
        return;
    }
    const LayoutType oldLayout = text.getLayout();
    if (_doDeployingText(label)) {
        _texts.push_back(label);
        text.setShow(true);
        return;
    }
    // The failed search has left the text at another layout, so the old one is put back before the
    // label is handed over for its exit.
    text.setLayout(oldLayout);
    _policy.addExitLabel(label);
    // Both removals take the latest entry. That is this label's icon only because the text is
    // tried directly after it, before any other label claims a place.
    _icons.pop_back();
    _competition->hierarchy->removeLastRegisteredChunk(label->getIcon()->getChunk(), _name);
}

/// The icon stays whatever becomes of the text.
void LabelDeployerCompetition::_doDeployingTextUnitIcon(ILabel* label) {
    IText& text = *label->getText();
    if (text.getImages().empty()) {
        return;
    }
    // Taken before the search changes it, so that an exiting text is handed over with the layout
    // it had.
    const LayoutType oldLayout = text.getLayout();
    const bool placed = _doDeployingText(label);
    if (placed) {
        _texts.push_back(label);
    } else if (wasTextShown(*label)) {
        _policy.addExitText(label, oldLayout);
        text.getTransition().entrance->initializeLabel(label, *label);
    }
    // Set last, since `wasTextShown` reads this flag, here and within `_doDeployingText`, as the
    // state from before this deployment.
    text.setShow(placed);
}

/// Tries the current layout first, so that a text stays where it is for as long as it can. On
/// failure the text is left at the last layout tried.
bool LabelDeployerCompetition::_doDeployingText(ILabel* label) {
    IText& text = *label->getText();
    const IIcon& icon = *label->getIcon();
    text.makeBound(icon);
    if (_claim(text)) {
        return true;
    }

    const LayoutType oldLayout = text.getLayout();
    // A centred text is not moved to another layout; it is placed there or fails.
    if (oldLayout == LayoutType::Center) {
        return false;
    }
    // With layouts A, B, C and B as the current one, the claims run B, A, C, and the first that
    // succeeds ends the search.
    for (const LayoutType layout : text.getLayouts()) {
        if (layout == oldLayout) {
            continue;
        }
        text.setLayout(layout);
        text.makeBound(icon);
        if (_claim(text)) {
            // The text has found a new place, so its former appearance is handed over to leave
            // from the old layout.
            if (wasTextShown(*label)) {
                _policy.addExitText(label, oldLayout);
            }
            return true;
        }
    }
    return false;
}

// The part needs its bound made for its current layout beforehand. This is more than a test: on
// success the chunk stays registered under this policy's name and holds its place against later
// claims.
bool LabelDeployerCompetition::_claim(ILabelPart& part) {
    part.makeCompetitionBound(_boundScale);
    return _competition->hierarchy->registChunk(part.getChunk(), _competitors, _name);
}

}  // namespace orvex::geometry::label::policy::deployment
