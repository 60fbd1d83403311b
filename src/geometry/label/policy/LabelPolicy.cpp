#include "geometry/label/policy/LabelPolicy.h"

#include <ranges>
#include <stdexcept>
#include <utility>

#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/IText.h"
#include "geometry/label/policy/collection/LabelCollector.h"
#include "geometry/label/policy/deployment/LabelDeployerCompetition.h"
#include "geometry/label/shape/ShapeDataComponents.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label::policy {

namespace {

/// A leaving label is not held below the camera, as the others are.
constexpr double kExitHeightLimit = 100000.0;

}  // namespace

LabelPolicy::LabelPolicy(view::IRenderView* view, const PolicyData& data) : _view(view) {
    // Builds the collector and the deployer, so an unknown type already throws from the
    // constructor.
    setPolicyData(data);
}

void LabelPolicy::release() {
    clearTransitionLabels();
    clearAllLabels();
}

void LabelPolicy::_extractExits(auto componentFor, float factor) {
    const HeightParam height{
        .scale = _view->getEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale).z,
        .upper = kExitHeightLimit};
    const auto followCamera = [&height](ILabel* label) {
        label->updateScreenPosition(height);
        label->updateViewScale();
        label->getIcon()->makeBound();
    };

    _exitIcons.advance([&](ILabel* label) {
        followCamera(label);
        const IIcon& icon = *label->getIcon();
        const bool running = icon.getTransition().exit->update(label, factor);
        componentFor(icon.getCount())->makeIcon(icon);
        return running;
    });
    _exitTexts.advance([&](ILabel* label) {
        // A stand-in whose icon is leaving too has just followed the camera, and the icon's exit
        // changes nothing that it depends on.
        if (!_exitIcons.contains(label)) {
            followCamera(label);
        }
        IText& text = *label->getText();
        // The text's place depends on the icon's centre and image, and on the position and scale
        // just updated.
        text.makeBound(*label->getIcon());
        if (!text.getTransition().exit->update(label, factor) || text.getImages().empty()) {
            return false;
        }
        componentFor(text.getCount())->makeText(text);
        return true;
    });
}

bool LabelPolicy::_extract(auto order, auto componentFor, float factor) {
    bool moving = false;
    for (ILabel* label : order(_deployer->getIconRenderableLabels())) {
        const IIcon& icon = *label->getIcon();
        // `|=` calls update for every label. A short-circuiting `||` would stop the others as soon
        // as one is moving.
        moving |= icon.getTransition().entrance->update(label, factor);
        componentFor(icon.getCount())->makeIcon(icon);
    }
    for (ILabel* label : order(_deployer->getTextRenderableLabels())) {
        const IText& text = *label->getText();
        moving |= text.getTransition().entrance->update(label, factor);
        componentFor(text.getCount())->makeText(text);
    }
    if (_exitIcons.empty() && _exitTexts.empty()) {
        return moving;
    }
    // An exit that ends now is still on the screen, and needs one more frame to be gone.
    _extractExits(componentFor, factor);
    return true;
}

bool LabelPolicy::extractVisibleLabels(ILabelShapeDataComponent* component, float factor) {
    // One component draws in the order of writing, so the list is reversed to put its first label
    // on top.
    return _extract(
        std::views::reverse, [component](std::uint32_t) { return component; }, factor);
}

bool LabelPolicy::extractVisibleLabels(ShapeDataComponents* components, float factor) {
    return _extract(
        std::views::all,
        [components](std::uint32_t quads) { return components->getComponent(quads); }, factor);
}

void LabelPolicy::addLabels(std::span<const std::shared_ptr<ILabel>> labels) {
    for (const auto& label : labels) {
        _add(label.get());
    }
}

void LabelPolicy::addLabels(std::span<ILabel* const> labels) {
    for (ILabel* label : labels) {
        _add(label);
    }
}

void LabelPolicy::removeLabel(const std::shared_ptr<ILabel>& label) {
    addExitLabel(label);
    // Removes each entry with this pointer, so a label that was added twice is gone as well.
    std::erase(_labels, label.get());
}

void LabelPolicy::clearAllLabels() {
    _labels.clear();
    _shown.clear();
    _deployer->clear();
    _collector->clear();
}

