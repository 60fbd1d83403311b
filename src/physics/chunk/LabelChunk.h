#pragma once

#include "physics/bound/LabelBound.h"
#include "physics/chunk/ChunkBase.h"
#include "physics/chunk/ILabelChunk.h"

namespace orvex::physics::chunk {

/// What the chunks of point labels and of labels along a line have in common. The payload's label
/// chunk, which they are made from, is in `geometry/serialization/vyr/LabelChunk.h`.
class LabelChunkBase : public ChunkBase<ILabelChunk> {
public:
    /// Detaches the chunk from its label, and changes nothing else.
    void reset() override { _label = nullptr; }

    const ChunkVertices& getVertices() const override { return _vertices; }
    void setVertices(const ChunkVertices& vertices) override { _vertices = vertices; }
    void clearVertices() override { _vertices.clear(); }

    /// One empty box for all: label chunks are never found through volumes.
    const std::shared_ptr<IBoundingVolume>& getBound() const override;

    void setName(const std::string&) override {}
    const std::string& getName() const override;
    void setId(const std::string&) override {}
    const std::string& getId() const override;

    bool compete(const math::Vector3d& min, const math::Vector3d& max) const override;
    bool compete(const math::Vector2f& min, const math::Vector2f& max) const override;

    /// Sets the two competition bounds against each other.
    bool compete(const ILabelChunk& other) const override;
    bool pick(const math::Rayd& ray) const override { return getLabelBound().pick(ray); }

    float getPadding() const override { return _padding; }
    void setPadding(float padding) override { _padding = padding; }
    const geometry::label::ILabel* getLabel() const override { return _label; }
    void setLabel(const geometry::label::ILabel* label) override { _label = label; }

private:
    const geometry::label::ILabel* _label = nullptr;
    float _padding = 0.0f;
    ChunkVertices _vertices;
};

/// A label chunk whose two bounds are of type `Bound`. Its label writes them in place.
template <class Bound>
class BoundedLabelChunk : public LabelChunkBase {
public:
    const Bound& getLabelBound() const override { return _labelBound; }
    Bound& getLabelBound() { return _labelBound; }
    const Bound& getCompetitionBound() const override { return _competitionBound; }
    Bound& getCompetitionBound() { return _competitionBound; }

private:
    Bound _labelBound;
    Bound _competitionBound;
};

class PointLabelChunkBase : public BoundedLabelChunk<bound::PointLabelBound> {
public:
    void setLabelBound(const bound::PointBound& box) { getLabelBound().getBound() = box; }

protected:
    PointLabelChunkBase() = default;
};

class PointLabelIconChunk final : public PointLabelChunkBase {};

class PointLabelTextChunk final : public PointLabelChunkBase {
public:
    using PointLabelChunkBase::compete;

    /// Text only has to stay clear of what is drawn: it sets the label bounds against each other.
    bool compete(const ILabelChunk& other) const override;
};

class PolylineLabelChunk final : public BoundedLabelChunk<bound::PolylineLabelBound> {};

}  // namespace orvex::physics::chunk
