/*
 * Converts the host's look of a text along a line into placement's style data, and creates the
 * geometry style from it at initialization. Entries are sorted by level in the constructor, so the
 * single-look style takes the lowest one, while the per-level style passes on all of them in
 * order.
 */
#include "app/api/label/style/PolylineLabelStyle.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "geometry/style/LabelStyleFactory.h"

namespace orvex::app::api::label::style {

// With a display scale of 3 the result is scaled by 3 if `displayScaled` is set, and by 1 if it is
// not or if the display scale is zero or less.
geometry::style::LabelStyleData PolylineLabelUnitStyleData::toGeometryData(
    float displayScale) const {
    geometry::style::LabelStyleData converted;
    converted.icon.image = image;
    // Exactly one format, since the host describes a single line of text here.
    converted.text.formats = {text.toGeometryData()};
    converted.text.layouts = {geometry::style::LayoutType::Center};
    // Unlike a point label's, a text along a line grows with the display.
    converted.scale = displayScaled && displayScale > 0.0f ? displayScale : 1.0f;
    return converted;
}

geometry::style::PerLevelLabelStyleData PolylineLabelStyleData::toGeometryData(
    float displayScale) const {
    return {level, unit.toGeometryData(displayScale)};
}

geometry::style::PerLevelLabelStyleDatas PolylineLabelStyleDatas::toGeometryData(
    float displayScale) const {
    geometry::style::PerLevelLabelStyleDatas converted;
    converted.reserve(styles.size());
    for (const PolylineLabelStyleData& entry : styles) {
        converted.push_back(entry.toGeometryData(displayScale));
    }
    return converted;
}

// The base copies or reads the id first, as bases are initialized before members; only then is the
// description moved into `_datas`.
PolylineLabelStyleBase::PolylineLabelStyleBase(IAppEngine* engine, view::IRenderView* renderView,
                                               PolylineLabelStyleDatas datas)
    : ApiObjectBase(engine, renderView, datas.id), _datas(std::move(datas)) {
    // The host may list levels in any order; equal levels keep theirs.
    std::ranges::stable_sort(_datas.styles, {}, &PolylineLabelStyleData::level);
}

float PolylineLabelStyleBase::_displayScale() const {
    // Without an engine, sizes are taken as they are.
    return _engine ? _engine->getAppInfo().deviceInfo.display.displayScale : 1.0f;
}

void PolylineLabelStyle::_doInitialize() {
    if (!_datas.styles.empty()) {
        _style = geometry::factory::LabelStyleFactory::CreateStyle(
            _datas.styles.front().unit.toGeometryData(_displayScale()));
    }
}

void PerLevelPolylineLabelStyle::_doInitialize() {
    if (!_datas.styles.empty()) {
        _style = geometry::factory::LabelStyleFactory::CreatePerLevelStyle(
            _datas.toGeometryData(_displayScale()));
    }
}

}  // namespace orvex::app::api::label::style
