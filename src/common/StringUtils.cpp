/*
 * Parses, formats, splits, joins and re-encodes text for the rest of the program. The public
 * methods are thin: templates and helpers in the unnamed namespace do the shared work, so that
 * narrow and wide text, or float and long double, follow one path. The C library calls that would
 * write or read a decimal point run inside a scope that switches the calling thread's locale.
 * UTF-8 goes through a pair of helpers that take or append one code point at a time, driven by the
 * same table of lead bytes.
 */
#include "common/StringUtils.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace orvex::common {
namespace {

// Counts the terminating zero, so at most 2046 bytes of text fit.
constexpr std::size_t kFormatBufferSize = 2047;
constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;
constexpr std::string_view kBlanks = " \t\n\r";
constexpr std::string_view kPathSeparators = "/\\";

/// Puts this thread in the "C" locale for a while; the host's own may have a decimal comma.
class ClassicLocaleScope {
public:
    ClassicLocaleScope() {
        // Made once, on first use, and shared by all threads from then on.
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
        // `uselocale` changes only the calling thread, so other threads keep the host's locale.
        // The scope must therefore end on the thread where it began.
        _previous = uselocale(classic);
    }
    ~ClassicLocaleScope() { uselocale(_previous); }

private:
    locale_t _previous;
};

bool isPathSeparator(char c) {
    return kPathSeparators.find(c) != std::string_view::npos;
}

// A mark at the very end gives an empty string: "dir/" has no name after its separator.
std::string afterLastOf(std::string_view text, std::string_view marks) {
    const std::size_t mark = text.find_last_of(marks);
    return std::string(mark == std::string_view::npos ? text : text.substr(mark + 1));
}

/// Moves the letters of one ASCII alphabet, named by its first letter, to the other.
std::string changeCase(std::string_view text, char from, char to) {
    std::string changed(text);
    for (char& c : changed) {
        // Bytes of multi-byte UTF-8 characters lie outside both ASCII alphabets, so they pass
        // through unchanged.
        if (c >= from && c <= from + ('z' - 'a')) {
            c = static_cast<char>(c - from + to);
        }
    }
    return changed;
}

template <class Char>
void tokenize(std::vector<std::basic_string<Char>>& tokens, std::basic_string_view<Char> text,
              std::basic_string_view<Char> delimiters) {
    std::size_t begin = text.find_first_not_of(delimiters);
    while (begin != text.npos) {
        // For the last token `end` is `npos`. `substr` then clamps the length to the rest of the
        // text, and the next search from `npos` finds nothing, which ends the loop.
        const std::size_t end = text.find_first_of(delimiters, begin);
        tokens.emplace_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(delimiters, end);
    }
}

template <class Char>
void replaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> search,
                std::basic_string_view<Char> replacement) {
    // An empty search text is found at every position without moving `done` forward, so the loop
    // below would never end.
    if (search.empty()) {
        return;
    }
    // The result grows in a string of its own, and `text` stays untouched until the end. With "aa"
    // replaced by "b", "aaa" has one hit at 0, `done` becomes 2, and the tail "a" is added to give
    // "ba".
    std::basic_string<Char> replaced;
    std::size_t done = 0;
    for (std::size_t hit = text.find(search); hit != text.npos; hit = text.find(search, done)) {
        replaced.append(text, done, hit - done).append(replacement);
        done = hit + search.size();
    }
    // `done` stays 0 only when there was no hit, since the search text is not empty here.
    if (done > 0) {
        text = std::move(replaced.append(text, done));
    }
}

template <class Real>
std::string realToString(Real value) {
    constexpr int kSignificantDigits = 6;
    // Sized by the longest result: sign, six digits, point and a four-digit exponent, as a long
    // double may need. `to_chars` ignores the locale and writes no terminating zero, hence the end
    // pointer in the return.
    char text[sizeof "-1.23456e+4932"];
    const auto written = std::to_chars(std::begin(text), std::end(text), value,
                                       std::chars_format::general, kSignificantDigits);
    return {text, written.ptr};
}

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kSurrogatesEnd = 0xE000;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSupplementaryPlanes = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

/// One kind of UTF-8 byte: its fixed high bits, and the mask of the bits that carry the value.
struct Utf8Byte {
    // The parameter is unsigned so that a byte from 0x80 up is not sign-extended before the
    // comparison.
    constexpr bool matches(unsigned char byte) const { return (byte & ~valueMask) == mark; }
    constexpr char with(char32_t value) const {
        return static_cast<char>(mark | (value & valueMask));
    }

    unsigned char mark;
    unsigned char valueMask;
};

