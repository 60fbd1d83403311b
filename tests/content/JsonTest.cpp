#include "content/Json.h"

#include <gtest/gtest.h>

namespace orvex::content {
namespace {

TEST(ParseJson, ReadsAllBytesWhereverTheCursorIs) {
    const auto bytes = base::container::ByteArray::CopyOf(R"(/* note */ {"a": [1, 2.5]})");
    bytes->setPosition(15);
    EXPECT_EQ(parseJson(*bytes).value()["a"][1].asDouble(), 2.5);
}

TEST(ParseJson, GivesNothingAndAReasonForBadText) {
    const std::string texts[] = {"", "<html>", R"({"a":)", std::string(100000, '['),
                                 std::string(500, '[') + std::string(500, ']')};
    for (const std::string& text : texts) {
        std::string reason;
        EXPECT_FALSE(parseJson(text, &reason)) << text.substr(0, 10);
        EXPECT_NE(reason, "");
    }
}

TEST(ParseJson, RefusesADocumentWhoseValuesWouldFillTheMemory) {
    std::string zeros = "[";
    for (int i = 0; i < 2'500'000; ++i) {
        zeros += "0,";
    }
    EXPECT_FALSE(parseJson(zeros + "0]"));
    EXPECT_TRUE(parseJson('"' + std::string(zeros.size(), 'x') + '"')) << "length is no fault";
}

}  // namespace
}  // namespace orvex::content
