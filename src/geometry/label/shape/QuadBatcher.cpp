#include "geometry/label/shape/QuadBatcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::label {

namespace {

constexpr int kCellSize = 32;

/// The cells that the box around the corners of a run touches, in the order left, top, right,
/// bottom. What lies off the screen falls into the border cells, as does a coordinate that is not
/// a number. An empty run gives a right before its left.
struct CellSpan {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

#if defined(__SSE2__)

CellSpan cellsAround(std::span<const LabelQuad> quads, int columns, int rows) {
    // Two corners at a time, the first and second of a quad in one register and the third and
    // fourth in another: the low lanes keep the lowest (or highest) x and y of the first and third
    // corners, the high lanes those of the second and fourth. The corners are always the first
    // operand, so that one which is not a number is passed over, as `Box2f::expand` does. Only the
    // cells that the box touches matter, so where corners tie at zero either sign may stand.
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
    // All four sides at once, as one would be: a cell that is not past zero (or is not a number)
    // is the first, one past the last cell is the last, and the rest are cut to whole cells.
    const __m128 box = _mm_movelh_ps(low, high);
    __m128 cell = _mm_mul_ps(box, _mm_set1_ps(1.0f / kCellSize));
    cell = _mm_max_ps(cell, _mm_setzero_ps());
    const auto lastColumn = static_cast<float>(columns - 1);
    const auto lastRow = static_cast<float>(rows - 1);
    cell = _mm_min_ps(cell, _mm_setr_ps(lastColumn, lastRow, lastColumn, lastRow));
    alignas(16) std::int32_t sides[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sides), _mm_cvttps_epi32(cell));
    return {sides[0], sides[1], sides[2], sides[3]};
}

/// The lanes of the first `count` cells of four, for `count` up to four.
__m128i lanesOf(int count) {
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    return _mm_cmpgt_epi32(_mm_set1_epi32(count), lane);
}

/// The larger of each lane; batches are far fewer than 2^31, so their signs never differ.
__m128i larger(__m128i a, __m128i b) {
    const __m128i aIsLarger = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aIsLarger, a), _mm_andnot_si128(aIsLarger, b));
}

#else

int cellAt(float pixel, int cellCount) {
    const float cell = pixel / kCellSize;
    return cell > 0.0f ? static_cast<int>(std::min(cell, static_cast<float>(cellCount - 1))) : 0;
}

CellSpan cellsAround(std::span<const LabelQuad> quads, int columns, int rows) {
    math::Box2f box;
    for (const LabelQuad& quad : quads) {
        for (const LabelVertexData& vertex : quad) {
            box.expand(vertex.position);
        }
    }
    return {cellAt(box.min.x, columns), cellAt(box.min.y, rows), cellAt(box.max.x, columns),
            cellAt(box.max.y, rows)};
}

#endif

/// The last batch that drew in the first `width` cells of `height` rows from `row` down, in a grid
/// of `columns`.
std::uint32_t lastBelow(const std::uint32_t* row, int columns, int height, int width) {
#if defined(__SSE2__)
    // Four cells at a time; past the first four, the last four are read, whichever of them were
    // read already.
    const __m128i lanes = lanesOf(width);
    __m128i below = _mm_setzero_si128();
    for (int line = 0; line < height; ++line, row += columns) {
        const auto* cell = reinterpret_cast<const __m128i*>(row);
        below = larger(below, _mm_and_si128(_mm_loadu_si128(cell), lanes));
        for (int column = 4; column < width; column += 4) {
            const int from = std::min(column, width - 4);
            below = larger(below, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from)));
        }
    }
    below = larger(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(1, 0, 3, 2)));
    below = larger(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(below));
#else
    std::uint32_t below = 0;
    for (int line = 0; line < height; ++line, row += columns) {
        for (int column = 0; column < width; ++column) {
            below = std::max(below, row[column]);
        }
    }
    return below;
#endif
}

