/*
 * Keeps label groups, styles and animators by id, and lets lookups answer an unknown id with a
 * shared default object. Plain and lod groups take their ids from one common set, and a kept group
 * is also registered as a layer with the view's label manager, if there is one. Initialising comes
 * first, since it makes the defaults and the two helpers that groups are built with. Adding looks
 * for the id, builds, initialises, and keeps only what succeeded. Releasing goes from animators
 * through groups to styles; the emptied null animator and default group then mark the manager as
 * released.
 */
#include "app/api/map/MapLabelManager.h"

#include "app/IAppEngine.h"
#include "app/api/label/LabelGroup.h"
#include "app/api/label/LabelRetirement.h"
#include "app/api/label/LodLabelGroup.h"
#include "app/api/label/animation/LabelAnimators.h"
#include "app/api/label/animation/MotionTicker.h"
#include "app/api/label/style/PointLabelStyle.h"
#include "app/api/label/style/PolylineLabelStyle.h"
#include "common/Log.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/ILabelManager.h"
#include "image/ImageData.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

using label::LabelGroup;
using label::style::IPointLabelStyle;

/// The look of a label whose style is unknown: a tiny clear icon, with dark grey text.
label::style::PointLabelStyleDatas DefaultStyleData() {
    constexpr std::uint32_t kSide = 2;
    constexpr std::uint32_t kClearWhite = 0xFFFFFF00u;
    constexpr std::uint32_t kDarkGrey = 0x424242FFu;
    constexpr std::uint32_t kFontSize = 14;
    auto symbol = std::make_shared<image::ImageData>(kSide, kSide, image::PixelFormat::RGBA);
    symbol->fillColor(image::Color(kClearWhite));
    label::style::PointLabelStyleData entry;
    entry.unit.icon.symbol = std::move(symbol);
    label::style::TextLineStyleData text;
    text.fontSize = kFontSize;
    text.fontColor = image::Color(kDarkGrey);
    entry.unit.text.textLineStyles.push_back(std::move(text));
    return {.id = {}, .styles = {std::move(entry)}};
}

}  // namespace

MapLabelManager::~MapLabelManager() = default;

// The retirement and the ticker come first because every group, default or added later, is handed
// the same two. The default groups go into neither map and are not registered as layers here, so
// the loops over the maps pass them by.
void MapLabelManager::_doInitialize() {
    _retirement = std::make_shared<label::LabelRetirement>(*_renderView);
    _ticker = std::make_shared<label::animation::MotionTicker>(*_engine);
    _defaultGroup = std::make_shared<LabelGroup>(_engine, _renderView, label::LabelGroupData{},
                                                 _retirement, _ticker);
    InitializeWhole(*_defaultGroup);
    _defaultLodGroup = std::make_shared<label::LodLabelGroup>(
        _engine, _renderView, label::LodLabelGroupData{}, _retirement, _ticker);
    InitializeWhole(*_defaultLodGroup);
    _groups.clear();
    _lodGroups.clear();
    _defaultStyle =
        std::make_shared<label::style::PointLabelStyle>(_engine, _renderView, DefaultStyleData());
    InitializeWhole(*_defaultStyle);
    label::style::PolylineLabelStyleData plain;
    // The same size and dark grey as the text in DefaultStyleData, but written out again, so a
    // change there does not reach polylines.
    plain.unit.text.fontSize = 14;
    plain.unit.text.fontColor = image::Color(0x424242FFu);
    _defaultPolylineStyle = std::make_shared<label::style::PolylineLabelStyle>(
        _engine, _renderView,
        label::style::PolylineLabelStyleDatas{.id = {}, .styles = {std::move(plain)}});
    InitializeWhole(*_defaultPolylineStyle);
    _nullAnimator = std::make_shared<label::animation::NullLabelAnimator>(_engine, _renderView);
    InitializeWhole(*_nullAnimator);
}

