#pragma once

#include <memory>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/label/policy/ExitList.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/label/policy/deployment/ILabelDeployer.h"

namespace orvex::geometry::label::policy {

// The collector decides which candidates stay and the deployer which are placed; this class passes
// the labels between them and runs the transitions.
class LabelPolicy final : public base::object::ObjectBase<ILabelPolicy> {
public:
    LabelPolicy(view::IRenderView* view, const PolicyData& data);

    void enable() override {}
    void disable() override { clearTransitionLabels(); }
    void release() override;

    bool extractVisibleLabels(ILabelShapeDataComponent* component, float factor) override;
    bool extractVisibleLabels(ShapeDataComponents* components, float factor) override;

    void addLabel(const std::shared_ptr<ILabel>& label) override { _add(label.get()); }
    void addLabels(std::span<const std::shared_ptr<ILabel>> labels) override;
    void addLabels(std::span<ILabel* const> labels) override;
    void removeLabel(const std::shared_ptr<ILabel>& label) override;
    void clearAllLabels() override;

    void reset() override;
    void deploy() override;
    void collect(const collection::CollectorParam& param) override;

    using ILabelPolicy::addExitLabel;
    void addExitLabel(ILabel* label) override;
    void addExitIcon(ILabel* label) override;
    void addExitText(ILabel* label, style::LayoutType layout) override;
    void clearTransitionLabels() override;

    // deploy passes the competition pointer on, and it is null until this has been called.
    void setReferenceData(const ReferenceData& data) override { _reference = data; }
    void setPolicyData(const PolicyData& data) override;
    const PolicyData& getPolicyData() const override { return _data; }
    void setVisible(bool visible) override;
    bool getVisible() const override { return _visible; }
    // Stored in the policy data, so a later setPolicyData replaces it.
    void setZOrder(std::int32_t zOrder) override { _data.zOrder = zOrder; }
    void setVisibleText(bool visible) override { _visibleText = visible; }
    bool getVisibleText() const override { return _visibleText; }
    bool isValid() const override;
    const std::shared_ptr<collection::ILabelCollector>& getCollector() const override {
        return _collector;
    }
    std::uint32_t getLength() const override { return _length; }

private:
    void _add(ILabel* label);
    bool _startIconExit(ILabel* label);
    std::uint32_t _countQuads() const;

    /// `order` adapts the lists of placed labels; `componentFor` takes a number of quads.
    bool _extract(auto order, auto componentFor, float factor);
    // Takes no `order`: exits are written oldest first, whatever the component.
    void _extractExits(auto componentFor, float factor);

    // Not owned, and read whenever exits are extracted, so it must outlive the policy.
    view::IRenderView* _view;
    PolicyData _data;
    ReferenceData _reference;
    std::shared_ptr<collection::ILabelCollector> _collector;
    std::shared_ptr<deployment::ILabelDeployer> _deployer;

    /// This frame's candidates. After the frame they are counted and compared, but never followed.
    std::vector<ILabel*> _labels;
    /// The labels on the screen, which may go before the next frame.
    std::vector<std::weak_ptr<ILabel>> _shown;
    ExitList _exitIcons;
    ExitList _exitTexts;

    // Zero from reset until the next deploy.
    std::uint32_t _length = 0;
    // While false, candidates alone do not make the policy valid.
    bool _visible = true;
    // Extraction does not check this; it is there for those who ask through getVisibleText.
    bool _visibleText = true;
};

}  // namespace orvex::geometry::label::policy
