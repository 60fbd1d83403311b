#include "geometry/label/shape/QuadBatcher.h"

#include <algorithm>
#include <functional>

#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::label {

namespace {

constexpr int kCellSize = 32;

/// What lies off the screen falls into the border cells.
int cellAt(float pixel, int cellCount) {
    const float cell = pixel / kCellSize;
    return cell > 0.0f ? static_cast<int>(std::min(cell, static_cast<float>(cellCount - 1))) : 0;
}

}  // namespace

std::span<const LabelQuad> QuadBatcher::arrange(std::span<const LabelQuad> quads,
                                                std::span<const std::uint8_t> pages,
                                                const base::toolkit::RectangleI& viewport) {
    _batches.clear();
    if (std::ranges::adjacent_find(pages, std::not_equal_to()) == pages.end()) {
        if (!pages.empty()) {
            _batches.push_back({pages.front(), 0, static_cast<std::uint32_t>(quads.size())});
        }
        return quads;
    }

    _columns = std::max(viewport.width, 0) / kCellSize + 1;
    _rows = std::max(viewport.height, 0) / kCellSize + 1;
    _lastBatchOfCell.assign(static_cast<std::size_t>(_columns) * _rows, 0);
    _batchOfQuad.resize(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        _batchOfQuad[i] = _chooseBatch(quads[i], pages[i]);
        ++_batches[_batchOfQuad[i]].count;
    }

    // Each batch is filled from its end, which leaves `first` at its start.
    std::uint32_t end = 0;
    for (Batch& batch : _batches) {
        end += batch.count;
        batch.first = end;
    }
    _arranged.resize(quads.size());
    for (std::size_t i = quads.size(); i-- > 0;) {
        _arranged[--_batches[_batchOfQuad[i]].first] = quads[i];
    }
    return _arranged;
}

std::uint32_t QuadBatcher::_chooseBatch(const LabelQuad& quad, std::uint32_t page) {
    math::Box2f box;
    for (const LabelVertexData& vertex : quad) {
        box.expand(vertex.position);
    }
    const int left = cellAt(box.min.x, _columns);
    const int right = cellAt(box.max.x, _columns);
    const int top = cellAt(box.min.y, _rows);
    const int bottom = cellAt(box.max.y, _rows);
    const auto forEachCell = [&](auto visit) {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                visit(_lastBatchOfCell[row * _columns + column]);
            }
        }
    };

    std::uint32_t batch = 0;
    forEachCell([&batch](std::uint32_t below) { batch = std::max(batch, below); });
    while (batch < _batches.size() && _batches[batch].page != page) {
        ++batch;
    }
    if (batch == _batches.size()) {
        _batches.push_back({.page = page});
    }
    forEachCell([batch](std::uint32_t& last) { last = batch; });
    return batch;
}

}  // namespace orvex::geometry::label