constexpr int kContinuationBits = 6;
constexpr Utf8Byte kContinuation{0x80, 0x3F};
/// Indexed by the number of continuation bytes that follow.
constexpr std::array<Utf8Byte, 4> kLeads{{{0x00, 0x7F}, {0xC0, 0x1F}, {0xE0, 0x0F}, {0xF0, 0x07}}};
/// The first code points that need one, two and three continuation bytes.
constexpr std::array<char32_t, 3> kUtf8Thresholds{0x80, 0x800, kSupplementaryPlanes};

void requireUtf8(bool condition) {
    if (!condition) {
        throw std::logic_error("not a UTF-8 string");
    }
}

/// Takes the first code point off a text that is not empty.
char32_t takeCodePoint(std::string_view& text) {
    const auto lead =
        std::ranges::find_if(kLeads, [&](Utf8Byte kind) { return kind.matches(text.front()); });
    const std::size_t continuations = lead - kLeads.begin();
    // Must come before `lead` is dereferenced. It refuses a byte that can start no character, such
    // as a stray continuation byte, and a character whose bytes run past the end of the text.
    requireUtf8(lead != kLeads.end() && continuations < text.size());

    char32_t codePoint = text.front() & lead->valueMask;
    for (const char byte : text.substr(1, continuations)) {
        requireUtf8(kContinuation.matches(byte));
        // Each continuation byte adds six bits below those already read. For E2 82 AC the value
        // goes from 0x2 to 0x82 to 0x20AC.
        codePoint = codePoint << kContinuationBits | (byte & kContinuation.valueMask);
    }
    requireUtf8(codePoint < kHighSurrogates ||
                (codePoint >= kSurrogatesEnd && codePoint <= kLastCodePoint));
    text.remove_prefix(1 + continuations);
    return codePoint;
}

void appendCodePoint(std::string& text, char32_t codePoint) {
    // The number of thresholds at or below the code point is the number of continuation bytes:
    // 0x7F gives 0, 0x80 gives 1 and 0x20AC gives 2.
    const auto continuations =
        std::ranges::upper_bound(kUtf8Thresholds, codePoint) - kUtf8Thresholds.begin();
    text += kLeads[continuations].with(codePoint >> continuations * kContinuationBits);
    // `left` is signed, so the loop ends below zero and does not run at all for ASCII. For 0x20AC
    // the lead is E2, then shifts by 6 and 0 give 82 and AC.
    for (auto left = continuations - 1; left >= 0; --left) {
        text += kContinuation.with(codePoint >> left * kContinuationBits);
    }
}

}  // namespace

std::string StringUtils::NewStringWithUtf8(const char* text) {
    return text;
}

std::string StringUtils::StringWithUtf8Format(const char* format, ...) {
    const ClassicLocaleScope classic;
    char text[kFormatBufferSize] = "";
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

bool StringUtils::isEqual(std::string_view text, std::string_view prefix) {
    // The prefix counts only up to its first zero character. An empty prefix matches any text.
    return text.starts_with(prefix.substr(0, prefix.find('\0')));
}

bool StringUtils::ToBool(std::string_view text) {
    constexpr std::array<std::string_view, 6> kTrueWords{"true", "TRUE", "t", "T", "y", "Y"};
    return std::ranges::find(kTrueWords, text) != kTrueWords.end();
}

int StringUtils::ToInt(const std::string& text) {
    // The 64-bit result keeps only its low 32 bits, so "4294967297" gives 1 rather than the
    // largest int.
    return static_cast<int>(ToInt64(text));
}

unsigned int StringUtils::ToUint(const std::string& text) {
    return static_cast<unsigned int>(ToUint64(text));
}

std::int64_t StringUtils::ToInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, kDecimal);
}

std::uint64_t StringUtils::ToUint64(const std::string& text) {
    // `strtoull` accepts a minus sign and negates in unsigned arithmetic: "-1" gives the largest
    // value.
    return std::strtoull(text.c_str(), nullptr, kDecimal);
}

int StringUtils::ToHexaInt(const std::string& text) {
    return static_cast<int>(std::strtoll(text.c_str(), nullptr, kHexadecimal));
}

unsigned int StringUtils::ToHexaUInt(const std::string& text) {
    const char* digits = text.c_str() + (text.starts_with('#') ? 1 : 0);
    return static_cast<unsigned int>(std::strtoull(digits, nullptr, kHexadecimal));
}

float StringUtils::ToFloat(const std::string& text) {
    return static_cast<float>(ToDouble(text));
}

double StringUtils::ToDouble(const std::string& text) {
    // Under a locale with a decimal comma, `strtod` would stop at the point and read "1.5" as 1.
    const ClassicLocaleScope classic;
    return std::strtod(text.c_str(), nullptr);
}

