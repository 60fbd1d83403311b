/*
 * Supplies Bezier weights from a table worked out at compile time, so sampling a curve needs no
 * evaluation of the polynomials. The rounded parameters lie in one flat triangular array, and a
 * row's start follows from its number alone. Callers receive views into static storage, which stay
 * valid for the whole program and must not be written to.
 */
#include "math/interpolation/BezierCoefficients2.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

namespace orvex::math::interpolation {

namespace {

constexpr std::int32_t kLongestRow = 20;

/// The parameters of rows 1 to 20, in thousandths. Row n divides the curve into n + 1 steps; its
/// roundings follow no rule, and the shape of every round join depends on them.
// clang-format off
constexpr std::int16_t kThousandths[] = {
    500,
    334, 667,
    250, 500, 750,
    200, 400, 600, 800,
    167, 334, 500, 667, 833,
    143, 286, 429, 571, 714, 857,
    125, 250, 375, 500, 625, 750, 875,
    111, 222, 333, 444, 556, 667, 778, 889,
    100, 200, 300, 400, 500, 600, 700, 800, 900,
     90, 181, 273, 364, 455, 545, 636, 727, 818, 909,
     83, 167, 250, 333, 417, 500, 583, 667, 750, 833, 916,
     77, 154, 230, 308, 385, 462, 538, 615, 692, 769, 846, 923,
     71, 143, 214, 286, 357, 429, 500, 571, 643, 714, 786, 857, 929,
     67, 133, 200, 267, 333, 400, 467, 533, 600, 667, 733, 800, 867, 933,
     63, 125, 188, 250, 313, 375, 438, 500, 563, 625, 688, 750, 813, 875, 938,
     59, 118, 176, 235, 294, 353, 412, 471, 529, 588, 647, 706, 765, 824, 882, 941,
     56, 111, 167, 222, 278, 333, 389, 444, 500, 556, 611, 667, 722, 778, 833, 889, 944,
     52, 105, 158, 210, 263, 316, 368, 421, 474, 526, 579, 632, 684, 737, 789, 842, 895, 947,
     50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950,
     48,  95, 143, 190, 238, 286, 333, 380, 429, 476,
        524, 571, 619, 667, 714, 762, 810, 857, 905, 952,
};
// clang-format on

constexpr std::size_t rowStart(std::size_t row) {
    // Rows 1 to row - 1 hold 1 + 2 + ... + (row - 1) entries. Row 4 starts at (16 - 4) / 2 = 6,
    // where the 200 stands.
    return (row * row - row) / 2;
}

// Ties the array to kLongestRow: 20 rows need (441 - 21) / 2 = 210 entries, so a lost or extra
// number stops the build.
static_assert(std::size(kThousandths) == rowStart(kLongestRow + 1));

template <class Weights>
constexpr auto makeTable() {
    std::array<Weights, std::size(kThousandths)> table;
    // The divisor is a double; an integer one would turn every parameter into 0.
    std::ranges::transform(kThousandths, table.begin(),
                           [](int thousandths) { return Weights::C(thousandths / 1000.0); });
    return table;
}

}  // namespace

template <class T, class F>
auto BezierCoefficients2T<T, F>::ZeroCoefficient() -> const BezierCoefficients2T& {
    // Gives b3 = 1 and the other weights 0, which is exactly the start point.
    static constexpr BezierCoefficients2T atStart = C(0);
    return atStart;
}

template <class T, class F>
auto BezierCoefficients2T<T, F>::OneCoefficient() -> const BezierCoefficients2T& {
    static constexpr BezierCoefficients2T atEnd = C(1);
    return atEnd;
}

template <class T, class F>
auto BezierCoefficients2T<T, F>::GetCoefficients(std::int32_t count)
    -> std::span<const BezierCoefficients2T> {
    static constexpr auto table = makeTable<BezierCoefficients2T>();
    // Must come before the conversion to std::size_t, which would turn a negative row into a huge
    // one.
    if (count < 0) {
        throw std::out_of_range("negative sample count");
    }
    // A count of 25 yields 20 weights and a count of 0 an empty span, so loop over the span's
    // size, not over the count asked for.
    const std::size_t row = std::min(count, kLongestRow);
    return std::span(table).subspan(rowStart(row), row);
}

// The member definitions are visible only here, so another T or F needs its own instantiation
// line.
template struct BezierCoefficients2T<double>;
template struct BezierCoefficients2T<float>;

}  // namespace orvex::math::interpolation
