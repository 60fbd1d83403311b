#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "base/toolkit/Point.h"
#include "base/toolkit/Size.h"
#include "geometry/label/AtlasPlace.h"
#include "geometry/label/LabelFwd.h"
#include "graphics/GraphicsFwd.h"

namespace orvex::geometry::label {

class AtlasPainter;

/// Keeps the images of labels on the GPU from frame to frame, in pages of `kAtlasSize` pixels.
/// A view has one, which every buffer of its labels' quads draws from (`LabelManager`), so that
/// its pages are bounded by its screen however many buffers a frame's labels fill, and an image is
/// kept once whichever of them draws it. A page's texture, once made, is kept until the atlas goes.
///
/// An image is uploaded once, when it is first shown, with its colours premultiplied so that
/// filtering does not draw a fringe around it. When the pages in use are full another is opened,
/// and the next frame empties those that are mostly stale; what is still needed of them is simply
/// uploaded again. While no page is empty, a frame also empties the stalest page of those that the
/// last frame used less than half of, so that few pages are ever opened.
///
/// Finding and adding touch no GPU object and may run on another thread than the frame's, while
/// the frame thread leaves the atlas alone: the pages' textures are made, and the new images sent
/// to them, by `upload`, on the frame thread.
class LabelAtlas {
public:
    /// The pages that an atlas may have at the least: 23 times a screen of 1,024 by 1,024.
    static constexpr std::size_t kMaxPageCount = 23;

    /// Where the screen that the atlas draws for is larger: pages for eleven times its pixels,
    /// twice the most that honest labels were measured to take, tilted (below). A frame may empty
    /// only the pages that it has not used, since what it shows stays where it was found until it
    /// is drawn, so the atlas holds what the screen shows and the stale images on the pages beside
    /// it: a flat screen of 3840 by 2160 over a downtown whose every street is named, changing
    /// level, takes 24 pages, three times its pixels (a screen of 7680 by 4320, which that downtown
    /// does not fill, 27). Zooming over the larger such downtown from level 10 to 20, a screen of
    /// 7680 by 4320 took 97 pages flat, 156 tilted 45 degrees and 172 tilted 54, with labels to the
    /// horizon: 5.4 times its pixels, the most measured, nine tenths of the six times that twice
    /// the flat downtown's would give it. Eleven times is 349 pages at 7680 by 4320.
    static constexpr std::size_t kPagesPerScreen = 11;

    using Key = AtlasKey;

    struct Slot {
        std::uint32_t page = 0;
        base::toolkit::PointI at;
    };

    /// Copies the pixels into the image, with their top left corner at the point.
    using Painter = std::function<void(image::ImageData*, const base::toolkit::PointI&)>;

    /// What a painter paints: the image's own colours, which the atlas premultiplies, or colours
    /// that it has premultiplied itself, over an image of zeros.
    enum class Colors { Straight, Premultiplied };

    /// A pixel, as it lies in memory, with its colour premultiplied by its alpha as the atlas does.
    static std::uint32_t Premultiply(std::uint32_t pixel);
    /// Every pixel of an RGBA image, likewise: what a painter of `Colors::Premultiplied` copies.
    static void Premultiply(image::ImageData& image);

    /// Paints aside with `painter`, which other atlases may share, or else with one of its own.
    explicit LabelAtlas(graphics::device::IGraphicsDevice& device,
                        std::shared_ptr<AtlasPainter> painter = nullptr);
    ~LabelAtlas();

    void beginFrame();

    /// The screen that the atlas draws for has `pixels`: it may have pages for `kPagesPerScreen`
    /// times them, and `kMaxPageCount` at the least. Fewer keeps the pages that it has.
    void fitScreen(std::uint64_t pixels);

    /// Where the pixels are, or null. They stay there at least until the frame has been drawn.
    const Slot* find(const Key& key);
    /// The same, trying `place` first; it is updated to where the pixels are.
    const Slot* find(const Key& key, AtlasPlace& place);
    /// The same, where `owner` holds the key's content: pixels added for that very owner are
    /// known to be alive without a look at its count, which is seldom in the cache.
    template <class Content>
    const Slot* find(const Key& key, AtlasPlace& place, const std::shared_ptr<Content>& owner);

