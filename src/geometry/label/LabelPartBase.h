#pragma once

#include <memory>

#include "base/object/ObjectBase.h"
#include "geometry/label/ILabelPart.h"
#include "geometry/label/LabelPose.h"
#include "physics/chunk/LabelChunk.h"

namespace orvex::geometry::label {

/// The state that every icon and text has. `pose` belongs to the label that owns the part.
template <class I, class Transform, class Chunk>
class LabelPartBase : public base::object::ObjectBase<I> {
public:
    LabelPartBase(const view::IRenderView& view, const LabelPose& pose)
        : _pose(pose), _transform(view), _chunk(std::make_shared<Chunk>()) {}

    LabelPartBase(const LabelPartBase&) = delete;
    LabelPartBase& operator=(const LabelPartBase&) = delete;

    /// The screen's hierarchy keeps the chunk until the next frame, and a tap may come first.
    ~LabelPartBase() override { _chunk->reset(); }

    void reset() override {
        _alpha = 1.0f;
        _transform.reset();
        _chunk->reset();
    }

    const transition::Transition& getTransition() const final { return _transition; }
    void setTransition(const transition::Transition& transition) final { _transition = transition; }
    ITransform* getTransform() final { return &_transform; }
    const TransformData& getTransformData() const final { return _transform.getData(); }
    float getAlpha() const final { return _alpha; }
    void setAlpha(float alpha) final { _alpha = alpha; }
    void setPadding(float padding) final { _chunk->setPadding(padding); }
    const std::shared_ptr<physics::ILabelChunk>& getChunk() const final { return _chunk; }
    AtlasPlace& getAtlasPlace() const final { return _atlasPlace; }

    void setDimmed(bool dimmed) { _dimmed = dimmed; }

protected:
    /// All but the chunk, which stands for this part alone.
    void _copyStateFrom(const LabelPartBase& other) {
        _alpha = other._alpha;
        _dimmed = other._dimmed;
        _transform.copyFrom(other._transform);
        _transition = other._transition;
    }

    auto& _labelBound() const { return static_cast<Chunk&>(*_chunk).getLabelBound().getBound(); }
    auto& _competitionBound() const {
        return static_cast<Chunk&>(*_chunk).getCompetitionBound().getBound();
    }

    const LabelPose& _pose;
    float _alpha = 1.0f;
    bool _dimmed = false;
    Transform _transform;
    transition::Transition _transition;

private:
    std::shared_ptr<physics::ILabelChunk> _chunk;
    mutable AtlasPlace _atlasPlace;
};

}  // namespace orvex::geometry::label
