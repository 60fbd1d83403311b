#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

#include "base/container/ByteArray.h"
#include "geometry/label/LabelQuads.h"
#include "geometry/label/polyline/GroundProjection.h"

namespace orvex::geometry::label {
namespace {

TEST(LabelQuads, RoomForQuadsIsTakenWholeOrNotAtAll) {
    base::container::ByteArray out(3 * sizeof(LabelQuad));
    EXPECT_EQ(appendQuads(out, 2).size(), 2u);
    EXPECT_EQ(out.getPosition(), 2 * sizeof(LabelQuad));
    EXPECT_THROW(appendQuads(out, 2), std::out_of_range);
    EXPECT_EQ(out.getPosition(), 2 * sizeof(LabelQuad));
    EXPECT_EQ(out.getLength(), 2 * sizeof(LabelQuad));
    EXPECT_EQ(appendQuads(out, 1).data(), reinterpret_cast<LabelQuad*>(out.getBegin()) + 2);
}

std::pair<std::uint32_t, std::uint32_t> bitsOf(const math::Vector2f& v) {
    return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y)};
}

/// Calls `test` with 50 random projections, seen from above and tilted, near and far from the
/// origin, and with the random source and the spread that its points are to take.
template <typename Test>
void forRandomViews(unsigned seed, Test&& test) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> element(-2.0, 2.0);
    std::uniform_real_distribution<double> offset(-1e6, 1e6);
    for (int view = 0; view < 50; ++view) {
        const math::Matrix4d matrix(
            element(random), element(random), 0.3, offset(random), element(random), element(random),
            -0.2, offset(random), element(random), element(random), 0.5, offset(random),
            element(random) * 1e-3, element(random) * 1e-3, 0.1, element(random) * 1e3);
        test(GroundProjection(matrix, {0, 0, 1280 + view, 720 - view}), random, element, offset);
    }
}

/// Two points projected together land on the very same floats as each by itself, including the
/// points behind the camera.
TEST(GroundProjection, TwoAtOnceAreBitForBitOneAtATime) {
    forRandomViews(3, [](const GroundProjection& project, auto& random, auto& element,
                         auto& offset) {
        for (int point = 0; point < 100; ++point) {
            const math::Vector2d first(offset(random), offset(random));
            const math::Vector2d second = first + math::Vector2d(element(random), element(random));
            const auto [one, two] = project(first, second);
            EXPECT_EQ(bitsOf(one), bitsOf(project(first)));
            EXPECT_EQ(bitsOf(two), bitsOf(project(second)));
        }
    });
}

/// The same four points taken one by one and all at once, built both for the plain instruction set
/// and for AVX, as the road names that lie on the ground take them.
std::array<math::Vector2f, 4> projectFour(const GroundProjection& project,
                                          const std::array<math::Vector2d, 4>& points) {
    return project(points);
}

[[gnu::target("avx")]] std::array<math::Vector2f, 4> projectFourWithAvx(
    const GroundProjection& project, const std::array<math::Vector2d, 4>& points) {
    return project(points);
}

TEST(GroundProjection, FourAtOnceAreBitForBitOneAtATime) {
    const bool hasAvx = __builtin_cpu_supports("avx");
    forRandomViews(
        5, [hasAvx](const GroundProjection& project, auto& random, auto& element, auto& offset) {
            for (int glyph = 0; glyph < 50; ++glyph) {
                const math::Vector2d middle(offset(random), offset(random));
                std::array<math::Vector2d, 4> corners;
                for (math::Vector2d& corner : corners) {
                    corner = middle + math::Vector2d(element(random), element(random));
                }
                const std::array<math::Vector2f, 4> plain = projectFour(project, corners);
                const std::array<math::Vector2f, 4> wide =
                    hasAvx ? projectFourWithAvx(project, corners) : plain;
                for (std::size_t i = 0; i < corners.size(); ++i) {
                    EXPECT_EQ(bitsOf(plain[i]), bitsOf(project(corners[i]))) << i;
                    EXPECT_EQ(bitsOf(wide[i]), bitsOf(project(corners[i]))) << i;
                }
            }
        });
}

}  // namespace
}  // namespace orvex::geometry::label
