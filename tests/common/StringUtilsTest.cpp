/*
 * Pins down the exact results of the string helpers: parsing and printing numbers, cutting and
 * joining text, and converting between UTF-8 and wide strings. Most tests compare literal inputs
 * with literal outputs, edge cases included, so a change in rounding, padding or separators shows
 * up here. One test switches the locale of the whole process and must put it back for the tests
 * that follow.
 */
#include "common/StringUtils.h"

#include <gtest/gtest.h>

#include <clocale>

#include "support/base/RunTool.h"
#include "support/base/TempDirectory.h"
#include "support/base/Throws.h"

namespace orvex::common {
namespace {

using namespace std::string_literals;
using S = StringUtils;

TEST(StringUtils, ParsesAsFarAsATextIsANumber) {
    EXPECT_EQ(S::ToInt(" -12abc"), -12);
    EXPECT_EQ(S::ToInt("abc"), 0);
    // The minus sign is taken and the value wraps modulo 2^32.
    EXPECT_EQ(S::ToUint("-1"), 4294967295u);
    EXPECT_EQ(S::ToInt64("-5000000000"), -5000000000);
    EXPECT_EQ(S::ToUint64("18446744073709551615"), 18446744073709551615u);
    EXPECT_EQ(S::ToHexaUInt("#FF00FF80"), 4278255488u);
    EXPECT_EQ(S::ToHexaInt("0xfF"), 255);
    // Only the unsigned parser skips a leading #; this one stops at it and has read no digit.
    EXPECT_EQ(S::ToHexaInt("#FF"), 0);
    EXPECT_EQ(S::ToDouble(" +1.5e2px"), 150.0);
    for (const char* word : {"true", "TRUE", "t", "T", "y", "Y"}) {
        EXPECT_TRUE(S::ToBool(word)) << word;
    }
    // Unlike the numbers, a truth word must match as a whole: no leading space, no mixed case.
    for (const char* word : {"True", "yes", "1", " true", ""}) {
        EXPECT_FALSE(S::ToBool(word)) << word;
    }
}

TEST(StringUtils, PrintsNumbers) {
    // Zeros are padded in front of the sign, and a width below the number's length cuts nothing.
    // Floating-point values keep six significant digits; the one with exponent -4000 is too small
    // for a double, so it shows that a long double is not narrowed. The %3000d result ends after
    // 2046 characters, before its digit is reached.
    const std::pair<std::string, std::string> cases[] = {
        {S::ToString(7, 3), "007"},
        {S::ToString(1234u, 2), "1234"},
        {S::ToString(-5, 4), "00-5"},
        {S::ToString(5LL, -1), "5"},
        {S::ToString(2.0f), "2"},
        {S::ToString(1234567.0), "1.23457e+06"},
        {S::ToString(-1.234567e-4000L), "-1.23457e-4000"},
        {S::ToByteString(1023), "1023Bytes"},
        {S::ToByteString(1536), "1.5KB"},
        {S::ToByteString(1048576), "1MB"},
        {S::ToByteString(3221225472), "3GB"},
        {S::StringWithUtf8Format("%3000d", 1), std::string(2046, ' ')},
    };
    for (const auto& [printed, expected] : cases) {
        EXPECT_EQ(printed, expected);
    }
}

TEST(StringUtils, IgnoresTheHostsLocale) {
    const test::TempDirectory locales;
    // In ISO-8859-1 the bytes C4 and E4 are the two cases of one letter, so a case conversion that
    // followed this locale would change them below.
    test::runTool("localedef -i de_DE -f ISO-8859-1 " + locales.path("de_DE"));
    setenv("LOCPATH", locales.path().c_str(), 1);
    // Without the locale the checks below would pass and prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE"), nullptr);
    unsetenv("LOCPATH");

    EXPECT_EQ(S::ToFloat("1.5"), 1.5f);
    EXPECT_EQ(S::ToString(1.5), "1.5");
    EXPECT_EQ(S::StringWithUtf8Format("%.1f", 1.5), "1.5");
    EXPECT_EQ(S::ToLowerCase("@AZ[\xC4"), "@az[\xC4");
    EXPECT_EQ(S::ToUpperCase("`az{\xE4"), "`AZ{\xE4");
    // A decimal comma is still understood, so the helpers did not get their results by switching
    // the locale for good.
    EXPECT_EQ(std::atof("1,5"), 1.5) << "the host keeps its locale";
    std::setlocale(LC_ALL, "C");
}

TEST(StringUtils, IsEqualIsAPrefixTest) {
    EXPECT_TRUE(S::isEqual("abcdef", "abc"));
    EXPECT_TRUE(S::isEqual("abc", ""));
    EXPECT_FALSE(S::isEqual("abc", "abcdef"));
}

TEST(StringUtils, CutsAndJoins) {
    // Joining drops one leading slash of the second part and adds a separator only if the first
    // part is not empty and ends in neither slash nor backslash. The extension is whatever follows
    // the last dot, even across a folder's name, or the whole text where there is no dot.
    const std::pair<std::string, std::string> cases[] = {
        {S::Trim(" \ta b\r\n"), "a b"},
        {S::Trim(" \v"), "\v"},
        {S::Trim("  "), ""},
        {S::StringByAppendingPathComponent("dir", "file"), "dir/file"},
        {S::StringByAppendingPathComponent("dir/", "//file"), "dir//file"},
        {S::StringByAppendingPathComponent("dir\\", "file"), "dir\\file"},
        {S::StringByAppendingPathComponent("", "/file"), "file"},
        {S::GetFileExtension("archive.tar.gz"), "gz"},
        {S::GetFileExtension("README"), "README"},
        {S::GetFileExtension("a.d/b"), "d/b"},
        {S::GetFileFullName("a/b\\c.txt"), "c.txt"},
        {S::GetFileFullName("a/"), ""},
    };
    for (const auto& [result, expected] : cases) {
        EXPECT_EQ(result, expected);
    }
}

TEST(StringUtils, TokenizeAppendsAndSkipsEmptyTokens) {
    std::vector<std::string> tokens{"kept"};
    // Each character of the last argument separates by itself; with none, as in the third call,
    // the text stays one token.
    S::Tokenize(&tokens, ",,a, b,", ", ");
    S::Tokenize(&tokens, "", ",");
    S::Tokenize(&tokens, "c d", "");
    EXPECT_THAT(tokens, testing::ElementsAre("kept", "a", "b", "c d"));
}

TEST(StringUtils, ReplaceAllNeverRescans) {
    // The search goes on behind each replacement: "aba" with "a" made "aa" gives "aabaa", where a
    // rescan would never end. An empty search text changes nothing.
    const std::array<std::string, 4> cases[] = {{"[z]/[y]/[z]", "[z]", "12", "12/[y]/12"},
                                                {"aba", "a", "aa", "aabaa"},
                                                {"aaa", "aa", "b", "ba"},
                                                {"aa", "a", "", ""},
                                                {"abc", "", "x", "abc"}};
    for (auto [text, search, replacement, expected] : cases) {
        S::ReplaceAll(&text, search, replacement);
        EXPECT_EQ(text, expected);
    }
}

TEST(StringUtils, ConvertsCodePointsOfEveryLength) {
    // The code points sit at the edges where the UTF-8 length changes from one byte up to four.
    const std::string narrow = "\x7F\u0080\u07FF\u0800\uAC00\uFFFF\U00010000\U0010FFFF";
    const std::wstring wide = L"\x7F\u0080\u07FF\u0800\uAC00\uFFFF\U00010000\U0010FFFF";
    EXPECT_EQ(S::Utf8ToUtf16(narrow), wide);
    EXPECT_EQ(S::Utf16ToUtf8(wide), narrow);
    // This two-byte form of the null character is accepted, and the result holds one null
    // character.
    EXPECT_EQ(S::Utf8ToUtf16("\xC0\x80"), L"\0"s);

    // A surrogate pair becomes one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four
    // bytes in UTF-8.
    EXPECT_EQ(S::Utf16ToUtf8(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    // An unpaired high surrogate leaves nothing behind; an unpaired low one leaves its low ten
    // bits, here 0x41, an A.
    EXPECT_EQ(S::Utf16ToUtf8(L"\xD83Dx\xDC41"), "xA");
    EXPECT_EQ(S::Utf16ToUtf8(L"a\0b"s), "a");
}

TEST(StringUtils, RefusesBrokenUtf8) {
    // In order: a lone continuation byte, a lead byte beyond the four-byte forms, a sequence cut
    // short, a wrong second byte, an encoded surrogate, and 0x110000, one past the last code
    // point.
    for (const char* text :
         {"\x80", "\xF8\x80\x80\x80", "a\xEA\xB0", "\xC3(", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_THAT([&] { S::Utf8ToUtf16(text); },
                    test::ThrowsText<std::logic_error>("not a UTF-8 string"));
    }
}

}  // namespace
}  // namespace orvex::common
