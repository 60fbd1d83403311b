/*
 * Parses header text into an entity's map, writes the map back as text, and checks that an entity
 * is complete.
 */
#include "content/cache/DiskCacheEntity.h"

namespace orvex::content::cache {
namespace {

/// Drops tabs and line ends from both ends. Spaces stay.
std::string trim(std::string_view text) {
    constexpr std::string_view kBlanks = "\t\n\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For "\tab\r", the first kept index is 1 and the last 2, so the length is 2.
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace

void DiskCacheEntity::setResponseHeaders(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // A fresh map, so whoever still holds the earlier one sees no change.
    _headers = std::make_shared<Headers>();
    for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The first colon splits, so "a:b:c\r" gives "a" and "b:c". A line without one is skipped,
        // and a repeated name keeps its last value.
        if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            (*_headers)[trim(line.substr(0, colon))] =
                std::make_shared<std::string>(trim(line.substr(colon + 1)));
        }
    }
}

std::shared_ptr<std::string> DiskCacheEntity::getResponseHeaderString() const {
    auto text = std::make_shared<std::string>();
    if (_headers) {
        for (const auto& [name, value] : *_headers) {
            // A map handed in ready-made may hold null values.
            if (!name.empty() && value && !value->empty()) {
                *text += name + ": " + *value + "\r\n";
            }
        }
    }
    return text;
}

bool DiskCacheEntity::isValid() const {
    return !_key.empty() && _data && _data->getLength() > 0;
}

}  // namespace orvex::content::cache
