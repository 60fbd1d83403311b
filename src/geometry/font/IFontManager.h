#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/font/IFontRenderer.h"

namespace orvex::geometry::font {

/// Runs when a font's download has ended, well or badly. The pointer is its identity.
using FontCallback = std::shared_ptr<std::function<void()>>;

/// The fonts that someone names, kept for as long as `hold` lives.
struct FontClaim {
    /// Those of the names asked for that the claim holds, in the order asked, each once.
    std::vector<std::string> fonts;
    std::shared_ptr<const void> hold;
};

/// The engine's fonts: two built in, and others from the disk cache, the map service or the host.
/// `getFont` and `cancelFontCallback` are for any thread; the rest is for the frame thread.
class IFontManager : public base::object::IObject {
public:
    virtual bool initialize() = 0;
    /// Drops the fonts and any waiting callbacks. Renderers that were handed out go on working.
    virtual void release() = 0;

    /// The calling thread's renderer for the font, or for the default font if that one is not
    /// available. Empty if the default font is missing too, and after `release`.
    virtual std::shared_ptr<IFontRenderer> getFont(const std::string& name) = 0;

    /// Makes the font available. `callback`, which may be empty, is only for a font that has to be
    /// waited for: it never runs for one that is built in, loaded or on disk. It runs at once for
    /// one whose download has failed before.
    virtual void loadFont(const std::string& name, const FontCallback& callback) = 0;

    /// Makes the font available from its file's bytes, and keeps those in the disk cache. For a
    /// name that is already known the bytes are ignored, and this is `loadFont`; but a font whose
    /// download has failed takes them.
    virtual void loadFontFromMemory(const std::string& name,
                                    const std::shared_ptr<base::container::ByteArray>& bytes,
                                    const FontCallback& callback) = 0;

    /// Keeps the fonts of `names`, once they are loaded, for as long as the answer's hold lives:
    /// no other font pushes them out, and the manager keeps `FontCacheOption::maxFonts` fonts that
    /// nobody names besides them. The claims of one `room` (a view, say) name at most `most` fonts
    /// together; a name past them is left out of the answer, and stays a font that may be pushed
    /// out. The hold may go on any thread, and after the manager.
    virtual FontClaim claimFonts(const void* room, const std::vector<std::string>& names,
                                 std::size_t most) = 0;

    /// Keeps `callback` from running when the font's next download ends.
    virtual void cancelFontCallback(const std::string& name, const FontCallback& callback) = 0;
};

}  // namespace orvex::geometry::font
