#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/LabelData.h"
#include "geometry/label/LabelStyleResult.h"

namespace orvex::geometry::label {
class IPolylineLabel;
}

namespace orvex::app::api::label {
class IInternalGroup;
}

namespace orvex::app::api::label::component {

/// What a text along a line draws: the placement label, built from the label's record and style on
/// the processing thread. Frame thread, but for `initialize`.
class IPolylineLabelComponents : public IApiObject {
public:
    /// The lowest level at which the label is shown.
    virtual std::int32_t getMinLevel() const = 0;

    /// Null until built, and if the build failed.
    virtual const std::shared_ptr<geometry::label::IPolylineLabel>& getLabel() const = 0;

    /// The same, with the look of the current level bound first.
    virtual const std::shared_ptr<geometry::label::IPolylineLabel>& getDrawableLabel() = 0;
};

/// One look at every level.
class PolylineLabelComponents final : public ApiObjectBase<IPolylineLabelComponents> {
public:
    PolylineLabelComponents(IAppEngine* engine, view::IRenderView* renderView,
                            InternalPolylineLabelData record);

    std::int32_t getMinLevel() const override { return 0; }
    const std::shared_ptr<geometry::label::IPolylineLabel>& getLabel() const override {
        return _label;
    }
    const std::shared_ptr<geometry::label::IPolylineLabel>& getDrawableLabel() override {
        return _label;
    }

private:
    void _doInitialize() override;
    void _doRelease() override { _label.reset(); }

    std::shared_ptr<geometry::label::IPolylineLabel> _label;
    InternalPolylineLabelData _record;
};

/// A look for each entry of the style, switched by the view's level without a transition.
class PerLevelPolylineLabelComponents final : public ApiObjectBase<IPolylineLabelComponents> {
public:
    /// `group` tells the level; it must outlive the components' use.
    PerLevelPolylineLabelComponents(IAppEngine* engine, view::IRenderView* renderView,
                                    const IInternalGroup* group, InternalPolylineLabelData record);

    std::int32_t getMinLevel() const override { return _minLevel; }
    const std::shared_ptr<geometry::label::IPolylineLabel>& getLabel() const override {
        return _label;
    }
    const std::shared_ptr<geometry::label::IPolylineLabel>& getDrawableLabel() override;

private:
    static constexpr std::int32_t kNone = -100;

    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override { _bind(); }
    void _bind();

    std::shared_ptr<geometry::label::IPolylineLabel> _label;
    InternalPolylineLabelData _record;
    const IInternalGroup* _group;
    std::vector<geometry::label::PolylineLabelStyleResult> _results;
    std::vector<std::uint32_t> _levels;
    std::int32_t _current = kNone;
    std::int32_t _minLevel = 0;
};

}  // namespace orvex::app::api::label::component