void LabelPolicy::reset() {
    clearAllLabels();
    _length = 0;
}

void LabelPolicy::deploy() {
    _deployer->deploy(_collector->getLabels(), _view, _reference.competition);
    for (ILabel* label : _deployer->getIconRenderableLabels()) {
        // Held weakly, because setVisible may follow these after a layer has dropped the label.
        _shown.push_back(label->weak_from_this());
    }
    // Counted last, so that the placed labels and the exits running by now are both included.
    _length = _countQuads();
}

void LabelPolicy::collect(const collection::CollectorParam& param) {
    _collector->collect(_labels, param);
}

void LabelPolicy::addExitLabel(ILabel* label) {
    // Such a label is not on the screen. This also makes a second call for the same label do
    // nothing.
    if (label->isEntrance()) {
        return;
    }
    const IText& text = *label->getText();
    if (_startIconExit(label) && text.getShow()) {
        addExitText(label, text.getLayout());
    }
    label->setEntrance(true);
}

void LabelPolicy::addExitIcon(ILabel* label) {
    _startIconExit(label);
}

void LabelPolicy::addExitText(ILabel* label, style::LayoutType layout) {
    const IText& text = *label->getText();
    const transition::ILabelTransition* exit = text.getTransition().exit;
    // Without lines, or without an exit that has something to animate, the text disappears at
    // once.
    if (text.getImages().empty() || !exit || !exit->needAnimation(*label)) {
        return;
    }
    auto standIn = label->getTransitionLabel();
    // Set after getTransitionLabel, whose copy would overwrite it. The label keeps its own layout.
    standIn->getText()->setLayout(layout);
    exit->initializeLabel(standIn.get(), *label);
    _exitTexts.add(std::move(standIn));
}

void LabelPolicy::clearTransitionLabels() {
    _exitIcons.clear();
    _exitTexts.clear();
}

void LabelPolicy::setPolicyData(const PolicyData& data) {
    // Both are built before any member changes, so a throw here or below leaves the policy as it
    // was.
    auto deployer = std::make_shared<deployment::LabelDeployerCompetition>(*this, data);
    auto collector = collection::LabelCollectorFactory::CreateLabelCollector(*this, data);
    if (!collector) {
        throw std::out_of_range("unknown collection type");
    }
    _data = data;
    _deployer = std::move(deployer);
    _collector = std::move(collector);
}

void LabelPolicy::setVisible(bool visible) {
    // Showing starts nothing here: labels come back when their layers add them again.
    if (std::exchange(_visible, visible) == visible || visible) {
        return;
    }
    for (const auto& shown : _shown) {
        if (const auto label = shown.lock()) {
            addExitLabel(label);
        }
    }
    // Has to wait for the end of the loop, because it clears the _shown list being walked.
    reset();
}

bool LabelPolicy::isValid() const {
    // A hidden policy stays valid while exits run, so that they can play to their end.
    return (_visible && !_labels.empty()) || !_exitIcons.empty() || !_exitTexts.empty() ||
           !_collector->getLabels().empty();
}

void LabelPolicy::_add(ILabel* label) {
    // Duplicates are not filtered out.
    _labels.push_back(label);
    label->setPolicy(this);
}

bool LabelPolicy::_startIconExit(ILabel* label) {
    const transition::ILabelTransition* exit = label->getIcon()->getTransition().exit;
    if (!exit || !exit->needAnimation(*label)) {
        return false;
    }
    auto standIn = label->getTransitionLabel();
    exit->initializeLabel(standIn.get(), *label);
    _exitIcons.add(std::move(standIn));
    return true;
}

std::uint32_t LabelPolicy::_countQuads() const {
    std::uint32_t quads = 0;
    // Serves the plain pointers of the deployer and the shared pointers of the exit lists alike.
    // Two icons of one quad and a text of three lines add up to 5.
    const auto count = [&quads](const auto& icons, const auto& texts) {
        for (const auto& label : icons) {
            quads += label->getConstIcon()->getCount();
        }
        for (const auto& label : texts) {
            quads += label->getConstText()->getCount();
        }
    };
    count(_deployer->getIconRenderableLabels(), _deployer->getTextRenderableLabels());
    count(_exitIcons, _exitTexts);
    return quads;
}

}  // namespace orvex::geometry::label::policy
