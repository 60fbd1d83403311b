#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "app/api/label/LabelData.h"
#include "app/api/label/animation/LabelAnimationData.h"
#include "app/api/label/style/PointLabelStyleData.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::app::api {

namespace label {
class ILabelGroup;
class ILodLabelGroup;
class LabelGroup;
class LodLabelGroup;
class LabelRetirement;
namespace style {
class IPointLabelStyle;
class IPolylineLabelStyle;
struct PolylineLabelStyleDatas;
}  // namespace style
namespace animation {
class IPointLabelAnimator;
class PointLabelAnimatorBase;
class NullLabelAnimator;
class MotionTicker;
}  // namespace animation
}  // namespace label

/// A map's labels that the host adds: its label layers and the styles that their labels share.
/// Each layer takes part in placement under its id. One for each map view; frame thread only.
class MapLabelManager final : public NamedApiManager<MapLabelManager> {
public:
    static constexpr std::string_view _Name = "map_label_manager";
    using NamedApiManager::NamedApiManager;
    ~MapLabelManager() override;

    /// An id in use, by a layer of any kind, keeps its layer, which is answered (one of another
    /// kind answers the default layer).
    std::shared_ptr<label::ILabelGroup> addGroup(const label::LabelGroupData& data);

    /// For an unknown id, a layer whose labels are built but never shown. Null once released.
    std::shared_ptr<label::ILabelGroup> getGroup(const std::string& id) const;
    /// Whether a layer of its own, of either kind, holds the id: not a stand-in.
    bool holdsGroup(const std::string& id) const { return _groupIds.contains(id); }
    void removeGroup(const std::string& id);
    void clearGroups();
    /// Layers of both kinds.
    void clearAllGroups();

    /// Level-of-detail layers, as the above. An unknown id, or one of a layer of the other kind,
    /// answers the default one, which is never placed; it stays after the manager's release.
    std::shared_ptr<label::ILodLabelGroup> addLodGroup(const label::LodLabelGroupData& data);
    std::shared_ptr<label::ILodLabelGroup> getLodGroup(const std::string& id) const;
    void removeLodGroup(const std::string& id);
    void clearLodGroups();

    /// Empties the layers, which stay.
    void clearLabels();
    void clearLodLabels();
    /// Of both kinds.
    void clearAllLabels();

    /// An id in use keeps its style, which is answered.
    std::shared_ptr<label::style::IPointLabelStyle> addStyle(
        const label::style::PointLabelStyleDatas& data);
    /// For an unknown id, a tiny clear icon with dark grey text.
    std::shared_ptr<label::style::IPointLabelStyle> getStyle(const std::string& id) const;
    /// Labels that have the style keep it.
    void removeStyle(const std::string& id);

    /// Of texts along lines, as the above. For an unknown id, dark grey text.
    std::shared_ptr<label::style::IPolylineLabelStyle> addPolylineStyle(
        const label::style::PolylineLabelStyleDatas& data);
    std::shared_ptr<label::style::IPolylineLabelStyle> getPolylineStyle(
        const std::string& id) const;
    void removePolylineStyle(const std::string& id);
    /// An id in use keeps its animator, which is answered, whatever its kind. The new one is
    /// initialized and enabled. An empty list of key frames gets one key frame of the defaults.
    std::shared_ptr<label::animation::IPointLabelAnimator> addDropAnimator(
        const label::animation::DropAnimationData& data);
    std::shared_ptr<label::animation::IPointLabelAnimator> addTransformAnimator(
        label::animation::TransformAnimationDatas& data);
    std::shared_ptr<label::animation::IPointLabelAnimator> addScaleAnimator(
        label::animation::ScaleAnimationDatas& data);
    std::shared_ptr<label::animation::IPointLabelAnimator> addAlphaAnimator(
        label::animation::AlphaAnimationDatas& data);
    std::shared_ptr<label::animation::IPointLabelAnimator> addScaleAlphaAnimator(
        label::animation::ScaleAlphaAnimationDatas& data);
    /// For an unknown id, an animator that takes labels and never starts. Null once released.
    std::shared_ptr<label::animation::IPointLabelAnimator> getAnimator(const std::string& id) const;
    /// Whether an animator of its own holds the id: not the stand-in.
    bool holdsAnimator(const std::string& id) const { return _animators.contains(id); }
    /// Releases it, which stops it if it runs.
    void removeAnimator(const std::string& id);
    void clearAllAnimators();

    /// The lines in one image, centred; null where their spacing would stack them past what a
    /// label draws.
    std::shared_ptr<image::ImageData> makeTextImage(
        const std::vector<label::TextLineData>& lines,
        const std::vector<label::style::TextLineStyleData>& styles) const;
    std::shared_ptr<image::ImageData> makeTextImage(
        const label::TextLineData& line, const label::style::TextLineStyleData& style) const;

private:
    /// Has the placement take a group that was kept, and enables it with the manager.
    template <class Group>
    void _registerGroup(const std::string& id, const std::shared_ptr<Group>& group);
    /// Undoes what keeping a group of either kind did, as far as it went.
    void _forgetGroup(const std::string& id) noexcept;
    template <class Animator, class Data>
    std::shared_ptr<label::animation::IPointLabelAnimator> _addAnimator(const Data& data);

    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    std::map<std::string, std::shared_ptr<label::LabelGroup>> _groups;
    std::shared_ptr<label::LabelGroup> _defaultGroup;
    std::map<std::string, std::shared_ptr<label::LodLabelGroup>> _lodGroups;
    std::shared_ptr<label::LodLabelGroup> _defaultLodGroup;
    std::map<std::string, std::shared_ptr<label::style::IPointLabelStyle>> _styles;
    std::shared_ptr<label::style::IPointLabelStyle> _defaultStyle;
    std::map<std::string, std::shared_ptr<label::style::IPolylineLabelStyle>> _polylineStyles;
    std::shared_ptr<label::style::IPolylineLabelStyle> _defaultPolylineStyle;
    /// Of layers of every kind, which share one space of ids.
    std::set<std::string> _groupIds;
    std::map<std::string, std::shared_ptr<label::animation::PointLabelAnimatorBase>> _animators;
    std::shared_ptr<label::animation::NullLabelAnimator> _nullAnimator;
    std::shared_ptr<label::LabelRetirement> _retirement;
    std::shared_ptr<label::animation::MotionTicker> _ticker;
};

}  // namespace orvex::app::api
