#pragma once

#include <memory>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/style/IPolylineLabelStyle.h"

namespace orvex::app::api::label::style {

/// What the two kinds share: the host's description, sorted by level, and the look that placement
/// draws with, built at `initialize`.
class PolylineLabelStyleBase : public ApiObjectBase<IPolylineLabelStyle> {
public:
    PolylineLabelStyleBase(IAppEngine* engine, view::IRenderView* renderView,
                           PolylineLabelStyleDatas datas);

    const geometry::style::ILabelStyle* getStyle() const override { return _style.get(); }
    const PolylineLabelStyleDatas& getDatas() const override { return _datas; }

protected:
    void _doRelease() override { _style.reset(); }
    float _displayScale() const;

    PolylineLabelStyleDatas _datas;
    std::shared_ptr<geometry::style::ILabelStyle> _style;
};

/// One look at every level: a style of exactly one entry, at level 0.
class PolylineLabelStyle final : public PolylineLabelStyleBase {
public:
    using PolylineLabelStyleBase::PolylineLabelStyleBase;

private:
    void _doInitialize() override;
};

/// A look for each range of levels. A style without entries builds nothing.
class PerLevelPolylineLabelStyle final : public PolylineLabelStyleBase {
public:
    using PolylineLabelStyleBase::PolylineLabelStyleBase;

private:
    void _doInitialize() override;
};

}  // namespace orvex::app::api::label::style