std::string StringUtils::ToLowerCase(std::string_view text) {
    return changeCase(text, 'A', 'a');
}

std::string StringUtils::ToUpperCase(std::string_view text) {
    return changeCase(text, 'a', 'A');
}

std::string StringUtils::Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // `first` was found, so a last non-blank character exists too and the length is at least 1.
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string StringUtils::StringByAppendingPathComponent(std::string_view path,
                                                        std::string_view component) {
    std::string joined(path);
    if (!joined.empty() && !isPathSeparator(joined.back())) {
        joined += '/';
    }
    // One leading separator of the component goes, whether or not one was added above: "a" and
    // "/b", or "a/" and "/b", both give "a/b".
    if (!component.empty() && isPathSeparator(component.front())) {
        component.remove_prefix(1);
    }
    joined += component.substr(0, component.find('\0'));
    return joined;
}

std::string StringUtils::GetFileExtension(std::string_view path) {
    return afterLastOf(path, ".");
}

std::string StringUtils::GetFileFullName(std::string_view path) {
    return afterLastOf(path, kPathSeparators);
}

std::string_view StringUtils::CutToCharacters(std::string_view utf8, std::size_t characters) {
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    std::size_t begun = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // `begun` moves only on bytes that begin a character. For two characters of 61 C3 A9 62,
        // the third beginning is at index 3, so the cut keeps the first three bytes. The result is
        // a view into the caller's bytes and must not outlive them.
        if ((byte & kContinuationMask) != kContinuation && begun++ == characters) {
            return utf8.substr(0, i);
        }
    }
    return utf8;
}

std::wstring StringUtils::Utf8ToUtf16(std::string_view text) {
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "A wide character holds any code point");
    std::wstring wide;
    // Each code point takes at least one byte, so the byte count is always room enough.
    wide.reserve(text.size());
    while (!text.empty()) {
        wide += static_cast<wchar_t>(takeCodePoint(text));
    }
    return wide;
}

std::string StringUtils::Utf16ToUtf8(std::wstring_view text) {
    std::string narrow;
    char32_t pendingHighBits = 0;
    for (const char32_t unit : text.substr(0, text.find(L'\0'))) {
        if (unit >= kHighSurrogates && unit < kLowSurrogates) {
            // The high half is held back until its partner arrives. D83D gives 0x10000 + (0x3D <<
            // 10) = 0x1F400, whose low ten bits are free, and DE00 then fills in 0x200 to make
            // 0x1F600.
            pendingHighBits = kSupplementaryPlanes + ((unit - kHighSurrogates) << kSurrogateBits);
            continue;
        }
        const bool isLowSurrogate = unit >= kLowSurrogates && unit < kSurrogatesEnd;
        appendCodePoint(narrow, isLowSurrogate ? pendingHighBits | (unit - kLowSurrogates) : unit);
        pendingHighBits = 0;
    }
    return narrow;
}

void StringUtils::Tokenize(std::vector<std::string>* tokens, std::string_view text,
                           std::string_view delimiters) {
    tokenize(*tokens, text, delimiters);
}

void StringUtils::Tokenize(std::vector<std::wstring>* tokens, std::wstring_view text,
                           std::wstring_view delimiters) {
    tokenize(*tokens, text, delimiters);
}

void StringUtils::ReplaceAll(std::string* text, std::string_view search,
                             std::string_view replacement) {
    replaceAll(*text, search, replacement);
}

void StringUtils::ReplaceAll(std::wstring* text, std::wstring_view search,
                             std::wstring_view replacement) {
    replaceAll(*text, search, replacement);
}

std::string StringUtils::AppendZeroPadding(std::string text, int width) {
    // `cmp_less` compares by value, so a negative width adds nothing. A plain `<` would turn it
    // into a huge unsigned number.
    if (std::cmp_less(text.size(), width)) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

std::string StringUtils::ToByteString(unsigned int byteCount) {
    constexpr float kUnitStep = 1024;
    auto amount = static_cast<float>(byteCount);
    for (const char* unit : {"Bytes", "KB", "MB"}) {
        // Exactly 1024 moves on to the next unit: 1023 gives "1023Bytes", 1024 gives "1KB" and
        // 1536 gives "1.5KB". What is left after the megabytes is in gigabytes, at most 4 for a
        // 32-bit count.
        if (amount < kUnitStep) {
            return ToString(amount) + unit;
        }
        amount /= kUnitStep;
    }
    return ToString(amount) + "GB";
}

std::string StringUtils::ToString(float value) {
    return realToString(value);
}

std::string StringUtils::ToString(double value) {
    return realToString(value);
}

std::string StringUtils::ToString(long double value) {
    return realToString(value);
}

}  // namespace orvex::common
