#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "math/algebra/Vector4.h"

namespace orvex::image {

/// Red, green, blue and alpha, each from 0 to 1.
using NormalizedColor = math::algebra::Vector4T<float, float>;

/// Four 8-bit channels packed as 0xRRGGBBAA, not premultiplied. The default is opaque white.
class Color {
public:
    /// What one step of a 4-bit, 5-bit and 6-bit channel is worth in 8 bits, in both directions.
    static constexpr int kStepOf4Bits = 17;
    static constexpr float kStepOf5Bits = 8.25f;
    static constexpr float kStepOf6Bits = 4.0625f;
    static constexpr std::uint8_t kChannelMax = 255;

    static constexpr float _Invert255 = 1.0f / kChannelMax;
    static constexpr float _Invert17 = 1.0f / kStepOf4Bits;
    static constexpr float _Invert8 = 1.0f / kStepOf5Bits;
    static constexpr float _Invert4 = 1.0f / kStepOf6Bits;
    static constexpr float Invert255() { return _Invert255; }
    static constexpr float Invert17() { return _Invert17; }
    static constexpr float Invert8() { return _Invert8; }
    static constexpr float Invert4() { return _Invert4; }

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t rgba) : _rgba(rgba) {}

    /// Integers are channels from 0 to 255.
    constexpr Color(std::integral auto red, std::integral auto green, std::integral auto blue,
                    std::integral auto alpha)
        : _rgba(_place(static_cast<std::uint8_t>(red), kRedShift) |
                _place(static_cast<std::uint8_t>(green), kGreenShift) |
                _place(static_cast<std::uint8_t>(blue), kBlueShift) |
                _place(static_cast<std::uint8_t>(alpha), kAlphaShift)) {}

    /// Reals are channels from 0 to 1. They are truncated, and wrap outside that range.
    Color(float red, float green, float blue, float alpha);
    explicit Color(const NormalizedColor& color) : Color(color.x, color.y, color.z, color.w) {}

    constexpr bool operator==(const Color&) const = default;

    constexpr std::uint32_t getRGBAColor() const { return _rgba; }
    constexpr std::uint32_t getARGBColor() const {
        return Color(getAlpha(), getRed(), getGreen(), getBlue())._rgba;
    }
    /// In memory this is red, green, blue, alpha: one `RGBA` pixel.
    constexpr std::uint32_t getABGRColor() const {
        return Color(getAlpha(), getBlue(), getGreen(), getRed())._rgba;
    }

    constexpr std::uint8_t getRed() const { return _channel(kRedShift); }
    constexpr std::uint8_t getGreen() const { return _channel(kGreenShift); }
    constexpr std::uint8_t getBlue() const { return _channel(kBlueShift); }
    constexpr std::uint8_t getAlpha() const { return _channel(kAlphaShift); }

    /// The luminance. The weights fall just short of 1, so white gives 254.
    constexpr std::uint8_t getGray() const {
        constexpr int kRedWeight = 4897, kGreenWeight = 9617, kBlueWeight = 1868, kWeightBits = 14;
        return (kRedWeight * getRed() + kGreenWeight * getGreen() + kBlueWeight * getBlue()) >>
               kWeightBits;
    }
    constexpr std::uint8_t getGraywithalpha() const {
        return static_cast<std::uint8_t>(getNAlpha() * getGray());
    }

    constexpr float getNRed() const { return getRed() * _Invert255; }
    constexpr float getNGreen() const { return getGreen() * _Invert255; }
    constexpr float getNBlue() const { return getBlue() * _Invert255; }
    constexpr float getNAlpha() const { return getAlpha() * _Invert255; }
    NormalizedColor getNRGBAColor() const {
        return {getNRed(), getNGreen(), getNBlue(), getNAlpha()};
    }
    NormalizedColor getNARGBColor() const {
        return {getNAlpha(), getNRed(), getNGreen(), getNBlue()};
    }

    static constexpr std::uint16_t ConvertRGBAtoRGBA4444(std::uint32_t rgba) {
        return ConvertColortoRGBA4444(Color(rgba));
    }
    static constexpr std::uint16_t ConvertColortoRGBA4444(const Color& color) {
        return color.getRed() / kStepOf4Bits << 12 | color.getGreen() / kStepOf4Bits << 8 |
               color.getBlue() / kStepOf4Bits << 4 | color.getAlpha() / kStepOf4Bits;
    }
    static constexpr std::uint32_t ConvertRGBA4444toRGBA(std::uint16_t packed) {
        return ConvertRGBA4444toColor(packed)._rgba;
    }
    static constexpr Color ConvertRGBA4444toColor(std::uint16_t packed) {
        const auto widen = [packed](int shift) { return (packed >> shift & 0xF) * kStepOf4Bits; };
        return {widen(12), widen(8), widen(4), widen(0)};
    }

    /// Rounds to the nearest step and drops the alpha.
    static constexpr std::uint16_t ConvertRGBAtoRGB565(std::uint32_t rgba) {
        const Color color(rgba);
        const auto round = [](float steps) { return static_cast<int>(steps + 0.5f); };
        return round(color.getRed() * _Invert8) << 11 | round(color.getGreen() * _Invert4) << 5 |
               round(color.getBlue() * _Invert8);
    }
    static constexpr std::uint32_t ConvertRGB565toRGBA(std::uint16_t packed) {
        const auto red = static_cast<int>((packed >> 11) * kStepOf5Bits);
        const auto green = static_cast<int>((packed >> 5 & 0x3F) * kStepOf6Bits);
        const auto blue = static_cast<int>((packed & 0x1F) * kStepOf5Bits);
        return Color(red, green, blue, kChannelMax)._rgba;
    }

    /// Puts `source` over `destination`.
    static NormalizedColor SourceMinusAlphaBlending(const NormalizedColor& destination,
                                                    const NormalizedColor& source);

    /// Parse "#RRGGBB" and "#RRGGBBAA"; the first character may be any. A text that is too short
    /// gives transparent white.
    static Color ParseStringRGB(std::string_view text);
    static Color ParseStringRGBA(std::string_view text);

private:
    static constexpr int kRedShift = 24, kGreenShift = 16, kBlueShift = 8, kAlphaShift = 0;

    /// Not a template: clang would not yet have its body where a constant is built from a colour.
    static constexpr std::uint32_t _place(std::uint8_t channel, int shift) {
        return std::uint32_t{channel} << shift;
    }
    constexpr std::uint8_t _channel(int shift) const {
        return static_cast<std::uint8_t>(_rgba >> shift);
    }

    std::uint32_t _rgba = 0xFFFFFFFF;
};

}  // namespace orvex::image
