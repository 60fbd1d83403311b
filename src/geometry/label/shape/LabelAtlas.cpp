#include "geometry/label/shape/LabelAtlas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <utility>

#include "common/Log.h"
#include "geometry/label/IText.h"
#include "geometry/label/LabelVertexData.h"
#include "geometry/label/shape/AtlasPainter.h"
#include "geometry/style/StyleData.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/ITexture.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/CompactImage.h"
#include "image/ImageData.h"
#include "image/packer/FixedPacker.h"

namespace orvex::geometry::label {

namespace {

using base::toolkit::PointI;
using base::toolkit::SizeU;

constexpr auto kPixelFormat = image::PixelFormat::RGBA;

/// A transparent pixel on either side keeps the filter away from the neighbours, unless the image
/// spans the page and has none.
int borderFor(std::uint32_t side) {
    return side + 2 <= kAtlasSize ? 1 : 0;
}

void premultiplyPixel(std::uint8_t* pixel) {
    constexpr unsigned kOpaque = 255;
    constexpr std::size_t kAlpha = 3;
    // The rounding below keeps an opaque pixel as it is, and a clear one ends black.
    const unsigned alpha = pixel[kAlpha];
    if (alpha == kOpaque) {
        return;
    }
    if (alpha == 0) {
        std::fill_n(pixel, kAlpha, std::uint8_t{0});
        return;
    }
    for (std::size_t channel = 0; channel < kAlpha; ++channel) {
        pixel[channel] =
            static_cast<std::uint8_t>((pixel[channel] * alpha + kOpaque / 2) / kOpaque);
    }
}

void premultiply(image::ImageData& image) {
    // Most of a label is clear or opaque: four pixels at a time are made black or left as they
    // are while they all are.
    constexpr std::size_t kPixelSize = 4;
    constexpr std::size_t kRun = 4 * kPixelSize;
    constexpr auto kAlphas =
        std::bit_cast<std::uint64_t>(std::array<std::uint8_t, 8>{0, 0, 0, 255, 0, 0, 0, 255});
    std::uint8_t* pixel = image.getBuffer();
    std::uint8_t* const end = pixel + image.getLength();
    for (; static_cast<std::size_t>(end - pixel) >= kRun; pixel += kRun) {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::memcpy(&first, pixel, sizeof first);
        std::memcpy(&second, pixel + sizeof first, sizeof second);
        if (((first | second) & kAlphas) == 0) {
            std::fill_n(pixel, kRun, std::uint8_t{0});
            continue;
        }
        if ((first & second & kAlphas) == kAlphas) {
            continue;
        }
        for (std::size_t offset = 0; offset < kRun; offset += kPixelSize) {
            premultiplyPixel(pixel + offset);
        }
    }
    for (; pixel != end; pixel += kPixelSize) {
        premultiplyPixel(pixel);
    }
}

/// Fills the image for a painter: straight colours go over clear pixels, premultiplied ones over
/// zeros.
void prepare(image::ImageData& pixels, LabelAtlas::Colors colors) {
    pixels.fillColor(
        image::Color(colors == LabelAtlas::Colors::Straight ? style::kClearColor : 0u));
}

/// Unique across atlases, so that a place that one atlas gave never holds in another.
std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

struct LabelAtlas::Painting {
    explicit Painting(const SizeU& size) : pixels(size, kPixelFormat) {}

    image::ImageData pixels;
    std::atomic<bool> failed = false;
};

struct LabelAtlas::Page {
    std::uint32_t index = 0;
    std::shared_ptr<graphics::texture::ITexture> texture;
    image::packer::FixedPacker packer{kAtlasSize, kAtlasSize};
    std::uint32_t packedArea = 0;
    std::uint32_t liveArea = 0;  ///< The part of it that this frame has used.

    bool isEmpty() const { return packedArea == 0; }
    bool isUnused() const { return liveArea == 0; }
    bool isPartlyStale() const { return liveArea < packedArea; }
    bool isMostlyStale() const { return 2 * liveArea < packedArea; }

