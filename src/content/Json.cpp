#include "content/Json.h"

#include <json/reader.h>

#include <memory>

namespace orvex::content {
namespace {

/// Parsing and destruction both recurse, so the depth bounds what a document can do to the stack.
constexpr int kMaxDepth = 128;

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
        if (!text.empty() &&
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
