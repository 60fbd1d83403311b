/*
 * Merges items into batches in a single pass, opening a new batch when the next item would take
 * the last one past a limit.
 */
#include "geometry/builder/Batching.h"

#include <algorithm>

#include "common/Log.h"

namespace orvex::geometry::builder {

BufferCounts BufferCounts::operator+(const BufferCounts& other) const {
    return {vertexCount + other.vertexCount, indexCount + other.indexCount,
            edgeVertexCount + other.edgeVertexCount, edgeIndexCount + other.edgeIndexCount};
}

bool BufferCounts::fitsOneBatch() const {
    return indexCount <= kMaxBatchIndices &&
           std::max({vertexCount, edgeVertexCount, edgeIndexCount}) <= kMaxBatchElements;
}

void logOversizedItem() {
    common::logErrorOnce("a feature is left out: it has more than 48000 indices or 65534 vertices");
}

void Batcher::add(const BufferCounts& item) {
    // Skipped items are counted too, so that positions keep matching the caller's list.
    const std::size_t position = _itemCount++;
    if (item.vertexCount == 0 || item.indexCount == 0) {
        return;
    }
    if (!item.fitsOneBatch()) {
        logOversizedItem();
        return;
    }
    // Only the last batch is tried, which keeps the order: items of 30000, 15000 and 10000 indices
    // give batches of 45000 and 10000.
    if (_batches.empty() || !(_batches.back().counts + item).fitsOneBatch()) {
        _batches.emplace_back();
    }
    BufferInfo& batch = _batches.back();
    batch.buffers.push_back(position);
    batch.counts = batch.counts + item;
}

}  // namespace orvex::geometry::builder
