#include "geometry/font/RasterWork.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvex::geometry::font {
namespace {

constexpr int kFractionBits = 6;
constexpr FT_Pos kQuarterPixel = 16;
/// A band is at first no taller than an eighth of the pool's cells, in rows.
constexpr std::uint64_t kFirstBandShare = 8;

FT_Pos cellOf(FT_Pos coordinate) {
    return coordinate >> kFractionBits;
}

/// Sums the edges of an outline: in the first pass their cells, in the second what the bands walk.
struct Tally {
    FT_Vector at{};
    double bandRows = 0;  ///< In the second pass: the rows of a band.
    double cells = 0;
    double walked = 0;
    double edges = 0;

    void line(const FT_Vector& to, double pieces = 1) {
        const double rows = static_cast<double>(std::abs(cellOf(to.y) - cellOf(at.y)));
        const double crossed =
            rows + static_cast<double>(std::abs(cellOf(to.x) - cellOf(at.x))) + pieces;
        cells += crossed;
        edges += pieces;
        if (bandRows > 0) {
            walked += crossed * (std::ceil(rows / bandRows) + 1);
        }
        at = to;
    }

    /// FreeType cuts a curve into lines, twice as many for each fourfold of how far its control
    /// points stray from the chord, to a quarter of a pixel.
    static double piecesOf(FT_Pos deviation) {
        double pieces = 1;
        for (FT_Pos left = deviation; left > kQuarterPixel; left >>= 2) {
            pieces *= 2;
        }
        return pieces;
    }

    static Tally& of(void* user) { return *static_cast<Tally*>(user); }

    static int moveTo(const FT_Vector* to, void* user) {
        of(user).at = *to;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        of(user).line(*to);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        Tally& tally = of(user);
        const FT_Pos deviation = std::max(std::abs(tally.at.x - 2 * control->x + to->x),
                                          std::abs(tally.at.y - 2 * control->y + to->y));
        const double pieces = piecesOf(deviation);
        tally.line(*control, pieces / 2);
        tally.line(*to, pieces / 2);
        return 0;
    }
    static int cubicTo(const FT_Vector* first, const FT_Vector* second, const FT_Vector* to,
                       void* user) {
        Tally& tally = of(user);
        const FT_Pos deviation = std::max({std::abs(tally.at.x - 2 * first->x + second->x),
                                           std::abs(tally.at.y - 2 * first->y + second->y),
                                           std::abs(first->x - 2 * second->x + to->x),
                                           std::abs(first->y - 2 * second->y + to->y)});
        const double pieces = piecesOf(deviation);
        tally.line(*first, pieces / 3);
        tally.line(*second, pieces / 3);
        tally.line(*to, pieces / 3);
        return 0;
    }
};

constexpr FT_Outline_Funcs kTallyFunctions{.move_to = Tally::moveTo,
                                           .line_to = Tally::lineTo,
                                           .conic_to = Tally::conicTo,
                                           .cubic_to = Tally::cubicTo,
                                           .shift = 0,
                                           .delta = 0};

}  // namespace

std::uint64_t rasterWorkOf(const FT_Outline& outline) {
    if (outline.n_points <= 0 || outline.n_contours <= 0) {
        return 0;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const double rows =
        static_cast<double>(cellOf(box.yMax + (1 << kFractionBits) - 1) - cellOf(box.yMin));
    auto* shape = const_cast<FT_Outline*>(&outline);  // FreeType only reads it
    Tally first;
    if (FT_Outline_Decompose(shape, &kTallyFunctions, &first) || rows <= 0) {
        return static_cast<std::uint64_t>(first.edges);
    }
    // The bands: as many as the cells need pools, and at least as the first cut makes, one row
    // each at most.
    constexpr double kPoolCells = static_cast<double>(kRasterPoolBytes / kRasterCellBytes);
    const double bands = std::clamp(std::max(std::ceil(first.cells / kPoolCells),
                                             std::ceil(rows / (kPoolCells / kFirstBandShare))),
                                    1.0, rows);
    Tally second;
    second.bandRows = rows / bands;
    FT_Outline_Decompose(shape, &kTallyFunctions, &second);
    const double work = second.walked + second.edges * bands;
    constexpr double kMostWork = 1e18;
    return static_cast<std::uint64_t>(std::min(work, kMostWork));
}

}  // namespace orvex::geometry::font
