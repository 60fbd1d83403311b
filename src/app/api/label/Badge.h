#pragma once

#include <memory>

#include "app/api/ApiObjectBase.h"
#include "app/api/label/IBadge.h"
#include "app/api/label/LabelData.h"

namespace orvex::geometry::label {
class IPointLabel;
namespace badge {
class IBadge;
}
}  // namespace orvex::geometry::label

namespace orvex::app::api::label {

/// A badge over the icon of a point label. Its owner, the label or the label's look, gives it the
/// placement label that carries the icon, and enables it with itself: it is drawn while it is both
/// enabled and shown. Frame thread, but for `initialize`, which may run where its owner is built.
class Badge final : public ApiObjectBase<IBadge> {
public:
    Badge(IAppEngine* engine, view::IRenderView* renderView, BadgeData data,
          BadgeDynamicTextData texts);

    /// Inert: it is never built, and touches no view.
    static const std::shared_ptr<IBadge>& GetNullBadge();

    /// Not owned; it must outlive the badge's enabled time.
    void setParentLabel(geometry::label::IPointLabel* label) { _parent = label; }

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }
    void setOffset(const math::Vector2f& offset) override;
    const math::Vector2f& getOffset() const override { return _data.offset; }
    std::int32_t getZOrder() const override { return _data.zOrder; }
    /// The record that it was made from.
    const BadgeData& getData() const { return _data; }

private:
    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;

    void _attach();
    void _detach();
    /// Places the badge over its icon; nothing while either has no picture.
    void _doUpdateOffset();
    void _needDrawing() const;

    std::shared_ptr<geometry::label::badge::IBadge> _badge;
    BadgeData _data;
    geometry::label::IPointLabel* _parent = nullptr;
    std::vector<TextLineData> _texts;
    bool _shown = false;
};

}  // namespace orvex::app::api::label