    /// Takes in pixels that `find` did not know, to be uploaded by the next `upload`. `owner` holds
    /// the key's content: once that has gone, its address may name something else. Null if the
    /// pixels are larger than a page, or if every page is full, which is logged.
    const Slot* add(const Key& key, std::weak_ptr<const void> owner,
                    const base::toolkit::SizeU& size, const Painter& paint);
    /// The same, and `place` is set to where the pixels went.
    const Slot* add(const Key& key, std::weak_ptr<const void> owner,
                    const base::toolkit::SizeU& size, const Painter& paint, AtlasPlace& place,
                    Colors colors = Colors::Straight);
    /// The same, painted by the atlas's painter while the caller goes on; the next `upload` waits
    /// for it, and for all else that the painter was handed. `paint` holds on to all that it reads,
    /// which nobody changes.
    const Slot* addPaintedAside(const Key& key, std::weak_ptr<const void> owner,
                                const base::toolkit::SizeU& size, Painter paint, AtlasPlace& place,
                                Colors colors = Colors::Premultiplied);

    /// Frame thread: makes the textures of new pages, and sends them what was added since the
    /// last call, in the order of adding, once it has all been painted. What failed to be painted
    /// is not sent, and its pixels are not found again, so that a later frame adds them anew; the
    /// first failure is thrown here, after that.
    void upload();

    /// Whether this frame had to leave out something that the next one may have room for, or
    /// gave back pixels that were not painted, which the next one adds again.
    bool canMakeRoom() const;

    /// Null until the page's first `upload`.
    const std::shared_ptr<graphics::texture::ITexture>& getTexture(std::uint32_t page) const;

private:
    struct Page;

    struct Entry {
        Key key;
        std::weak_ptr<const void> owner;
        Slot slot;
        std::uint32_t area = 0;
        std::uint64_t lastFrame = 0;
        std::uint64_t generation = 0;  ///< Unique to these pixels in this place; 0 when empty.
    };

    static constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t kNoPage = std::numeric_limits<std::uint32_t>::max();

    /// A place in the open-addressed table of keys. It has the key too, so that a probe reads no
    /// entry but the one that it finds.
    struct Bucket {
        Key key;
        std::uint32_t entry = kNoEntry;
    };

    /// Pixels that `add` took in, and whether their painting failed, which the painter may tell
    /// from its thread.
    struct Painting;

    /// Pixels that `add` took in and `upload` has not sent yet, for the entry of that generation.
    struct Upload {
        std::uint32_t page = 0;
        base::toolkit::PointI at;
        std::shared_ptr<Painting> painting;
        std::uint32_t entry = 0;
        std::uint64_t generation = 0;
    };

    enum class Pressure { None, PageOpened, Overflowed };

    /// Finds room for the pixels, framed, and takes them in as `painting` to be painted at
    /// `border`, over an image that is not filled yet.
    const Slot* _take(const Key& key, std::weak_ptr<const void> owner,
                      const base::toolkit::SizeU& size, AtlasPlace& place,
                      std::shared_ptr<Painting>& painting, base::toolkit::PointI& border);
    /// Forgets the pixels that `_take` took in at `place` and that were not painted, so that the
    /// next frame that shows them adds them again rather than drawing what the page held there.
    void _giveBack(const AtlasPlace& place);
    /// The same for every upload whose painting failed.
    void _giveBackUnpainted();
    /// Has the entry's pixels not be found again, if it still has that generation.
    void _forget(std::uint32_t index, std::uint64_t generation);
    bool _allocate(Slot& slot, const base::toolkit::SizeU& size);
    Page* _openPage();
    void _clear(Page& page);
    /// `isAlive` tells whether an entry's owner is still there.
    template <class IsAlive>
    const Slot* _find(const Key& key, AtlasPlace& place, const IsAlive& isAlive);
    const Slot* _use(Entry& entry);
    /// Remembers the entry in `place`, and uses it.
    const Slot* _useAt(std::uint32_t index, AtlasPlace& place);

    /// The bucket that holds the key, or the empty one where it would go.
    Bucket& _bucketOf(const Key& key);
    /// The number of the key's entry, which is new unless the key was there.
    std::uint32_t _insert(const Key& key);
    /// Lays the table out again in `capacity` buckets, leaving out the entries on `droppedPage`.
    void _rebuild(std::size_t capacity, std::uint32_t droppedPage);

    graphics::device::IGraphicsDevice& _device;
    std::vector<std::unique_ptr<Page>> _pages;
    std::size_t _maxPages = kMaxPageCount;
    std::vector<Upload> _uploads;
    // Entries never move, so the slots handed out stay where they are; the table holds their
    // numbers, and freed numbers are taken again first.
    std::deque<Entry> _entries;
    std::vector<std::uint32_t> _freeEntries;
    std::vector<Bucket> _buckets;  ///< A power of two of them, at most half in use.
    std::size_t _usedBuckets = 0;
    int _hashShift = 64;
    std::uint64_t _frame = 1;
    Pressure _pressure = Pressure::None;
    bool _gaveBack = false;  ///< Since `beginFrame`, pixels that were not painted.
    std::shared_ptr<AtlasPainter> _painter;
};

}  // namespace orvex::geometry::label
