/*
 * Turns real channels and hex text into packed colours, and blends normalized ones. Both
 * conversions end in the integer constructor, which keeps the low 8 bits of each channel. The
 * parsers check the length once, for the last channel they need, before any digits are cut out.
 */
#include "image/Color.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "common/StringUtils.h"

namespace orvex::image {
namespace {

// Equals what "#FFFFFF00" parses to, so a caller cannot tell the two apart.
constexpr Color kUnparsed{0xFFFFFF00};
constexpr std::size_t kDigitsPerChannel = 2;

// The order is that of the digit pairs in the text, as `offsetOf` multiplies by these values.
enum Channel { Red, Green, Blue, Alpha };

int truncateChannel(float channel) {
    const float scaled = channel * Color::kChannelMax;
    // A float beyond an int has only zeros in its low bits anyway, and the cast would be undefined.
    constexpr auto kLimit = static_cast<float>(std::numeric_limits<int>::max());
    // NaN fails the comparison too and gives 0.
    return std::abs(scaled) < kLimit ? static_cast<int>(scaled) : 0;
}

/// The channels follow one leading character.
constexpr std::size_t offsetOf(Channel channel) {
    return 1 + channel * kDigitsPerChannel;
}

// Blue starts at 5 and needs 7 characters, alpha 9; longer text passes and its rest is ignored.
bool hasChannel(std::string_view text, Channel channel) {
    return text.size() >= offsetOf(channel) + kDigitsPerChannel;
}

int parseChannel(std::string_view text, Channel channel) {
    const std::string digits(text.substr(offsetOf(channel), kDigitsPerChannel));
    return common::StringUtils::ToHexaInt("0x" + digits);
}

Color parseWithAlpha(std::string_view text, int alpha) {
    return {parseChannel(text, Red), parseChannel(text, Green), parseChannel(text, Blue), alpha};
}

}  // namespace

// 0.5 gives 127, and 1.5 gives 382, which wraps to 126.
Color::Color(float red, float green, float blue, float alpha)
    : Color(truncateChannel(red), truncateChannel(green), truncateChannel(blue),
            truncateChannel(alpha)) {}

NormalizedColor Color::SourceMinusAlphaBlending(const NormalizedColor& destination,
                                                const NormalizedColor& source) {
    const float alpha = source.w;
    const float rest = 1.0f - alpha;
    // Alpha 0.5 over 0.5 gives 0.75.
    return {destination.x * rest + source.x * alpha, destination.y * rest + source.y * alpha,
            destination.z * rest + source.z * alpha, destination.w * rest + alpha};
}

Color Color::ParseStringRGB(std::string_view text) {
    return hasChannel(text, Blue) ? parseWithAlpha(text, kChannelMax) : kUnparsed;
}

Color Color::ParseStringRGBA(std::string_view text) {
    return hasChannel(text, Alpha) ? parseWithAlpha(text, parseChannel(text, Alpha)) : kUnparsed;
}

}  // namespace orvex::image
