/*
 * Gives the label tests their colours, a box matcher and a fixture that joins googletest to the
 * stage.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/map/LabelStage.h"

namespace orvex::geometry::label {

// Red, green, blue and alpha, from the highest byte down.
inline constexpr std::uint32_t kRed = 0xFF0000FF;
inline constexpr std::uint32_t kGreen = 0x00FF00FF;
inline constexpr std::uint32_t kBlue = 0x0000FFFF;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kBlack = test::LabelStage::kBlack;

MATCHER_P4(IsBox, left, top, right, bottom, "") {
    constexpr float kTolerance = 0.01f;
    return arg.min.equal(math::Vector2f(left, top), kTolerance) &&
           arg.max.equal(math::Vector2f(right, bottom), kTolerance);
}

/// A view of 400 x 300 pixels at display scale 1.
class LabelTest : public testing::Test, public test::LabelStage {
protected:
    LabelTest() : LabelStage({.width = 400, .height = 300}) {}

    // Runs while the stage still stands, so a GL error fails the test that caused it.
    void TearDown() override { EXPECT_EQ(gl().takeGLErrors(), ""); }
};

}  // namespace orvex::geometry::label
