#pragma once

#include <memory>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/style/IPointLabelStyle.h"

namespace orvex::app::api::label::style {

/// What the two kinds of style share: the host's description, sorted by level, and the look that
/// placement draws with, built at `initialize`.
class PointLabelStyleBase : public ApiObjectBase<IPointLabelStyle> {
public:
    PointLabelStyleBase(IAppEngine* engine, view::IRenderView* renderView,
                        PointLabelStyleDatas datas);

    const geometry::style::ILabelStyle* getStyle() const override { return _style.get(); }
    const PointLabelStyleDatas& getDatas() const override { return _datas; }
    const PointLabelUnitStyleData& getData(std::int32_t level) const override;

protected:
    void _doRelease() override { _style.reset(); }
    float _displayScale() const;

    PointLabelStyleDatas _datas;
    std::shared_ptr<geometry::style::ILabelStyle> _style;
};

/// One look at every level.
class PointLabelStyle final : public PointLabelStyleBase {
public:
    using PointLabelStyleBase::PointLabelStyleBase;

private:
    void _doInitialize() override;
};

/// A look for each range of levels. A style without entries builds nothing.
class PerLevelPointLabelStyle final : public PointLabelStyleBase {
public:
    using PointLabelStyleBase::PointLabelStyleBase;

private:
    void _doInitialize() override;
};

}  // namespace orvex::app::api::label::style
