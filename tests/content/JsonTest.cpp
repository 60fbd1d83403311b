/*
 * Checks `parseJson` on sound text, on bad text, on too many values and while allocations fail. It
 * returns an optional value and, on failure, writes a reason through the pointer given. The
 * message of `std::bad_alloc` as that reason tells a lack of memory from a fault in the text.
 */
#include "content/Json.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "support/base/FailingAllocation.h"

namespace orvex::content {
namespace {

TEST(ParseJson, ReadsAllBytesWhereverTheCursorIs) {
    const auto bytes = base::container::ByteArray::CopyOf(R"(/* note */ {"a": [1, 2.5]})");
    // Index 15 is the colon after "a", from where no document could be read.
    bytes->setPosition(15);
    EXPECT_EQ(parseJson(*bytes).value()["a"][1].asDouble(), 2.5);
}

TEST(ParseJson, GivesNothingAndAReasonForBadText) {
    // The last text is well formed, so only its depth of 500 can have it refused.
    const std::string texts[] = {"", "<html>", R"({"a":)", std::string(100000, '['),
                                 std::string(500, '[') + std::string(500, ']')};
    for (const std::string& text : texts) {
        std::string reason;
        EXPECT_FALSE(parseJson(text, &reason)) << text.substr(0, 10);
        EXPECT_NE(reason, "");
    }
}

TEST(ParseJson, SaysWhereMemoryRanShortForTheTextEvenForANumberThatItCouldNotRead) {
    // Numbers with fractions, which the JSON library reads through a stream.
    const std::string text = R"({"a": [1.5, -0.25, 2e-3, 6.02e23], "b": {"c": 3.75}})";
    const Json::Value whole = parseJson(text).value();
    // Either one allocation fails, or practically all from `point` on.
    for (const long burst : {1L, 1L << 40}) {
        for (long point = 0;; ++point) {
            const std::string at = std::to_string(point) + (burst > 1 ? " for a while" : " once");
            std::string reason;
            std::optional<Json::Value> read;
            bool failed = false;
            {
                const test::FailingAllocation failing(point, burst);
                read = parseJson(text, &reason);
                failed = test::FailingAllocation::hasFailed();
            }
            // A read may survive a failed allocation, but only with the whole value.
            if (read) {
                EXPECT_EQ(*read, whole) << at;
            } else {
                EXPECT_EQ(reason, std::bad_alloc().what()) << at;
            }
            // Nothing failed, so `point` lies past the last allocation and the loop has covered
            // them all.
            if (!failed) {
                EXPECT_TRUE(read) << at;
                break;
            }
        }
    }
    // A number past what a double holds is the text's fault.
    std::string reason;
    EXPECT_FALSE(parseJson("[1e999, 2]", &reason));
    EXPECT_NE(reason, std::bad_alloc().what());
}

TEST(ParseJson, RefusesADocumentWhoseValuesWouldFillTheMemory) {
    std::string zeros = "[";
    for (int i = 0; i < 2'500'000; ++i) {
        zeros += "0,";
    }
    EXPECT_FALSE(parseJson(zeros + "0]"));
    // As many bytes in a single string pass, so the count of values decides.
    EXPECT_TRUE(parseJson('"' + std::string(zeros.size(), 'x') + '"')) << "length is no fault";
}

}  // namespace
}  // namespace orvex::content
