/*
 * Checks both sort orders of the label sorters against std::stable_sort on random lists of several
 * sizes. Each test fills its candidates through arrivals, sorts one copy by the rule spelled out
 * and another through sorted, then compares the two place by place. What it compares is the
 * arrival number that each candidate carries in a field outside the order under test, so two equal
 * candidates that swap places are noticed.
 */
#include "geometry/label/policy/sort/LabelSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/label/policy/PolicyData.h"

namespace orvex::geometry::label::policy::sort {
namespace {

/// Each candidate knows its place of arrival by the field that its sorter does not read.
std::vector<Candidate> arrivals(std::size_t count, auto make) {
    std::vector<Candidate> candidates(count);
    for (std::size_t i = 0; i < count; ++i) {
        make(candidates[i], i);
    }
    return candidates;
}

// Takes the list by value, so the caller's own list keeps its order of arrival for the expected
// result.
std::vector<Candidate> sorted(SortType type, std::vector<Candidate> candidates) {
    LabelSorterFactory::CreateLabelSorter({.sortType = type})->sort(&candidates);
    return candidates;
}

TEST(LabelSorter, TheHighestScoreComesFirstAndEqualsKeepTheirOrder) {
    // The fixed seed gives the same lists on every run, so a failure can be repeated.
    std::mt19937 random(11);
    // With the extremes in the list, an order worked out by subtracting scores would overflow 64
    // bits and fail here.
    const std::int64_t wide[] = {std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(),
                                 -1,
                                 0,
                                 1,
                                 1 << 20,
                                 std::int64_t{1} << 40,
                                 -(std::int64_t{1} << 40)};
    for (const std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{255},
                                    std::size_t{256}, std::size_t{300}, std::size_t{5000}}) {
        SCOPED_TRACE(count);
        const auto candidates = arrivals(count, [&](Candidate& candidate, std::size_t i) {
            // A float holds whole numbers exactly up to 2^24, so no two of the 5000 arrival
            // numbers at most coincide.
            candidate.screenPosition.x = static_cast<float>(i);
            // Some few scores that many share, some far apart, and all of them mixed.
            candidate.score = random() % 3 ? static_cast<std::int64_t>(random() % 7) * 1000
                                           : wide[random() % std::size(wide)];
        });
        auto expected = candidates;
        std::ranges::stable_sort(expected, std::greater(), &Candidate::score);

        const auto got = sorted(SortType::HighPriorityRank, candidates);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].screenPosition.x, expected[i].screenPosition.x) << "at " << i;
        }
    }
}

TEST(LabelSorter, PositionsGoUpByWholeRowsAndThenFromTheLeft) {
    std::mt19937 random(5);
    // -0 and 0 compare equal, so they must keep their order of arrival although their bits differ.
    // NaN is absent because it would break the strict order that stable_sort needs.
    const float columns[] = {-0.0f,
                             0.0f,
                             -3.5f,
                             3.5f,
                             -1e30f,
                             1e30f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::denorm_min()};
    for (const std::size_t count : {std::size_t{7}, std::size_t{200}, std::size_t{3000}}) {
        SCOPED_TRACE(count);
        const auto candidates = arrivals(count, [&](Candidate& candidate, std::size_t i) {
            candidate.score = static_cast<std::int64_t>(i);
            // Rows from above the screen to below it, where a fraction does not count.
            const float row = static_cast<float>(static_cast<int>(random() % 1000) - 80) / 4.0f;
            const float column = random() % 2 ? columns[random() % std::size(columns)]
                                              : static_cast<float>(random() % 2000) - 1000.5f;
            candidate.screenPosition = {column, row};
        });
        auto expected = candidates;
        std::ranges::stable_sort(expected, [](const Candidate& a, const Candidate& b) {
            const auto rowOf = [](const Candidate& c) {
                // Truncation goes toward zero: -0.75 and 0.75 both fall in row 0, and -1.25 in row
                // -1. Rounding down would part the first two.
                return static_cast<int>(std::trunc(c.screenPosition.y));
            };
            if (rowOf(a) != rowOf(b)) {
                return rowOf(a) > rowOf(b);
            }
            return a.screenPosition.x < b.screenPosition.x;
        });

        const auto got = sorted(SortType::ShortestDistanceFromLeftBottom, candidates);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].score, expected[i].score) << "at " << i;
        }
    }
}

}  // namespace
}  // namespace orvex::geometry::label::policy::sort
