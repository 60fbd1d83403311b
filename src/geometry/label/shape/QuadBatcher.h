#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/toolkit/Rectangle.h"
#include "geometry/label/LabelVertexData.h"

namespace orvex::geometry::label {

/// Gathers quads by atlas page, so that few draw calls give the same picture.
///
/// In a lasting atlas, labels that follow each other lie on any page. A quad may be drawn earlier
/// than its turn unless it would then pass under something that it overlaps; a coarse grid over the
/// screen remembers the last batch that drew in each cell. The quads of one part of a label (the
/// glyphs of a road's name, say) share a page and stay together: they are placed as one, by the
/// box around them all.
class QuadBatcher {
public:
    /// A run of quads on one page.
    struct Batch {
        std::uint32_t page = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    /// Quads that follow each other on one page, and go to one batch.
    struct Run {
        std::uint32_t page = 0;
        std::uint32_t count = 0;
    };

    /// `runs` cover `quads` in order. Returns the quads in the order of `getBatches`. They are
    /// written to the front of `into` where it has room for them all, and are otherwise either
    /// `quads` itself, or good until the next call.
    std::span<const LabelQuad> arrange(std::span<const LabelQuad> quads, std::span<const Run> runs,
                                       const base::toolkit::RectangleI& viewport,
                                       std::span<LabelQuad> into = {});

    const std::vector<Batch>& getBatches() const { return _batches; }

private:
    std::uint32_t _chooseBatch(std::span<const LabelQuad> quads, std::uint32_t page);

    /// The batches that draw from one page.
    struct PageBatches {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<Batch> _batches;
    std::vector<PageBatches> _batchesOfPage;  ///< By page.
    std::vector<std::uint32_t> _batchOfRun;
    std::vector<LabelQuad> _arranged;
    std::vector<std::uint32_t> _lastBatchOfCell;
    int _columns = 0;
    int _rows = 0;
};

}  // namespace orvex::geometry::label
