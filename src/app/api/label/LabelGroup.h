/*
 * Declares a label group that faces three sides: the host adds, removes and shows labels through
 * it, the placement pass has it extract the visible ones, and its labels are given it as their
 * group for the level, the policy, the ticker and the retirement of placement labels. The private
 * hooks for initializing, enabling, disabling and releasing decide which of the shared pointers
 * below are set. The label maps and the id set form one state and have to change together.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncApiObjectInitializer.h"
#include "app/api/label/IInternalGroup.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/LabelData.h"
#include "geometry/label/ILabelLayer.h"

namespace orvex::geometry::label {
class ILabelManager;
}

namespace orvex::app::api::label {

namespace animation {
class MotionTicker;
}

class LabelRetirement;
class PointLabel;
class PolylineLabel;

/// One label layer of the host: its point labels, built on the processing thread, and the policy by
/// which they are placed while the layer is enabled. The label manager owns it. Frame thread only.
class LabelGroup final : public ApiObjectBase<ILabelGroup>,
                         public geometry::label::ILabelLayer,
                         public IInternalGroup {
public:
    // The ticker may be left out; getMotionTicker then returns an empty pointer.
    LabelGroup(IAppEngine* engine, view::IRenderView* renderView, LabelGroupData data,
               std::shared_ptr<LabelRetirement> retirement,
               std::shared_ptr<animation::MotionTicker> ticker = nullptr);
    ~LabelGroup() override;

    std::shared_ptr<IPointLabel> addLabel(const PointLabelData& data,
                                          Completion completion) override;
    std::vector<std::shared_ptr<IPointLabel>> addLabels(std::vector<PointLabelData> datas,
                                                        Completion completion) override;
    std::shared_ptr<IPointLabel> getLabel(const std::string& id) override;
    void removeLabel(const std::string& id, Completion completion) override;
    void removeLabels(const std::vector<std::string>& ids, Completion completion) override;
    void showAllLabels() override;
    void hideAllLabels() override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setZOrder(std::int32_t zOrder) override;
    // Answers from the stored data, so it needs no policy and works before initialization and
    // after release.
    std::int32_t getZOrder() const override { return _data.zOrder; }
    void clearAllLabels() override;
    void clearAllExitTransitionLabels() override;
    void setClickable(bool clickable) override;

    std::shared_ptr<IPolylineLabel> addPolylineLabel(const PolylineLabelData& data,
                                                     Completion completion) override;
    std::shared_ptr<IPolylineLabel> getPolylineLabel(const std::string& id) override;
    void removePolylineLabel(const std::string& id, Completion completion) override;
    void removePolylineLabels(const std::vector<std::string>& ids, Completion completion) override;
    void showAllPolylineLabels() override;
    void hideAllPolylineLabels() override;

    void extractVisibleLables(const geometry::label::PolicyTable& policies) override;
    // This layer does nothing when the terrain height of a tile changes.
    void updateTerrainHeight(const scene::TileKey& /*key*/) override {}

    // A borrowed pointer, null before initialization and after release; the group keeps the
    // ownership.
    geometry::label::policy::ILabelPolicy* getInternalPolicy() override { return _policy.get(); }
    std::int32_t getCurrentLevel() const override;
    void retire(std::shared_ptr<geometry::label::ILabel> label) override;
    const std::shared_ptr<animation::MotionTicker>& getMotionTicker() const override {
        return _ticker;
    }

private:
    using Labels = std::map<std::string, std::shared_ptr<PointLabel>>;

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    /// Null when the id is taken; a label of the other kind also logs.
    std::shared_ptr<PointLabel> _makeLabel(const PointLabelData& data);
    // Removes without a completion or a redraw, so that the batch calls can loop over it and ask
    // for a single frame at the end.
    void _removeLabel(const std::string& id);
    void _removePolylineLabel(const std::string& id);
    void _needDrawing() const;
    /// Takes the label of `id` out of `labels` and releases it, if it is there.
    template <class Map>
    static void _letGo(Map& labels, const std::string& id) {
        if (const auto found = labels.find(id); found != labels.end()) {
            // A copy, not a reference: the erase below destroys the map's own pointer.
            const auto label = found->second;
            labels.erase(found);
            label->release();
        }
    }

    // Holds a label from the moment it is added, so an entry here may not be built yet.
    Labels _pointLabels;
    // Returned for a missing or refused point label; empty until _doInitialize has run.
    std::shared_ptr<PointLabel> _nullPointLabel;
    std::map<std::string, std::shared_ptr<PolylineLabel>> _polylineLabels;
    std::shared_ptr<PolylineLabel> _nullPolylineLabel;
    // Exists from initialization to release, whether or not the group is enabled.
    std::shared_ptr<geometry::label::policy::ILabelPolicy> _policy;
    // Set in _doEnable and reset in _doDisable, so it is null while the group is disabled.
    std::shared_ptr<geometry::label::ILabelManager> _labelManager;
    // Its z-order follows setZOrder, while later changes of visibility and clickability go to the
    // policy alone.
    LabelGroupData _data;
    AsyncApiObjectInitializer _initializer;
    /// Of the labels of every kind, which share one space of ids.
    std::set<std::string> _labelIds;
    std::shared_ptr<LabelRetirement> _retirement;
    std::shared_ptr<animation::MotionTicker> _ticker;
};

}  // namespace orvex::app::api::label
