#include "image/WebpPrefixGroups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "support/Paths.h"
#include "support/base/TempDirectory.h"

namespace orvex::image {
namespace {

std::string fixture(const std::string& name) {
    return test::readFile(test::fixturePath("image/" + name));
}

std::optional<std::uint32_t> groupsOf(std::string_view webp) {
    return countWebpPrefixGroups(
        std::span(reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size()));
}

TEST(WebpPrefixGroups, AreCountedAsTheDecoderKeepsTablesForThem) {
    // The groups for which libwebp allocated tables while it decoded each file, measured by its
    // allocations: 11,816 bytes for each group of an image without a colour cache.
    const struct {
        const char* name;
        std::optional<std::uint32_t> groups;
    } cases[] = {
        {"ramp.webp", 1},
        {"alpha.webp", 1},
        {"bands-lossless.webp", 3},          // a palette that packs pixels, and back-references
        {"soft-lossless.webp", 6},           // a predictor, a colour transform, back-references
        {"soft-lossy-alpha.webp", 2},        // the alpha of a lossy picture, with a predictor
        {"bands-lossy.webp", std::nullopt},  // lossy, with no alpha
        {"prefix-groups-13411.webp", 13'411},
        {"prefix-groups-16384.webp", 16'384},
        {"lossy-alpha-prefix-groups-16384.webp", 16'384},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupsOf(fixture(c.name)), c.groups) << c.name;
    }
}

TEST(WebpPrefixGroups, AStreamCutShortIsLeftToTheDecoder) {
    // The walk ends with the entropy image: cut after it, a file has all its groups counted, and
    // cut before it, none.
    for (const auto& [name, step] : {std::pair{"soft-lossless.webp", 7},
                                     {"soft-lossy-alpha.webp", 7},
                                     {"prefix-groups-16384.webp", 101}}) {
        const std::string whole = fixture(name);
        const std::optional<std::uint32_t> groups = groupsOf(whole);
        ASSERT_TRUE(groups) << name;
        bool counted = false;
        for (std::size_t size = 0; size < whole.size(); size += step) {
            const std::optional<std::uint32_t> cut =
                groupsOf(std::string_view(whole).substr(0, size));
            counted = counted || cut;
            EXPECT_EQ(cut, counted ? groups : std::nullopt) << name << " cut to " << size;
        }
        EXPECT_TRUE(counted) << name;
    }
}

/// `webp` with `chunk` put in at `at`, and the file's size kept true, as the decoder reads it.
std::string withChunk(std::string webp, std::size_t at, std::string_view chunk) {
    std::uint32_t riffSize = 0;
    std::memcpy(&riffSize, webp.data() + 4, 4);
    riffSize += chunk.size();
    std::memcpy(webp.data() + 4, &riffSize, 4);
    return webp.insert(at, chunk);
}

TEST(WebpPrefixGroups, TheAlphaIsWalkedAsTheDecoderReadsIt) {
    // The lossy picture with lossless alpha is a canvas chunk, the alpha chunk and the picture.
    constexpr std::size_t kAfterCanvas = 30;  // the file's header and the canvas chunk
    const std::string webp = fixture("lossy-alpha-prefix-groups-16384.webp");
    ASSERT_EQ(webp.substr(12, 4), "VP8X");
    const std::size_t picture = webp.rfind("VP8 ");
    ASSERT_NE(picture, std::string::npos);
    // A second canvas of 1 x 1, which the decoder skips as unknown and which must not shrink the
    // entropy image that the walk reads.
    const std::string_view canvas("VP8X\x0a\0\0\0\x10\0\0\0\0\0\0\0\0\0", 18);
    EXPECT_EQ(groupsOf(withChunk(webp, kAfterCanvas, canvas)), 16'384u);
    // Of several alpha chunks, the decoder reads the last: here one that uses one group.
    const std::string_view alpha("ALPH\x02\0\0\0\x01\0", 10);
    EXPECT_EQ(groupsOf(withChunk(webp, kAfterCanvas, alpha)), 16'384u);
    EXPECT_EQ(groupsOf(withChunk(webp, picture, alpha)), 1u);
}

TEST(WebpPrefixGroups, ABareStreamIsWalkedAsInItsFile) {
    // The file's header and the lossless chunk's type and size.
    constexpr std::size_t kHeaders = 20;
    const std::string webp = fixture("soft-lossless.webp");
    ASSERT_EQ(webp.substr(12, 4), "VP8L");
    EXPECT_EQ(groupsOf(std::string_view(webp).substr(kHeaders)), 6u);
}

}  // namespace
}  // namespace orvex::image
