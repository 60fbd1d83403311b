/*
 * Parses JSON into values and keeps a bad document apart from a shortage of memory.
 * `ParseDocument` throws for both, with different types; `ReadDocument` throws only for the
 * shortage and otherwise logs and returns nothing.
 */
#include "app/config/builder/Documents.h"

#include <json/value.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/Log.h"
#include "content/Json.h"
#include "content/asset/AssetManager.h"

namespace orvex::app::config::builder {

Json::Value ParseDocument(const content::ByteArray& bytes, std::uint32_t maxBytes) {
    // The limit itself is allowed: with 262144, a document of 262144 bytes is parsed and one of
    // 262145 is refused before any parsing.
    if (bytes.getLength() > maxBytes) {
        throw std::runtime_error("it is " + std::to_string(bytes.getLength()) +
                                 " bytes long, past the " + std::to_string(maxBytes) +
                                 " that it may be");
    }
    return ParseDocument(bytes);
}

namespace {

/// A parse that memory ran short for says nothing of the document.
void ThrowIfShortOfMemory(const std::optional<Json::Value>& document, const std::string& error) {
    // `parseJson` reports failure as text, so a shortage is recognised by the message of
    // `std::bad_alloc`. Callers must check this first, or it would pass for a malformed document.
    if (!document && error == std::bad_alloc().what()) {
        throw std::bad_alloc();
    }
}

}  // namespace

Json::Value ParseDocument(const content::ByteArray& bytes) {
    std::string error;
    auto document = content::parseJson(bytes, &error);
    ThrowIfShortOfMemory(document, error);
    if (!document) {
        throw std::runtime_error(error);
    }
    return std::move(*document);
}

void LogUnusable(const std::string& path, const char* reason) {
    common::log2Error(common::kCoreTag, "cannot use %s: %s", path.c_str(), reason);
}

std::optional<Json::Value> ReadDocument(content::asset::AssetManager& assets,
                                        const std::string& path) {
    const auto text = assets.getStringResource(path, true);
    std::string error;
    auto document = content::parseJson(*text, &error);
    ThrowIfShortOfMemory(document, error);
    if (!document) {
        LogUnusable(path, text->empty() ? "it is missing or empty" : error.c_str());
    }
    return document;
}

}  // namespace orvex::app::config::builder
