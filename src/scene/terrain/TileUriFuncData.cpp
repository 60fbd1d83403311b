/*
 * Fills tile address templates one placeholder at a time and supplies a fixed address.
 */
#include "scene/terrain/TileUriFuncData.h"

namespace orvex::scene::terrain {

void replacePlaceholder(std::string& text, std::string_view placeholder, std::string_view value,
                        std::int32_t searchStart) {
    if (searchStart < 0) {
        return;
    }
    // Only the first match is filled: "a/[z]/[z]" with "12" for "[z]" becomes "a/12/[z]".
    const std::size_t position = text.find(placeholder, static_cast<std::size_t>(searchStart));
    if (position != std::string::npos) {
        text.replace(position, placeholder.size(), value);
    }
}

base::io::Uri placeholderTileUri() {
    return base::io::Uri("https://tiles.invalid/0/0/0.jpg");
}

}  // namespace orvex::scene::terrain
