#pragma once

#include "base/object/ObjectBase.h"
#include "geometry/label/ITransform.h"
#include "geometry/label/LabelFwd.h"

namespace orvex::geometry::label {

/// `rotation`, or that with a half turn added if it would show something upside down.
math::Quaternionf keepUpright(const math::Quaternionf& rotation);

class TransformBase : public base::object::ObjectBase<ITransform> {
public:
    /// The view's camera gives the roll that a rotation may follow.
    explicit TransformBase(const view::IRenderView& view) : _view(view) {}

    void apply(LabelQuad* quad, const math::Vector2f& center) const final;
    void selectTransform(const TransformInfo& info) final { _selected = info; }
    void setInfo(const TransformInfo& info) final { _data.info = info; }
    const TransformData& getData() const final { return _data; }
    void setData(const TransformData& data) final;
    void setTranslation(const math::Vector2f& translation) final {
        _data.translation = translation;
    }
    void setScale(const math::Vector2f& scale) final { _data.scale = scale; }
    void setRotation(const math::Quaternionf& rotation) final { _data.rotation = rotation; }
    void reset() final { _data = {_data.info, {}, {1.0f, 1.0f}, {}}; }

protected:
    TransformData _data;
    TransformInfo _selected;

private:
    math::Quaternionf _getScreenRotation() const;

    const view::IRenderView& _view;
};

class PointTransform final : public TransformBase {
public:
    using TransformBase::TransformBase;

    /// The steps that an animation has chosen on `other` are not carried over.
    void copyFrom(const PointTransform& other) { setData(other._data); }
};

class PolylineTransform final : public TransformBase {
public:
    using TransformBase::TransformBase;

    /// The chosen steps are carried over too.
    void copyFrom(const PolylineTransform& other) {
        _data = other._data;
        _selected = other._selected;
    }
};

}  // namespace orvex::geometry::label
