#include "geometry/label/shape/QuadBatcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::label {

namespace {

constexpr int kCellSize = 32;

/// What lies off the screen falls into the border cells.
int cellAt(float pixel, int cellCount) {
    const float cell = pixel / kCellSize;
    return cell > 0.0f ? static_cast<int>(std::min(cell, static_cast<float>(cellCount - 1))) : 0;
}

/// The box around the corners of `quads`. Only the cells that it touches matter, so where corners
/// tie at zero either sign may stand.
math::Box2f boxAround(std::span<const LabelQuad> quads) {
#if defined(__SSE__)
    // Two corners at a time, the first and second of a quad in one register and the third and
    // fourth in another: the low lanes keep the lowest (or highest) x and y of the first and third
    // corners, the high lanes those of the second and fourth. The corners are always the first
    // operand, so that one which is not a number is passed over, as `Box2f::expand` does.
    const math::Box2f empty;
    __m128 low = _mm_setr_ps(empty.min.x, empty.min.y, empty.min.x, empty.min.y);
    __m128 high = _mm_setr_ps(empty.max.x, empty.max.y, empty.max.x, empty.max.y);
    for (const LabelQuad& quad : quads) {
        const auto at = [&quad](std::size_t corner) {
            return reinterpret_cast<const __m64*>(&quad[corner].position);
        };
        const __m128 firstPair = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(0)), at(1));
        const __m128 secondPair = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(2)), at(3));
        low = _mm_min_ps(firstPair, low);
        low = _mm_min_ps(secondPair, low);
        high = _mm_max_ps(firstPair, high);
        high = _mm_max_ps(secondPair, high);
    }
    low = _mm_min_ps(_mm_movehl_ps(low, low), low);
    high = _mm_max_ps(_mm_movehl_ps(high, high), high);
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, low);
    _mm_store_ps(lanes + 4, high);
    return {lanes[0], lanes[1], lanes[4], lanes[5]};
#else
    math::Box2f box;
    for (const LabelQuad& quad : quads) {
        for (const LabelVertexData& vertex : quad) {
            box.expand(vertex.position);
        }
    }
    return box;
#endif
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
    _batchesOfPage.clear();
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
        std::memcpy(_arranged.data() + batch.first, quads.data() + first,
                    runs[i].count * sizeof(LabelQuad));
    }
    return _arranged;
}

std::uint32_t QuadBatcher::_chooseBatch(std::span<const LabelQuad> quads, std::uint32_t page) {
    const math::Box2f box = boxAround(quads);
    const int left = cellAt(box.min.x, _columns);
    const int right = cellAt(box.max.x, _columns);
    const int top = cellAt(box.min.y, _rows);
    const int bottom = cellAt(box.max.y, _rows);
    const int width = right - left + 1;
    std::uint32_t* const cells = _lastBatchOfCell.data() + left;

    // The batch is the first of the page at or after the last one that drew under the quads. Only
    // when the page has a batch before the last one does that depend on what they lie over.
    if (page >= _batchesOfPage.size()) {
        _batchesOfPage.resize(page + 1);
    }
    PageBatches& ofPage = _batchesOfPage[page];
    const auto last = static_cast<std::uint32_t>(_batches.size());
    std::uint32_t batch = last;
    if (ofPage.count == 1 && ofPage.first + 1 == last) {
        batch = ofPage.first;
    } else if (ofPage.count > 0) {
        std::uint32_t below = 0;
        for (int row = top; row <= bottom && width > 0; ++row) {
            const std::uint32_t* cell = cells + static_cast<std::ptrdiff_t>(row) * _columns;
            for (int column = 0; column < width; ++column) {
                below = std::max(below, cell[column]);
            }
        }
        batch = below;
        while (batch < last && _batches[batch].page != page) {
            ++batch;
        }
    }
    if (batch == last) {
        _batches.push_back({.page = page});
        if (ofPage.count++ == 0) {
            ofPage.first = batch;
        }
    }
    for (int row = top; row <= bottom && width > 0; ++row) {
        std::fill_n(cells + static_cast<std::ptrdiff_t>(row) * _columns, width, batch);
    }
    return batch;
}

}  // namespace orvex::geometry::label
