/*
 * Builds the placement label for a text along a line from the host's record and style, either with
 * one fixed look or with a table of looks chosen by level. Initialization does the costly part: it
 * makes the label and, in the per-level case, one style result for each look. Drawing and enabling
 * then go through `_bind`, which turns the group's level into an index and touches the label only
 * when that index changes. If the style or the view is absent, nothing is built and the getters
 * return null.
 */
#include "app/api/label/component/PolylineLabelComponents.h"

#include <algorithm>

#include "app/api/label/IInternalGroup.h"
#include "app/api/label/style/IPolylineLabelStyle.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/label/ILabel.h"
#include "geometry/style/ILabelStyleManager.h"

namespace orvex::app::api::label::component {

using geometry::builder::PolylineLabelBuilder;

PolylineLabelComponents::PolylineLabelComponents(IAppEngine* engine, view::IRenderView* renderView,
                                                 InternalPolylineLabelData record)
    : ApiObjectBase(engine, renderView, record.id), _record(std::move(record)) {}

void PolylineLabelComponents::_doInitialize() {
    const geometry::style::ILabelStyle* style = _record.style ? _record.style->getStyle() : nullptr;
    if (!style || !_renderView) {
        return;
    }
    // A copy: the style is shared, and the builder keeps what it is given.
    const geometry::style::LabelStyleData look = style->getData(0);
    _label = PolylineLabelBuilder::BuildLabel(*_renderView, _record.toGeometryData(), look);
}

PerLevelPolylineLabelComponents::PerLevelPolylineLabelComponents(IAppEngine* engine,
                                                                 view::IRenderView* renderView,
                                                                 const IInternalGroup* group,
                                                                 InternalPolylineLabelData record)
    : ApiObjectBase(engine, renderView, record.id), _record(std::move(record)), _group(group) {
    if (const auto* style = _record.style ? _record.style->getStyle() : nullptr) {
        // Read at construction, so the style must already be initialized by then. Otherwise the
        // table stays empty and `_doInitialize` builds nothing.
        _levels = style->getIndices();
    }
}

void PerLevelPolylineLabelComponents::_doInitialize() {
    const geometry::style::ILabelStyle* style = _record.style ? _record.style->getStyle() : nullptr;
    if (!style || style->getDatas().empty() || _levels.empty() || !_renderView) {
        return;
    }
    const geometry::label::PolylineLabelData converted = _record.toGeometryData();
    _label = PolylineLabelBuilder::MakeLabel(*_renderView, converted);
    const auto& looks = style->getDatas();
    // Relies on the looks being in level order, so that the first one has the lowest level.
    _minLevel = looks.front().level;
    const geometry::label::PolylineTextData text{converted.text};
    _results.reserve(looks.size());
    for (const auto& look : looks) {
        _results.push_back(PolylineLabelBuilder::MakeLabelStyle(*_renderView, text, look.data));
    }
    // `kNone` matches no index, so the first `_bind` after a rebuild does bind. An index kept from
    // before a release could match and leave the new label without a look.
    _current = kNone;
}

void PerLevelPolylineLabelComponents::_doRelease() {
    _results.clear();
    _label.reset();
}

const std::shared_ptr<geometry::label::IPolylineLabel>&
PerLevelPolylineLabelComponents::getDrawableLabel() {
    _bind();
    return _label;
}

void PerLevelPolylineLabelComponents::_bind() {
    if (!_label || _results.empty() || _levels.empty() || !_group) {
        return;
    }
    // A level beyond the table takes its last row, and a row beyond the looks the last look.
    const std::int32_t level = std::max(_group->getCurrentLevel(), 0);
    // With the table {0, 0, 1}, level 5 is cut to row 2 and gives entry 1. If only one look was
    // built, that entry is cut to 0.
    const std::size_t row =
        std::min<std::size_t>(static_cast<std::size_t>(level), _levels.size() - 1);
    const auto entry =
        static_cast<std::int32_t>(std::min<std::size_t>(_levels[row], _results.size() - 1));
    if (entry != _current) {
        _label->bindStyleResult(_results[static_cast<std::size_t>(entry)]);
        _current = entry;
    }
}

}  // namespace orvex::app::api::label::component
