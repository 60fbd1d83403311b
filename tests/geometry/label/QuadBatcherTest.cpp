/*
 * Compares QuadBatcher with a plain model of the same rule on scattered runs of quads. scatter()
 * makes the input, batchesOf() works out the expected batches and the batch of each run, and the
 * test checks pages, ranges and quad order against them. The order can be checked because each
 * quad carries its index in its colour. The same input is then arranged again into memory supplied
 * by the test, once with enough room and once with too little.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geometry/label/shape/QuadBatcher.h"

namespace orvex::geometry::label {
namespace {

// The side of a grid cell in pixels. It decides which runs count as touching, so the model agrees
// with the batcher only if both use the same grid.
constexpr int kCell = 32;
const base::toolkit::RectangleI kViewport{0, 0, 640, 480};

// Quads lie in the order of the runs, and each run takes the next `count` of them, so the counts
// must add up to the number of quads.
struct Written {
    std::vector<LabelQuad> quads;
    std::vector<QuadBatcher::Run> runs;
};

/// The batching done the long way: each run goes to the first batch of its page at or after the
/// last batch that drew in any cell of the grid that the box around its corners touches.
std::vector<QuadBatcher::Batch> batchesOf(const Written& written,
                                          std::vector<std::uint32_t>* batchOfRun) {
    // The extra column and row take in positions on the far edges: 640 / 32 + 1 = 21 columns and
    // 480 / 32 + 1 = 16 rows.
    const int columns = kViewport.width / kCell + 1;
    const int rows = kViewport.height / kCell + 1;
    // Zero also stands for a cell where nothing has drawn yet: a run there may join batches from
    // the first one on.
    std::vector<std::uint32_t> last(static_cast<std::size_t>(columns) * rows, 0);
    // Positions off the screen count for the nearest border cell. Limiting the value before the
    // cast also keeps large floats within the range of int.
    const auto cellAt = [](float pixel, int count) {
        const float cell = pixel / kCell;
        return cell > 0.0f ? static_cast<int>(std::min(cell, static_cast<float>(count - 1))) : 0;
    };
    std::vector<QuadBatcher::Batch> batches;
    std::size_t first = 0;
    for (const QuadBatcher::Run& run : written.runs) {
        // The box starts inside out, so the first corner sets all four sides.
        float minX = std::numeric_limits<float>::max();
        float minY = minX;
        float maxX = -minX;
        float maxY = -minX;
        for (std::size_t i = first; i < first + run.count; ++i) {
            for (const LabelVertexData& vertex : written.quads[i]) {
                minX = std::min(minX, vertex.position.x);
                minY = std::min(minY, vertex.position.y);
                maxX = std::max(maxX, vertex.position.x);
                maxY = std::max(maxY, vertex.position.y);
            }
        }
        // A run must not be drawn before anything it may cover, so it starts from the highest
        // batch found in its cells. Sharing that batch is fine, because order within a batch is
        // kept.
        std::uint32_t batch = 0;
        for (int row = cellAt(minY, rows); row <= cellAt(maxY, rows); ++row) {
            for (int column = cellAt(minX, columns); column <= cellAt(maxX, columns); ++column) {
                batch = std::max(batch, last[row * columns + column]);
            }
        }
        // Say page 0 draws in a cell as batch 0 and page 1 over it as batch 1. Another run of page
        // 0 in that cell starts at 1, finds the wrong page and opens batch 2; in an untouched cell
        // it would join batch 0.
        while (batch < batches.size() && batches[batch].page != run.page) {
            ++batch;
        }
        if (batch == batches.size()) {
            batches.push_back({.page = run.page});
        }
        // The new batch is at least as high as what these cells held, so a cell's value never
        // falls.
        for (int row = cellAt(minY, rows); row <= cellAt(maxY, rows); ++row) {
            for (int column = cellAt(minX, columns); column <= cellAt(maxX, columns); ++column) {
                last[row * columns + column] = batch;
            }
        }
        batches[batch].count += run.count;
        batchOfRun->push_back(batch);
        first += run.count;
    }
    // The starts can be set only now, since later runs may still join early batches. Counts of 3,
    // 5 and 2 give starts of 0, 3 and 8.
    std::uint32_t start = 0;
    for (QuadBatcher::Batch& batch : batches) {
        batch.first = start;
        start += batch.count;
    }
    return batches;
}

/// Runs of one to eight quads on `pages` pages, some of them partly or wholly off the screen.
Written scatter(std::mt19937& random, int runs, std::uint32_t pages, float largest) {
    // The ranges reach 40 pixels beyond each side of the viewport, which brings the border cells
    // into play.
    std::uniform_real_distribution<float> x(-40.0f, 680.0f);
    std::uniform_real_distribution<float> y(-40.0f, 520.0f);
    std::uniform_real_distribution<float> size(1.0f, largest);
    Written written;
    for (int i = 0; i < runs; ++i) {
        const auto count = static_cast<std::uint32_t>(random() % 8 + 1);
        written.runs.push_back({static_cast<std::uint32_t>(random() % pages), count});
        const float left = x(random);
        const float top = y(random);
        for (std::uint32_t quad = 0; quad < count; ++quad) {
            // Each quad draws its own step, so neighbours in a run can overlap or leave gaps.
            const float step = size(random);
            const float at = left + step * static_cast<float>(quad);
            // Taken before the quad is added, so the mark equals the quad's index.
            const auto mark = static_cast<std::uint32_t>(written.quads.size());
            written.quads.push_back({{{{at, top + step}, {}, mark},
                                      {{at, top}, {}, mark},
                                      {{at + step, top - step / 2}, {}, mark},
                                      {{at + step, top + step}, {}, mark}}});
        }
    }
    return written;
}

TEST(QuadBatcher, BatchesAsTheGridOfLastDrawnBatchesSaysInEveryCase) {
    // The fixed seed makes runs repeatable with a given standard library. The distributions may
    // give other values elsewhere, which does no harm because the model works on the same input.
    std::mt19937 random(7);
    // One batcher serves all the cases, so anything left over from a larger case would show up in
    // a smaller one.
    QuadBatcher batcher;
    for (const std::uint32_t pages : {1u, 2u, 3u, 5u}) {
        for (const float largest : {4.0f, 40.0f, 300.0f}) {
            for (const int runs : {1, 2, 30, 400}) {
                const Written written = scatter(random, runs, pages, largest);
                std::vector<std::uint32_t> batchOfRun;
                const std::vector<QuadBatcher::Batch> expected = batchesOf(written, &batchOfRun);

                const std::span<const LabelQuad> arranged =
                    batcher.arrange(written.quads, written.runs, kViewport);
                const std::vector<QuadBatcher::Batch>& batches = batcher.getBatches();
                ASSERT_EQ(batches.size(), expected.size())
                    << pages << " " << largest << " " << runs;
                for (std::size_t i = 0; i < batches.size(); ++i) {
                    EXPECT_EQ(batches[i].page, expected[i].page);
                    EXPECT_EQ(batches[i].first, expected[i].first);
                    EXPECT_EQ(batches[i].count, expected[i].count);
                }

                // Within its batch each quad keeps the order in which it was written.
                std::vector<std::uint32_t> marks;
                std::vector<std::uint32_t> expectedMarks;
                // Lists quad indices batch by batch. Runs of 2, 1 and 2 quads in batches 0, 1 and
                // 0 give 0, 1, 3, 4, 2.
                for (std::size_t batch = 0; batch < expected.size(); ++batch) {
                    std::uint32_t quad = 0;
                    for (std::size_t run = 0; run < written.runs.size(); ++run) {
                        for (std::uint32_t i = 0; i < written.runs[run].count; ++i, ++quad) {
                            if (batchOfRun[run] == batch) {
                                expectedMarks.push_back(quad);
                            }
                        }
                    }
                }
                ASSERT_EQ(arranged.size(), written.quads.size());
                for (const LabelQuad& quad : arranged) {
                    marks.push_back(quad[0].color);
                }
                EXPECT_EQ(marks, expectedMarks);

                // Laid out in a given place where it has room, the same way; else as before.
                std::vector<LabelQuad> room(written.quads.size() + 1);
                const std::span<const LabelQuad> inPlace =
                    batcher.arrange(written.quads, written.runs, kViewport, room);
                ASSERT_EQ(inPlace.data(), room.data());
                ASSERT_EQ(inPlace.size(), written.quads.size());
                marks.clear();
                for (const LabelQuad& quad : inPlace) {
                    marks.push_back(quad[0].color);
                }
                EXPECT_EQ(marks, expectedMarks);
                EXPECT_EQ(batcher.getBatches().size(), expected.size());
                // One quad too few. There is at least one quad in each case, so the subtraction
                // cannot wrap; the result must then lie in other memory and still hold them all.
                const std::span<const LabelQuad> elsewhere =
                    batcher.arrange(written.quads, written.runs, kViewport,
                                    std::span(room).first(written.quads.size() - 1));
                EXPECT_NE(elsewhere.data(), room.data());
                EXPECT_EQ(elsewhere.size(), written.quads.size());
            }
        }
    }
}

}  // namespace
}  // namespace orvex::geometry::label
