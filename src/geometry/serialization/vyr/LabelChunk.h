#pragma once

#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/ChunkBase.h"
#include "image/BitmapBudget.h"

namespace orvex::geometry::serialization::vyr {

/// The labels of any kind of payload. Unlike geometry, they are put into world coordinates. The
/// chunks that placement and picking test are in `physics/chunk/LabelChunk.h`.
///
///     name, u8 dimension (1 to 4), u8 packed, tags, u16 count
///     for each label: u16 style, u16 score, u8 count, u8 format indices, that many texts,
///         u16 point count, points, tags
///
/// A coordinate is an i16 if the chunk is packed and an f32 if not, whatever the payload's
/// coordinate type. One point makes a point label, and more a name along a line. The name is that
/// of the label styles and of the policy; chunks of one name add up.
///
/// The images drawn for the labels are taken from `budget`, which is the whole payload's
/// (`kPayloadImageBudget`), before each label is kept; past it, the chunk throws
/// `pastImageBudget`.
class LabelChunk final : public ChunkBase<LabelTable> {
public:
    /// The images drawn for the labels count in `budget`, the payload's; the labels themselves,
    /// with their images, in `allowance`.
    LabelChunk(const ChunkOption& option, LabelTable& data, image::BitmapBudget& budget,
               LabelAllowance& allowance)
        : ChunkBase(option, data), _budget(budget), _allowance(allowance) {}

    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    image::BitmapBudget& _budget;
    LabelAllowance& _allowance;
};

}  // namespace orvex::geometry::serialization::vyr
