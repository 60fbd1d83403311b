#include "app/config/builder/Documents.h"

#include <json/value.h>

#include <stdexcept>
#include <string>

#include "common/Log.h"
#include "content/Json.h"
#include "content/asset/AssetManager.h"

namespace orvex::app::config::builder {

Json::Value ParseDocument(const content::ByteArray& bytes, std::uint32_t maxBytes) {
    if (bytes.getLength() > maxBytes) {
        throw std::runtime_error("it is " + std::to_string(bytes.getLength()) +
                                 " bytes long, past the " + std::to_string(maxBytes) +
                                 " that it may be");
    }
    return ParseDocument(bytes);
}

Json::Value ParseDocument(const content::ByteArray& bytes) {
    std::string error;
    auto document = content::parseJson(bytes, &error);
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
    if (!document) {
        LogUnusable(path, text->empty() ? "it is missing or empty" : error.c_str());
    }
    return document;
}

}  // namespace orvex::app::config::builder