// Catches up the groups that were added while the manager was disabled; _registerGroup enables one
// at once only if the manager is already enabled.
void MapLabelManager::_doEnable() {
    for (const auto& [id, group] : _groups) {
        group->enable();
    }
    for (const auto& [id, group] : _lodGroups) {
        group->enable();
    }
}

void MapLabelManager::_doDisable() {
    for (const auto& [id, group] : _groups) {
        group->disable();
    }
    for (const auto& [id, group] : _lodGroups) {
        group->disable();
    }
}

// Clears what the add methods test: without _nullAnimator no animator is made, and without
// _defaultGroup no group of either kind. An add that comes after this therefore builds nothing
// with the engine or the view.
void MapLabelManager::_doRelease() {
    // Animators first: a stop may still remove its labels from their groups.
    clearAllAnimators();
    if (_nullAnimator) {
        _nullAnimator->release();
        _nullAnimator.reset();
    }
    // The groups go first, the default one too: their builds read the styles.
    const auto& labels = _renderView->getGeometryManager()->getLabelManager();
    // The exchange empties the member before the first release, so the loop walks a map that no
    // call back into this manager can change. Each layer is taken off before its group is
    // released, and the id is freed last.
    for (const auto& [id, group] : std::exchange(_groups, {})) {
        if (labels) {
            labels->removeLabelLayer(id);
        }
        group->release();
        _groupIds.erase(id);
    }
    for (const auto& [id, group] : std::exchange(_lodGroups, {})) {
        if (labels) {
            labels->removeLabelLayer(id);
        }
        group->release();
        _groupIds.erase(id);
    }
    if (_defaultGroup) {
        _defaultGroup->release();
        _defaultGroup.reset();
    }
    // Its labels go; it stays to answer unknown ids.
    if (_defaultLodGroup) {
        _defaultLodGroup->clearAllLabels();
    }
    // Safe to release only now that no group is left to build from them.
    for (const auto& [id, style] : std::exchange(_styles, {})) {
        style->release();
    }
}

// Animators.

template <class Animator, class Data>
std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::_addAnimator(
    const Data& data) {
    // The id alone decides, not the kind of animator or its data. If "a" is held by a drop
    // animator, asking for a scale animator "a" returns the drop animator, and the new data is
    // ignored.
    if (const auto held = _animators.find(data.id); held != _animators.end()) {
        return held->second;
    }
    if (!_nullAnimator) {
        return nullptr;  // Released.
    }
    auto animator = std::make_shared<Animator>(_engine, _renderView, data);
    // The id stays free where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(animator, _animators, data.id)) {
        // A caller whose animator failed still gets an object to call, not a null pointer. Null is
        // kept for the released manager above.
        return _nullAnimator;
    }
    return animator;
}

namespace {

template <class Datas>
Datas& WithAKeyFrame(Datas& data) {
    // Guarantees at least one key frame, a default one, to the animators built from a list of
    // them. It writes into the caller's own data, which is why these add methods take a non-const
    // reference. It also runs before the id is looked up, so the data gains the frame even if the
    // id turns out to be held.
    if (data.keyFrames.empty()) {
        data.keyFrames.emplace_back();
    }
    return data;
}

}  // namespace

std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::addDropAnimator(
    const label::animation::DropAnimationData& data) {
    return _addAnimator<label::animation::DropAnimator>(data);
}

std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::addTransformAnimator(
    label::animation::TransformAnimationDatas& data) {
    return _addAnimator<label::animation::TransformAnimator>(WithAKeyFrame(data));
}

std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::addScaleAnimator(
    label::animation::ScaleAnimationDatas& data) {
    return _addAnimator<label::animation::ScaleAnimator>(WithAKeyFrame(data));
}

std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::addAlphaAnimator(
    label::animation::AlphaAnimationDatas& data) {
    return _addAnimator<label::animation::AlphaAnimator>(WithAKeyFrame(data));
}

std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::addScaleAlphaAnimator(
    label::animation::ScaleAlphaAnimationDatas& data) {
    return _addAnimator<label::animation::ScaleAlphaAnimator>(WithAKeyFrame(data));
}

