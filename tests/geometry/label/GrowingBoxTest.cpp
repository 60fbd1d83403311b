/*
 * Feeds the same random parts to GrowingBox and to Box2f::expand, and after each part compares
 * both the part's box and the running union.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/label/GrowingBox.h"

namespace orvex::geometry::label {
namespace {

using math::Box2f;
using math::Vector2f;

// Compares bytes because == would take 0.0 and -0.0 as equal and a NaN as different from itself.
bool sameBits(const Box2f& a, const Box2f& b) {
    const float left[] = {a.min.x, a.min.y, a.max.x, a.max.y};
    const float right[] = {b.min.x, b.min.y, b.max.x, b.max.y};
    return std::memcmp(left, right, sizeof left) == 0;
}

TEST(GrowingBox, GrowsAsBoxExpandDoesToTheBitWithSignedZerosInfinitiesAndNaNs) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values that tie with each other in comparisons, or compare false with everything.
    const std::vector<float> special = {0.0f, -0.0f, 1.0f, -1.0f, kInfinity, -kInfinity, nan, -nan};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-100.0f, 100.0f);
    const auto pick = [&](bool specials) {
        return specials && random() % 3 == 0 ? special[random() % special.size()] : any(random);
    };
    for (int round = 0; round < 400; ++round) {
        const bool specials = round % 2 == 1;
        GrowingBox grown;
        Box2f expected;
        // The bound is drawn anew before each part, so a round has 0 to 11 parts and usually ends
        // early.
        for (int part = 0; part < static_cast<int>(random() % 12); ++part) {
            const Vector2f center(pick(specials), pick(specials));
            // Now and then a negative reach, which makes the part empty.
            const Vector2f reach(pick(specials) * 0.2f, pick(specials) * 0.2f);
            // A centre of 10 with a reach of -2 gives min 12 and max 8, an inverted box that both
            // sides must treat alike.
            const Box2f box(center - reach, center + reach);
            expected.expand(box);
            ASSERT_TRUE(sameBits(grown.add(center, reach), box)) << round << " " << part;
            ASSERT_TRUE(sameBits(grown.get(), expected)) << round << " " << part;
        }
    }
}

}  // namespace
}  // namespace orvex::geometry::label
