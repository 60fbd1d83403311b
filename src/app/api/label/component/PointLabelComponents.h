#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/LabelData.h"
#include "app/api/label/component/IPointLabelComponents.h"
#include "geometry/label/LabelStyleResult.h"

namespace orvex::app::api::label {
class IInternalGroup;
}

namespace orvex::app::api::label::component {

/// What both kinds share: the record, copied when the build was asked for, the placement label,
/// and handing that label back to the layer when it is let go.
class PointLabelComponentsBase : public ApiObjectBase<IPointLabelComponents> {
public:
    PointLabelComponentsBase(IAppEngine* engine, view::IRenderView* renderView,
                             IInternalGroup* group, InternalPointLabelData record);

    const std::shared_ptr<geometry::label::IPointLabel>& getLabel() const override {
        return _label;
    }
    void inheritProperties(IPointLabelComponents& other) override;

protected:
    /// Makes a badge of the style, of its label, with the texts that the record has for it.
    std::shared_ptr<Badge> _makeBadge(const BadgeData& data) const;
    void _dropLabel();

    std::shared_ptr<geometry::label::IPointLabel> _label;
    InternalPointLabelData _record;
    IInternalGroup* _group;
};

/// One look at every level.
class PointLabelComponents final : public PointLabelComponentsBase {
public:
    using PointLabelComponentsBase::PointLabelComponentsBase;

    std::int32_t getMinLevel() const override { return 0; }
    const std::shared_ptr<geometry::label::IPointLabel>& getDrawableLabel() override {
        return _label;
    }
    void showBadge(const std::string& id) override;
    void hideBadge(const std::string& id) override;
    void showAllBadge() override;
    void hideAllBadge() override;
    const BadgeTable& getBadgeTable() const override { return _badges; }
    void setFirstEntrance() override;

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    BadgeTable _badges;
};

/// A look for each range of levels of the style, bound as the label is drawn at a level.
class PerLevelPointLabelComponents final : public PointLabelComponentsBase {
public:
    PerLevelPointLabelComponents(IAppEngine* engine, view::IRenderView* renderView,
                                 IInternalGroup* group, InternalPointLabelData record);

    std::int32_t getMinLevel() const override { return _minLevel; }
    const std::shared_ptr<geometry::label::IPointLabel>& getDrawableLabel() override;
    void showBadge(const std::string& id) override;
    void hideBadge(const std::string& id) override;
    void showAllBadge() override;
    void hideAllBadge() override;
    const BadgeTable& getBadgeTable() const override;
    void setFirstEntrance() override;

private:
    /// One entry of the style.
    struct LabelComponent {
        geometry::label::PointLabelStyleResult result;
        bool iconExit = true;
        bool textExit = true;
        bool iconEntrance = true;
        bool textEntrance = true;
        BadgeTable badges;
    };

    static constexpr std::int32_t kNotBuilt = -100;
    static constexpr std::int32_t kNoneBound = -1;

    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    void _bindComponents();
    template <class Action>
    void _forEachBadge(Action action);

    std::vector<LabelComponent> _components;
    /// For each level, its entry; levels past the end take the last.
    std::vector<std::uint32_t> _levels;
    std::int32_t _current = kNotBuilt;
    std::int32_t _minLevel = 0;
    bool _firstBinding = true;
};

}  // namespace orvex::app::api::label::component
