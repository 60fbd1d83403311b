#include "base/toolkit/Base64.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <stdexcept>

namespace orvex::base::toolkit {
namespace {

using container::ByteArray;

constexpr std::string_view MimeBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';

constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupDigits = 4;
/// Even a group of one byte has two digits, so padding can stand only after them.
constexpr std::size_t kFirstPaddingPlace = 2;
constexpr int kByteBits = 8;
constexpr int kDigitBits = 6;
constexpr std::uint8_t kDigitMask = 0x3F;

constexpr auto DecodeMimeBase64 = [] {
    std::array<std::uint8_t, 1 << kByteBits> values{};
    values.fill(kDigitMask);
    for (std::uint8_t value = 0; value < MimeBase64.size(); ++value) {
        values[MimeBase64[value]] = value;
    }
    return values;
}();

std::shared_ptr<ByteArray> makeArray(std::uint64_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max()) {
        throw std::out_of_range("buffer overflow");
    }
    return std::make_shared<ByteArray>(static_cast<std::uint32_t>(capacity));
}

std::shared_ptr<ByteArray> _base64enc(std::span<const std::uint8_t> bytes) {
    auto text = makeArray((bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupDigits + 1);
    std::uint8_t* out = text->getBegin();
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), kGroupBytes);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < kGroupBytes; ++i) {
            group = group << kByteBits | (i < count ? bytes[i] : 0);
        }
        for (std::size_t i = 0; i < kGroupDigits; ++i) {
            const std::uint32_t digit = group >> (kGroupDigits - 1 - i) * kDigitBits & kDigitMask;
            *out++ = i <= count ? MimeBase64[digit] : kPadding;
        }
        bytes = bytes.subspan(count);
    }
    *out = '\0';
    text->setLength(text->getCapacity());
    return text;
}

std::shared_ptr<ByteArray> _base64dec(std::string_view text) {
    auto bytes = makeArray(text.size() / kGroupDigits * kGroupBytes);
    std::uint8_t* out = bytes->getBegin();
    std::uint32_t paddingCount = 0;
    for (; text.size() >= kGroupDigits; text.remove_prefix(kGroupDigits)) {
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < kGroupDigits; ++i) {
            group <<= kDigitBits;
            if (i >= kFirstPaddingPlace && text[i] == kPadding) {
                ++paddingCount;
            } else {
                group |= DecodeMimeBase64[static_cast<std::uint8_t>(text[i])];
            }
        }
        for (std::size_t i = 0; i < kGroupBytes; ++i) {
            *out++ = static_cast<std::uint8_t>(group >> (kGroupBytes - 1 - i) * kByteBits);
        }
    }
    bytes->setLength(bytes->getCapacity() - paddingCount);
    return bytes;
}

}  // namespace

std::shared_ptr<ByteArray> Base64::Encode(const std::uint8_t* bytes, std::int32_t count) {
    return _base64enc({bytes, static_cast<std::size_t>(std::max(count, 0))});
}

std::shared_ptr<ByteArray> Base64::Encode(std::string_view text) {
    return _base64enc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::shared_ptr<ByteArray> Base64::Decode(std::string_view text) {
    return _base64dec(text.substr(0, text.find('\0')));
}

std::shared_ptr<ByteArray> Base64::Decode(const ByteArray& text) {
    return Decode(text.asText().substr(text.getLength() - text.getAvailLength()));
}

}  // namespace orvex::base::toolkit
