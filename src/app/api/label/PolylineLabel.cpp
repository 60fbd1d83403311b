#include "app/api/label/PolylineLabel.h"

#include "app/IAppEngine.h"
#include "app/api/label/style/IPolylineLabelStyle.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/style/ILabelStyleManager.h"

namespace orvex::app::api::label {

namespace {

constexpr std::string_view kChangeStyle = "Change a polyline label style";

}  // namespace

PolylineLabel::PolylineLabel(IAppEngine* engine, view::IRenderView* renderView,
                             const IInternalGroup* group, InternalPolylineLabelData record)
    : ApiObjectBase(engine, renderView, record.id),
      _record(std::move(record)),
      _group(group),
      _initializer(engine, renderView, _record.id) {
    // Made here, on the frame thread, from a copy: the build reads nothing that a change writes.
    if (engine && renderView) {
        _components = _makeComponents(_record);
    }
}

PolylineLabel::~PolylineLabel() = default;

std::shared_ptr<PolylineLabel::Components> PolylineLabel::_makeComponents(
    const InternalPolylineLabelData& record) const {
    const geometry::style::ILabelStyle* look = record.style ? record.style->getStyle() : nullptr;
    // Unlike a point label, a single entry gets one look whatever its level.
    if (!look || look->getCount() < 2) {
        return std::make_shared<component::PolylineLabelComponents>(_engine, _renderView, record);
    }
    return std::make_shared<component::PerLevelPolylineLabelComponents>(_engine, _renderView,
                                                                        _group, record);
}

void PolylineLabel::_doInitialize() {
    if (_components) {
        InitializeWhole(*_components);
    }
    InitializeWhole(_initializer);
}

void PolylineLabel::_doEnable() {
    _initializer.enable();
    _bindComponents();
}

void PolylineLabel::_doDisable() {
    _initializer.disable();
}

void PolylineLabel::_doRelease() {
    _initializer.release();
    if (_components) {
        _components->release();
    }
}

void PolylineLabel::release() {
    ApiObjectBase::release();
    // Whatever still holds the label reaches no group through it. Here on the frame thread, also
    // for a label whose build failed, which released what it made on the processing thread.
    _group = nullptr;
}

void PolylineLabel::_needDrawing() const {
    if (_engine) {
        _engine->needDrawing();
    }
}

void PolylineLabel::_bindComponents() {
    const auto& label = _components ? _components->getLabel() : nullptr;
    if (!label) {
        // A look whose build failed draws nothing; a change may bring one.
        disable();
        return;
    }
    label->setScore(_record.rank);
    label->setEntrance(_shown);
    _components->enable();
    _needDrawing();
}

void PolylineLabel::extractLabel(geometry::label::policy::ILabelPolicy& policy,
                                 std::int32_t level) {
    if (!_shown || !isEnable() || !_components || _components->getMinLevel() > level) {
        return;
    }
    if (const auto& label = _components->getDrawableLabel()) {
        policy.addLabel(label);
    }
}

void PolylineLabel::show() {
    if (isPlaceholder() || std::exchange(_shown, true)) {
        return;
    }
    if (isEnable() && _components && _components->getLabel()) {
        _components->getLabel()->setEntrance(true);
        _needDrawing();
    }
}

void PolylineLabel::hide() {
    if (isPlaceholder() || !std::exchange(_shown, false)) {
        return;
    }
    if (isEnable() && _components && _components->getLabel()) {
        _components->getLabel()->setEntrance(false);
        _needDrawing();
    }
}

void PolylineLabel::changeStyle(std::shared_ptr<style::IPolylineLabelStyle> style) {
    if (isPlaceholder()) {
        return;
    }
    InternalPolylineLabelData record = _record;
    record.style = std::move(style);
    _startChange(std::move(record));
}

void PolylineLabel::changeTextAndStyle(const TextLineData& text,
                                       std::shared_ptr<style::IPolylineLabelStyle> style) {
    if (isPlaceholder()) {
        return;
    }
    InternalPolylineLabelData record = _record;
    record.text = text;
    record.style = std::move(style);
    _startChange(std::move(record));
}

void PolylineLabel::_startChange(InternalPolylineLabelData record) {
    // The next change starts from this one, even before it is built.
    _record = record;
    auto components = _makeComponents(_record);
    _initializer.initializeComponent(
        components,
        [this, components] {
            if (isEnable()) {
                disable();
            }
            if (_components) {
                _components->release();
            }
            _components = components;
            enable();
            // The new look is there at once, without an entrance.
            if (const auto& label = _components->getLabel()) {
                label->setEntrance(false);
            }
        },
        kChangeStyle);
}

}  // namespace orvex::app::api::label
