#include "content/Json.h"

#include <json/reader.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace orvex::content {
namespace {

/// Parsing and destruction both recurse, so the depth bounds what a document can do to the stack.
constexpr int kMaxDepth = 128;

/// Two bytes of text can make a value of about a hundred, so the length alone is a poor bound.
constexpr std::ptrdiff_t kMaxValues = 2'000'000;

/// Every value but the root follows a comma or an opening bracket. Those in strings count too.
bool hasTooManyValues(std::string_view text) {
    const auto precedesValue = [](char c) { return c == ',' || c == '[' || c == '{'; };
    return std::ssize(text) > kMaxValues && std::ranges::count_if(text, precedesValue) > kMaxValues;
}

/// The JSON library reads a number with a fraction through a stream, which takes an allocation
/// that failed for a number that is not one: a number that this reads whole was misread so.
bool isMisreadNumber(const std::string& reason) {
    const std::string_view text = reason;
    const std::size_t end = text.find("' is not a number.");
    if (end == std::string_view::npos || end == 0) {
        return false;
    }
    const std::size_t begin = text.rfind('\'', end - 1);
    if (begin == std::string_view::npos) {
        return false;
    }
    const std::string_view number = text.substr(begin + 1, end - begin - 1);
    double value = 0;
    const auto [stop, failure] =
        std::from_chars(number.data(), number.data() + number.size(), value);
    return failure == std::errc() && stop == number.data() + number.size();
}

std::unique_ptr<Json::CharReader> makeReader() {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxDepth;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

std::optional<Json::Value> parseJson(std::string_view text, std::string* error) {
    // Empty, it takes no memory: every reason is put in it inside the `try`, but the short one of
    // `std::bad_alloc`, which fits in it as it is.
    std::string reason;
    try {
        Json::Value root;
        if (text.empty()) {
            reason = "the document is empty";
        } else if (hasTooManyValues(text)) {
            reason = "the document has too many values";
        } else if (makeReader()->parse(text.data(), text.data() + text.size(), &root, &reason)) {
            return root;
        }
    } catch (const std::bad_alloc& failure) {
        reason.clear();
        reason = failure.what();
    } catch (const std::exception& failure) {
        try {
            reason = failure.what();
        } catch (const std::bad_alloc& shortOfMemory) {
            reason.clear();
            reason = shortOfMemory.what();
        }
    }
    if (isMisreadNumber(reason)) {
        reason = std::bad_alloc().what();
    }
    if (error) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

std::optional<Json::Value> parseJson(const base::container::ByteArray& bytes, std::string* error) {
    return parseJson(bytes.asText(), error);
}

}  // namespace orvex::content
