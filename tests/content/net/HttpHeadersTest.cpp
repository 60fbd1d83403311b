/*
 * Checks how the header parsers turn raw values, some still with a leading space and their line
 * end, into numbers of seconds, and that a value they cannot read comes back as nullopt and not as
 * zero.
 */
#include "content/net/HttpHeaders.h"

#include <gtest/gtest.h>

namespace orvex::content::net {
namespace {

// From the 20th to the 21st is 86400 s and from 07:27:59 to 07:28:00 is one more, hence 86401.
TEST(HttpHeaders, LastModifiedNeedsAWholeDate) {
    // The zone is the machine's, so only differences are known.
    EXPECT_EQ(parseLastModified(" Wed, 21 Oct 2015 07:28:00 GMT\r\n").value() -
                  parseLastModified("Tue, 20 Oct 2015 07:27:59").value(),
              86401);
    for (const char* value :
         {"", "\r\n", "yesterday", "Wed, 21 Oct", "Wed, 21 Okt 2015 07:28:00"}) {
        EXPECT_EQ(parseLastModified(value), std::nullopt) << value;
    }
}

TEST(HttpHeaders, MaxAgeIsFoundAmongOtherDirectives) {
    EXPECT_EQ(parseMaxAge(" public, max-age=600, s-maxage=5\r\n"), 600);
    EXPECT_EQ(parseMaxAge("max-age=0"), 0);
    EXPECT_EQ(parseMaxAge("no-store, max-age"), std::nullopt);
}

// A count too large for 64 bits is capped at 999999999. A date gives its distance from kNow:
// 07:28:30 is 30 s ahead, while 07:27:00, a minute past, gives 0 and not -60.
TEST(HttpHeaders, RetryAfterIsSecondsOrADateInGmt) {
    // Wed, 21 Oct 2015 07:28:00 GMT.
    constexpr std::int64_t kNow = 1445412480;
    const struct {
        const char* value;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {" 120\r\n", 120},
        {"0", 0},
        {"99999999999999999999", 999999999},
        {"Wed, 21 Oct 2015 07:28:30 GMT\r\n", 30},
        {"Wed, 21 Oct 2015 07:27:00 GMT", 0},
        {"Wed, 21 Oct 2015 07:28:30", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:30 CET", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, seconds] : cases) {
        EXPECT_EQ(parseRetryAfter(value, kNow), seconds) << value;
    }
}

}  // namespace
}  // namespace orvex::content::net
