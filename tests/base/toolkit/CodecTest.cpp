/*
 * Checks Base64, hex and BlowFish against known vectors, and the BlowFish text format against the
 * openssl tool as well. The hex helpers turn test data into bytes and back, so the cipher tests
 * depend on the hex conversion. Two layers of BlowFish are covered: CBlowFish works in place on
 * whole blocks and throws on bad lengths, while BlowFish::Encode and Decode take text of any
 * length, write hex and answer failures with an empty text.
 */
#include <gtest/gtest.h>

#include "base/LibName.h"
#include "base/toolkit/Base64.h"
#include "base/toolkit/BlowFish.h"
#include "base/toolkit/CBlowFish.h"
#include "base/toolkit/Hex.h"
#include "support/base/RunTool.h"
#include "support/base/Throws.h"

namespace orvex::base::toolkit {
namespace {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes fromHex(const std::string& hex) {
    // An odd digit at the end is dropped by the division.
    Bytes bytes(hex.size() / 2);
    HexStr2CharStr(hex.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

std::string toHex(const Bytes& bytes) {
    std::string hex(bytes.size() * 2, '?');
    CharStr2HexStr(bytes.data(), hex.data(), static_cast<int>(bytes.size()));
    return hex;
}

TEST(Base64, MatchesThePublishedVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},  // RFC 4648, section 10
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"}};
    for (const auto& [plain, coded] : cases) {
        const auto encoded = Base64::Encode(plain);
        // The encoded text carries a terminating zero that counts towards its length, which is why
        // encoding nothing below gives length 1. Decoding accepts the text with or without it.
        EXPECT_EQ(encoded->asText(), coded + '\0');
        EXPECT_EQ(Base64::Decode(coded)->asText(), plain);
        EXPECT_EQ(Base64::Decode(*encoded)->asText(), plain);
    }
    EXPECT_EQ(Base64::Encode(nullptr, -1)->getLength(), 1u);
}

TEST(Base64, DecodesAnyTextWithinItsBounds) {
    // Each character outside the alphabet counts as 63, six one bits, so four of them give three
    // bytes of 0xFF.
    EXPECT_EQ(Base64::Decode("\x80 ?\n")->asText(), "\xFF\xFF\xFF");
    // The last two characters don't fill a group of four and are dropped.
    EXPECT_EQ(Base64::Decode("Zm9vYm")->asText(), "foo");
    EXPECT_EQ(Base64::Decode("Zm9v\0Zm9v"sv)->asText(), "foo");
    EXPECT_EQ(Base64::Decode("========")->getLength(), 2u);

    const auto text = container::ByteArray::CopyOf("..Zm9v");
    // Decoding starts at the buffer's position, so the two dots are skipped.
    text->setPosition(2);
    EXPECT_EQ(Base64::Decode(*text)->asText(), "foo");
}

TEST(Hex, KnowsUpperCaseOnly) {
    EXPECT_EQ(toHex({0x00, 0xAB, 0x9F}), "00AB9F");
    // A pair is read up to its first unknown digit: "1G" gives 1, not 0x10, while "G1" and the
    // lower-case "ab" give 0.
    EXPECT_EQ(fromHex("ABab1GG1"), (Bytes{0xAB, 0, 1, 0}));
    std::uint8_t byte = 0xFF;
    Hex2Char("F", byte);
    EXPECT_EQ(byte, 15);
}

TEST(BlowFish, MatchesThePublishedVectors) {
    const std::string text = "37363534333231204E6F77206973207468652074696D6520";
    const std::string key = "0123456789ABCDEFF0E1D2C3B4A59687";
    const struct {
        int mode;
        // An unknown mode such as 7 works as ECB. The CBC and CFB rows use 24 bytes, three blocks,
        // so the chaining from block to block is tested too.
        std::string key, plain, cipher;
    } cases[] = {
        {CBlowFish::ECB, "0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {CBlowFish::ECB, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {7, "3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {CBlowFish::CBC, key, text, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"},
        {CBlowFish::CFB, key, text, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200"},
    };
    for (const auto& c : cases) {
        const Bytes keyBytes = fromHex(c.key);
        // The cipher is const and keeps no chaining state between calls, so Decrypt starts from
        // the same initial value as Encrypt did.
        const CBlowFish cipher(keyBytes.data(), keyBytes.size(), {0xFEDCBA98, 0x76543210});
        Bytes bytes = fromHex(c.plain);
        cipher.Encrypt(bytes.data(), bytes.size(), c.mode);
        EXPECT_EQ(toHex(bytes), c.cipher);
        cipher.Decrypt(bytes.data(), bytes.size(), c.mode);
        EXPECT_EQ(toHex(bytes), c.plain);
    }
}

TEST(BlowFish, OpenSslDeciphersWhatEncodeWrote) {
    // OpenSSL wants 16 bytes; the schedule cycles through a key, so twice over is the same key.
    const std::string key = toHex({LibName.begin(), LibName.end()});
    // Padding fills up to the next multiple of 8 and is never empty: 7 bytes become 8, 8 become 16
    // and 22 become 24.
    for (const std::string text : {"7 bytes", "8 bytes!", "app=viewer&version=1.0"}) {
        const std::string hex = BlowFish::Encode(text, LibName);
        const Bytes cipher = fromHex(hex);
        EXPECT_EQ(test::runTool(
                      "openssl enc -d -bf-ecb -provider legacy -provider default -K " + key + key,
                      std::string(cipher.begin(), cipher.end())),
                  text);
        EXPECT_EQ(BlowFish::Decode(hex, LibName), text);
        // A stray hex digit at the end is ignored.
        EXPECT_EQ(BlowFish::Decode(hex + "0", LibName), text);
    }
}

TEST(BlowFish, UsesAtMost56BytesOfAKey) {
    const std::string key(56, 'k');
    EXPECT_EQ(BlowFish::Encode("text", key + "tail"), BlowFish::Encode("text", key));
    // This key is also 56 bytes long and differs only in the last one, so the 56th byte still
    // counts.
    EXPECT_NE(BlowFish::Encode("text", key.substr(1) + "x"), BlowFish::Encode("text", key));
}

TEST(BlowFish, FailuresGiveTheEmptyText) {
    EXPECT_EQ(BlowFish::Encode("", "key"), "");
    EXPECT_EQ(BlowFish::Encode("text", ""), "");
    EXPECT_EQ(BlowFish::Decode("", "key"), "");
    // Four bytes are not a whole block of eight.
    EXPECT_EQ(BlowFish::Decode("00112233", "key"), "");
    // Deciphers to all ones: a padding longer than the text.
    EXPECT_EQ(BlowFish::Decode("51866FD5B85ECB8A", "\xFF"), "");

    std::uint8_t bytes[7] = {};
    EXPECT_THAT([&] { CBlowFish(bytes, 0); },
                test::ThrowsText<std::runtime_error>("Incorrect key length"));
    EXPECT_THAT([&] { CBlowFish(bytes, 1).Encrypt(bytes, 7); },
                test::ThrowsText<std::runtime_error>("Incorrect buffer length"));
}

}  // namespace
}  // namespace orvex::base::toolkit
