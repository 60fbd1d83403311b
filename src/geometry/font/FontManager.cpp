#include "geometry/font/FontManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "base/concurrency/MemoryBudget.h"
#include "base/io/PercentEncoding.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/asset/AssetManager.h"
#include "content/reader/ReaderFactory.h"
#include "geometry/font/FontRenderer.h"
#include "geometry/font/FontRendererInfo.h"

namespace orvex::geometry::font {
namespace {

using base::container::ByteArray;
using base::object::IObject;
using content::asset::AssetManager;

constexpr const char* kFontContentType = "font";
constexpr FontCacheOption kBuiltInCacheOption{.maxFonts = 10, .maxSizes = 20, .maxBytes = 8192};
constexpr std::uint32_t kDownloadTimeoutMs = 30000;
constexpr std::uint32_t kDeliveryBudgetMs = 1;

std::shared_ptr<FtCacheContext> makeContext(const FontCacheOption& option, FaceOrigin origin) {
    auto context = std::make_shared<FtCacheContext>();
    context->initialize(option, origin);
    return context;
}

/// Fonts are few and large: one download at a time, and no memory cache.
content::ContentManagerOption contentOption(std::int32_t performanceLevel) {
    return {.maxActiveDownloads = 1,
            .networkThreadCount = 1,
            .readerWorkerCount = 1,
            .memoryCacheCapacity = 0,
            .reserved1 = 1,
            .reserved2 = 1,
            .diskCacheSaveFrequency = 1,
            .diskCacheSpec = performanceLevel};
}

/// Empty unless `object` is a byte array with something in it.
std::shared_ptr<ByteArray> asFileBytes(const std::shared_ptr<IObject>& object) {
    auto bytes = std::dynamic_pointer_cast<ByteArray>(object);
    return bytes && bytes->getLength() > 0 ? bytes : nullptr;
}

std::shared_ptr<FontRendererInfo> makeRecord(const std::string& name,
                                             std::shared_ptr<IFontRenderer> renderer) {
    auto record = std::make_shared<FontRendererInfo>(name);
    record->setMainRenderer(std::move(renderer));
    return record;
}

void run(const FontCallback& callback) {
    if (callback && *callback) {
        (*callback)();
    }
}

}  // namespace

const std::map<std::int32_t, std::string>& FontManager::RESOURCE_MAPPING_TABLE =
    AssetManager::RESOURCE_MAPPING_TABLE;

FontManager::FontManager(FontManagerHost host, std::string baseAddress,
                         const FontCacheOption& option)
    : _host(std::move(host)),
      _baseAddress(std::move(baseAddress)),
      _option(option),
      _loadedFonts(std::make_shared<base::cache::CacheTable>(0)) {}

std::shared_ptr<IObject> FontManager::memberwiseClone() const {
    const std::lock_guard guard(*_mutex);
    auto clone = std::make_shared<FontManager>(*this);
    clone->_emojiRenderer = nullptr;
    clone->_downloadCounts.clear();
    clone->_queuedFonts.clear();
    clone->_cancelledCallbacks.clear();
    return clone;
}

bool FontManager::initialize() {
    // Every font but the two that the framework ships comes from outside: from the font endpoint,
    // the disk cache or the host.
    _mainContext = makeContext(_option, FaceOrigin::Outside);
    _builtInContext = makeContext(kBuiltInCacheOption, FaceOrigin::BuiltIn);

    _contentManager = content::factory::CreateAsyncContentManager(
        contentOption(_host.performanceLevel), _host.assetManager);
    _contentManager->initialize();
    _contentManager->setExcutionTime(kDeliveryBudgetMs);
    _fontReader = content::factory::ReaderFactory::CreateFontTypeReader(kFontContentType);
    _contentManager->addTypeReader(_fontReader);

    _loadBuiltInFonts();
    return true;
}

void FontManager::release() {
    if (const auto contentManager = std::exchange(_contentManager, nullptr)) {
        contentManager->release();
        contentManager->removeTypeReader(kFontContentType);
        if (const auto reader = std::exchange(_fontReader, nullptr)) {
            reader->release();
        }
    }
    _executionListeners.clear();
    _downloading.clear();
    _queuedFonts.clear();
    _delivery = nullptr;
    _downloadCounts.clear();

    // A context goes with the last renderer that uses it, which a worker may still hold.
    _emojiRenderer = nullptr;
    _mainContext = nullptr;
    _builtInContext = nullptr;

    const std::lock_guard guard(*_mutex);
    _builtInFonts.clear();
    _loadedFonts->reset();
    _cancelledCallbacks.clear();
}

std::shared_ptr<IFontRenderer> FontManager::getFont(const std::string& name) {
    static const std::string defaultName = DEFAULT_FONT_NAME;
    const std::thread::id thread = std::this_thread::get_id();

    const std::lock_guard guard(*_mutex);
    if (const Record font = _findLoadedFont(name); font && font->isLoaded()) {
        return font->getFontRenderer(thread);
    }
    const auto fallback = _builtInFonts.find(defaultName);
    return fallback != _builtInFonts.end() ? fallback->second->getFontRenderer(thread) : nullptr;
}

void FontManager::loadFont(const std::string& name, const FontCallback& callback) {
    const bool isBuiltIn = name == DEFAULT_FONT_NAME || name == DEFAULT_EMOJI_FONT_NAME;
    if (!_contentManager || isBuiltIn || _awaitKnownFont(name, callback)) {
        return;
    }
    // A font is every view's, and its bytes stay for as long as it is loaded: they are counted
    // among the bodies of the process in no view's room, whichever view's frame asks for it.
    const base::concurrency::MemoryBudget::ForRoom noView(nullptr);
    if (!_addFont(name, _contentManager->loadSyncFromDiskCache(_requestFor(name)))) {
        _startDownload(name, callback);
    }
}

void FontManager::loadFontFromMemory(const std::string& name,
                                     const std::shared_ptr<ByteArray>& bytes,
                                     const FontCallback& callback) {
    if (!_contentManager) {
        return;
    }
    // Bytes that are no font must not replace a good copy on disk.
    const bool isAdded = _repairFailedFont(name, bytes) ||
                         (!_awaitKnownFont(name, callback) && _addFont(name, bytes));
    if (isAdded) {
        const content::LoadingOption request = _requestFor(name);
        _contentManager->loadSyncFromMemory(request, request.uri.cacheKey, bytes);
    }
}

void FontManager::cancelFontCallback(const std::string& name, const FontCallback& callback) {
    const std::lock_guard guard(*_mutex);
    auto& cancelled = _cancelledCallbacks[name];
    // A loaded font has no download to clear these away. One that nobody else holds cannot run.
    std::erase_if(cancelled, [](const FontCallback& old) { return old.use_count() == 1; });
    cancelled.insert(callback);
}

FontClaim FontManager::claimFonts(const void* room, const std::vector<std::string>& names,
                                  std::size_t most) {
    // Gives back what it counted when it goes, so that memory that runs short half way through
    // leaves no count behind.
    struct Held {
        std::weak_ptr<Claims> claims;
        std::shared_ptr<std::mutex> mutex;
        std::uintptr_t room = 0;
        std::vector<std::string> fonts;

        ~Held() {
            const std::lock_guard guard(*mutex);
            const auto counts = claims.lock();
            if (!counts) {
                return;
            }
            // Finds what it counted without a copy of a name, as it may go where memory is short.
            const auto inRoom = counts->rooms.find(room);
            for (const std::string& font : fonts) {
                const auto count = inRoom->second.find(font);
                if (--count->second == 0) {
                    inRoom->second.erase(count);
                }
                const auto named = counts->fonts.find(font);
                if (--named->second == 0) {
                    counts->fonts.erase(named);
                }
            }
            if (inRoom != counts->rooms.end() && inRoom->second.empty()) {
                counts->rooms.erase(inRoom);
            }
        }
    };
    const auto key = reinterpret_cast<std::uintptr_t>(room);
    const auto held = std::make_shared<Held>();
    held->claims = _claims;
    held->mutex = _mutex;
    held->room = key;
    held->fonts.reserve(names.size());

    const std::lock_guard guard(*_mutex);
    auto& inRoom = _claims->rooms[key];
    try {
        for (const std::string& font : names) {
            const bool isNew = !inRoom.contains(font);
            if ((isNew && inRoom.size() >= most) ||
                std::ranges::find(held->fonts, font) != held->fonts.end()) {
                continue;
            }
            std::size_t& count = inRoom[font];
            try {
                ++_claims->fonts[font];
            } catch (const std::bad_alloc&) {
                if (count == 0) {
                    inRoom.erase(font);
                }
                throw;
            }
            ++count;
            held->fonts.push_back(font);
        }
    } catch (const std::bad_alloc&) {
        // What was counted goes with `held`; a room that it opened goes now.
        if (inRoom.empty()) {
            _claims->rooms.erase(key);
        }
        throw;
    }
    if (inRoom.empty()) {
        _claims->rooms.erase(key);
    }
    return {.fonts = held->fonts, .hold = held};
}

void FontManager::_addEngineUpdateListenerForLoadedFonts(const FontCallback& callback) {
    const std::uint32_t request = ++_requestCount;
    _listenToUpdates(request, [weak = weak_from_this(), request, callback] {
        const auto self = weak.lock();
        if (self && self->_executionListeners.erase(request) > 0) {
            run(callback);
        }
    });
}

void FontManager::_loadBuiltInFonts() {
    const auto open = [this](const char* name, std::int32_t id) {
        const auto bytes =
            _host.assetManager->getBinaryResource(RESOURCE_MAPPING_TABLE.at(id), false);
        auto renderer = _openFont(_builtInContext, name, bytes);
        if (renderer) {
            const std::lock_guard guard(*_mutex);
            _builtInFonts[name] = makeRecord(name, renderer);
        }
        return renderer;
    };
    // The emoji font first: every font opened after it falls back on it.
    _emojiRenderer = open(DEFAULT_EMOJI_FONT_NAME, AssetManager::kEmojiFontId);
    open(DEFAULT_FONT_NAME, AssetManager::kDefaultFontId);
}

std::shared_ptr<FontRenderer> FontManager::_openFont(const std::shared_ptr<FtCacheContext>& context,
                                                     const std::string& name,
                                                     const std::shared_ptr<IObject>& bytes) const {
    auto file = asFileBytes(bytes);
    if (!file) {
        return nullptr;
    }
    try {
        auto renderer = std::make_shared<FontRenderer>();
        renderer->setFtCacheContext(context);
        renderer->setEmojiRenderer(_emojiRenderer);
        return renderer->loadFontFromMemory(name, std::move(file)) ? renderer : nullptr;
    } catch (const std::bad_alloc&) {
        // A built-in font is opened once, as the engine starts: that start fails instead, and the
        // next one opens it again.
        if (context == _builtInContext) {
            throw;
        }
        common::log2Error(common::kCoreTag, "font %s could not be opened: %s", name.c_str(),
                          "std::bad_alloc");
        return nullptr;
    } catch (const std::exception& error) {
        // Memory that ran out while the file was opened: that font alone is not there.
        common::log2Error(common::kCoreTag, "font %s could not be opened: %s", name.c_str(),
                          error.what());
        return nullptr;
    }
}

bool FontManager::_addFont(const std::string& name, const std::shared_ptr<IObject>& bytes) {
    auto renderer = _openFont(_mainContext, name, bytes);
    if (!renderer) {
        return false;
    }
    const Record font = makeRecord(name, std::move(renderer));
    // Let go after the lock, as what a renderer holds may take a while to go.
    std::vector<std::shared_ptr<IObject>> evicted;
    const std::lock_guard guard(*_mutex);
    _addLoaded(name, font, evicted);
    return true;
}

void FontManager::_addLoaded(const std::string& name, const Record& font,
                             std::vector<std::shared_ptr<IObject>>& evicted) {
    _loadedFonts->addItem(name, font);
    if (_option.maxFonts == 0) {
        return;
    }
    const auto isUnclaimed = [this](const IObject& item) {
        return !_claims->fonts.contains(static_cast<const FontRendererInfo&>(item).getName());
    };
    while (_loadedFonts->countItems(isUnclaimed) > _option.maxFonts) {
        // The table lets one go at a time, as it never evicts by itself.
        evicted.reserve(evicted.size() + 1);
        const std::size_t before = evicted.size();
        _loadedFonts->evictLeastRecent(evicted, isUnclaimed);
        if (evicted.size() == before) {
            break;
        }
    }
}

FontManager::Record FontManager::_findLoadedFont(const std::string& name) {
    if (!_loadedFonts->existItem(name)) {
        return nullptr;
    }
    return std::static_pointer_cast<FontRendererInfo>(_loadedFonts->acquireItem(name));
}

bool FontManager::_awaitKnownFont(const std::string& name, const FontCallback& callback) {
    std::unique_lock guard(*_mutex);
    const Record font = _findLoadedFont(name);
    if (!font) {
        return false;
    }
    if (font->loading) {
        font->callbacks.push_back(callback);
        guard.unlock();
        // An engine that has been stopped since the download began has dropped its listeners.
        _deliverWhileLoading(font);
    } else if (!font->isLoaded()) {
        // The download failed and is not tried again, so there is nothing to wait for.
        guard.unlock();
        run(callback);
    }
    return true;
}

bool FontManager::_repairFailedFont(const std::string& name,
                                    const std::shared_ptr<IObject>& bytes) {
    const auto hasFailed = [this, &name] {
        const Record font = _findLoadedFont(name);
        return font && !font->loading && !font->isLoaded() ? font : nullptr;
    };
    {
        const std::lock_guard guard(*_mutex);
        if (!hasFailed()) {
            return false;
        }
    }
    auto renderer = _openFont(_mainContext, name, bytes);
    if (!renderer) {
        return false;
    }
    const std::lock_guard guard(*_mutex);
    const Record font = hasFailed();
    if (font) {
        font->setMainRenderer(std::move(renderer));
    }
    return font != nullptr;
}

content::LoadingOption FontManager::_requestFor(const std::string& name) const {
    return {.uri = _baseAddress + "/" + base::io::PercentEncode(name) + ".otf",
            .contentType = kFontContentType,
            .priority = content::LoadingPriority::High,
            .timeoutMs = kDownloadTimeoutMs,
            .diskCacheType = content::DiskCacheType::LongTerm,
            // A server's bad minute would otherwise leave the font out for the engine's life.
            .retriesPassingFailures = true,
            .retriesUnreadAnswers = true};
}

void FontManager::_startDownload(const std::string& name, const FontCallback& callback) {
    _startQueued();
    if (_downloading.size() < kMaxWaitingFonts && _queuedFonts.empty()) {
        _download(name, {callback});
        return;
    }
    const auto queued = std::ranges::find(_queuedFonts, name, &QueuedFont::name);
    if (queued != _queuedFonts.end()) {
        queued->callbacks.push_back(callback);
        return;
    }
    if (_queuedFonts.size() >= kMaxQueuedFonts) {
        if (!std::exchange(_isRefusing, true)) {
            common::log2Error(common::kCoreTag,
                              "%zu fonts wait to download already; font %s and those asked for "
                              "after it are not fetched",
                              kMaxWaitingFonts + kMaxQueuedFonts, name.c_str());
        }
        return;
    }
    _queuedFonts.push_back({name, {callback}});
}

void FontManager::_startQueued() {
    try {
        while (_contentManager && !_queuedFonts.empty() && _downloading.size() < kMaxWaitingFonts) {
            QueuedFont& next = _queuedFonts.front();
            // The host may have given it meanwhile. A callback seen to leaves the queue at once,
            // so that memory that runs short for a later one answers none twice.
            while (!next.callbacks.empty() && _awaitKnownFont(next.name, next.callbacks.front())) {
                next.callbacks.erase(next.callbacks.begin());
                if (!_contentManager) {
                    return;
                }
            }
            if (!next.callbacks.empty()) {
                _download(next.name, next.callbacks);
            }
            _queuedFonts.pop_front();
        }
    } catch (const std::bad_alloc&) {
        // The font keeps its place, and is started at the next update.
        common::log2Error(common::kCoreTag,
                          "memory ran short as a waiting font's download started: it is started "
                          "at the next update");
        _startQueuedLater();
    }
}

void FontManager::_startQueuedLater() {
    try {
        _listenToUpdates(kQueueRequest, [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (self && self->_executionListeners.erase(kQueueRequest) > 0) {
                self->_startQueued();
            }
        });
    } catch (const std::bad_alloc&) {
        // The next font asked for, or the next download that ends, starts it.
    }
}

void FontManager::_download(const std::string& name, std::vector<FontCallback> callbacks) {
    std::printf("download font: %s\n", name.c_str());

    const Record font = std::make_shared<FontRendererInfo>(name);
    font->loading = true;
    font->callbacks = std::move(callbacks);
    bool isCounted = false;
    try {
        {
            std::vector<std::shared_ptr<IObject>> evicted;
            const std::lock_guard guard(*_mutex);
            _addLoaded(name, font, evicted);
        }
        ++_downloadCounts[name];
        isCounted = true;
        _deliverWhileLoading(font);
        // The completion holds the record, so that its callbacks run even if it is evicted
        // meanwhile.
        const base::concurrency::MemoryBudget::ForRoom noView(nullptr);  // As in `loadFont`.
        _contentManager->load(_requestFor(name), [weak = weak_from_this(),
                                                  font](const std::shared_ptr<IObject>& result) {
            if (const auto self = weak.lock()) {
                self->_finishDownload(*font, result);
            }
        });
    } catch (const std::bad_alloc&) {
        // Nothing of a download that did not start stays, so that the font is asked for anew.
        _downloading.erase(font.get());
        if (_downloading.empty()) {
            _delivery = nullptr;
        }
        if (isCounted && --_downloadCounts[name] == 0) {
            _downloadCounts.erase(name);
        }
        const std::lock_guard guard(*_mutex);
        if (_loadedFonts->existItem(name) && _loadedFonts->acquireItem(name) == font) {
            _loadedFonts->removeItem(name);
        }
        throw;
    }
}

void FontManager::_deliverWhileLoading(const Record& font) {
    _downloading.insert(font.get());
    // Made anew each time: an engine that has been stopped meanwhile has dropped the last one.
    _delivery = std::make_shared<base::event::Subscription>(
        _host.dispatcher->subscribe(_host.updateEvent, [contentManager = _contentManager] {
            // What it asks for again is counted where the first request was: in no view's room.
            const base::concurrency::MemoryBudget::ForRoom noView(nullptr);
            contentManager->excute();
        }));
}

void FontManager::_finishDownload(FontRendererInfo& font, const std::shared_ptr<IObject>& result) {
    _downloading.erase(&font);
    _isRefusing = false;
    if (_downloading.empty()) {
        _delivery = nullptr;
    }

    const std::string name = font.getName();
    // A font that came but does not open has said why in its own error line.
    if (!asFileBytes(result)) {
        common::log2Error(common::kCoreTag, "font download failed[%s][%s]", _baseAddress.c_str(),
                          name.c_str());
    }
    auto renderer = _openFont(_mainContext, name, result);

    std::unique_lock guard(*_mutex);
    font.setMainRenderer(std::move(renderer));
    font.loading = false;
    const auto callbacks = std::exchange(font.callbacks, {});
    guard.unlock();

    // Any of them may cancel a later one, or release the manager.
    for (const FontCallback& callback : callbacks) {
        if (!_isCancelled(name, callback)) {
            run(callback);
        }
        if (!_contentManager) {
            return;
        }
    }
    if (--_downloadCounts[name] == 0) {
        _downloadCounts.erase(name);
        guard.lock();
        _cancelledCallbacks.erase(name);
        guard.unlock();
    }
    _startQueued();
}

bool FontManager::_isCancelled(const std::string& name, const FontCallback& callback) const {
    const std::lock_guard guard(*_mutex);
    const auto cancelled = _cancelledCallbacks.find(name);
    return cancelled != _cancelledCallbacks.end() && cancelled->second.contains(callback);
}

void FontManager::_listenToUpdates(std::uint32_t request, std::function<void()> listener) {
    _executionListeners[request] = std::make_shared<base::event::Subscription>(
        _host.dispatcher->subscribe(_host.updateEvent, std::move(listener)));
}

}  // namespace orvex::geometry::font

namespace orvex::geometry::factory {

std::shared_ptr<font::IFontManager> FontFactory::CreateFontManager(
    font::FontManagerHost host, std::string baseAddress, const font::FontCacheOption& option) {
    return std::make_shared<font::FontManager>(std::move(host), std::move(baseAddress), option);
}

}  // namespace orvex::geometry::factory
