#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "geometry/font/IFontManager.h"

namespace orvex::app::config {

/// The font downloads that the styles of one map configuration wait for. However many of its styles
/// name a font, the end of the font's download runs `fontArrived` once: the configuration then
/// clears its view's memory cache, whose tiles have their labels in the default font, and asks for
/// a redraw. Owned by the configuration, on the frame thread.
class FontWaiters {
public:
    /// `fonts` gives the engine's font manager at the time of asking.
    FontWaiters(std::function<geometry::font::IFontManager&()> fonts,
                std::function<void()> fontArrived)
        : _fonts(std::move(fonts)), _fontArrived(std::move(fontArrived)) {}
    ~FontWaiters() { cancelAll(); }

    FontWaiters(const FontWaiters&) = delete;
    FontWaiters& operator=(const FontWaiters&) = delete;

    /// Has the font manager load the font, and waits for it if it has to be downloaded.
    void load(const std::string& font);

    /// Stops waiting for every font.
    void cancelAll();

private:
    void onLoadingCompleteFont(const std::string& font);

    const std::function<geometry::font::IFontManager&()> _fonts;
    const std::function<void()> _fontArrived;
    /// By font: the callbacks given to the font manager, all of which its download's end runs.
    std::map<std::string, std::unordered_set<geometry::font::FontCallback>> _waiters;
};

}  // namespace orvex::app::config