// An unknown id gives the null animator, so the result needs no check while the manager is
// initialised. After a release it is a null pointer.
std::shared_ptr<label::animation::IPointLabelAnimator> MapLabelManager::getAnimator(
    const std::string& id) const {
    if (const auto found = _animators.find(id); found != _animators.end()) {
        return found->second;
    }
    return _nullAnimator;
}

void MapLabelManager::removeAnimator(const std::string& id) {
    const auto found = _animators.find(id);
    if (found == _animators.end()) {
        return;
    }
    // This copy keeps the animator alive once the map has let go of it. The entry goes before the
    // release, so a lookup made during the release already finds the id unknown.
    const auto animator = found->second;
    _animators.erase(found);
    animator->release();
}

void MapLabelManager::clearAllAnimators() {
    // The old animators are detached first. One that is added while they are being released lands
    // in the fresh map and stays.
    for (const auto& [id, animator] : std::exchange(_animators, {})) {
        animator->release();
    }
}

// Groups.

template <class Group>
void MapLabelManager::_registerGroup(const std::string& id, const std::shared_ptr<Group>& group) {
    // Without a label manager the group is still kept and enabled; it just has no layer. One added
    // to a disabled manager waits for _doEnable.
    if (const auto& labels = _renderView->getGeometryManager()->getLabelManager()) {
        labels->addLabelLayer(id, group);
    }
    if (isEnable()) {
        group->enable();
    }
}

// Undoes an add that stopped part way, so it has to cope with entries that were never made:
// erasing a missing id does nothing. Erasing from both maps cannot hit another group, because the
// add methods get this far only with an id that was free in the set common to both.
void MapLabelManager::_forgetGroup(const std::string& id) noexcept {
    if (const auto& labels = _renderView->getGeometryManager()->getLabelManager()) {
        labels->removeLabelLayer(id);
    }
    _groups.erase(id);
    _lodGroups.erase(id);
    _groupIds.erase(id);
}

std::shared_ptr<label::ILabelGroup> MapLabelManager::addGroup(const label::LabelGroupData& data) {
    // The set also holds the ids of lod groups. If "a" is a lod group, it is found here but not in
    // _groups, and the caller gets the default group. If "a" is a plain group, the caller gets
    // that group and the new data is ignored.
    if (_groupIds.contains(data.id)) {
        common::log2Warn(common::kCoreTag, "A group with the same ID( %s ) already exists.",
                         data.id.c_str());
        const auto held = _groups.find(data.id);
        return held != _groups.end() ? held->second : _defaultGroup;
    }
    if (!_defaultGroup) {
        return nullptr;  // Released.
    }
    auto group = std::make_shared<LabelGroup>(_engine, _renderView, data, _retirement, _ticker);
    // The id stays free where it cannot be made whole: the next call makes it again.
    if (!InitializeHolds(*group) || !KeepWhole(
                                        *group,
                                        [&] {
                                            // The id is taken first and the layer added last, so
                                            // the group is in its map before _registerGroup can
                                            // enable it.
                                            _groupIds.insert(data.id);
                                            _groups.emplace(data.id, group);
                                            _registerGroup(data.id, group);
                                        },
                                        [&] { _forgetGroup(data.id); })) {
        return _defaultGroup;
    }
    return group;
}

// Looks at plain groups only, so the id of a lod group also gives the default group. After a
// release the result is null.
std::shared_ptr<label::ILabelGroup> MapLabelManager::getGroup(const std::string& id) const {
    const auto found = _groups.find(id);
    if (found != _groups.end()) {
        return found->second;
    }
    return _defaultGroup;
}

void MapLabelManager::removeGroup(const std::string& id) {
    const auto found = _groups.find(id);
    if (found == _groups.end()) {
        return;
    }
    // Holds the group through the erase below. Its id leaves _groupIds last, so until then
    // addGroup treats it as taken.
    const std::shared_ptr<LabelGroup> group = found->second;
    if (const auto& labels = _renderView->getGeometryManager()->getLabelManager()) {
        labels->removeLabelLayer(id);
    }
    group->release();
    _groups.erase(id);
    _engine->needDrawing();
    _groupIds.erase(id);
}

