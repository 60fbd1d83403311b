#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/ChunkBase.h"
#include "image/BitmapBudget.h"

namespace orvex::geometry::serialization::vyr {

class LabelChunks;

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
/// A chunk's labels are read as it comes, and built with those of the payload's other label
/// chunks once all are read (`LabelChunks`).
class LabelChunk final : public ChunkBase<LabelTable> {
public:
    /// The labels are built by `chunks`, the payload's.
    LabelChunk(const ChunkOption& option, LabelTable& data, LabelChunks& chunks)
        : ChunkBase(option, data), _chunks(chunks) {}

    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    LabelChunks& _chunks;
};

/// The label chunks of one payload, read and then built together, highest score first whichever
/// chunk a label came in, as the score sorter places them: those past what the payload's labels
/// may take are then those that would be placed last, not those of the chunks that came last.
/// A label without a score, or without an id, takes the next number of its counter as it is read,
/// in the payload's order, so that of those without a score the later rank first, as they are
/// placed, and the earlier are those left out. Each chunk keeps its labels in the payload's order.
/// The payload's bytes must outlive `build`. One thread at a time.
///
/// The images drawn for the labels are taken from `budget`, which is the whole payload's
/// (`kPayloadImageBudget`), before each label is kept; past it, `build` throws `pastImageBudget`.
/// The labels themselves, with their images, count in `allowance`. Both must outlive it.
class LabelChunks {
public:
    LabelChunks(image::BitmapBudget& budget, LabelAllowance& allowance);
    LabelChunks(const LabelChunks&) = delete;
    LabelChunks& operator=(const LabelChunks&) = delete;
    ~LabelChunks();

    /// Reads the labels that `bytes` hold from the chunk's tags on, for the set `labels` of
    /// `name`, which `build` fills. Throws as a label that cannot be read throws, once those
    /// before it are read.
    void read(ByteArray& bytes, const ChunkOption& option, const std::string& name,
              std::size_t dimension, bool isPacked, const std::shared_ptr<label::Labels>& labels);

    /// Builds the labels read, and gives each set the range of its name.
    void build(const ChunkOption& option);

private:
    struct Chunk;

    image::BitmapBudget& _budget;
    LabelAllowance& _allowance;
    std::vector<std::unique_ptr<Chunk>> _chunks;
};

}  // namespace orvex::geometry::serialization::vyr
