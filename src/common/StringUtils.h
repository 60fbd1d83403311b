#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::common {

/// Tools for UTF-8 byte strings. None of them depends on the process's locale or keeps state.
class StringUtils {
public:
    static std::string NewStringWithUtf8(const char* text);

    /// Formats like `printf`; the result is cut after 2046 bytes.
    [[gnu::format(printf, 1, 2)]] static std::string StringWithUtf8Format(const char* format, ...);

    /// A prefix test, despite the name: true when `text` begins with `prefix`.
    static bool isEqual(std::string_view text, std::string_view prefix);

    /// True for exactly "true", "TRUE", "t", "T", "y" and "Y".
    static bool ToBool(std::string_view text);

    /// The parsers read as far as the text is a number, and give 0 where it is none.
    static int ToInt(const std::string& text);
    static unsigned int ToUint(const std::string& text);
    static std::int64_t ToInt64(const std::string& text);
    static std::uint64_t ToUint64(const std::string& text);
    static int ToHexaInt(const std::string& text);
    /// Skips one leading "#".
    static unsigned int ToHexaUInt(const std::string& text);
    static float ToFloat(const std::string& text);
    static double ToDouble(const std::string& text);

    /// Only ASCII letters change.
    static std::string ToLowerCase(std::string_view text);
    static std::string ToUpperCase(std::string_view text);

    /// Drops spaces, tabs, line feeds and carriage returns from both ends.
    static std::string Trim(std::string_view text);

    /// Joins with one separator. Both "/" and the backslash count as separators.
    static std::string StringByAppendingPathComponent(std::string_view path,
                                                      std::string_view component);
    /// What follows the last ".", or the whole text if it has none.
    static std::string GetFileExtension(std::string_view path);
    /// What follows the last separator, or the whole text if it has none.
    static std::string GetFileFullName(std::string_view path);

    /// Gives one wide character per code point, never a surrogate pair.
    /// Throws `std::logic_error` "not a UTF-8 string".
    static std::wstring Utf8ToUtf16(std::string_view text);
    /// Converts up to the first zero character. Surrogate pairs are joined.
    static std::string Utf16ToUtf8(std::wstring_view text);

    /// The first `characters` code points of UTF-8 text, or all of it where it has no more. A code
    /// point begins at each byte that does not continue one, so that the cut never splits one.
    static std::string_view CutToCharacters(std::string_view utf8, std::size_t characters);

    /// Appends the non-empty runs between any of the `delimiters` to `tokens`.
    static void Tokenize(std::vector<std::string>* tokens, std::string_view text,
                         std::string_view delimiters);
    static void Tokenize(std::vector<std::wstring>* tokens, std::wstring_view text,
                         std::wstring_view delimiters);

    /// Replacements are not searched again. An empty `search` changes nothing.
    static void ReplaceAll(std::string* text, std::string_view search,
                           std::string_view replacement);
    static void ReplaceAll(std::wstring* text, std::wstring_view search,
                           std::wstring_view replacement);

    /// Puts zeros in front of `text` until it is `width` long.
    static std::string AppendZeroPadding(std::string text, int width);

    /// A size for people to read, such as "512Bytes" or "1.5KB".
    static std::string ToByteString(unsigned int byteCount);

    /// Decimal, padded as by `AppendZeroPadding`: the zeros go in front of a sign.
    static std::string ToString(std::integral auto value, int width = 0) {
        return AppendZeroPadding(std::to_string(value), width);
    }

    /// Six significant digits without trailing zeros.
    static std::string ToString(float value);
    static std::string ToString(double value);
    static std::string ToString(long double value);
};

}  // namespace orvex::common
