/*
 * Checks inflating and deflating of ByteArray contents, first against the gzip tool and then
 * against each other. Bad input, a bad level and a passed limit give an empty array instead of an
 * exception, so those tests look at capacity or length. Other tests pin where the cursors stand
 * afterwards and how far the output may grow.
 */
#include "base/compression/Zip.h"

#include <gtest/gtest.h>

#include <random>

#include "support/base/RunTool.h"

namespace orvex::base::compression {
namespace {

using container::ByteArray;

/// Runs of random letters; longer runs compress better.
std::string makeText(std::size_t size, std::size_t run) {
    // The default seed gives the same text on every call, so a failure can be repeated.
    std::minstd_rand random;
    std::string text;
    while (text.size() < size) {
        text.append(run, static_cast<char>(random()));
    }
    // The last run may overshoot: 16384 bytes in runs of 50 take 328 runs, or 16400 bytes, of
    // which 16 are cut.
    text.resize(size);
    return text;
}

TEST(Zip, InflatesWhatGzipWrote) {
    // 16384 bytes fill the first output exactly; the megabytes make it grow many times.
    for (const std::size_t size : {16384, 3'000'000}) {
        const std::string text = makeText(size, 50);
        const auto body = ByteArray::CopyOf(test::runTool("gzip -c", text));
        // Inflation must still start at byte 0; from position 7 it would miss the gzip mark.
        body->setPosition(7);
        const auto inflated = Zip::CheckAndUncompress(body);
        EXPECT_TRUE(inflated->asText() == text) << size;
        EXPECT_EQ(inflated->getPosition(), 0u);
    }
}

TEST(Zip, ACutOrDamagedStreamGivesTheEmptyArray) {
    const std::string good = test::runTool("gzip -c", makeText(100000, 5));
    std::string damaged = good;
    damaged[good.size() / 2] ^= 0x55;
    // Thirty bytes is the shortest body still taken as compressed, so even this cut reaches the
    // inflater instead of being handed back as it came.
    for (const std::string& bad : {good.substr(0, 30), good.substr(0, good.size() - 1), damaged}) {
        EXPECT_EQ(Zip::CheckAndUncompress(ByteArray::CopyOf(bad))->getCapacity(), 0u);
    }
    ByteArray nothing;
    EXPECT_EQ(Zip::Uncompress(&nothing)->getCapacity(), 0u);
}

TEST(Zip, DeflatesFromTheCursorAndInflationStopsAtTheStreamsEnd) {
    for (const auto& [size, level] : {std::pair{0, -1}, {100000, 0}, {100000, 9}, {16384, 1}}) {
        const std::string text = makeText(size, 1);
        const auto source = ByteArray::CopyOf("skipped" + text);
        // The word "skipped" has 7 letters, so only the text after it may be compressed.
        source->setPosition(7);
        const auto deflated = Zip::Compress(source.get(), level);

        const auto body = ByteArray::CopyOf(std::string(deflated->asText()) + "tail");
        const auto inflated = Zip::Uncompress(body.get());
        EXPECT_TRUE(inflated->asText() == text) << size;
        // Uncompress leaves the output cursor at the end of the text, where CheckAndUncompress
        // leaves it at 0. The four unread bytes of the input are "tail".
        EXPECT_EQ(inflated->getPosition(), text.size());
        EXPECT_EQ(body->getAvailLength(), 4u);
    }
    EXPECT_EQ(Zip::Compress(ByteArray::CopyOf("x").get(), 10)->getCapacity(), 0u);
}

TEST(Zip, InflationHoldsNoMoreThanItsLimit) {
    // A megabyte short of the limit: the output has doubled past half of it, and may not double
    // again.
    const auto zeros = ByteArray::CopyOf(std::string(Zip::kInflationLimit - (1 << 20), '\0'));
    const auto body = Zip::Compress(zeros.get(), 1);
    body->setPosition(0);
    const auto inflated = Zip::Uncompress(body.get());
    ASSERT_EQ(inflated->getLength(), zeros->getLength());
    // What the limit still lets it take needs no new storage; a byte more does.
    inflated->invalidateBufferSize(Zip::kInflationLimit - inflated->getLength(),
                                   Zip::kInflationLimit);
    const std::uint8_t* const held = inflated->getBegin();
    inflated->setLength(Zip::kInflationLimit);
    inflated->invalidateBufferSize(1);
    EXPECT_NE(inflated->getBegin(), held);
}

TEST(Zip, AStreamThatWouldInflatePastItsCallersLimitIsInflatedNoFurtherAndSaysSo) {
    const std::string text = makeText(100000, 1);
    const auto deflated = Zip::Compress(ByteArray::CopyOf(text).get());
    const auto packed = ByteArray::CopyOf(std::string(deflated->asText()));
    const struct {
        std::uint32_t limit;
        bool isWhole;
    } cases[] = {{100000, true}, {99999, false}, {16384, false}};
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected answer, so the call has to write it in
        // both cases.
        bool isPastLimit = !c.isWhole;
        const auto inflated = Zip::CheckAndUncompress(packed, c.limit, &isPastLimit);
        EXPECT_EQ(isPastLimit, !c.isWhole) << c.limit;
        EXPECT_EQ(inflated->getLength(), c.isWhole ? text.size() : 0u) << c.limit;
        // A refused stream must not have claimed storage past the limit on the way, and a whole
        // one claims no more than the text needs.
        EXPECT_LE(inflated->getCapacity(), c.isWhole ? text.size() : c.limit) << c.limit;
    }
    // Bad data is no stream past a limit.
    bool isPastLimit = true;
    EXPECT_EQ(
        Zip::CheckAndUncompress(ByteArray::CopyOf(std::string(deflated->asText()).substr(0, 40)),
                                1 << 20, &isPastLimit)
            ->getLength(),
        0u);
    EXPECT_FALSE(isPastLimit);
}

TEST(Zip, TakesOnlyLongBodiesWithAKnownMarkAsCompressed) {
    const struct {
        std::string mark;
        std::size_t size;
        bool isCompressed;
    } cases[] = {{"\x1F\x8B", 30, true}, {"\x78\x01", 30, true},  {"\x78\x9C", 30, true},
                 {"\x78\xDA", 30, true}, {"\x1F\x8B", 29, false}, {"\x78\x5E", 30, false},
                 {"{\"", 100, false}};
    for (const auto& c : cases) {
        const auto body = ByteArray::CopyOf(c.mark + std::string(c.size - 2, ' '));
        // A body not taken as compressed comes back as the same array, so comparing pointers tells
        // the cases apart. The spaces after a known mark are no valid stream, but they still yield
        // a different array.
        EXPECT_EQ(Zip::CheckAndUncompress(body) != body, c.isCompressed) << &c - cases;
    }
}

}  // namespace
}  // namespace orvex::base::compression
