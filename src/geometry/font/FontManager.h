#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/cache/CacheTable.h"
#include "base/object/ObjectBase.h"
#include "content/ContentFwd.h"
#include "geometry/font/FontFactory.h"

namespace orvex::geometry::font {

class FontRenderer;
class FontRendererInfo;
class FtCacheContext;

/// Files are read and fonts opened outside the lock, so a worker never waits for a disk. It keeps
/// every font that a live claim names (the styles of each view, the host's own fonts), so that
/// each is fetched once and none pushes out another that is drawn, and besides them
/// `FontCacheOption::maxFonts` fonts that nobody names, the least recently used of those going.
class FontManager final : public base::object::ObjectBase<IFontManager>,
                          public std::enable_shared_from_this<FontManager> {
public:
    static constexpr const char* DEFAULT_FONT_NAME = "Noto Sans KR Medium";
    static constexpr const char* DEFAULT_EMOJI_FONT_NAME = "TwemojiMozilla";
    /// Where the built-in fonts lie in the bundle.
    static const std::map<std::int32_t, std::string>& RESOURCE_MAPPING_TABLE;
    /// The downloads that may wait at once. They go one at a time, some thirty a second, and a
    /// view's styles name at most eight fonts; a style that named thousands would keep the manager
    /// downloading for minutes.
    static constexpr std::size_t kMaxWaitingFonts = 8;
    /// The fonts asked for while every download waits, which then wait their turn in the order
    /// asked, through a server's bad minute too: a few views' fonts. A font asked for past this
    /// is not fetched (its text keeps the default font) until it is asked for again, with one
    /// error line while fonts are refused.
    static constexpr std::size_t kMaxQueuedFonts = 24;

    FontManager(FontManagerHost host, std::string baseAddress, const FontCacheOption& option);

    std::string toString() const override { return {}; }
    /// A manager that shares this one's fonts and downloads.
    std::shared_ptr<IObject> memberwiseClone() const override;

    bool initialize() override;
    void release() override;
    std::shared_ptr<IFontRenderer> getFont(const std::string& name) override;
    void loadFont(const std::string& name, const FontCallback& callback) override;
    void loadFontFromMemory(const std::string& name,
                            const std::shared_ptr<base::container::ByteArray>& bytes,
                            const FontCallback& callback) override;
    void cancelFontCallback(const std::string& name, const FontCallback& callback) override;
    FontClaim claimFonts(const void* room, const std::vector<std::string>& names,
                         std::size_t most) override;

    /// Runs `callback` once, at the next update, unless the manager is released first.
    void _addEngineUpdateListenerForLoadedFonts(const FontCallback& callback);

private:
    using Record = std::shared_ptr<FontRendererInfo>;

    void _loadBuiltInFonts();
    /// Empty if `bytes` are no font.
    std::shared_ptr<FontRenderer> _openFont(const std::shared_ptr<FtCacheContext>& context,
                                            const std::string& name,
                                            const std::shared_ptr<IObject>& bytes) const;
    /// False if `bytes` are no font.
    bool _addFont(const std::string& name, const std::shared_ptr<IObject>& bytes);
    /// Adds the font and lets the least recently used that nobody names go, to `evicted`, while
    /// there are more of those than `FontCacheOption::maxFonts`. Needs the lock.
    void _addLoaded(const std::string& name, const Record& font,
                    std::vector<std::shared_ptr<IObject>>& evicted);

    /// Marks the font as used. Empty if it is not among the loaded fonts. Needs the lock.
    Record _findLoadedFont(const std::string& name);
    /// If the name is among the loaded fonts, sees to `callback` and returns true.
    bool _awaitKnownFont(const std::string& name, const FontCallback& callback);
    /// Gives a font whose download failed the renderer of `bytes`. False if there is no such font,
    /// or if `bytes` are no font.
    bool _repairFailedFont(const std::string& name, const std::shared_ptr<IObject>& bytes);

    content::LoadingOption _requestFor(const std::string& name) const;
    /// Downloads the font now, or once a download has ended where `kMaxWaitingFonts` wait.
    void _startDownload(const std::string& name, const FontCallback& callback);
    void _download(const std::string& name, std::vector<FontCallback> callbacks);
    /// Starts the fonts that wait their turn, as far as downloads may. Where memory runs short for
    /// one, it keeps its place and is started at the next update.
    void _startQueued();
    void _startQueuedLater();
    /// Has every update deliver the finished downloads, until that of `font` is among them. One
    /// listener serves all the fonts that are waited for.
    void _deliverWhileLoading(const Record& font);
    void _finishDownload(FontRendererInfo& font, const std::shared_ptr<IObject>& result);
    bool _isCancelled(const std::string& name, const FontCallback& callback) const;

    /// Runs `listener` at every update, until `request` is erased from `_executionListeners`.
    void _listenToUpdates(std::uint32_t request, std::function<void()> listener);

    const FontManagerHost _host;
    const std::string _baseAddress;
    const FontCacheOption _option;

    // Frame thread only.
    std::shared_ptr<content::IContentManager> _contentManager;
    std::shared_ptr<content::reader::ITypeReader> _fontReader;
    std::shared_ptr<FtCacheContext> _mainContext;
    std::shared_ptr<FtCacheContext> _builtInContext;
    std::shared_ptr<FontRenderer> _emojiRenderer;
    std::unordered_map<std::uint32_t, std::shared_ptr<base::event::Subscription>>
        _executionListeners;
    std::uint32_t _requestCount = 0;
    /// The listener of `_startQueuedLater`, among `_executionListeners`; no callback's request.
    static constexpr std::uint32_t kQueueRequest = 0;
    /// The downloads that have not ended, and the one listener that delivers them.
    std::set<const FontRendererInfo*> _downloading;
    std::shared_ptr<base::event::Subscription> _delivery;
    /// Those that wait for a download to end before theirs starts, in the order asked.
    struct QueuedFont {
        std::string name;
        std::vector<FontCallback> callbacks;
    };
    std::deque<QueuedFont> _queuedFonts;
    /// Whether a font has been refused since the last download ended, which has been logged.
    bool _isRefusing = false;
    /// By font. One that is evicted while it downloads, and asked for again, has several.
    std::map<std::string, int> _downloadCounts;

    /// Guards all below, and the records. A clone shares it along with them.
    std::shared_ptr<std::mutex> _mutex = std::make_shared<std::mutex>();
    std::unordered_map<std::string, Record> _builtInFonts;
    /// Every font that a claim names, and `FontCacheOption::maxFonts` that none names; it never
    /// drops one by itself.
    std::shared_ptr<base::cache::CacheTable> _loadedFonts;
    /// What the live claims name. A claim holds it weakly, so that one that outlives the manager
    /// gives back nothing.
    struct Claims {
        /// By font: how many claims name it.
        std::map<std::string, std::size_t> fonts;
        /// By room, and in it by font: how many of the room's claims name it.
        std::map<std::uintptr_t, std::map<std::string, std::size_t>> rooms;
    };
    std::shared_ptr<Claims> _claims = std::make_shared<Claims>();
    std::map<std::string, std::unordered_set<FontCallback>> _cancelledCallbacks;
};

}  // namespace orvex::geometry::font
