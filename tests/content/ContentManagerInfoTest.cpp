/*
 * Pins the exact text that the download and cache-hit counters render to, and the rule by which
 * two log maps are added and subtracted.
 */
#include "content/ContentManagerInfo.h"

#include <gtest/gtest.h>

namespace orvex::content {
namespace {

TEST(ContentManagerInfo, RendersItsTable) {
    ContentManagerInfo info;
    for (const char* type : {"tile", "font", "tile"}) {
        info.addTryDownloadCount(type);
    }
    info.addDownloadCount("tile");
    info.addDoneCount("tile");
    // Sizes print in units of 1048576 bytes, to three decimals: 1572864 gives 1.5, 1048 gives
    // 0.001, and their total 1.501.
    info.addDownloadBytes("tile", 1572864);
    info.addDownloadBytes("font", 1048);
    info.addMemoryCachingHitCount("tile");
    info.addFileCachingHitCount("tile");
    // A type with hits but no downloads appears in the cache table alone.
    info.addFileCachingHitCount("label");

    EXPECT_EQ(info.getLogInfo().toString(),
              "\n*********************************\n\t\t시도\t완료\t용량\n"
              "font\t1\t0\t0.001\rtile\t2\t1\t1.5\r"
              "\ttotal\n\t시도: 3\n\t완료: 1\n\t용량: 1.501\n\n"
              "\nhit a cache\n\tmemory\tdisk\n\tlabel: 0\t1\n\ttile: 1\t1\n");
}

TEST(ContentManagerInfo, CombinesMapsOverTheKeysOfTheFirst) {
    const auto both = std::make_shared<ContentType>("a");
    const auto first = std::make_shared<ContentType>("a");
    const auto second = std::make_shared<ContentType>("b");
    const LogMap a{{both, 5}, {first, 1}};
    // `second` is missing from `a`, so neither result has it; `first` is missing here and counts
    // as zero.
    const LogMap b{{both, 7}, {second, 9}};

    LogMap sum, difference;
    PlusLogMap(sum, a, b);
    MinusLogMap(difference, a, b);
    EXPECT_EQ(sum, (LogMap{{both, 12}, {first, 1}}));
    EXPECT_EQ(difference, (LogMap{{both, -2}, {first, 1}}));
}

}  // namespace
}  // namespace orvex::content
