/*
 * Bakes collections of styles into palette images whose texels carry numbers as well as colours. A
 * collection's `_doBuild` sizes a clear image and hands each style a rectangle through `build`,
 * which writes three texels a column and notes the texture coordinate at which the style is found.
 * A per-level palette has its dash rows first and its bands of styles below them. `_layout`
 * foretells the size of that image, so that its bytes can be claimed before it is made; it has to
 * change together with `_dropOversizedDashes` and `_placeStyles`.
 */
#include "geometry/style/PalleteStyles.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/Log.h"
#include "geometry/style/Baking.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "math/Scalar.h"
#include "math/Truncate.h"

namespace orvex::geometry::style {
namespace {

using image::Color;
using image::ImageData;

constexpr int kMaxPaletteSide = 2048;
constexpr int kBandHeight = 3;
/// The solid dash's row and one band of styles.
constexpr int kMinPaletteHeight = 1 + kBandHeight;
/// The solid dash: its header and two texels.
constexpr int kSolidDashWidth = 3;
constexpr std::uint8_t kOpaque = 255;
/// Below the solid dash, above one band.
constexpr std::size_t kMaxDashes = kMaxPaletteSide - kMinPaletteHeight;
/// RGBA.
constexpr std::uint64_t kTexelBytes = 4;

void writeColumn(ImageData& image, int x, int y, const StyleData& data, Color widths) {
    image.setColor({x, y}, data.color);
    // Without an outline, the second row repeats the fill colour.
    image.setColor({x, y + 1}, data.strokeSize > 0.0f ? data.strokeColor : data.color);
    image.setColor({x, y + 2}, widths);
}

std::size_t periodOf(const DashStyleData& dash) {
    // The sum starts as a `std::size_t`, so that it does not wrap at 255 as the bytes it adds
    // would: 200 and 100 give 300.
    return std::accumulate(dash.dashArray.begin(), dash.dashArray.end(), std::size_t{0});
}

void writeSolidDash(ImageData& image) {
    // Period 1, not prescaled, scale 1; the texels after it are one segment that starts at 0, has
    // length 1 and is on.
    image.setColor({0, 0}, Color(1, 0, 1, kOpaque));
    for (int x = 1; x < kSolidDashWidth; ++x) {
        image.setColor({x, 0}, Color(0, 1, 1, kOpaque));
    }
}

// The row must have room for the period and one texel more. A dash of 4 on and 2 off writes (0, 4,
// 1, 255) to texels 1 to 4 and (4, 2, 0, 255) to texels 5 and 6.
void writeDash(ImageData& image, int row, const DashStyleData& dash) {
    int position = 0;
    bool on = true;
    for (const std::uint8_t length : dash.dashArray) {
        const Color segment(static_cast<std::uint8_t>(position), length, on, kOpaque);
        for (int i = 0; i < length; ++i) {
            image.setColor({1 + position + i, row}, segment);
        }
        position += length;
        on = !on;
    }
    // The header comes last, since `position` has only now grown to the period.
    image.setColor({0, row},
                   Color(static_cast<std::uint8_t>(position), dash.prescaled, dash.scale, kOpaque));
}

int columnsOf(const IStyle& style) {
    return math::truncateTo<int>(style.getSize().x);
}

std::uint32_t paletteSide(std::int64_t texels) {
    // Bounded before the cast, so that a count past 32 bits becomes 2048 rather than wrapping to a
    // small one.
    return math::getPowerNumber(
        static_cast<std::uint32_t>(std::min<std::int64_t>(texels, kMaxPaletteSide)));
}

}  // namespace

PalleteStyle::PalleteStyle(const StyleData& data) : PalleteStyleBase(data) {
    // Here the size is the width of the body, which `PalleteStyles::_doBuild` reads for its
    // maximum. In a per-level style it is the number of columns.
    _size.x = data.size;
}

void PalleteStyle::build(const std::shared_ptr<ImageData>& image,
                         const base::toolkit::RectangleI& rect) {
    const StyleData& data = getData();
    const Color widths(lowByte(std::round(data.size)), lowByte(std::round(data.strokeSize)), 0,
                       kOpaque);
    writeColumn(*image, rect.x, rect.y, data, widths);
    _uv = texelCenter(*image, rect.x, 0);
}

PalletePerLevelStyle::PalletePerLevelStyle(std::vector<StyleData> datas)
    : PalleteStyleBase(std::move(datas)) {
    _size = {static_cast<float>(_datas.size()), static_cast<float>(kMinPaletteHeight)};
    for (const StyleData& data : _datas) {
        _maxWidth = std::max(_maxWidth, data.size);
    }
}

void PalletePerLevelStyle::build(const std::shared_ptr<ImageData>& image,
                                 const base::toolkit::RectangleI& rect) {
    _uv = texelCenter(*image, rect.x, rect.y);

    int x = rect.x;
    std::int64_t dashIdSum = 0;
    for (const StyleData& data : _datas) {
        const float stroke = std::trunc(data.strokeSize);
        // The outline lies on both sides of the body: a body of 6 with an outline of 1.5 gives a
        // stroke of 1 and a total of 8.
        const Color widths(lowByte(2.0f * stroke + data.size), lowByte(stroke),
                           static_cast<std::uint8_t>(data.dashId), 0);
        writeColumn(*image, x++, rect.y, data, widths);
        // An outline thinner than 1 has been truncated to 0 and does not count.
        _hasStroke = _hasStroke || stroke >= 1.0f;
        dashIdSum += data.dashId;
    }
    _visible = !_datas.empty();
    _hasDash = dashIdSum > 0;
}

const StyleData& PalletePerLevelStyle::getData(std::int32_t level) const {
    // A negative level becomes a huge index, so it throws `std::out_of_range` as one past the last
    // does.
    return _datas.at(static_cast<std::size_t>(level));
}

std::shared_ptr<graphics::texture::ITexture> PalleteStylesBase::getTexture(
    graphics::device::IGraphicsDevice* device) const {
    constexpr auto kNearest = graphics::SamplerFilterType::Nearest;
    // The palette is bounded with its view's, and its texture is counted apart from the pictures.
    return device->getCachedTexture(getImage(), {.minFilter = kNearest, .magFilter = kNearest},
                                    false, &graphics::texture::MadeTextureMemory::process());
}

std::shared_ptr<ImageData> PalleteStyles::_doBuild() {
    const auto count = static_cast<std::uint32_t>(_styles.size());
    auto image = makeClearImage(math::getPowerNumber(count), kMinPaletteHeight);
    for (std::uint32_t id = 0; id < count; ++id) {
        IStyle& style = *_styles.at(id);
        _maxWidth = std::max(_maxWidth, style.getSize().x);
        style.build(image, {static_cast<int>(id), 0, 1, kBandHeight});
    }
    return image;
}

// Both ends of the range count: levels 3 to 20 are 18.
PalletePerLevelStyles::PalletePerLevelStyles(std::string name, std::int32_t minLevel,
                                             std::int32_t maxLevel,
                                             std::vector<DashStyleData> dashes)
    : PalleteStylesBase(std::move(name)),
      _dashes(std::move(dashes)),
      _levelCount(maxLevel - minLevel + 1) {}

// With 21 columns a style, a band is 2037 wide and holds 97 whole styles. 200 such styles have
// 4200 columns, which is two bands beyond the first, so with 5 dashes the height is 5 + 6 + 4 = 15
// before `paletteSide`.
PalletePerLevelStyles::Layout PalletePerLevelStyles::_layout(std::size_t moreStyles,
                                                             int moreColumns) const {
    // A style has a column for every level from 0, so it may be wider than the level range.
    int styleColumns = std::clamp(_levelCount, 1, kMaxPaletteSide);
    std::int64_t totalColumns = 0;
    for (const auto& [id, style] : _styles) {
        // Keeps the widest style so far, between 1 and 2048, so that the remainder below never
        // divides by zero.
        styleColumns = std::clamp(columnsOf(*style), styleColumns, kMaxPaletteSide);
        totalColumns += columnsOf(*style);
    }
    if (moreStyles > 0 && moreColumns > 0) {
        styleColumns = std::clamp(moreColumns, styleColumns, kMaxPaletteSide);
        totalColumns += static_cast<std::int64_t>(moreStyles) * moreColumns;
    }
    // A whole number of the widest styles. It is at least 1025, for styles of 1025 columns, so the
    // clamp of the width below has its bounds in order.
    const int bandWidth = kMaxPaletteSide - kMaxPaletteSide % styleColumns;

    // The same bound that `_dropOversizedDashes` applies, as this may run before the dashes are
    // dropped.
    const std::size_t dashCount = std::min(_dashes.size(), kMaxDashes);
    auto width = std::clamp<std::int64_t>(totalColumns, kSolidDashWidth, bandWidth);
    for (std::size_t i = 0; i < dashCount; ++i) {
        // One too long to fit becomes solid, one texel after its header.
        const std::size_t period = periodOf(_dashes[i]);
        width = std::max<std::int64_t>(width, (period >= kMaxPaletteSide ? 1 : period) + 1);
    }
    // The minimum height already has the solid dash's row and the first band, so the division adds
    // only further bands.
    const std::int64_t height = static_cast<std::int64_t>(dashCount) +
                                kBandHeight * (totalColumns / bandWidth) + kMinPaletteHeight;
    return {.bandWidth = bandWidth, .width = paletteSide(width), .height = paletteSide(height)};
}

std::uint64_t PalletePerLevelStyles::getPaletteBytes() const {
    return getPaletteBytes(0, 0);
}

std::uint64_t PalletePerLevelStyles::getPaletteBytes(std::size_t moreStyles, int columns) const {
    const Layout layout = _layout(moreStyles, columns);
    // At most 2048 by 2048 texels, which is 16 MiB.
    return std::uint64_t{layout.width} * layout.height * kTexelBytes;
}

std::shared_ptr<ImageData> PalletePerLevelStyles::_doBuild() {
    for (const auto& [id, style] : _styles) {
        // The size of a per-level style is its number of columns, so the width of its body has to
        // come from the class itself.
        if (const auto* perLevel = dynamic_cast<const PalletePerLevelStyle*>(style.get())) {
            _maxWidth = std::max(_maxWidth, perLevel->getMaxWidth());
        }
    }
    // Must come before any drawing: `writeDash` relies on each period fitting its row, and
    // `_placeStyles` starts below as many rows as there are dashes left.
    _dropOversizedDashes();
    const Layout layout = _layout();

    auto image = makeClearImage(layout.width, layout.height);
    writeSolidDash(*image);
    // Row 0 is the solid dash, so `_dashes[0]` is dash 1.
    int row = 1;
    for (const DashStyleData& dash : _dashes) {
        writeDash(*image, row++, dash);
    }
    _placeStyles(image, layout.bandWidth);
    return image;
}

void PalletePerLevelStyles::_dropOversizedDashes() {
    if (_dashes.size() > kMaxDashes) {
        common::log2Error(common::kCoreTag, "palette %s has no room for %zu dashes",
                          getName().c_str(), _dashes.size() - kMaxDashes);
        // Keeps the first 2044, whose rows leave room for the solid dash and one band.
        _dashes.resize(kMaxDashes);
    }
    for (DashStyleData& dash : _dashes) {
        // A period of 2047 is the longest that fits, as the header takes one texel of the row.
        if (periodOf(dash) >= kMaxPaletteSide) {
            common::log2Error(common::kCoreTag, "palette %s has no room for a dash of length %zu",
                              getName().c_str(), periodOf(dash));
            // The row stays, since later dashes are known by their position. It draws solid.
            dash.dashArray = {1};
        }
    }
}

// Fills each band from left to right. A style that finds no room is never built, and so stays
// invisible; the others keep their places.
void PalletePerLevelStyles::_placeStyles(const std::shared_ptr<ImageData>& image,
                                         int bandWidth) const {
    int x = 0;
    int y = static_cast<int>(_dashes.size()) + 1;
    std::size_t dropped = 0;
    for (const auto& [id, style] : _styles) {
        const int columns = columnsOf(*style);
        // True only of a style of more than 2048 columns, since `_layout` makes a band at least as
        // wide as the widest style up to that bound.
        if (columns > bandWidth) {
            ++dropped;
            continue;
        }
        // A style is not split, because its levels must lie side by side from its first texel. In
        // a band of 2037, the 98th style of 21 columns finds `x` at 2037 and opens the next band.
        if (x + columns > bandWidth) {
            x = 0;
            y += kBandHeight;
        }
        // `y` never goes back, so once this holds, all the styles that follow are dropped and
        // counted too.
        if (y + kBandHeight > static_cast<int>(image->getHeight())) {
            ++dropped;
            continue;
        }
        style->build(image, {x, y, columns, kBandHeight});
        x += columns;
    }
    if (dropped > 0) {
        common::log2Error(common::kCoreTag, "palette %s has no room for %zu styles",
                          getName().c_str(), dropped);
    }
}

}  // namespace orvex::geometry::style
