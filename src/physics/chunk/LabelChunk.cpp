/*
 * Answers for a label's icon or text from two sources: the name and id are read from the label,
 * while overlap tests go to the chunk's bounds.
 */
#include "physics/chunk/LabelChunk.h"

#include "geometry/label/ILabel.h"
#include "physics/bound/AxisAlignedBoundingBox.h"

namespace orvex::physics::chunk {

const std::shared_ptr<IBoundingVolume>& LabelChunkBase::getBound() const {
    // Made on first use and kept for good, because callers receive a reference to it.
    static const std::shared_ptr<IBoundingVolume> nullBound =
        std::make_shared<bound::AxisAlignedBoundingBox>();
    return nullBound;
}

// A chunk that `reset` has detached still answers, with an empty name.
const std::string& LabelChunkBase::getName() const {
    return _label ? _label->getData().name : _emptyText();
}

const std::string& LabelChunkBase::getId() const {
    return _label ? _label->getData().id : _emptyText();
}

bool LabelChunkBase::compete(const math::Vector3d& min, const math::Vector3d& max) const {
    return getLabelBound().getBound().intersect(min.xy(), max.xy());
}

bool LabelChunkBase::compete(const math::Vector2f& min, const math::Vector2f& max) const {
    return getLabelBound().getBound().intersect(min, max);
}

bool LabelChunkBase::compete(const ILabelChunk& other) const {
    return getCompetitionBound().compete(other.getCompetitionBound());
}

// The chunk on the left picks the rule, so the test is not symmetric: `text.compete(icon)` uses
// the label bounds, `icon.compete(text)` the competition bounds.
bool PointLabelTextChunk::compete(const ILabelChunk& other) const {
    return getLabelBound().compete(other.getLabelBound());
}

}  // namespace orvex::physics::chunk
