#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/io/Uri.h"
#include "scene/TileKey.h"

namespace orvex::scene::terrain {

/// What the addresses of a layer's tiles are made from.
struct TileUriFuncData {
    /// With the placeholders "[z]", "[y]" and "[x]". Several spread the load over servers.
    std::vector<std::string> templates;
    std::int32_t searchStart = 0;  ///< Where in a template the search for placeholders begins.
    std::string suffix;            ///< Appended to the filled template.
};

/// Gives the address of a tile. The text, a layer's cache key, is appended to it.
using TileUriFunc = std::function<base::io::Uri(const TileKey&, const std::string&)>;

/// Replaces the first `placeholder` at or after `searchStart`. Without one, or with a start that
/// is outside `text`, nothing happens.
void replacePlaceholder(std::string& text, std::string_view placeholder, std::string_view value,
                        std::int32_t searchStart);

/// The address of every tile of a layer that has no template. Nothing ever answers there.
base::io::Uri placeholderTileUri();

}  // namespace orvex::scene::terrain