/// Marks those cells as drawn in by `batch`.
void drawIn(std::uint32_t* row, int columns, int height, int width, std::uint32_t batch) {
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi32(static_cast<int>(batch));
    if (width < 4) {
        // The cells past the run keep what they have.
        const __m128i lanes = lanesOf(width);
        for (int line = 0; line < height; ++line, row += columns) {
            auto* cell = reinterpret_cast<__m128i*>(row);
            const __m128i kept = _mm_andnot_si128(lanes, _mm_loadu_si128(cell));
            _mm_storeu_si128(cell, _mm_or_si128(kept, _mm_and_si128(lanes, value)));
        }
        return;
    }
    for (int line = 0; line < height; ++line, row += columns) {
        for (int column = 0; column < width; column += 4) {
            const int from = std::min(column, width - 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + from), value);
        }
    }
#else
    for (int line = 0; line < height; ++line, row += columns) {
        std::fill_n(row, width, batch);
    }
#endif
}

/// Past the last cell, so that four cells can be read or written from any cell at once.
constexpr std::size_t kCellPadding = 3;

/// Most runs are a quad or two, which are copied in place; a call costs more than their bytes.
void copyQuads(LabelQuad* to, const LabelQuad* from, std::uint32_t count) {
    switch (count) {
        case 1:
            std::memcpy(to, from, sizeof(LabelQuad));
            break;
        case 2:
            std::memcpy(to, from, 2 * sizeof(LabelQuad));
            break;
        default:
            std::memcpy(to, from, count * sizeof(LabelQuad));
    }
}

}  // namespace

// It is worked out for every run, in one place: a call would cost more than some of its runs.
[[gnu::always_inline]] inline std::uint32_t QuadBatcher::_chooseBatch(
    std::span<const LabelQuad> quads, std::uint32_t page) {
    const CellSpan span = cellsAround(quads, _columns, _rows);
    const int width = span.right - span.left + 1;
    std::uint32_t* const cells = _lastBatchOfCell.data() + span.left;
    const int height = span.bottom - span.top + 1;
    std::uint32_t* const top = cells + static_cast<std::ptrdiff_t>(span.top) * _columns;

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
        if (width > 0) {
            below = lastBelow(top, _columns, height, width);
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
    if (width > 0) {
        drawIn(top, _columns, height, width, batch);
    }
    return batch;
}

std::span<const LabelQuad> QuadBatcher::arrange(std::span<const LabelQuad> quads,
                                                std::span<const Run> runs,
                                                const base::toolkit::RectangleI& viewport,
                                                std::span<LabelQuad> into) {
    _batches.clear();
    const bool hasRoom = into.size() >= quads.size();
    const auto onOtherPages = [](const Run& a, const Run& b) { return a.page != b.page; };
    if (std::ranges::adjacent_find(runs, onOtherPages) == runs.end()) {
        if (!runs.empty()) {
            _batches.push_back({runs.front().page, 0, static_cast<std::uint32_t>(quads.size())});
        }
        if (hasRoom && !quads.empty()) {
            std::memcpy(into.data(), quads.data(), quads.size_bytes());
            return into.first(quads.size());
        }
        return quads;
    }

    _columns = std::max(viewport.width, 0) / kCellSize + 1;
    _rows = std::max(viewport.height, 0) / kCellSize + 1;
    _lastBatchOfCell.assign(static_cast<std::size_t>(_columns) * _rows + kCellPadding, 0);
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
    LabelQuad* arranged = into.data();
    if (!hasRoom) {
        _arranged.resize(quads.size());
        arranged = _arranged.data();
    }
    for (std::size_t i = runs.size(); i-- > 0;) {
        first -= runs[i].count;
        Batch& batch = _batches[_batchOfRun[i]];
        batch.first -= runs[i].count;
        copyQuads(arranged + batch.first, quads.data() + first, runs[i].count);
    }
    return {arranged, quads.size()};
}

}  // namespace orvex::geometry::label