// Releases the registered groups but leaves the default one, so getGroup goes on answering. One
// redraw is requested after the whole loop, even if there was nothing to clear.
void MapLabelManager::clearGroups() {
    const auto groups = std::exchange(_groups, {});
    const auto& labels = _renderView->getGeometryManager()->getLabelManager();
    for (const auto& [id, group] : groups) {
        if (labels) {
            labels->removeLabelLayer(id);
        }
        group->release();
        _groupIds.erase(id);
    }
    _engine->needDrawing();
}

void MapLabelManager::clearAllGroups() {
    clearGroups();
    clearLodGroups();
}

std::shared_ptr<label::ILodLabelGroup> MapLabelManager::addLodGroup(
    const label::LodLabelGroupData& data) {
    const std::string& id = data.group.id;
    if (_groupIds.contains(id)) {
        common::log2Warn(common::kCoreTag, "A lod group with the same ID( %s ) already exists.",
                         id.c_str());
        const auto held = _lodGroups.find(id);
        // The mirror of addGroup: an id held by a plain group is taken here too, and gives the
        // default lod group.
        return held != _lodGroups.end() ? held->second : _defaultLodGroup;
    }
    // The plain default group serves as the mark here as well, since _doRelease keeps the default
    // lod group. A late call thus gets that emptied group where addGroup returns null.
    if (!_defaultGroup) {
        return _defaultLodGroup;  // Released.
    }
    auto group =
        std::make_shared<label::LodLabelGroup>(_engine, _renderView, data, _retirement, _ticker);
    if (!InitializeHolds(*group) || !KeepWhole(
                                        *group,
                                        [&] {
                                            _groupIds.insert(id);
                                            _lodGroups.emplace(id, group);
                                            _registerGroup(id, group);
                                        },
                                        [&] { _forgetGroup(id); })) {
        return _defaultLodGroup;
    }
    return group;
}

// Still answers with the default lod group after a release, unlike getGroup.
std::shared_ptr<label::ILodLabelGroup> MapLabelManager::getLodGroup(const std::string& id) const {
    const auto found = _lodGroups.find(id);
    return found != _lodGroups.end() ? found->second : _defaultLodGroup;
}

void MapLabelManager::removeLodGroup(const std::string& id) {
    const auto found = _lodGroups.find(id);
    if (found == _lodGroups.end()) {
        return;
    }
    const std::shared_ptr<label::LodLabelGroup> group = found->second;
    if (const auto& labels = _renderView->getGeometryManager()->getLabelManager()) {
        labels->removeLabelLayer(id);
    }
    group->release();
    _lodGroups.erase(found);
    _engine->needDrawing();
    _groupIds.erase(id);
}

// Works as clearGroups does, on the lod groups alone; plain groups and their ids stay as they are.
void MapLabelManager::clearLodGroups() {
    const auto groups = std::exchange(_lodGroups, {});
    const auto& labels = _renderView->getGeometryManager()->getLabelManager();
    for (const auto& [id, group] : groups) {
        if (labels) {
            labels->removeLabelLayer(id);
        }
        group->release();
        _groupIds.erase(id);
    }
    _engine->needDrawing();
}

// Empties the groups but keeps them, with their ids and layers, so they can be filled again.
// Labels in the default group are not touched.
void MapLabelManager::clearLabels() {
    for (const auto& [id, group] : _groups) {
        group->clearAllLabels();
    }
}

void MapLabelManager::clearLodLabels() {
    for (const auto& [id, group] : _lodGroups) {
        group->clearAllLabels();
    }
}

void MapLabelManager::clearAllLabels() {
    clearLabels();
    clearLodLabels();
}

