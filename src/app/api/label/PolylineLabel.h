#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncComponentInitializer.h"
#include "app/api/label/IPolylineLabel.h"
#include "app/api/label/LabelData.h"
#include "app/api/label/component/PolylineLabelComponents.h"

namespace orvex::geometry::label::policy {
class ILabelPolicy;
}

namespace orvex::app::api::label {

class IInternalGroup;

/// One text along a line of the host. Its layer builds it on the processing thread; a change of
/// look is built there too while the old look stays. Frame thread, but for `initialize`.
class PolylineLabel final : public ApiObjectBase<IPolylineLabel> {
public:
    /// `group` must outlive the label's use, or `release` it first. Without an engine, a stand-in.
    PolylineLabel(IAppEngine* engine, view::IRenderView* renderView, const IInternalGroup* group,
                  InternalPolylineLabelData record);
    ~PolylineLabel() override;

    /// Also lets go of a label whose build failed.
    void release() override;

    /// Offers the label to placement, when it is shown, built, and `level` is high enough for it.
    void extractLabel(geometry::label::policy::ILabelPolicy& policy, std::int32_t level);

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    void changeStyle(std::shared_ptr<style::IPolylineLabelStyle> style) override;
    void changeTextAndStyle(const TextLineData& text,
                            std::shared_ptr<style::IPolylineLabelStyle> style) override;
    const InternalPolylineLabelData& getLabelData() const override { return _record; }
    bool isPlaceholder() const override { return !_engine; }

    /// The components in place; null until built.
    const std::shared_ptr<component::IPolylineLabelComponents>& getComponents() const {
        return _components;
    }

private:
    using Components = component::IPolylineLabelComponents;

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    std::shared_ptr<Components> _makeComponents(const InternalPolylineLabelData& record) const;
    void _bindComponents();
    void _startChange(InternalPolylineLabelData record);
    void _needDrawing() const;

    InternalPolylineLabelData _record;  ///< As last asked for.
    std::shared_ptr<Components> _components;
    const IInternalGroup* _group;
    AsyncComponentInitializer<Components> _initializer;
    bool _shown = false;
};

}  // namespace orvex::app::api::label