    bool pack(Slot& slot, const SizeU& size) {
        const base::toolkit::RectangleI& area = packer.pack(size);
        if (area.width == 0) {
            return false;
        }
        slot = {index, {area.x, area.y}};
        packedArea += size.width * size.height;
        return true;
    }
};

LabelAtlas::LabelAtlas(graphics::device::IGraphicsDevice& device,
                       std::shared_ptr<AtlasPainter> painter)
    : _device(device), _painter(painter ? std::move(painter) : std::make_shared<AtlasPainter>()) {}

LabelAtlas::~LabelAtlas() = default;

void LabelAtlas::beginFrame() {
    for (const auto& page : _pages) {
        if ((_pressure == Pressure::PageOpened && page->isMostlyStale()) ||
            (_pressure == Pressure::Overflowed && page->isPartlyStale())) {
            _clear(*page);
        }
    }
    // Every page is a texture as large as a screen. While none is empty, the stalest of those that
    // are mostly stale is emptied ahead, so that the next page to be needed is that one instead of
    // a new one.
    if (std::ranges::none_of(_pages, &Page::isEmpty)) {
        Page* stalest = nullptr;
        for (const auto& page : _pages) {
            if (page->isMostlyStale() && (!stalest || page->liveArea < stalest->liveArea)) {
                stalest = page.get();
            }
        }
        if (stalest) {
            _clear(*stalest);
        }
    }
    for (const auto& page : _pages) {
        page->liveArea = 0;
    }
    _pressure = Pressure::None;
    _gaveBack = false;
    ++_frame;
}

void LabelAtlas::fitScreen(std::uint64_t pixels) {
    constexpr std::uint64_t kPagePixels = std::uint64_t{kAtlasSize} * kAtlasSize;
    const std::uint64_t pages =
        (std::min(pixels, std::uint64_t{1} << 48) * kPagesPerScreen + kPagePixels - 1) /
        kPagePixels;
    _maxPages = std::max<std::size_t>(kMaxPageCount, pages);
}

const LabelAtlas::Slot* LabelAtlas::find(const Key& key) {
    AtlasPlace place;
    return find(key, place);
}

template <class IsAlive>
[[gnu::always_inline]] inline const LabelAtlas::Slot* LabelAtlas::_find(const Key& key,
                                                                        AtlasPlace& place,
                                                                        const IsAlive& isAlive) {
    // A place whose entry has kept its generation still names the key's pixels, where the table
    // would find them too.
    if (place.generation != 0 && place.key == key && place.entry < _entries.size() &&
        _entries[place.entry].generation == place.generation) {
        Entry& entry = _entries[place.entry];
        return isAlive(entry.owner) ? _use(entry) : nullptr;
    }
    if (_usedBuckets == 0) {
        return nullptr;
    }
    const Bucket& bucket = _bucketOf(key);
    if (bucket.entry == kNoEntry || !isAlive(_entries[bucket.entry].owner)) {
        return nullptr;
    }
    return _useAt(bucket.entry, place);
}

const LabelAtlas::Slot* LabelAtlas::find(const Key& key, AtlasPlace& place) {
    return _find(key, place, [](const std::weak_ptr<const void>& held) { return !held.expired(); });
}

template <class Content>
const LabelAtlas::Slot* LabelAtlas::find(const Key& key, AtlasPlace& place,
                                         const std::shared_ptr<Content>& owner) {
    // Owners are told apart by their shared state alone, whose address both sides carry. One that
    // is not empty is alive while the caller holds it.
    const bool owned = std::weak_ptr<const void>().owner_before(owner);
    return _find(key, place, [&](const std::weak_ptr<const void>& held) {
        return (owned && !held.owner_before(owner) && !owner.owner_before(held)) || !held.expired();
    });
}

template const LabelAtlas::Slot* LabelAtlas::find(const Key&, AtlasPlace&,
                                                  const std::shared_ptr<image::ImageData>&);
template const LabelAtlas::Slot* LabelAtlas::find(
    const Key&, AtlasPlace&, const std::shared_ptr<const image::CompactImage>&);
template const LabelAtlas::Slot* LabelAtlas::find(const Key&, AtlasPlace&,
                                                  const std::shared_ptr<const TextBlock>&);

const LabelAtlas::Slot* LabelAtlas::add(const Key& key, std::weak_ptr<const void> owner,
                                        const SizeU& size, const Painter& paint) {
    AtlasPlace place;
    return add(key, std::move(owner), size, paint, place);
}

std::uint32_t LabelAtlas::Premultiply(std::uint32_t pixel) {
    premultiplyPixel(reinterpret_cast<std::uint8_t*>(&pixel));
    return pixel;
}

void LabelAtlas::Premultiply(image::ImageData& image) {
    if (image.getPixelFormat() == kPixelFormat) {
        premultiply(image);
    }
}

const LabelAtlas::Slot* LabelAtlas::add(const Key& key, std::weak_ptr<const void> owner,
                                        const SizeU& size, const Painter& paint, AtlasPlace& place,
                                        Colors colors) {
    std::shared_ptr<Painting> painting;
    PointI border;
    const Slot* slot = _take(key, std::move(owner), size, place, painting, border);
    if (!slot) {
        return nullptr;
    }
    try {
        prepare(painting->pixels, colors);
        paint(&painting->pixels, border);
    } catch (...) {
        _giveBack(place);
        throw;
    }
    if (colors == Colors::Straight) {
        premultiply(painting->pixels);
    }
    return slot;
}

const LabelAtlas::Slot* LabelAtlas::addPaintedAside(const Key& key, std::weak_ptr<const void> owner,
                                                    const SizeU& size, Painter paint,
                                                    AtlasPlace& place, Colors colors) {
    std::shared_ptr<Painting> painting;
    PointI border;
    const Slot* slot = _take(key, std::move(owner), size, place, painting, border);
    if (!slot) {
        return nullptr;
    }
    try {
        _painter->post([painting, border, colors, paint = std::move(paint)] {
            try {
                prepare(painting->pixels, colors);
                paint(&painting->pixels, border);
            } catch (...) {
                // Told to the frame's upload, which gives the place back.
                painting->failed.store(true, std::memory_order_relaxed);
                throw;
            }
            if (colors == Colors::Straight) {
                premultiply(painting->pixels);
            }
        });
    } catch (...) {
        _giveBack(place);
        throw;
    }
    return slot;
}

const LabelAtlas::Slot* LabelAtlas::_take(const Key& key, std::weak_ptr<const void> owner,
                                          const SizeU& size, AtlasPlace& place,
                                          std::shared_ptr<Painting>& painting, PointI& border) {
    if (size.width > kAtlasSize || size.height > kAtlasSize) {
        return nullptr;
    }
    border = PointI(borderFor(size.width), borderFor(size.height));
    const SizeU framed = size + SizeU(2 * border.x, 2 * border.y);
    Slot slot;
    if (!_allocate(slot, framed)) {
        _pressure = Pressure::Overflowed;
        common::log2Error(common::kCoreTag, "limit label renderable count");
        return nullptr;
    }
    painting = std::make_shared<Painting>(framed);
    // The entry names the pixels only once they are sure to be sent, so that a failure on the way
    // leaves no entry that draws what the page held there before.
    const std::uint32_t index = _insert(key);
    const std::uint64_t generation = nextGeneration();
    _uploads.push_back({.page = slot.page,
                        .at = slot.at,
                        .painting = painting,
                        .entry = index,
                        .generation = generation});

    slot.at += border;
    _entries[index] = {.key = key,
                       .owner = std::move(owner),
                       .slot = slot,
                       .area = framed.width * framed.height,
                       .generation = generation};
    return _useAt(index, place);
}

void LabelAtlas::_giveBack(const AtlasPlace& place) {
    _forget(place.entry, place.generation);
    std::erase_if(_uploads, [&place](const Upload& upload) {
        return upload.entry == place.entry && upload.generation == place.generation;
    });
}

void LabelAtlas::_giveBackUnpainted() {
    // One look at each flag, which a painting that is still running may set meanwhile.
    std::erase_if(_uploads, [this](const Upload& upload) {
        if (!upload.painting->failed.load(std::memory_order_relaxed)) {
            return false;
        }
        _forget(upload.entry, upload.generation);
        _gaveBack = true;
        return true;
    });
}

void LabelAtlas::_forget(std::uint32_t index, std::uint64_t generation) {
    Entry& entry = _entries[index];
    if (entry.generation == generation) {
        // Not found again, and taken again by the key's next `add`; its area stays packed until
        // its page is emptied.
        entry.owner.reset();
        entry.generation = 0;
    }
}

void LabelAtlas::upload() {
    std::exception_ptr failure;
    try {
        _painter->finish();
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever failed to be painted is added again by a later frame, here or in another atlas
    // that shares the painter, rather than drawn from an image that was never filled.
    _giveBackUnpainted();
    if (failure) {
        std::rethrow_exception(failure);
    }
    for (const auto& page : _pages) {
        if (!page->texture) {
            // An atlas has the pages of eleven times its screen at most, and 23 at the least
            // (`fitScreen`); they are counted apart from the pictures, whose room they would
            // otherwise take.
            page->texture = _device.createTexture2D(
                kAtlasSize, kAtlasSize, kPixelFormat, {},
                /*perFrameStaging=*/true, &graphics::texture::MadeTextureMemory::process());
        }
    }
    for (const Upload& upload : _uploads) {
        getTexture(upload.page)
            ->uploadPartially(
                std::shared_ptr<image::ImageData>(upload.painting, &upload.painting->pixels),
                upload.at.x, upload.at.y);
    }
    _uploads.clear();
}

bool LabelAtlas::canMakeRoom() const {
    return _gaveBack ||
           (_pressure == Pressure::Overflowed && std::ranges::any_of(_pages, &Page::isPartlyStale));
}

const std::shared_ptr<graphics::texture::ITexture>& LabelAtlas::getTexture(
    std::uint32_t page) const {
    return _pages[page]->texture;
}

bool LabelAtlas::_allocate(Slot& slot, const SizeU& size) {
    for (const auto& page : _pages) {
        if (!page->isEmpty() && page->pack(slot, size)) {
            return true;
        }
    }
    _pressure = std::max(_pressure, Pressure::PageOpened);
    Page* page = _openPage();
    return page && page->pack(slot, size);
}

/// An empty page, or else a new one, or else one that this frame has not needed yet.
LabelAtlas::Page* LabelAtlas::_openPage() {
    if (const auto empty = std::ranges::find_if(_pages, &Page::isEmpty); empty != _pages.end()) {
        return empty->get();
    }
    if (_pages.size() < _maxPages) {
        auto page = std::make_unique<Page>();
        page->index = static_cast<std::uint32_t>(_pages.size());
        return _pages.emplace_back(std::move(page)).get();
    }
    const auto unused = std::ranges::find_if(_pages, &Page::isUnused);
    if (unused == _pages.end()) {
        return nullptr;
    }
    _clear(**unused);
    return unused->get();
}

void LabelAtlas::_clear(Page& page) {
    // Its entries are gone, so nothing draws what was still to be sent there.
    std::erase_if(_uploads, [&page](const Upload& upload) { return upload.page == page.index; });
    _rebuild(_buckets.size(), page.index);
    page.packer.reset();
    page.packedArea = 0;
}

const LabelAtlas::Slot* LabelAtlas::_useAt(std::uint32_t index, AtlasPlace& place) {
    Entry& entry = _entries[index];
    place = {entry.key, index, entry.generation};
    return _use(entry);
}

const LabelAtlas::Slot* LabelAtlas::_use(Entry& entry) {
    if (std::exchange(entry.lastFrame, _frame) != _frame) {
        _pages[entry.slot.page]->liveArea += entry.area;
    }
    return &entry.slot;
}

LabelAtlas::Bucket& LabelAtlas::_bucketOf(const Key& key) {
    // Fibonacci hashing spreads the aligned addresses over the table; the top bits are the best.
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
    const auto hash = (std::bit_cast<std::uintptr_t>(key.content) + key.variant) * kGolden;
    const std::size_t mask = _buckets.size() - 1;
    for (std::size_t index = hash >> _hashShift;; index = (index + 1) & mask) {
        Bucket& bucket = _buckets[index];
        if (bucket.entry == kNoEntry || bucket.key == key) {
            return bucket;
        }
    }
}

std::uint32_t LabelAtlas::_insert(const Key& key) {
    if (2 * (_usedBuckets + 1) > _buckets.size()) {
        constexpr std::size_t kFirstCapacity = 64;
        _rebuild(std::max(kFirstCapacity, 2 * _buckets.size()), kNoPage);
    }
    Bucket& bucket = _bucketOf(key);
    if (bucket.entry != kNoEntry) {
        return bucket.entry;
    }
    // The entry is there before the bucket names it, where memory runs short for it.
    std::uint32_t entry = 0;
    if (_freeEntries.empty()) {
        entry = static_cast<std::uint32_t>(_entries.size());
        _entries.emplace_back();
    } else {
        entry = _freeEntries.back();
        _freeEntries.pop_back();
    }
    bucket = {.key = key, .entry = entry};
    ++_usedBuckets;
    return entry;
}

void LabelAtlas::_rebuild(std::size_t capacity, std::uint32_t droppedPage) {
    // All that may run short of memory comes before the table changes: a table left half laid out
    // would lose entries that labels still find by their places.
    _freeEntries.reserve(_entries.size());
    std::vector<Bucket> old = std::exchange(_buckets, std::vector<Bucket>(capacity));
    _hashShift = 64 - std::countr_zero(capacity);
    _usedBuckets = 0;
    for (const Bucket& bucket : old) {
        if (bucket.entry == kNoEntry) {
            continue;
        }
        if (_entries[bucket.entry].slot.page == droppedPage) {
            _entries[bucket.entry] = {};
            _freeEntries.push_back(bucket.entry);
            continue;
        }
        _bucketOf(bucket.key) = bucket;
        ++_usedBuckets;
    }
}

}  // namespace orvex::geometry::label
