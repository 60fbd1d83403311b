#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <optional>
#include <string>

#include "content/ContentFwd.h"

namespace orvex::app::config::builder {

/// A download of fewer bytes is no document, and no error either.
inline constexpr std::uint32_t kShortestDocument = 10;

/// The longest that a downloaded document of each kind may be once inflated. A few bytes of gzip
/// can stand for megabytes, and what a document's values become is held for as long as the view
/// shows it. The service's view documents are a few kilobytes, and its styles some tens.
inline constexpr std::uint32_t kMaxViewDocumentBytes = 256 * 1024;
inline constexpr std::uint32_t kMaxStyleDocumentBytes = 2 * 1024 * 1024;

/// Parses a document. Throws `std::runtime_error` if it is malformed: the readers read a document
/// inside one `try`, so that any part of it that is wrong abandons all of it alike. Where memory
/// runs short for it, it throws `std::bad_alloc`, which says nothing of the document.
Json::Value ParseDocument(const content::ByteArray& bytes);

/// The same for a downloaded document, which is refused as well where it is longer than
/// `maxBytes`.
Json::Value ParseDocument(const content::ByteArray& bytes, std::uint32_t maxBytes);

/// Logs why a document is of no use.
void LogUnusable(const std::string& path, const char* reason);

/// Parses a document of the resource bundle. One that is missing or malformed is logged. Where
/// memory runs short for it, it throws `std::bad_alloc`: the document is not missing, and what
/// was to be built of it is built again once memory is back.
std::optional<Json::Value> ReadDocument(content::asset::AssetManager& assets,
                                        const std::string& path);

}  // namespace orvex::app::config::builder
