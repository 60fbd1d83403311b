#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <optional>
#include <string>

#include "content/ContentFwd.h"

namespace orvex::app::config::builder {

/// A download of fewer bytes is no document, and no error either.
inline constexpr std::uint32_t kShortestDocument = 10;

/// Parses a downloaded document. Throws `std::runtime_error` if it is malformed: the readers read
/// a document inside one `try`, so that any part of it that is wrong abandons all of it alike.
Json::Value ParseDocument(const content::ByteArray& bytes);

/// Logs why a document is of no use.
void LogUnusable(const std::string& path, const char* reason);

/// Parses a document of the resource bundle. One that is missing or malformed is logged.
std::optional<Json::Value> ReadDocument(content::asset::AssetManager& assets,
                                        const std::string& path);

}  // namespace orvex::app::config::builder
