#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvex::geometry::builder {

/// The most triangle indices that one mesh is given.
inline constexpr std::size_t kMaxBatchIndices = 48000;

/// The most of anything else, so that 16 bits can count it.
inline constexpr std::size_t kMaxBatchElements = 65534;

/// How much geometry an item or a batch has. Flat features have no edges.
struct BufferCounts {
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    std::size_t edgeVertexCount = 0;
    std::size_t edgeIndexCount = 0;

    BufferCounts operator+(const BufferCounts& other) const;
    bool fitsOneBatch() const;
};

/// The items that are merged into one mesh, and their total.
struct BufferInfo {
    std::vector<std::size_t> buffers;  ///< Positions in the list that was batched.
    BufferCounts counts;
};

/// Says, once for the process, that an item is too large to be drawn.
void logOversizedItem();

/// Deals items out to as few batches as keep their order.
class Batcher {
public:
    /// Takes the next item. One without triangles joins no batch; nor does one that would not even
    /// fit an empty batch, which is logged.
    void add(const BufferCounts& item);

    const std::vector<BufferInfo>& getBatches() const { return _batches; }

private:
    std::vector<BufferInfo> _batches;
    std::size_t _itemCount = 0;
};

}  // namespace orvex::geometry::builder
