#include "content/Json.h"

#include <json/reader.h>

#include <algorithm>
#include <memory>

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

std::unique_ptr<Json::CharReader> makeReader() {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxDepth;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

std::optional<Json::Value> parseJson(std::string_view text, std::string* error) {
    std::string reason = "the document is empty";
    try {
        Json::Value root;
        if (hasTooManyValues(text)) {
            reason = "the document has too many values";
        } else if (!text.empty() &&
                   makeReader()->parse(text.data(), text.data() + text.size(), &root, &reason)) {
            return root;
        }
    } catch (const std::exception& failure) {
        reason = failure.what();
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
