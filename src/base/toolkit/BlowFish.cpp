#include "base/toolkit/BlowFish.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/toolkit/CBlowFish.h"
#include "base/toolkit/Hex.h"

namespace orvex::base::toolkit {
namespace {

constexpr std::size_t kDigitsPerByte = 2;

CBlowFish makeCipher(std::string_view key) {
    return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

}  // namespace

std::string BlowFish::Encode(std::string_view text, std::string_view key) try {
    if (text.empty()) {
        return {};
    }
    const std::size_t padding = CBlowFish::kBlockSize - text.size() % CBlowFish::kBlockSize;
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.resize(text.size() + padding, static_cast<std::uint8_t>(padding));
    makeCipher(key).Encrypt(bytes.data(), bytes.size(), CBlowFish::ECB);

    std::string hex(bytes.size() * kDigitsPerByte, '\0');
    CharStr2HexStr(bytes.data(), hex.data(), static_cast<std::int32_t>(bytes.size()));
    return hex;
} catch (const std::exception&) {
    return {};
}

std::string BlowFish::Decode(std::string_view hex, std::string_view key) try {
    std::vector<std::uint8_t> bytes(hex.size() / kDigitsPerByte);
    HexStr2CharStr(hex.data(), bytes.data(), static_cast<std::int32_t>(bytes.size()));
    makeCipher(key).Decrypt(bytes.data(), bytes.size(), CBlowFish::ECB);

    const std::size_t padding = bytes.back();
    return padding <= bytes.size() ? std::string(bytes.begin(), bytes.end() - padding) : "";
} catch (const std::exception&) {
    return {};
}

}  // namespace orvex::base::toolkit
