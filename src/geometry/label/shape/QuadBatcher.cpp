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
                                                std::span<const Run> runs,
                                                const base::toolkit::RectangleI& viewport) {
    _batches.clear();
    const auto onOtherPages = [](const Run& a, const Run& b) { return a.page != b.page; };
    if (std::ranges::adjacent_find(runs, onOtherPages) == runs.end()) {
        if (!runs.empty()) {
            _batches.push_back({runs.front().page, 0, static_cast<std::uint32_t>(quads.size())});
        }
        return quads;
    }

    _columns = std::max(viewport.width, 0) / kCellSize + 1;
    _rows = std::max(viewport.height, 0) / kCellSize + 1;
    _lastBatchOfCell.assign(static_cast<std::size_t>(_columns) * _rows, 0);
    _batchOfRun.resize(runs.size());
    std::size_t first = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        _batchOfRun[i] = _chooseBatch(quads.subspan(first, runs[i].count), runs[i].page);
        _batches[_batchOfRun[i]].count += runs[i].count;
        first += runs[i].count;
    }

    // Each batch is filled from its end, which leaves `first` at its start.
    std::uint32_t end = 0;
    for (Batch& batch : _batches) {
        end += batch.count;
        batch.first = end;
    }
    _arranged.resize(quads.size());
    for (std::size_t i = runs.size(); i-- > 0;) {
        first -= runs[i].count;
        Batch& batch = _batches[_batchOfRun[i]];
        batch.first -= runs[i].count;
        std::ranges::copy(quads.subspan(first, runs[i].count), _arranged.begin() + batch.first);
    }
    return _arranged;
}

std::uint32_t QuadBatcher::_chooseBatch(std::span<const LabelQuad> quads, std::uint32_t page) {
    math::Box2f box;
    for (const LabelQuad& quad : quads) {
        for (const LabelVertexData& vertex : quad) {
            box.expand(vertex.position);
        }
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