std::shared_ptr<IPointLabelStyle> MapLabelManager::addStyle(
    const label::style::PointLabelStyleDatas& data) {
    // A held style is returned as it is, whatever the new data says. To change a style under the
    // same id, remove it first.
    if (const auto held = _styles.find(data.id); held != _styles.end()) {
        return held->second;
    }
    std::shared_ptr<IPointLabelStyle> style;
    const auto& entries = data.styles;
    // One entry at level 0 makes a style without levels. Everything else is built per level: a
    // single entry at level 12, entries at 0 and 10, or no entry at all. The size is tested first
    // because front() on an empty vector is undefined.
    if (entries.size() == 1 && entries.front().level == 0) {
        style = std::make_shared<label::style::PointLabelStyle>(_engine, _renderView, data);
    } else {
        style = std::make_shared<label::style::PerLevelPointLabelStyle>(_engine, _renderView, data);
    }
    // A style that fails is not stored, so the id stays free and a later call tries again.
    if (!InitializeHolds(*style)) {
        return _defaultStyle;
    }
    _styles.emplace(data.id, style);
    return style;
}

std::shared_ptr<IPointLabelStyle> MapLabelManager::getStyle(const std::string& id) const {
    const auto found = _styles.find(id);
    return found != _styles.end() ? found->second : _defaultStyle;
}

// Only drops the manager's own reference and does not call release(), as _doRelease does. Whoever
// still shares the style keeps a working one, while getStyle now answers this id with the default.
void MapLabelManager::removeStyle(const std::string& id) {
    _styles.erase(id);
}

std::shared_ptr<label::style::IPolylineLabelStyle> MapLabelManager::addPolylineStyle(
    const label::style::PolylineLabelStyleDatas& data) {
    if (const auto held = _polylineStyles.find(data.id); held != _polylineStyles.end()) {
        return held->second;
    }
    std::shared_ptr<label::style::IPolylineLabelStyle> style;
    const auto& entries = data.styles;
    // The same choice as in addStyle: a lone entry at level 5, say, still gets the per-level
    // class. Polyline styles have a map of their own, so a point style may bear the same id.
    if (entries.size() == 1 && entries.front().level == 0) {
        style = std::make_shared<label::style::PolylineLabelStyle>(_engine, _renderView, data);
    } else {
        style =
            std::make_shared<label::style::PerLevelPolylineLabelStyle>(_engine, _renderView, data);
    }
    if (!InitializeHolds(*style)) {
        return _defaultPolylineStyle;
    }
    _polylineStyles.emplace(data.id, style);
    return style;
}

std::shared_ptr<label::style::IPolylineLabelStyle> MapLabelManager::getPolylineStyle(
    const std::string& id) const {
    const auto found = _polylineStyles.find(id);
    return found != _polylineStyles.end() ? found->second : _defaultPolylineStyle;
}

// As with point styles, the object lives on for as long as someone else shares it.
void MapLabelManager::removePolylineStyle(const std::string& id) {
    _polylineStyles.erase(id);
}

// Converts both lists to the geometry side's types and leaves the drawing to the builder. Lines
// and styles are passed on as given, in order, without checking that there are as many of one as
// of the other. Only the text formats of the look are filled in; the rest keeps its defaults.
std::shared_ptr<image::ImageData> MapLabelManager::makeTextImage(
    const std::vector<label::TextLineData>& lines,
    const std::vector<label::style::TextLineStyleData>& styles) const {
    std::vector<geometry::label::TextLine> converted;
    converted.reserve(lines.size());
    for (const auto& line : lines) {
        converted.push_back(line.toGeometryData());
    }
    geometry::style::LabelStyleData look;
    for (const auto& style : styles) {
        look.text.formats.push_back(style.toGeometryData());
    }
    return geometry::builder::PointLabelBuilder::MakeTextImage(*_renderView, converted, look, 1.0f);
}

std::shared_ptr<image::ImageData> MapLabelManager::makeTextImage(
    const label::TextLineData& line, const label::style::TextLineStyleData& style) const {
    // Each braced vector holds a copy of its one argument, so this is the list form with one line
    // and one style.
    return makeTextImage(std::vector{line}, std::vector{style});
}

}  // namespace orvex::app::api
