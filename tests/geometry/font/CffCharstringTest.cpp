#include "geometry/font/CffCharstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "support/base/TempDirectory.h"
#include "support/map/ForgedFont.h"

namespace orvex::geometry::font {
namespace {

using test::charstringNumber;
using test::ForgedFont;

// Charstring operators.
constexpr char kHorizontalStems = 1;
constexpr char kCallSubroutine = 10;
constexpr char kReturn = 11;
constexpr char kEscape = 12;
constexpr char kEndGlyph = 14;
constexpr char kBlend = 16;
constexpr char kHorizontalStemsWithMasks = 18;
constexpr char kHintMask = 19;
constexpr char kCounterMask = 20;
constexpr char kMoveTo = 21;
constexpr char kCallGlobalSubroutine = 29;
constexpr char kAdd = 10;  // escaped

/// `numbers` as operands, then `op`.
std::string operation(std::initializer_list<int> numbers, std::string_view op) {
    std::string out;
    for (const int number : numbers) {
        out += charstringNumber(number);
    }
    return out += op;
}
std::string operation(std::initializer_list<int> numbers, char op) {
    return operation(numbers, std::string_view(&op, 1));
}

/// The charstrings of the CFF (or CFF2) file `bytes`, which must be readable, and outlive them.
CffCharstrings charstringsOf(const std::string& bytes) {
    const std::span file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    bool isCff2 = false;
    const auto table = cffTableOf(file, isCff2);
    EXPECT_TRUE(table);
    auto charstrings = table ? CffCharstrings::read(*table, isCff2) : std::nullopt;
    EXPECT_TRUE(charstrings);
    return *charstrings;
}

/// A font whose glyph 1 is `glyph`, with these subroutines and 40 glyphs in all, so that the
/// standard charset names glyphs 34 and 35 "A" and "B".
std::string fontOf(std::string glyph, std::vector<std::string> locals = {},
                   std::vector<std::string> globals = {}, bool isCff2 = false, int regions = 0) {
    constexpr std::size_t kGlyphs = 40;
    ForgedFont font;
    font.charstrings = ForgedFont::Charstrings{.isCff2 = isCff2,
                                               .glyphs = std::vector<std::string>(kGlyphs),
                                               .globalSubroutines = std::move(globals),
                                               .localSubroutines = std::move(locals),
                                               .regions = regions};
    font.charstrings->glyphs[1] = std::move(glyph);
    font.characters = {{U'A', 1}};
    return font.bytes();
}

constexpr std::uint64_t kUnbounded = UINT64_MAX / 2;

TEST(CffCharstrings, CountEveryOperatorRunAndTheStemsOfEveryMask) {
    // The glyph declares 96 stems and calls subroutine 1 (after the bias), which calls the leaf of
    // 100 counter masks 10 times: 1,000 masks in all.
    for (const bool isCff2 : {false, true}) {
        const CharstringWork work =
            charstringsOf(test::cffGlyphOfCounterMasks(100, {10}, isCff2)).walk(1, kUnbounded);
        EXPECT_EQ(work.unknown, nullptr);
        // The glyph's 4 stem operators, its call, move, line and end; the middle subroutine's
        // 10 calls and its return; and each leaf's 100 masks and its return. CFF2 has no returns
        // and no end.
        EXPECT_EQ(work.operators, isCff2 ? 7u + 10 + 10 * 100 : 8u + 11 + 10 * 101) << isCff2;
        // Its first map, and one for each mask.
        EXPECT_EQ(work.maskedStems, 96u * (1 + 1000)) << isCff2;
    }
}

TEST(CffCharstrings, AWalkStopsOnceItPassesItsBudget) {
    const CharstringWork work =
        charstringsOf(test::cffGlyphOfCounterMasks(1000, {10, 10, 10})).walk(1, 100'000);
    EXPECT_GT(work.total(), 100'000u);
    // One mask more at most, and the first map that the walk adds as it stops.
    EXPECT_LE(work.total(), 100'000u + 2 * 97);
}

TEST(CffCharstrings, MaskBytesAreNotTakenForOperators) {
    // 8 stems take one byte of mask, here the byte of a call, and 16 two: a walk that took the
    // wrong count would call the subroutine that loops.
    const std::string loop = std::string(1000, kCounterMask) + kReturn;
    for (const int stems : {8, 16}) {
        std::string glyph;
        for (int stem = 0; stem < stems; ++stem) {
            glyph += charstringNumber(stem * 20) + charstringNumber(10);
        }
        glyph += kHorizontalStemsWithMasks;
        glyph += kHintMask + std::string(stems / 8, kCallSubroutine);
        glyph += operation({0, 0}, kMoveTo) + kEndGlyph;
        const CharstringWork work = charstringsOf(fontOf(glyph, {loop})).walk(1, kUnbounded);
        EXPECT_EQ(work.operators, 4u) << stems;
        EXPECT_EQ(work.maskedStems, 2u * stems) << stems;
    }
}

TEST(CffCharstrings, ASeacRunsBothOfItsComponents) {
    // Glyph 1 ends as a seac of "B" (glyph 35) and "A" (glyph 34), which each have a mask.
    ForgedFont font;
    font.charstrings = ForgedFont::Charstrings{.glyphs = std::vector<std::string>(40)};
    auto& glyphs = font.charstrings->glyphs;
    glyphs[1] = operation({0, 0, 'B', 'A'}, kEndGlyph);
    for (const int glyph : {34, 35}) {
        glyphs[glyph] = operation({0, 10, 20, 10}, kHorizontalStems) + kCounterMask + '\xFF' +
                        operation({0, 0}, kMoveTo) + kEndGlyph;
    }
    font.characters = {{U'A', 1}};
    const CharstringWork work = charstringsOf(font.bytes()).walk(1, kUnbounded);
    EXPECT_EQ(work.unknown, nullptr);
    EXPECT_EQ(work.operators, 1u + 2 * 4);
    EXPECT_EQ(work.maskedStems, 2u * (2 + 2));
}

TEST(CffCharstrings, ACff2BlendLeavesOneValueForEachThatItBlends) {
    // Two regions: 4 stems' edges, each with its 2 deltas, then 4, blend to the 4 edges of two
    // stems, whose masks take a byte each: the hint mask, and those of the subroutine.
    std::string loop;
    for (int mask = 0; mask < 1000; ++mask) {
        loop += std::string{kCounterMask, '\xFF'};
    }
    std::string glyph;
    for (int value = 0; value < 4 + 4 * 2; ++value) {
        glyph += charstringNumber(value);
    }
    glyph += operation({4}, kBlend) + kHorizontalStemsWithMasks + kHintMask + '\xFF';
    glyph += operation({-107}, kCallGlobalSubroutine) + operation({0, 0}, kMoveTo);
    const CharstringWork work =
        charstringsOf(fontOf(glyph, {}, {loop}, true, 2)).walk(1, kUnbounded);
    EXPECT_EQ(work.unknown, nullptr);
    // The blend and its 4 x 2 deltas, the stems, the mask, the call and its masks, the move.
    EXPECT_EQ(work.operators, 1u + 8 + 1 + 1 + 1 + 1000 + 1);
    EXPECT_EQ(work.maskedStems, 2u * (1 + 1000 + 1));
}

TEST(CffCharstrings, AGlyphWhoseWalkFreeTypeMightNotFollowIsUnknown) {
    const std::string leaf = std::string(1, kCounterMask) + kReturn;
    // Subroutine k calls k - 1, down to the leaf.
    std::vector<std::string> nested{leaf};
    for (int level = 1; level <= 11; ++level) {
        nested.push_back(operation({level - 1 - 107}, kCallSubroutine) + kReturn);
    }
    const std::string add{kEscape, kAdd};
    const struct {
        const char* what;
        std::string glyph;
        std::vector<std::string> locals;
        bool isCff2 = false;
    } cases[] = {
        {"a computed number", operation({-107, 0}, add) + kCallSubroutine + kEndGlyph, {leaf}},
        {"stems after drawing",
         operation({0, 0}, kMoveTo) + operation({0, 10}, kHorizontalStems) + kEndGlyph,
         {}},
        {"stems after a hint mask",
         operation({0, 10}, kHorizontalStems) + kHintMask + '\xFF' +
             operation({30, 10}, kHorizontalStems) + kEndGlyph,
         {}},
        {"subroutines 11 deep", operation({10 - 107}, kCallSubroutine) + kEndGlyph, nested},
        {"an end in CFF2", operation({0, 0}, kMoveTo) + kEndGlyph, {}, true},
    };
    for (const auto& [what, glyph, locals, isCff2] : cases) {
        const CharstringWork work =
            charstringsOf(fontOf(glyph, locals, {}, isCff2)).walk(1, kUnbounded);
        EXPECT_NE(work.unknown, nullptr) << what;
    }
    // 10 deep is as deep as the format allows.
    const CharstringWork deepest =
        charstringsOf(fontOf(operation({9 - 107}, kCallSubroutine) + kEndGlyph, nested))
            .walk(1, kUnbounded);
    EXPECT_EQ(deepest.unknown, nullptr);
    EXPECT_EQ(deepest.operators, 1u + 9 * 2 + 2 + 1);
}

TEST(CffCharstrings, WhatFreeTypeFailsCostsNothingMore) {
    // A subroutine that is not there, a mask of more than 96 stems, and a full stack.
    std::string manyStems;
    for (int stem = 0; stem < 5; ++stem) {
        manyStems += std::string(48, static_cast<char>(139 + 5)) + kHorizontalStemsWithMasks;
    }
    const std::string fullStack = std::string(49, static_cast<char>(139)) + kCallSubroutine;
    const std::string loop = std::string(1000, kCounterMask) + kReturn;
    for (const std::string& glyph :
         {operation({5 - 107}, kCallSubroutine) + operation({-107}, kCallSubroutine),
          manyStems + kCounterMask + operation({-107}, kCallSubroutine), fullStack}) {
        const CharstringWork work = charstringsOf(fontOf(glyph, {loop})).walk(1, kUnbounded);
        EXPECT_LT(work.operators, 10u);
    }
    // A glyph past the last costs nothing.
    EXPECT_EQ(charstringsOf(fontOf("")).walk(1000, kUnbounded).total(), 0u);
}

TEST(CffCharstrings, NoTableIsFoundInOtherFonts) {
    bool isCff2 = true;
    const std::string trueType = test::fontOfALiftedSquare().bytes();
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(trueType.data()), trueType.size());
    EXPECT_FALSE(cffTableOf(bytes, isCff2));
    EXPECT_FALSE(cffTableOf(bytes.first(3), isCff2));
}

TEST(CffCharstrings, RealGlyphsAreWalkedToTheirEnds) {
    // Every glyph of a real font of CFF outlines is known, and costs little.
    const std::filesystem::path folder = "/usr/share/fonts/opentype/cantarell";
    ASSERT_TRUE(std::filesystem::exists(folder)) << "the set-up installs fonts-cantarell";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".otf") {
            continue;
        }
        // The charstrings read the bytes, which must outlive them.
        const std::string bytes = test::readFile(entry.path().string());
        const CffCharstrings font = charstringsOf(bytes);
        std::uint64_t most = 0;
        for (std::uint32_t glyph = 0; glyph < font.glyphCount(); ++glyph) {
            const CharstringWork work = font.walk(glyph, kUnbounded);
            ASSERT_EQ(work.unknown, nullptr) << entry.path() << " glyph " << glyph;
            most = std::max(most, work.total());
        }
        EXPECT_GT(most, 100u) << entry.path();
        EXPECT_LT(most, 1000u) << entry.path();
    }
}

}  // namespace
}  // namespace orvex::geometry::font
